/*
 * Keeps a TGameRecord in step with the live TGame. The turn flow reports each move and each new
 * game, while undo, redo, GoTo and an import move the record's current position, and Show copies
 * that position back onto the game. An import keeps the replaced record in FSwapped, and the two
 * import flags say whether the next undo or redo swaps the records instead of stepping inside one.
 * Moves, new games, GoTo and Restore clear both flags. Each change ends in Changed, which calls
 * OnChange when it is set.
 */
#include "chess/ui/game_history.h"

#include "chess/record/pgn.h"
#include "chess/rules/move_rules.h"
#include "chess/storage/saved_record.h"

namespace chess {

namespace {

const char* ClaimText(TDrawRule Rule)
{
    return Rule == TDrawRule::ThreefoldRepetition
               ? "Threefold repetition: press D to claim a draw."
               : "Fifty moves without a capture or a pawn move: press D to claim a draw.";
}

const char* ColorName(TPieceColor C) { return C == TPieceColor::White ? "White" : "Black"; }

} // namespace

// The code reads FGame as already holding the position after the move while FGame.Turn is still
// the mover. The key check uses Before with that turn, the promotion piece is read from
// FGame.Board at To, and the fallback reset hands the move to OppositeColor(FGame.Turn).
void TGameHistory::MovePlayed(const TBoard& Before, TPoint From, TPoint To)
{
    FImportUndoable = FImportRedoable = false;
    // Anything that set the board without telling (a hand-made position) starts a new record.
    if (RepetitionKey(Before, FGame.Turn) != FRecord.Current().Key)
        FRecord.Reset(Before, FGame.Turn);
    TPlayedMove move{From, To};
    if (Before.At(From).Piece == TPiece::Pawn && To.Y == PromotionRow(FGame.Turn))
        move.Promotion = FGame.Board.At(To).Piece;
    // When the record refuses the move, it restarts from the position after the move with the
    // other side to move. The record then agrees with the board again, but the earlier moves are
    // gone from it.
    if (!FRecord.Append(move))
        FRecord.Reset(FGame.Board, OppositeColor(FGame.Turn));
    Changed();
}

void TGameHistory::GameStarted()
{
    FImportUndoable = FImportRedoable = false;
    // Assigning a fresh record before Reset drops everything the old record held, not only its
    // moves.
    FRecord = TGameRecord();
    FRecord.Reset(FGame.Board, FGame.Turn);
    Changed();
}

// The result is empty when the rules are off or no forced draw applies. A forced draw also writes
// "1/2-1/2" into the record, so Ended reports the game as over from then on. A claimable draw only
// shows its notification.
std::string TGameHistory::DrawReason()
{
    if (!FOptions.DrawRules)
        return {};
    if (const TDrawRule forced = ForcedDraw(FRecord); forced != TDrawRule::None) {
        FRecord.SetResult("1/2-1/2", DrawRuleText(forced));
        return DrawRuleText(forced);
    }
    if (const TDrawRule claim = ClaimableDraw(FRecord); claim != TDrawRule::None)
        FHost.ShowNotification(ClaimText(claim));
    return {};
}

bool TGameHistory::CanUndo() const { return FImportUndoable || FRecord.CanUndo(); }

bool TGameHistory::CanRedo() const { return FImportRedoable || FRecord.CanRedo(); }

// Right after an import, undo swaps the old record back and offers redo of the import. A plain
// undo instead clears FImportRedoable, so a later redo steps inside the current record rather than
// swapping.
bool TGameHistory::Undo()
{
    if (FImportUndoable) {
        std::swap(FRecord, FSwapped);
        FImportUndoable = false;
        FImportRedoable = true;
    } else if (!FRecord.Undo()) {
        return false;
    } else {
        FImportRedoable = false;
    }
    Show();
    return true;
}

bool TGameHistory::Redo()
{
    // After the import is redone, FImportUndoable lets the next undo swap back to the old record
    // again.
    if (FImportRedoable) {
        std::swap(FRecord, FSwapped);
        FImportRedoable = false;
        FImportUndoable = true;
    } else if (!FRecord.Redo()) {
        return false;
    }
    Show();
    return true;
}

bool TGameHistory::GoTo(int Ply)
{
    // Asking for the ply already shown returns false, with no redraw and no sound.
    if (Ply == FRecord.Ply() || !FRecord.GoTo(Ply))
        return false;
    FImportUndoable = FImportRedoable = false;
    Show();
    return true;
}

std::string TGameHistory::Pgn() const { return WritePgn(FRecord); }

bool TGameHistory::Import(const std::string& Text)
{
    TGameRecord imported;
    // Text that looks like FEN goes to ResetToFen; any other text is read as PGN, and only a PGN
    // failure shows the error and keeps the current record.
    if (LooksLikeFen(Text)) {
        std::string error;
        imported.ResetToFen(Text, error);
    } else {
        TPgnError error;
        if (!ReadPgn(Text, imported, error)) {
            FHost.MakeError(ImportErrorTitle, error.Text());
            return false;
        }
    }
    // A second import overwrites the record an earlier import kept here, so only one swap back is
    // ever possible.
    FSwapped = std::move(FRecord);
    FRecord = std::move(imported);
    FImportUndoable = true;
    FImportRedoable = false;
    Show();
    return true;
}

bool TGameHistory::ClaimDraw()
{
    // Returns false when the rules are off, the game is already over, or no draw can be claimed;
    // otherwise the game ends with no winner.
    if (!FOptions.DrawRules || !FGame.GameActive)
        return false;
    const TDrawRule claim = ClaimableDraw(FRecord);
    if (claim == TDrawRule::None)
        return false;
    EndGame(TPieceColor::None, "1/2-1/2", DrawRuleText(claim));
    return true;
}

void TGameHistory::Resign()
{
    const TPieceColor loser = FGame.Turn;
    // The side to move loses, so White resigning records "0-1".
    EndGame(OppositeColor(loser), loser == TPieceColor::White ? "0-1" : "1-0",
            std::string(ColorName(loser)) + " resigned");
}

void TGameHistory::AgreeDraw() { EndGame(TPieceColor::None, "1/2-1/2", DrawAgreedText); }

void TGameHistory::EndOnTime(TPieceColor Winner, const std::string& Reason)
{
    // Winner None, or any other value than White or Black, records a draw.
    EndGame(Winner,
            Winner == TPieceColor::White   ? "1-0"
            : Winner == TPieceColor::Black ? "0-1"
                                           : "1/2-1/2",
            Reason);
}

void TGameHistory::EndGame(TPieceColor Winner, const std::string& Result, const std::string& Reason)
{
    // The result goes into the record first, so the move list repainted by Changed already shows
    // it before the game itself ends.
    FRecord.SetResult(Result, Reason);
    Changed();
    FGame.ClearSelection();
    FGame.EndGame(Winner, Reason);
}

void TGameHistory::Save(const std::string& DataFolder) const { SaveRecord(FRecord, DataFolder); }

void TGameHistory::Restore(const std::string& DataFolder)
{
    FImportUndoable = FImportRedoable = false;
    // Both flags are cleared so an undo cannot swap in a record from before the load.
    FRecord = LoadRecordFor(FGame.Board, FGame.Turn, DataFolder);
    Changed();
}

bool TGameHistory::Ended() const
{
    // Any result other than "*" means ended. Otherwise a forced draw under the rules also ends the
    // game, even though no result was written.
    if (FRecord.Result() != "*")
        return true;
    return FOptions.DrawRules && ForcedDraw(FRecord) != TDrawRule::None;
}

void TGameHistory::Show()
{
    // Show moves the whole board and turn to the record's current position, clears dragging and
    // selection, then redraws and plays the click sound.
    const TRecordPosition& here = FRecord.Current();
    FGame.Board = here.Board;
    FGame.Turn = here.Turn;
    FGame.DragState = 0;
    FGame.ClearSelection();
    // A game that ended is open again one move back.
    FGame.GameActive = !Ended();
    FGame.EndReason = FRecord.ResultReason();
    Changed();
    FHost.RedrawAll();
    FHost.PlaySound(ClickSound);
}

void TGameHistory::Changed()
{
    if (OnChange)
        OnChange();
}

} // namespace chess

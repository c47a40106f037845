#pragma once

// What the window does with the game's record: it follows the turn flow, steps back and forth
// through the game (undo, redo, a move of the list), copies the game out as PGN or FEN and takes
// one in, applies the draw rules when they are on, and keeps the history beside the saved game.

#include <functional>
#include <string>

#include "chess/record/draw_rules.h"
#include "chess/record/game_record.h"
#include "chess/rules/game.h"
#include "chess/rules/game_host.h"
#include "chess/storage/game_options.h"

namespace chess {

inline constexpr const char* ImportErrorTitle = "Import error";
inline constexpr const char* DrawAgreedText = "Draw agreed";

class TGameHistory {
public:
    TGameHistory(TGame& Game, IGameHost& Host) : FGame(Game), FHost(Host) {}

    const TGameRecord& Record() const { return FRecord; }
    TGameOptions& Options() { return FOptions; }
    const TGameOptions& Options() const { return FOptions; }
    // Called after every change of the record or of the shown position (the window repaints
    // its move list and buttons).
    std::function<void()> OnChange;

    // ---- The turn flow's hooks -----------------------------------------------------------
    void MovePlayed(const TBoard& Before, TPoint From, TPoint To);
    void GameStarted();
    // The forced draw that ends the game, when the draw rules are on; a claimable draw shows
    // its notification and lets the game go on.
    std::string DrawReason();

    // ---- Stepping through the game ---------------------------------------------------------
    bool CanUndo() const;
    bool CanRedo() const;
    // One half-move back or forth; the board shows the position, the game goes on from it.
    bool Undo();
    bool Redo();
    // The position after Ply half-moves.
    bool GoTo(int Ply);

    // ---- Text in and out ---------------------------------------------------------------------
    std::string Pgn() const;
    std::string Fen() const { return FRecord.CurrentFen(); }
    // A PGN game or a FEN position. A bad text changes nothing and shows the error dialog with
    // where and what; a good one replaces the game, and one undo brings the old one back.
    bool Import(const std::string& Text);

    // ---- Ending the game ------------------------------------------------------------------
    // The claim of a draw the position allows (draw rules on); false when there is none.
    bool ClaimDraw();
    // The side to move resigns.
    void Resign();
    void AgreeDraw();
    // The side that is not Winner ran out of time (Winner None: a draw).
    void EndOnTime(TPieceColor Winner, const std::string& Reason);
    // A PGN tag of the game (the players, the time control).
    void SetTag(const std::string& Name, const std::string& Value) { FRecord.SetTag(Name, Value); }

    // ---- The saved game ----------------------------------------------------------------------
    // Writes the history beside the saved game. Raises EInOutError.
    void Save(const std::string& DataFolder) const;
    // After the saved game was loaded into the game: brings its history back when it leads there.
    void Restore(const std::string& DataFolder);

private:
    void Show();
    void Changed();
    bool Ended() const;
    void EndGame(TPieceColor Winner, const std::string& Result, const std::string& Reason);

    TGame& FGame;
    IGameHost& FHost;
    TGameRecord FRecord;
    TGameOptions FOptions;
    // The game an import replaced, while one undo (or redo) can swap it back.
    TGameRecord FSwapped;
    bool FImportUndoable = false;
    bool FImportRedoable = false;
};

} // namespace chess

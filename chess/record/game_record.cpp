/*
 * Keeps a game as parallel vectors of moves and the positions they lead to, with a cursor FPly
 * that picks the current position; FPositions always holds one entry more than FMoves. Append
 * builds the next position from the one at the cursor, with its clocks, SAN and a repetition key.
 * That key is made from FEN text, castling flags and any legal en passant capture. Undo, redo and
 * GoTo only move the cursor, and a stored result counts only while the cursor stays on the ply
 * where it was set.
 */
#include "chess/record/game_record.h"

#include <charconv>

#include "chess/rules/fen.h"
#include "chess/rules/move_rules.h"

namespace chess {

namespace {

// Returns the whitespace-separated field at a 0-based Index, or an empty view when there are fewer
// fields; for "8/8 w - - 3 40", Index 4 gives "3".
std::string_view Field(std::string_view Fen, int Index)
{
    int n = 0;
    std::size_t i = 0;
    while (i < Fen.size()) {
        while (i < Fen.size() && std::isspace(static_cast<unsigned char>(Fen[i])))
            ++i;
        const std::size_t start = i;
        while (i < Fen.size() && !std::isspace(static_cast<unsigned char>(Fen[i])))
            ++i;
        if (i > start && n++ == Index)
            return Fen.substr(start, i - start);
    }
    return {};
}

// A right counts only while the king and that rook have not moved and both still stand on their
// home cells: column 4 for the king, 7 or 0 for the rook.
bool CanCastle(const TBoard& Board, TPieceColor C, bool KingSide)
{
    const TPlayerData& data = Board.Player(C);
    const int row = HomeRow(C);
    if (data.KingMoved || (KingSide ? data.RightRookMoved : data.LeftRookMoved))
        return false;
    return Board.Cells[row][4] == TCell{TPiece::King, C} &&
           Board.Cells[row][KingSide ? 7 : 0] == TCell{TPiece::Rook, C};
}

} // namespace

std::string RepetitionKey(const TBoard& Board, TPieceColor Turn)
{
    std::string key = WriteFen(Board, Turn);
    // Placement and side to move from the FEN; the rest from what can really be played.
    key.resize(key.find(' ') + 2);
    // Four digits follow, in the order White king side, White queen side, Black king side, Black
    // queen side, so the start position's key ends in " w 1111".
    key += ' ';
    for (TPieceColor c : {TPieceColor::White, TPieceColor::Black})
        for (bool kingSide : {true, false})
            key += CanCastle(Board, c, kingSide) ? '1' : '0';
    // Only a pawn's diagonal step onto an empty cell, which is an en passant capture, adds a cell.
    // One is enough, so two keys differ here only when one position allows the capture.
    for (const TPlayedMove& move : LegalMovesOf(Board, Turn))
        if (Board.At(move.From).Piece == TPiece::Pawn && move.From.X != move.To.X &&
            Board.At(move.To).Piece == TPiece::Empty) {
            key += ' ' + CellName(move.To);
            break;
        }
    return key;
}

std::string FenWithClocks(const TRecordPosition& Position)
{
    std::string fen = WriteFen(Position.Board, Position.Turn);
    fen.resize(fen.size() - 4); // the writer's fixed " 0 1"
    return fen + ' ' + std::to_string(Position.HalfmoveClock) + ' ' +
           std::to_string(Position.FullmoveNumber);
}

void ReadFenClocks(std::string_view Fen, int& HalfmoveClock, int& FullmoveNumber)
{
    // Takes a value only when the whole field is a number from min to 100000; an empty,
    // out-of-range or trailing-junk field leaves the caller's value, so callers set defaults
    // first.
    auto number = [](std::string_view text, int& value, int min) {
        int v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc() && end == text.data() + text.size() && v >= min && v <= 100000)
            value = v;
    };
    number(Field(Fen, 4), HalfmoveClock, 0);
    number(Field(Fen, 5), FullmoveNumber, 1);
}

TGameRecord::TGameRecord() { ResetToStart(); }

void TGameRecord::Reset(const TBoard& Board, TPieceColor Turn, int HalfmoveClock,
                        int FullmoveNumber)
{
    FMoves.clear();
    FPositions.clear();
    // The start position becomes ply 0 and the tags are left as they are.
    FPositions.push_back({Board, Turn, HalfmoveClock, FullmoveNumber, RepetitionKey(Board, Turn)});
    FPly = 0;
    FResult.clear();
    FResultReason.clear();
    FResultPly = -1;
}

void TGameRecord::ResetToStart()
{
    TBoard board;
    SetupStartPosition(board);
    Reset(board, TPieceColor::White);
}

bool TGameRecord::ResetToFen(std::string_view Fen, std::string& Error)
{
    TFenPosition position;
    if (!ParseFen(Fen, position, Error))
        return false;
    int halfmove = 0, fullmove = 1;
    // Missing or bad clock fields keep the defaults 0 and 1.
    ReadFenClocks(Fen, halfmove, fullmove);
    Reset(position.Board, position.Turn, halfmove, fullmove);
    return true;
}

bool TGameRecord::Append(const TPlayedMove& Move)
{
    const TRecordPosition& here = Current();
    // Checked before anything else, so an illegal move leaves the record unchanged.
    if (!IsLegalMove(here.Board, here.Turn, Move))
        return false;
    // Replaying the next move of the redo list keeps that list and its stored positions.
    if (CanRedo() && FMoves[FPly].Move == Move) {
        ++FPly;
        return true;
    }
    TRecordPosition next;
    next.Board = here.Board;
    PlayMove(next.Board, Move);
    next.Turn = OppositeColor(here.Turn);
    // Read from the board before the move, since PlayMove empties the source cell and removes the
    // captured piece. The clock resets on a pawn move or capture and otherwise grows by one, so 7
    // becomes 8 after a quiet knight move.
    const bool reset =
        here.Board.At(Move.From).Piece == TPiece::Pawn || IsCapture(here.Board, Move);
    next.HalfmoveClock = reset ? 0 : here.HalfmoveClock + 1;
    // Grows only after Black's move: Black moving at 12 gives 13, while White moving at 12 keeps
    // 12.
    next.FullmoveNumber = here.FullmoveNumber + (here.Turn == TPieceColor::Black ? 1 : 0);
    next.Key = RepetitionKey(next.Board, next.Turn);
    std::string san = MoveToSan(here.Board, here.Turn, Move);

    // Every read of here happens above, because the push_back calls may reallocate FPositions.
    // Cutting both vectors to the cursor drops the redo list before the new move is added.
    FMoves.resize(FPly);
    FPositions.resize(FPly + 1);
    FMoves.push_back({Move, std::move(san)});
    FPositions.push_back(std::move(next));
    ++FPly;
    return true;
}

bool TGameRecord::GoTo(int Ply)
{
    if (Ply < 0 || Ply > Length())
        return false;
    FPly = Ply;
    return true;
}

bool TGameRecord::StartsFromInitialPosition() const
{
    const TRecordPosition& start = Start();
    // WriteFen writes fixed clocks, so the clocks are compared on their own.
    return WriteFen(start.Board, start.Turn) == chess::StartFen && start.FullmoveNumber == 1 &&
           start.HalfmoveClock == 0;
}

std::vector<std::string> TGameRecord::UciMoves() const
{
    std::vector<std::string> moves;
    for (int i = 0; i < FPly; ++i)
        moves.push_back(MoveToUci(FMoves[i].Move));
    return moves;
}

int TGameRecord::RepetitionCount() const
{
    int count = 0;
    const std::string& key = Current().Key;
    // The walk starts at the cursor, so the current position counts itself and the result is at
    // least 1.
    for (int i = FPly; i >= 0; --i) {
        if (FPositions[i].Key == key)
            ++count;
        // Nothing before a capture or a pawn move can repeat what follows it.
        if (FPositions[i].HalfmoveClock == 0)
            break;
    }
    return count;
}

std::string TGameRecord::Tag(const std::string& Name) const
{
    // Linear search; an absent tag and an empty value both give an empty string.
    for (const auto& [name, value] : FTags)
        if (name == Name)
            return value;
    return {};
}

void TGameRecord::SetTag(const std::string& Name, const std::string& Value)
{
    // Overwrites the first tag of that name in place and keeps the order; a new name goes to the
    // end.
    for (auto& [name, value] : FTags)
        if (name == Name) {
            value = Value;
            return;
        }
    FTags.emplace_back(Name, Value);
}

std::string TGameRecord::Result() const
{
    // A stored result holds only at the ply where SetResult was called.
    if (FResultPly == FPly && !FResult.empty())
        return FResult;
    const TRecordPosition& here = Current();
    // With no legal move, a side not in check is stalemated and draws; a side in check is mated,
    // so White to move and mated gives 0-1.
    if (!HasLegalMoves(here.Board, here.Turn)) {
        if (!IsInCheck(here.Board, here.Turn))
            return "1/2-1/2";
        return here.Turn == TPieceColor::White ? "0-1" : "1-0";
    }
    return "*";
}

void TGameRecord::SetResult(const std::string& Result, const std::string& Reason)
{
    FResult = Result;
    FResultReason = Reason;
    // Pins the result to the cursor, so Result and ResultReason drop it after any cursor move.
    FResultPly = FPly;
}

} // namespace chess

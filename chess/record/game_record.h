#pragma once

// The record of one game: the start position, every move with its SAN, the position after each
// move with its repetition key and clocks, and a cursor for undo and redo. Moves after the cursor
// are the redo list; playing a move other than the next one drops them.

#include <string>
#include <utility>
#include <vector>

#include "chess/record/san.h"
#include "chess/rules/types.h"

namespace chess {

struct TRecordPosition {
    TBoard Board;
    TPieceColor Turn = TPieceColor::White;
    int HalfmoveClock = 0;  // half-moves since the last capture or pawn move
    int FullmoveNumber = 1; // starts at 1, grows after Black's move
    std::string Key;        // equal for positions that count as the same for repetition
};

struct TRecordMove {
    TPlayedMove Move;
    std::string San;
};

using TPgnTags = std::vector<std::pair<std::string, std::string>>;

// The placement, side to move, castling rights that can still be used and an en passant square
// only when a capture there is legal.
std::string RepetitionKey(const TBoard& Board, TPieceColor Turn);
// Full FEN with the clocks.
std::string FenWithClocks(const TRecordPosition& Position);
// Reads the clocks of a FEN's last two fields, when present and sane.
void ReadFenClocks(std::string_view Fen, int& HalfmoveClock, int& FullmoveNumber);

class TGameRecord {
public:
    TGameRecord();

    // Starts an empty record at a position (the tags stay, the result goes).
    void Reset(const TBoard& Board, TPieceColor Turn, int HalfmoveClock = 0,
               int FullmoveNumber = 1);
    void ResetToStart();
    // Starts at a FEN; false (and the record untouched) on a bad FEN.
    bool ResetToFen(std::string_view Fen, std::string& Error);

    // Records a legal move played at the cursor; false when it is not legal there. The next move
    // of the redo list only moves the cursor on; any other move drops that list.
    bool Append(const TPlayedMove& Move);

    bool CanUndo() const { return FPly > 0; }
    bool CanRedo() const { return FPly < static_cast<int>(FMoves.size()); }
    bool Undo() { return GoTo(FPly - 1); }
    bool Redo() { return GoTo(FPly + 1); }
    // Moves the cursor to a ply between 0 (the start) and Length().
    bool GoTo(int Ply);

    int Ply() const { return FPly; }
    int Length() const { return static_cast<int>(FMoves.size()); }
    // Every move, the redo list included.
    const std::vector<TRecordMove>& Moves() const { return FMoves; }
    const TRecordPosition& Start() const { return FPositions.front(); }
    const TRecordPosition& Current() const { return FPositions[FPly]; }
    const TRecordPosition& PositionAt(int Ply) const { return FPositions[Ply]; }
    // The move that led to the current position, or null at the start.
    const TRecordMove* LastMove() const { return FPly > 0 ? &FMoves[FPly - 1] : nullptr; }
    bool StartsFromInitialPosition() const;

    std::string StartFen() const { return FenWithClocks(Start()); }
    std::string CurrentFen() const { return FenWithClocks(Current()); }
    // The moves up to the cursor in UCI coordinates ("e2e4 e7e5 ...").
    std::vector<std::string> UciMoves() const;
    // How often the current position has stood on the board up to the cursor, itself included.
    int RepetitionCount() const;

    // PGN tags besides the result and the set-up pair (White, Black, Event, TimeControl...).
    const TPgnTags& Tags() const { return FTags; }
    std::string Tag(const std::string& Name) const;
    void SetTag(const std::string& Name, const std::string& Value);
    void SetTags(TPgnTags Tags) { FTags = std::move(Tags); }

    // "1-0", "0-1", "1/2-1/2" when the game ended at the cursor, else "*". Checkmate and
    // stalemate need no call; resignations and draws are set by the caller and forgotten when
    // the cursor moves.
    std::string Result() const;
    void SetResult(const std::string& Result, const std::string& Reason = {});
    // Why the game ended, when the caller said ("White resigned").
    std::string ResultReason() const { return FResultPly == FPly ? FResultReason : std::string(); }

private:
    std::vector<TRecordMove> FMoves;
    std::vector<TRecordPosition> FPositions; // one more than FMoves: [0] is the start
    int FPly = 0;
    TPgnTags FTags;
    std::string FResult;
    std::string FResultReason;
    int FResultPly = -1;
};

} // namespace chess

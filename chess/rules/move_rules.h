#pragma once

// The rules engine: move generation, the attack test, the legality filter and move application.
// Every operation works on the board it is given (the game's board or a scratch copy).
//
// Candidate targets come in a fixed order per piece:
//   rook    +X, -X, +Y, -Y (cell by cell until blocked; a capture ends the slide)
//   bishop  (+1,+1), (-1,-1), (+1,-1), (-1,+1)
//   queen   the bishop's directions, then the rook's
//   knight  (+2,+1), (+2,-1), (-2,+1), (-2,-1), (+1,+2), (-1,+2), (+1,-2), (-1,-2)
//   king    (+1,+1), (+1,0), (+1,-1), (0,+1), (0,-1), (-1,+1), (-1,0), (-1,-1), then castling
//           king side (column 6), then queen side (column 2)
//   pawn    single step, double step, capture X+1, capture X-1, en passant

#include <array>
#include <cstdint>

#include "chess/rules/types.h"

namespace chess {

TPieceColor OppositeColor(TPieceColor C);
bool IsOnBoard(TPoint P);
bool IsCellEmpty(const TBoard& Board, TPoint P);
// Every cell whose Color is C, row 0 first; vacated cells keep their colour, so this may list
// empty cells.
TPointList GetColorCells(const TBoard& Board, TPieceColor C);
// The first king of colour C in row-major order, or (-1, -1).
TPoint FindKing(const TBoard& Board, TPieceColor C);
TPointList GetPieceMoves(const TBoard& Board, TPoint P);
// The straight line from A to B, both ends included; empty when A equals B.
TPointList GetLinePoints(TPoint A, TPoint B);
bool AreCellsEmpty(const TBoard& Board, const TPointList& List);
bool IsInCheck(const TBoard& Board, TPieceColor C);
TPointList GetLegalMoves(const TBoard& Board, TPoint P);
bool HasLegalMoves(const TBoard& Board, TPieceColor C);
// Copies the cells and the castling flags; LastMove is left as it was.
void CopyBoard(TBoard& Dest, const TBoard& Src);
// Performs the move without checking it and without promoting.
void ApplyMove(TBoard& Board, TPoint From, TPoint To);
void SwapCells(TBoard& Board, TPoint A, TPoint B);
void ClearBoard(TBoard& Board);
// The board half of a new game: clears the board, the castling flags and LastMove's piece, then
// places both armies.
void SetupStartPosition(TBoard& Board);

// The row a colour's pieces start on and its pawns promote away from.
inline std::int32_t HomeRow(TPieceColor C) { return C == TPieceColor::Black ? 7 : 0; }
// The row on which a pawn of colour C is promoted.
inline std::int32_t PromotionRow(TPieceColor C) { return C == TPieceColor::White ? 7 : 0; }

// Allocation-free variants for hot loops (perft, end-of-turn test). A piece never has more than
// 27 candidate targets.
struct TMoveList {
    std::array<TPoint, 32> Items;
    int Count = 0;

    void Add(TPoint P) { Items[Count++] = P; }
    const TPoint* begin() const { return Items.data(); }
    const TPoint* end() const { return Items.data() + Count; }
};

void GeneratePieceMoves(const TBoard& Board, TPoint P, TMoveList& Moves);
void GenerateLegalMoves(const TBoard& Board, TPoint P, TMoveList& Moves);

// What the legality filter needs about the side to move, worked out once per position.
struct TSideState {
    TPieceColor Color = TPieceColor::None;
    TPoint King = NoCell; // first king of Color in row-major order
    bool InCheck = false;
};
TSideState GetSideState(const TBoard& Board, TPieceColor C);
// Side must describe the colour of the piece on P.
void GenerateLegalMoves(const TBoard& Board, TPoint P, TMoveList& Moves, const TSideState& Side);
// Whether a piece of colour Attacker could move onto Target (which holds a piece of the other
// colour), looking outward from Target. Attacker is Black or White.
bool IsAttackedBy(const TBoard& Board, TPoint Target, TPieceColor Attacker);

} // namespace chess

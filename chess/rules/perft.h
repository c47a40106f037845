#pragma once

// Move-path enumeration for checking the move generator against published counts. A pawn that
// reaches its last row counts as four moves (queen, rook, bishop, knight).

#include <cstdint>
#include <vector>

#include "chess/rules/types.h"

namespace chess {

std::uint64_t Perft(const TBoard& Board, TPieceColor Turn, int Depth);

struct TPerftEntry {
    TPoint From;
    TPoint To;
    TPiece Promotion = TPiece::Empty; // Empty unless the move promotes
    std::uint64_t Nodes = 0;
};

// The count below each legal move of the side to move (Depth >= 1), in generation order.
std::vector<TPerftEntry> PerftDivide(const TBoard& Board, TPieceColor Turn, int Depth);

} // namespace chess

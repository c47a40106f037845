#pragma once

// Static evaluation in centipawns from the side to move's view: material and piece-square
// tables, mobility, pawn structure and king safety, each with a middle-game and an end-game
// weight blended by the material left on the board.

#include "chess/engine/position.h"

namespace chess::engine {

inline constexpr int PieceValue[6] = {100, 320, 330, 500, 950, 0}; // for move ordering

int Evaluate(const Position& pos);

// Neither side can mate with what is left (bare kings, a lone minor piece).
bool IsMaterialDraw(const Position& pos);

} // namespace chess::engine

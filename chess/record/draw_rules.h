#pragma once

// The rules that end a game besides checkmate and stalemate: the draws the board forces and the
// ones a player may claim, and the texts that name them.

#include <cstdint>

#include "chess/record/game_record.h"

namespace chess {

enum class TDrawRule : std::uint8_t {
    None,
    InsufficientMaterial,
    FivefoldRepetition,
    SeventyFiveMoves,
    ThreefoldRepetition,
    FiftyMoves
};

// Neither side can mate: K-K, K and one bishop or knight against K, or bishops only, all on
// squares of one colour.
bool IsInsufficientMaterial(const TBoard& Board);
// A draw that ends the game at once in the record's current position.
TDrawRule ForcedDraw(const TGameRecord& Record);
// A draw the side to move may claim in the current position (when none is forced).
TDrawRule ClaimableDraw(const TGameRecord& Record);
// "Draw by threefold repetition"
const char* DrawRuleText(TDrawRule Rule);

} // namespace chess

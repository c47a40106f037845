#pragma once

// The picture of a move catching up with the board: the moved piece glides from its cell to the
// target (both pieces when castling) and a captured piece fades out. The board itself already
// holds the move; this only says where to draw the pieces in between.

#include <cstdint>
#include <vector>

#include "chess/rules/types.h"
#include "platform/core/clock.h"

namespace chess {

struct TSprite {
    TCell Piece;
    TPoint From = NoCell;
    TPoint To = NoCell;
    bool Fading = false; // a captured piece: stays on From and fades out
};

class TPieceAnimation {
public:
    static constexpr int DurationMs = 180;

    // Starts the animation of the move that turned Before into After (After.LastMove). False,
    // and nothing runs, when the two boards do not differ by one move.
    bool Start(const TBoard& Before, const TBoard& After, platform::ClockTime Now);
    void Finish() { FSprites.clear(); }
    bool Running() const { return !FSprites.empty(); }
    // True once the time is over (the caller then finishes it).
    bool Over(platform::ClockTime Now) const;
    // A gliding piece's target cell: the board picture leaves it empty while the piece moves.
    bool Hides(TPoint Cell) const;
    const std::vector<TSprite>& Sprites() const { return FSprites; }

    // The eased share of the way, 0 at the start and 1 at the end (ease-out).
    double Progress(platform::ClockTime Now) const;
    // Where a gliding piece is drawn at that share of the way.
    static TRect Between(const TRect& From, const TRect& To, double Share);

private:
    std::vector<TSprite> FSprites;
    platform::ClockTime FStart{};
};

} // namespace chess

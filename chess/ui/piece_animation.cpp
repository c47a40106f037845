/*
 * Turns the difference between a board before and after one move into a short list of sprites, and
 * then answers questions about them for any clock time. Start fills FSprites and stamps FStart.
 * Over, Progress and Hides read that state until the caller clears it with Finish.
 */
#include "chess/ui/piece_animation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace chess {

bool TPieceAnimation::Start(const TBoard& Before, const TBoard& After, platform::ClockTime Now)
{
    // Cleared first, so that every refusal below leaves the animation not running.
    FSprites.clear();
    const TPoint from = After.LastMove.FromCell;
    const TPoint to = After.LastMove.ToCell;
    auto onBoard = [](TPoint P) { return P.X >= 0 && P.X < 8 && P.Y >= 0 && P.Y < 8; };
    // A cell off the 8x8 board, a move onto its own cell, or a LastMove equal to the old one means
    // After holds no new move to show.
    if (!onBoard(from) || !onBoard(to) || from == to || After.LastMove == Before.LastMove)
        return false;
    const TCell moved = After.At(to);
    // The mover must have left From and must stand on To, which is how a board changed by one move
    // looks.
    if (moved.Piece == TPiece::Empty || Before.At(from).Piece == TPiece::Empty ||
        After.At(from).Piece != TPiece::Empty)
        return false;

    const TCell& taken = Before.At(to);
    // Whatever stood on To before the move is the captured piece, so its sprite starts and ends on
    // that cell.
    if (taken.Piece != TPiece::Empty)
        FSprites.push_back({taken, to, to, true});
    // En passant: a pawn moving diagonally onto an empty cell takes the pawn beside it.
    if (moved.Piece == TPiece::Pawn && from.X != to.X && taken.Piece == TPiece::Empty) {
        // The taken pawn stands on the target's file and the mover's starting rank: a pawn going
        // from (4,3) to (5,2) passes (5,3).
        const TPoint passed{to.X, from.Y};
        if (Before.At(passed).Piece == TPiece::Pawn)
            FSprites.push_back({Before.At(passed), passed, passed, true});
    }
    FSprites.push_back({moved, from, to, false});
    // Castling: the rook jumps over the king.
    if (moved.Piece == TPiece::King && std::abs(to.X - from.X) == 2) {
        // A king going from X 4 to 6 gives a rook from 7 to 5, and from 4 to 2 gives a rook from 0
        // to 3. The sprite is added only when After shows exactly that.
        const TPoint rookFrom{to.X > from.X ? 7 : 0, from.Y};
        const TPoint rookTo{to.X > from.X ? to.X - 1 : to.X + 1, from.Y};
        if (After.At(rookTo).Piece == TPiece::Rook && After.At(rookFrom).Piece == TPiece::Empty)
            FSprites.push_back({After.At(rookTo), rookFrom, rookTo, false});
    }
    FStart = Now;
    return true;
}

bool TPieceAnimation::Over(platform::ClockTime Now) const
{
    return Now - FStart >= std::chrono::milliseconds(DurationMs);
}

bool TPieceAnimation::Hides(TPoint Cell) const
{
    // Fading sprites are left out, so the cell of a pawn taken en passant stays drawn while it
    // fades.
    return std::any_of(FSprites.begin(), FSprites.end(),
                       [&](const TSprite& S) { return !S.Fading && S.To == Cell; });
}

double TPieceAnimation::Progress(platform::ClockTime Now) const
{
    // The cubic ease-out maps half the time (t 0.5, rest 0.5) to 1 - 0.125 = 0.875 of the way.
    const double t = std::clamp(
        std::chrono::duration<double, std::milli>(Now - FStart).count() / DurationMs, 0.0, 1.0);
    const double rest = 1.0 - t;
    return 1.0 - rest * rest * rest;
}

TRect TPieceAnimation::Between(const TRect& From, const TRect& To, double Share)
{
    // Only the top-left corner moves, and the size of From is kept: with Left 0 to 80 and Share
    // 0.875, x is 70.
    const int x = From.Left + static_cast<int>(std::lround((To.Left - From.Left) * Share));
    const int y = From.Top + static_cast<int>(std::lround((To.Top - From.Top) * Share));
    return platform::Bounds(x, y, From.Width(), From.Height());
}

} // namespace chess

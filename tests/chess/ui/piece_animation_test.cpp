/*
 * Tests TPieceAnimation, which compares the board before and after one move and builds sprites
 * from the difference. The moved piece glides, a taken piece fades, and when castling the rook
 * moves as well. Hides tells which squares the board drawing should leave empty while sprites
 * cover them. Progress eases out from 0 to 1 over DurationMs from the start time; Over reports the
 * end, and the static Between interpolates two cell rectangles.
 */
#include "chess/ui/piece_animation.h"

#include <gtest/gtest.h>

#include "chess/rules/move_rules.h"
#include "tests/chess/rules/rules_test_util.h"

using namespace chess;
using chess_test::Sq;

namespace {

// Lets tests give clock times as plain milliseconds.
platform::ClockTime At(int Ms) { return platform::ClockTime(std::chrono::milliseconds(Ms)); }

// The board after From -> To, as the game applies it.
TBoard After(const TBoard& Before, const char* From, const char* To)
{
    TBoard b = Before;
    // Applying the move to a copy keeps Before intact, so Start can compare the two boards.
    ApplyMove(b, Sq(From), Sq(To));
    return b;
}

TEST(PieceAnimationTest, APlainMoveGlidesWithEaseOutAndHidesOnlyItsTarget)
{
    const TBoard before =
        chess_test::Board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    TPieceAnimation a;
    ASSERT_TRUE(a.Start(before, After(before, "g1", "f3"), At(1000)));
    ASSERT_EQ(a.Sprites().size(), 1u);
    EXPECT_EQ(a.Sprites()[0].Piece.Piece, TPiece::Knight);
    // Only the target is hidden: the emptied origin square needs no masking while the knight
    // glides away from it.
    EXPECT_TRUE(a.Hides(Sq("f3")));
    EXPECT_FALSE(a.Hides(Sq("g1")));
    EXPECT_DOUBLE_EQ(a.Progress(At(1000)), 0.0);
    // Ease-out: more than half the way at half the time.
    EXPECT_GT(a.Progress(At(1000 + TPieceAnimation::DurationMs / 2)), 0.8);
    EXPECT_DOUBLE_EQ(a.Progress(At(1000 + TPieceAnimation::DurationMs)), 1.0);
    // The end is inclusive: Over turns true exactly at DurationMs, not one millisecond before.
    EXPECT_FALSE(a.Over(At(1000 + TPieceAnimation::DurationMs - 1)));
    EXPECT_TRUE(a.Over(At(1000 + TPieceAnimation::DurationMs)));

    const TRect from = platform::Bounds(0, 0, 50, 50);
    const TRect to = platform::Bounds(100, -60, 50, 50);
    EXPECT_EQ(TPieceAnimation::Between(from, to, 0.0), from);
    EXPECT_EQ(TPieceAnimation::Between(from, to, 1.0), to);
    // Halfway from (0, 0) to (100, -60) gives (50, -30), and the 50 by 50 size is kept.
    EXPECT_EQ(TPieceAnimation::Between(from, to, 0.5), platform::Bounds(50, -30, 50, 50));
}

TEST(PieceAnimationTest, CapturesFadeAndCastlingMovesBothPieces)
{
    // e5xd6 en passant right after d7-d5: the passed pawn fades on d5.
    TBoard before =
        chess_test::Board("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
    TPieceAnimation a;
    ASSERT_TRUE(a.Start(before, After(before, "e5", "d6"), At(0)));
    ASSERT_EQ(a.Sprites().size(), 2u);
    // The fading sprite comes first, placed on d5, where the pawn taken en passant stood, not on
    // the target d6.
    EXPECT_TRUE(a.Sprites()[0].Fading);
    EXPECT_EQ(a.Sprites()[0].From, Sq("d5"));

    // A plain capture fades the taken piece on the target.
    before = chess_test::Board("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    ASSERT_TRUE(a.Start(before, After(before, "e4", "d5"), At(0)));
    ASSERT_EQ(a.Sprites().size(), 2u);
    EXPECT_TRUE(a.Sprites()[0].Fading);
    EXPECT_EQ(a.Sprites()[0].Piece.Color, TPieceColor::Black);
    EXPECT_FALSE(a.Hides(Sq("e4")));
    EXPECT_TRUE(a.Hides(Sq("d5")));

    before = chess_test::Board("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    ASSERT_TRUE(a.Start(before, After(before, "e8", "c8"), At(0)));
    ASSERT_EQ(a.Sprites().size(), 2u);
    // When castling, the second sprite is the rook going a8 to d8, and both destination squares
    // are hidden.
    EXPECT_EQ(a.Sprites()[1].From, Sq("a8"));
    EXPECT_EQ(a.Sprites()[1].To, Sq("d8"));
    EXPECT_TRUE(a.Hides(Sq("c8")) && a.Hides(Sq("d8")));
}

TEST(PieceAnimationTest, BoardsThatDoNotDifferByTheLastMoveStartNothing)
{
    const TBoard board =
        chess_test::Board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    TPieceAnimation a;
    // Identical boards show no move, so Start returns false and leaves the animation idle.
    EXPECT_FALSE(a.Start(board, board, At(0)));
    EXPECT_FALSE(a.Running());
}

} // namespace

/*
 * Tests ForcedDraw and ClaimableDraw on records set up from FEN positions, and on a knight shuffle
 * that repeats the starting position.
 */
#include <gtest/gtest.h>

#include "chess/record/draw_rules.h"
#include "tests/chess/rules/rules_test_util.h"

using namespace chess;

namespace {

TGameRecord FromFen(const std::string& Fen)
{
    TGameRecord record;
    std::string error;
    EXPECT_TRUE(record.ResetToFen(Fen, error)) << Fen << ": " << error;
    return record;
}

// Each round of four knight moves returns to the position it started from, so each round adds one
// more occurrence of that position. ASSERT_TRUE leaves the helper on the first move that does not
// parse.
void Shuffle(TGameRecord& Record, int Times)
{
    const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < Times; ++i)
        for (const char* uci : moves) {
            TPlayedMove move;
            ASSERT_TRUE(ParseUci(Record.Current().Board, Record.Current().Turn, uci, move));
            Record.Append(move);
        }
}

} // namespace

TEST(DrawRulesTest, ForcedAndClaimableEndingsOnATableOfPositions)
{
    struct Case {
        const char* fen;
        TDrawRule forced;
        TDrawRule claim;
    };
    // The halfmove counter counts plies, so 100 means fifty moves by each side and 150 means
    // seventy-five.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", TDrawRule::InsufficientMaterial, TDrawRule::None},
        {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", TDrawRule::InsufficientMaterial, TDrawRule::None},
        {"4k3/8/8/8/8/8/8/1N2K3 b - - 0 1", TDrawRule::InsufficientMaterial, TDrawRule::None},
        // Bishops on one colour (c1 and f8 are both dark squares).
        {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", TDrawRule::InsufficientMaterial, TDrawRule::None},
        // Bishops on both colours, two knights, a pawn or a rook can still mate.
        {"4k1b1/8/8/8/8/8/8/2B1K3 w - - 0 1", TDrawRule::None, TDrawRule::None},
        {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", TDrawRule::None, TDrawRule::None},
        {"4k3/8/8/8/8/8/8/2B1K1n1 w - - 0 1", TDrawRule::None, TDrawRule::None},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", TDrawRule::None, TDrawRule::None},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", TDrawRule::None, TDrawRule::None},
        // The move counters.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 99 80", TDrawRule::None, TDrawRule::None},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 100 80", TDrawRule::None, TDrawRule::FiftyMoves},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 149 80", TDrawRule::None, TDrawRule::FiftyMoves},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 150 80", TDrawRule::SeventyFiveMoves, TDrawRule::FiftyMoves},
    };
    for (const Case& c : cases) {
        const TGameRecord record = FromFen(c.fen);
        EXPECT_EQ(ForcedDraw(record), c.forced) << c.fen;
        EXPECT_EQ(ClaimableDraw(record), c.claim) << c.fen;
    }
}

TEST(DrawRulesTest, RepetitionsOfThePositionOnTheBoard)
{
    TGameRecord record;
    // The start counts as the first occurrence, so one round gives two. Two rounds give three,
    // which is claimable but not forced.
    Shuffle(record, 1);
    EXPECT_EQ(ClaimableDraw(record), TDrawRule::None);
    Shuffle(record, 1);
    EXPECT_EQ(ClaimableDraw(record), TDrawRule::ThreefoldRepetition);
    EXPECT_EQ(ForcedDraw(record), TDrawRule::None);
    // Four rounds in all give five occurrences, which ends the game by force.
    Shuffle(record, 2);
    EXPECT_EQ(ForcedDraw(record), TDrawRule::FivefoldRepetition);
    record.Undo();
    EXPECT_EQ(ForcedDraw(record), TDrawRule::None) << "one move back the position stood 4 times";
    EXPECT_STREQ(DrawRuleText(TDrawRule::ThreefoldRepetition), "Draw by threefold repetition");
}

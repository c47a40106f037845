#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "chess/engine/evaluate.h"
#include "tests/chess/engine/engine_test_util.h"

using namespace chess::engine;
using engine_test::FromFen;

namespace {

// The same position with the colours exchanged and the board turned upside down.
std::string Mirror(const Position& pos)
{
    const std::string fen = pos.Fen();
    const std::string placement = fen.substr(0, fen.find(' '));
    std::string ranks[8];
    int r = 0;
    for (char ch : placement) {
        if (ch == '/')
            ++r;
        else
            ranks[r] += std::isalpha(static_cast<unsigned char>(ch))
                            ? static_cast<char>(std::isupper(static_cast<unsigned char>(ch))
                                                    ? std::tolower(ch)
                                                    : std::toupper(ch))
                            : ch;
    }
    std::string out;
    for (int i = 7; i >= 0; --i)
        out += ranks[i] + (i ? "/" : "");
    return out + (pos.SideToMove() == White ? " b - - 0 1" : " w - - 0 1");
}

} // namespace

TEST(EngineEvaluateTest, ColourMirroredPositionsScoreAlike)
{
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "6k1/5ppp/8/3P4/8/8/5PPP/6K1 w - - 0 1",
    };
    for (const char* fen : fens) {
        const Position pos = FromFen(fen);
        EXPECT_EQ(Evaluate(pos), Evaluate(FromFen(Mirror(pos)))) << fen;
    }
}

TEST(EngineEvaluateTest, MaterialAndStructureCountTheRightWay)
{
    // From White's view: an extra queen is good, the same for Black to move is bad.
    EXPECT_GT(Evaluate(FromFen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1")), 700);
    EXPECT_LT(Evaluate(FromFen("4k3/8/8/8/8/8/8/3QK3 b - - 0 1")), -700);
    // A passed pawn near promotion is worth more than one at home.
    EXPECT_GT(Evaluate(FromFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1")),
              Evaluate(FromFen("4k3/8/8/8/8/8/P7/4K3 w - - 0 1")));
    // Nobody can mate with a lone minor piece.
    EXPECT_EQ(Evaluate(FromFen("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1")), 0);
    EXPECT_TRUE(IsMaterialDraw(FromFen("4k3/8/8/8/8/8/8/4K1N1 b - - 0 1")));
    EXPECT_FALSE(IsMaterialDraw(FromFen("4k3/8/8/8/8/8/8/3RK3 b - - 0 1")));
}

/*
 * Checks the move counter against known leaf counts, and the perft command-line tool's output and
 * exit codes. Each count test parses a FEN through chess_test::Position, then compares Perft at a
 * given depth with a tabled value. PerftDivide is checked on a promotion position to show it lists
 * each promotion piece as its own entry. The tool tests run the built binary through the shell,
 * capture stdout and stderr in temporary files, and inspect the last line of output or the single
 * error line.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "chess/rules/perft.h"
#include "tests/chess/rules/rules_test_util.h"
#include "tests/support/test_env.h"

using namespace chess;

namespace {

// Shared by both count tables and the tool test, which expects the same depth-2 total of 2039.
constexpr const char* Kiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// name and depth only label failure messages; nodes is the expected leaf count at that depth.
struct PerftCase {
    const char* name;
    const char* fen;
    int depth;
    std::uint64_t nodes;
};

#ifdef NDEBUG
// NDEBUG marks an optimised build, which decides whether the slow deep counts run.
constexpr bool Optimised = true;
#else
constexpr bool Optimised = false;
#endif

} // namespace

// Published counts. Besides the start position and Kiwipete (castling both ways, en passant,
// pins, promotions by capture), these cover en passant that uncovers a check along a rank,
// castling rights lost by a capture on the corner, and promotions to each piece.
TEST(PerftTest, MatchesPublishedCounts)
{
    const PerftCase cases[] = {
        {"start", StartFen.data(), 1, 20},
        {"start", StartFen.data(), 2, 400},
        {"start", StartFen.data(), 3, 8902},
        {"start", StartFen.data(), 4, 197281},
        {"kiwipete", Kiwipete, 1, 48},
        {"kiwipete", Kiwipete, 2, 2039},
        {"kiwipete", Kiwipete, 3, 97862},
        {"rook endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
        {"rook endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
        {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
        {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4,
         422333},
        {"mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3, 9467},
        {"talkchess", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
        {"steven edwards",
         "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
    };
    for (const PerftCase& c : cases) {
        const TFenPosition position = chess_test::Position(c.fen);
        // All rows run in one test, so the streamed name and depth identify which row failed.
        EXPECT_EQ(Perft(position.Board, position.Turn, c.depth), c.nodes)
            << c.name << " depth " << c.depth;
    }
}

// The deepest counts take about half a second each in an optimised build.
TEST(PerftTest, DeepCountsInOptimisedBuilds)
{
    if (!Optimised)
        GTEST_SKIP() << "slow without optimisation; bench_perft runs them";
    const PerftCase cases[] = {
        {"start", StartFen.data(), 5, 4865609},
        {"kiwipete", Kiwipete, 4, 4085603},
    };
    for (const PerftCase& c : cases) {
        const TFenPosition position = chess_test::Position(c.fen);
        EXPECT_EQ(Perft(position.Board, position.Turn, c.depth), c.nodes)
            << c.name << " depth " << c.depth;
    }
}

TEST(PerftTest, DivideSplitsTheCountPerMoveAndExpandsPromotions)
{
    const TFenPosition position = chess_test::Position("8/P6k/8/8/8/8/8/K7 w - - 0 1");
    // Depth 1 yields one entry per legal move, with each promotion piece listed as its own entry.
    const auto entries = PerftDivide(position.Board, position.Turn, 1);
    int promotions = 0;
    for (const auto& e : entries)
        promotions += e.Promotion != TPiece::Empty;
    EXPECT_EQ(promotions, 4);
    // The pawn on a7 promotes four ways; the king on a1 has a2, b1 and b2, and the black king on
    // h7 takes none of them, so 4 + 3 = 7.
    EXPECT_EQ(entries.size(), 4u + 3u); // four promotions and three king moves
    EXPECT_EQ(Perft(position.Board, position.Turn, 1), 7u);
    // Depth 0 counts the root itself as the one leaf.
    EXPECT_EQ(Perft(position.Board, position.Turn, 0), 1u);
}

namespace {

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

// The FEN and depth go into args unquoted, so callers single-quote the FEN themselves; the binary
// path and the redirect targets are quoted here.
ToolRun RunPerftTool(const std::string& args)
{
    const auto dir = test_support::TempDir();
    const std::string outPath = (dir / "out.txt").string();
    const std::string errPath = (dir / "err.txt").string();
    const std::string command = "'" + (test_support::BinaryDir() / "perft").string() + "' " + args +
                                " >'" + outPath + "' 2>'" + errPath + "'";
    const int status = std::system(command.c_str());
    // A run ended by a signal is not WIFEXITED and reports -1, so any exit-code check then fails.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test_support::ReadFile(outPath),
            test_support::ReadFile(errPath)};
}

std::string LastLine(const std::string& text)
{
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    // With no newline left, find_last_of gives npos and npos + 1 wraps to 0, so the whole string
    // comes back; "a\nb\n\n" gives "b".
    return trimmed.substr(trimmed.find_last_of('\n') + 1);
}

} // namespace

TEST(PerftToolTest, PrintsTheLeafCountOnTheLastLine)
{
    ToolRun run = RunPerftTool(std::string("'") + Kiwipete + "' 2");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LastLine(run.out), "2039");
    // Divide lines precede the total as "move: count" in coordinate notation, so castling shows as
    // the king's two-square move.
    EXPECT_NE(run.out.find("e1g1: "), std::string::npos); // castling appears in the divide

    run = RunPerftTool("'8/P6k/8/8/8/8/8/K7 w - - 0 1' 1");
    EXPECT_EQ(LastLine(run.out), "7");
    // A promotion move carries the piece letter as a fifth character, and each one has exactly one
    // leaf at depth 1.
    EXPECT_NE(run.out.find("a7a8n: 1"), std::string::npos);
}

TEST(PerftToolTest, MalformedInputGetsOneLineAndExitCode2)
{
    // No arguments, an unparsable FEN, a bad side letter, a rank of nine squares, a negative
    // depth, trailing characters after the depth, depth 99 and an extra argument must all be
    // rejected.
    const char* bad[] = {
        "",
        "'not a fen' 3",
        "'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1' 1",
        "'rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' 1",
        "'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' -1",
        "'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' 3x",
        "'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' 99",
        "'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' 1 extra",
    };
    for (const char* args : bad) {
        const ToolRun run = RunPerftTool(args);
        EXPECT_EQ(run.exitCode, 2) << args;
        EXPECT_TRUE(run.out.empty()) << args;
        // ASSERT stops here on empty output, because size() - 1 on the next line would otherwise
        // wrap around.
        ASSERT_FALSE(run.err.empty()) << args;
        // The first newline must be the last character, so the message is exactly one line.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << args << ": " << run.err;
    }
}

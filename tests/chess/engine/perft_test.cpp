/*
 * Checks the engine's move generator and position handling. Perft node counts are compared with
 * the rules engine at depth four and with published deeper counts. Position keys must depend on
 * placement and side to move but not on move order. FEN text must round-trip, and a malformed FEN
 * must be refused while the position stays unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "chess/engine/position.h"
#include "chess/rules/fen.h"
#include "chess/rules/perft.h"
#include "tests/chess/engine/engine_test_util.h"

using namespace chess::engine;
using engine_test::FromFen;

namespace {

// One test position; the name labels any failure message.
struct PerftCase {
    const char* name;
    const char* fen;
};

// The positions of the rules engine's perft tables, and tricky ones on top: en passant that
// would uncover a check along the rank, en passant that gives check, castling through or out of
// an attacked square, castling that gives check, promotions that give check, double check.
const PerftCase Cases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"rook endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {"mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1"},
    {"talkchess", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"},
    {"steven edwards", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
    {"en passant uncovers rank check", "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1"},
    {"en passant pinned on a diagonal", "8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1"},
    {"en passant gives check", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1"},
    {"castling through attack", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1"},
    {"castling gives check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1"},
    {"long castling gives check", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1"},
    {"promotion out of check", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1"},
    {"promotion gives check", "4k3/1P6/8/8/8/8/K7/8 w - - 0 1"},
    {"under-promotion gives check", "8/P1k5/K7/8/8/8/8/8 w - - 0 1"},
    {"discovered check", "8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1"},
    {"double check", "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1"},
};

} // namespace

TEST(EnginePerftTest, EqualsTheRulesEngineAtDepthFour)
{
    for (const PerftCase& c : Cases) {
        chess::TFenPosition reference;
        std::string error;
        // ASSERT stops the whole test when the rules engine refuses a FEN, because there would
        // then be no reference count to compare.
        ASSERT_TRUE(chess::ParseFen(c.fen, reference, error)) << c.name << ": " << error;
        // Both sides count leaf nodes four plies deep from the same FEN: the engine's Position
        // against the rules engine's board and turn.
        EXPECT_EQ(Perft(FromFen(c.fen), 4), chess::Perft(reference.Board, reference.Turn, 4))
            << c.name;
    }
}

// Published counts deeper than the rules engine can go in a test's time.
TEST(EnginePerftTest, MatchesPublishedDeepCounts)
{
    // nodes is 64-bit, so counts beyond the int range still fit.
    struct Deep {
        const char* fen;
        int depth;
        std::uint64_t nodes;
    } const cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
        {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 6, 1134888},
        {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6, 1440467},
        {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206},
        {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476},
        {"K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217},
        {"8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 7, 567584},
    };
    // The depth is set per case, from 4 up to 7 for the lone-pawn ending.
    for (const Deep& c : cases)
        EXPECT_EQ(Perft(FromFen(c.fen), c.depth), c.nodes) << c.fen;
}

TEST(EnginePositionTest, FenRoundTripsAndMovesUpdateTheKey)
{
    // Each string must come back exactly as written, counters included, for example halfmove 37
    // and fullmove 90.
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
        "4k3/8/8/8/8/8/8/4K3 b - - 37 90",
    };
    for (const char* fen : fens)
        EXPECT_EQ(FromFen(fen).Fen(), fen);

    // The same position reached by two move orders has one key; the side to move changes it.
    Position start = FromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // The position is taken by value, so each sequence plays from its own copy of start.
    auto play = [](Position pos, std::initializer_list<const char*> moves) {
        for (const char* m : moves) {
            const Move move = pos.ParseUciMove(m);
            EXPECT_NE(move, NoMove) << m;
            pos = pos.After(move);
        }
        return pos;
    };
    // Knights developed in two different orders reach the same position, so the two keys must
    // match.
    const Position a = play(start, {"g1f3", "g8f6", "b1c3", "b8c6"});
    const Position b = play(start, {"b1c3", "b8c6", "g1f3", "g8f6"});
    EXPECT_EQ(a.Key(), b.Key());
    // The key after play must equal the key of a fresh position parsed from its FEN.
    EXPECT_EQ(a.Key(), FromFen(a.Fen()).Key());
    // A null move changes only the side to move, so a different key shows that the side to move is
    // part of the key.
    EXPECT_NE(a.Key(), a.AfterNullMove().Key());
    // A double step that no pawn can take en passant leaves no en passant square behind.
    EXPECT_EQ(play(start, {"e2e4"}).EnPassantSquare(), -1);
    // This FEN names e3, yet its key must match the played position, so an en passant square that
    // no pawn can use leaves the key as if there were none.
    EXPECT_EQ(play(start, {"e2e4"}).Key(),
              FromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1").Key());
}

TEST(EnginePositionTest, MalformedFenIsRefusedAndLeavesThePositionAlone)
{
    // Each entry breaks one rule: empty text, placement only, a digit 9, seven ranks, a rank of
    // nine squares, an unknown piece, a bad side, a bad castling letter, square e9, a negative
    // counter, no kings, two black kings, a check on the side not to move, a pawn on the last
    // rank, a trailing field, and a control byte after the placement.
    const char* bad[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",
        "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQxq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1",
        "8/8/8/8/8/8/8/8 w - - 0 1",
        "kk6/8/8/8/8/8/8/K7 w - - 0 1",
        "k6R/8/8/8/8/8/8/K7 w - - 0 1", // the side not to move is in check
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra",
        "4k3/8/8/8/8/8/8/4K3\x01 w - - 0 1",
    };
    for (const char* fen : bad) {
        // A fresh valid position for each entry, whose FEN with castling right K must be unchanged
        // after the refused SetFen.
        Position pos = FromFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
        std::string error;
        EXPECT_FALSE(pos.SetFen(fen, error)) << fen;
        EXPECT_FALSE(error.empty()) << fen;
        EXPECT_EQ(pos.Fen(), "4k3/8/8/8/8/8/8/4K2R w K - 0 1") << fen;
    }
}

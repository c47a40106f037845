/*
 * Checks the SAN writer and reader against moves given as UCI text, each in a position built from
 * a FEN. The first table is written with MoveToSan, read back with ParseSan to the same move and
 * turned back into the same UCI. The second table covers looser spellings that ParseSan must still
 * resolve. The third covers texts that ParseSan must refuse, with a reason, and without writing to
 * its output move.
 */
#include <gtest/gtest.h>

#include "chess/record/san.h"
#include "tests/chess/rules/rules_test_util.h"

using namespace chess;

namespace {

// Parses a UCI move for the side to move. A parse failure is reported with the text, and the move
// is returned anyway.
TPlayedMove Uci(const chess::TFenPosition& Position, const std::string& Text)
{
    TPlayedMove move;
    EXPECT_TRUE(ParseUci(Position.Board, Position.Turn, Text, move)) << Text;
    return move;
}

} // namespace

// Each SAN is written for the move and read back to the same move.
TEST(SanTest, WritesAndReadsBackTheStandardForms)
{
    // A position, the move in UCI form, and the exact SAN the writer must produce for it.
    struct Case {
        const char* fen;
        const char* uci;
        const char* san;
    };
    // Disambiguation follows the other pieces that reach the same target. Knights on b1 and f1
    // both reach d2, so the file is added. Rooks on a1 and a5 share a file, so the rank is added.
    // Queens on a1, c1 and a3 all reach b2: a1 shares a file with a3 and a rank with c1, so it
    // needs both, while c1's file is unique. With the black king on a5, a queen or bishop landing
    // on d8 gives check along d8-c7-b6-a5, while one on e8 does not.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"},   // by file
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},    // by rank
        {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "a1b2", "Qa1b2"}, // by both
        {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "c1b2", "Qcb2"},  // file suffices
        {"4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1", "f3e5", "Nxe5"},  // piece capture
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},  // en passant
        {"4k3/8/8/8/2Pp4/8/8/4K3 b - c3 0 1", "d4c3", "dxc3"},  // en passant, Black
        {"3r4/4P3/8/k7/8/8/8/4K3 w - - 0 1", "e7e8q", "e8=Q"},
        {"3r4/4P3/8/k7/8/8/8/4K3 w - - 0 1", "e7e8r", "e8=R"},
        {"3r4/4P3/8/k7/8/8/8/4K3 w - - 0 1", "e7e8b", "e8=B"},
        {"3r4/4P3/8/k7/8/8/8/4K3 w - - 0 1", "e7e8n", "e8=N"},
        {"3r4/4P3/8/k7/8/8/8/4K3 w - - 0 1", "e7d8q", "exd8=Q+"},
        {"3r4/4P3/8/k7/8/8/8/4K3 w - - 0 1", "e7d8r", "exd8=R"},
        {"3r4/4P3/8/k7/8/8/8/4K3 w - - 0 1", "e7d8b", "exd8=B+"},
        {"3r4/4P3/8/k7/8/8/8/4K3 w - - 0 1", "e7d8n", "exd8=N"},
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1q", "a1=Q+"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8+"},
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2", "d8h4", "Qh4#"},
        {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8#"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3"},
    };
    // Each case goes three ways: move to SAN, SAN back to the same move, and move back to its UCI
    // text.
    for (const Case& c : cases) {
        const TFenPosition position = chess_test::Position(c.fen);
        const TPlayedMove move = Uci(position, c.uci);
        EXPECT_EQ(MoveToSan(position.Board, position.Turn, move), c.san) << c.fen << " " << c.uci;
        TPlayedMove read;
        std::string error;
        // The parser must accept the writer's own output, check and mate marks included.
        EXPECT_TRUE(ParseSan(position.Board, position.Turn, c.san, read, error)) << error;
        EXPECT_EQ(read, move) << c.san;
        EXPECT_EQ(MoveToUci(move), c.uci);
    }
}

TEST(SanTest, ReadsTheSpellingsPlayersType)
{
    struct Case {
        const char* fen;
        const char* text;
        const char* uci;
    };
    // Accepted spellings: castling with zeros, trailing "+", plain or hyphenated coordinates, a
    // coordinate move with a piece letter, trailing "!?", promotion without "=" or with a
    // lowercase piece, and a pawn capture without "x".
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0-0+", "e1c1"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e2e4"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2-e4", "e2e4"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Ng1f3", "g1f3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nf3!?", "g1f3"},
        {"3r4/4P3/8/k7/8/8/8/4K3 w - - 0 1", "e8Q", "e7e8q"},
        {"3r4/4P3/8/k7/8/8/8/4K3 w - - 0 1", "exd8=n", "e7d8n"},
        {"3r4/4P3/8/k7/8/8/8/4K3 w - - 0 1", "ed8Q+", "e7d8q"},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "Nbd2#", "b1d2"},   // a wrong mark is ignored
        {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "bxa1=Q", "b2a1q"}, // pawn b, not bishop
    };
    // ASSERT stops the loop at the first unreadable text, because the UCI check would be
    // meaningless after it.
    for (const Case& c : cases) {
        const TFenPosition position = chess_test::Position(c.fen);
        TPlayedMove move;
        std::string error;
        ASSERT_TRUE(ParseSan(position.Board, position.Turn, c.text, move, error))
            << c.text << ": " << error;
        EXPECT_EQ(MoveToUci(move), c.uci) << c.text;
    }
}

TEST(SanTest, RefusesWhatNamesNoSingleLegalMove)
{
    struct Case {
        const char* fen;
        const char* text;
        const char* reason;
    };
    // Both knights reach d2, so "Nd2" is ambiguous, and no knight reaches d4. The first position
    // has no rooks, so castling is refused. "e8" lacks a promotion piece, and a king is no
    // promotion piece. A move into the rook's file is refused as illegal.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "Nd2", "ambiguous"},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "Nd4", "illegal"},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "Zz9", "not a move"},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "", "expected a move"},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "+", "expected a move"},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "O-O", "castling"},
        {"3r4/4P3/8/k7/8/8/8/4K3 w - - 0 1", "e8", "promotion"},
        {"3r4/4P3/8/k7/8/8/8/4K3 w - - 0 1", "e8=K", "not a move"},
        {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "Kd2", "illegal"}, // into check
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e2e4e5e6", "not a move"},
    };
    for (const Case& c : cases) {
        const TFenPosition position = chess_test::Position(c.fen);
        // Filled with arbitrary squares so that the check after the failed parse can show that
        // nothing was written.
        TPlayedMove move{{1, 1}, {2, 2}};
        std::string error;
        EXPECT_FALSE(ParseSan(position.Board, position.Turn, c.text, move, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(move, (TPlayedMove{{1, 1}, {2, 2}})) << "left untouched";
    }
}

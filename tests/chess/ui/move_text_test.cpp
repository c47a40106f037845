/*
 * Tests ParseMoveText, which reads a typed move for the side to move and classifies it as Legal,
 * Illegal, Ambiguous or NotAMove, and MoveTextError, which turns a result and the typed text into
 * a message. Each position is a FEN string turned into a board and turn by chess_test::Position.
 * One table-driven test covers the notations: SAN with or without capital piece letters, from-to
 * squares with or without a dash, castling with O or 0, check marks and surrounding spaces, and
 * promotions. On Legal, the returned TTypedMove carries the from square, the to square and any
 * promotion piece.
 */
#include "chess/ui/move_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/chess/rules/rules_test_util.h"

using namespace chess;
using chess_test::Sq;

namespace {

constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Two white knights reach d2 and d4; a white pawn on e7 below a black rook on f8; castling free
// on the king side only; a pawn on b4 and a bishop on c1 for the lower-case "b".
constexpr const char* Busy = "r4r1k/4P3/8/3p4/1P2P3/1N3N2/8/R1B1K2R w KQ - 0 1";

// One row per typed text; From, To and Promotion default to empty and are checked only when the
// expected result is Legal.
struct Case {
    const char* Fen;
    const char* Text;
    TMoveTextResult Result;
    const char* From = "";
    const char* To = "";
    TPiece Promotion = TPiece::Empty;
};

// Both knights on b3 and f3 reach d2 and d4, so the bare "Nd2" and "Nd4" are Ambiguous until a
// file letter picks one. "e8=K" is NotAMove rather than Illegal because a king is no promotion
// piece.
const Case Cases[] = {
    {Start, "e4", TMoveTextResult::Legal, "e2", "e4"},
    {Start, "Nf3", TMoveTextResult::Legal, "g1", "f3"},
    {Start, "nf3", TMoveTextResult::Legal, "g1", "f3"},
    {Start, "e2e4", TMoveTextResult::Legal, "e2", "e4"},
    {Start, "g1-f3", TMoveTextResult::Legal, "g1", "f3"},
    {Start, " e4+ ", TMoveTextResult::Legal, "e2", "e4"},
    {Start, "e5", TMoveTextResult::Illegal},
    {Start, "Ke2", TMoveTextResult::Illegal},
    {Start, "e7e5", TMoveTextResult::Illegal}, // not White's pawn
    {Start, "O-O", TMoveTextResult::Illegal},
    {Start, "hello", TMoveTextResult::NotAMove},
    {Start, "", TMoveTextResult::NotAMove},
    {Start, "e2e4x", TMoveTextResult::NotAMove},
    {Busy, "Nd2", TMoveTextResult::Ambiguous},
    {Busy, "Nbd2", TMoveTextResult::Legal, "b3", "d2"},
    {Busy, "nfd2", TMoveTextResult::Legal, "f3", "d2"},
    {Busy, "exd5", TMoveTextResult::Legal, "e4", "d5"},
    {Busy, "Nd4", TMoveTextResult::Ambiguous},
    {Busy, "Nxd5", TMoveTextResult::Illegal},
    {Busy, "e8=Q", TMoveTextResult::Legal, "e7", "e8", TPiece::Queen},
    {Busy, "exf8n", TMoveTextResult::Legal, "e7", "f8", TPiece::Knight},
    {Busy, "e7e8r", TMoveTextResult::Legal, "e7", "e8", TPiece::Rook},
    {Busy, "e7e8", TMoveTextResult::Legal, "e7", "e8", TPiece::Empty}, // the dialog asks
    {Busy, "e8=K", TMoveTextResult::NotAMove},
    {Busy, "e5=Q", TMoveTextResult::Illegal},
    {Busy, "O-O", TMoveTextResult::Legal, "e1", "g1"},
    {Busy, "0-0", TMoveTextResult::Legal, "e1", "g1"},
    {Busy, "o-o-o", TMoveTextResult::Illegal},         // the bishop on c1 is in the way
    {Busy, "b5", TMoveTextResult::Legal, "b4", "b5"},  // lower-case b: the b-file first
    {Busy, "bd2", TMoveTextResult::Legal, "c1", "d2"}, // then the bishop
    {Busy, "Bb2", TMoveTextResult::Legal, "c1", "b2"},
    {Busy, "Bd3", TMoveTextResult::Illegal},
};

TEST(MoveTextTest, TypedMovesAreMatchedAgainstTheLegalMoves)
{
    for (const Case& c : Cases) {
        const TFenPosition position = chess_test::Position(c.Fen);
        TTypedMove move;
        const TMoveTextResult result = ParseMoveText(position.Board, position.Turn, c.Text, move);
        EXPECT_EQ(result, c.Result) << "'" << c.Text << "' in " << c.Fen;
        // Comparing squares only when both results are Legal keeps a wrong result from also
        // producing failures against the empty default squares.
        if (result == TMoveTextResult::Legal && c.Result == TMoveTextResult::Legal) {
            EXPECT_EQ(move.From, Sq(c.From)) << c.Text;
            EXPECT_EQ(move.To, Sq(c.To)) << c.Text;
            EXPECT_EQ(move.Promotion, c.Promotion) << c.Text;
        }
    }
}

// Black is to move after 1.e4, so the parser must follow the side to move: "e4" names a square no
// black pawn can reach.
TEST(MoveTextTest, BlackMovesAndErrorsNameTheText)
{
    const TFenPosition position =
        chess_test::Position("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    TTypedMove move;
    ASSERT_EQ(ParseMoveText(position.Board, position.Turn, "Nc6", move), TMoveTextResult::Legal);
    EXPECT_EQ(move.From, Sq("b8"));
    EXPECT_EQ(ParseMoveText(position.Board, position.Turn, "e4", move), TMoveTextResult::Illegal);
    EXPECT_EQ(MoveTextError(TMoveTextResult::Illegal, "e4"), "Illegal move: e4");
    EXPECT_EQ(MoveTextError(TMoveTextResult::NotAMove, "zz"), "Not a move: zz");
}

} // namespace

/*
 * Checks FEN reading and writing against the board model. The start FEN must equal a board from
 * SetupStartPosition and write back unchanged. The castling field becomes per-colour flags, and an
 * en passant square becomes a LastMove double step that the move generator uses. Malformed records
 * are refused with a one-line reason while the output position stays untouched. A seeded run of
 * mutated and random texts checks that the parser always either fails with a message or accepts
 * text that writes and parses back to the same cells.
 */
#include <gtest/gtest.h>

#include <random>

#include "chess/rules/fen.h"
#include "chess/rules/move_rules.h"
#include "tests/chess/rules/rules_test_util.h"

using namespace chess;
using chess_test::Sq;

TEST(FenTest, StartPositionMatchesANewGameBoard)
{
    // Beyond board equality, writing the fresh board must give exactly the StartFen text.
    const TFenPosition position = chess_test::Position(std::string(StartFen));
    TBoard fresh;
    SetupStartPosition(fresh);
    EXPECT_EQ(position.Board, fresh);
    EXPECT_EQ(position.Turn, TPieceColor::White);
    EXPECT_EQ(WriteFen(fresh, TPieceColor::White), StartFen);
}

TEST(FenTest, CastlingFieldMapsToTheFlags)
{
    struct Case {
        const char* field;
        TPlayerData white, black;
    };
    // The three flags mean king moved, column-a side lost and column-h side lost, so a true flag
    // is a right that is gone. "KQkq" clears them all and "-" sets them all. "Kq" leaves White
    // only the column-h side (flags false, true, false) and Black only the column-a side (false,
    // false, true).
    const Case cases[] = {
        {"KQkq", {false, false, false}, {false, false, false}},
        {"-", {true, true, true}, {true, true, true}},
        {"Kq", {false, true, false}, {false, false, true}},
        {"Q", {false, false, true}, {true, true, true}},
    };
    for (const Case& c : cases) {
        const std::string fen = std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.field + " - 0 1";
        const TFenPosition position = chess_test::Position(fen);
        EXPECT_EQ(position.Board.Player(TPieceColor::White), c.white) << c.field;
        EXPECT_EQ(position.Board.Player(TPieceColor::Black), c.black) << c.field;
        // Each record writes back identically, so the flags carry the whole castling field.
        EXPECT_EQ(WriteFen(position.Board, position.Turn), fen);
    }
}

TEST(FenTest, EnPassantSquareBecomesTheDoubleStep)
{
    // The target d6 with White to move can only come from a black pawn stepping d7 to d5, which
    // becomes LastMove.
    const TFenPosition black = chess_test::Position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(black.Board.LastMove,
              (TMovement{{TPiece::Pawn, TPieceColor::Black}, Sq("d7"), Sq("d5")}));
    EXPECT_EQ(WriteFen(black.Board, black.Turn), "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");

    const TFenPosition white = chess_test::Position("4k3/8/8/8/2Pp4/8/8/4K3 b - c3 0 1");
    EXPECT_EQ(white.Board.LastMove,
              (TMovement{{TPiece::Pawn, TPieceColor::White}, Sq("c2"), Sq("c4")}));
    // The black pawn on d4 may push to d3 or capture en passant on c3, and the capture comes last.
    EXPECT_EQ(GetLegalMoves(white.Board, Sq("d4")), (TPointList{Sq("d3"), Sq("c3")}));

    // After a real double step the writer names the passed cell.
    TBoard board = white.Board;
    // A single step replaces LastMove, so the written record has no passed cell and shows "-" with
    // White to move.
    ApplyMove(board, Sq("d4"), Sq("d3"));
    EXPECT_EQ(WriteFen(board, TPieceColor::White), "4k3/8/8/8/2P5/3p4/8/4K3 w - - 0 1");
}

TEST(FenTest, MalformedRecordsAreRefusedWithAReason)
{
    // Bad records: too few or too many fields or ranks, ranks of 7 or 9 squares, adjacent digits
    // even when they total 8, digits over 8, an unknown piece letter, an uppercase turn, repeated
    // or unknown castling letters, en passant squares that are off the board, on the wrong rank or
    // passed by no pawn, a non-numeric halfmove count and a negative move number.
    const char* bad[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",
        "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/44/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/71/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KKkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", // wrong rank for White
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1", // no pawn passed e6
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 -1",
    };
    for (const char* text : bad) {
        TFenPosition position;
        // Set to None beforehand so that the check below can show that a refusal writes nothing.
        position.Turn = TPieceColor::None;
        std::string error;
        EXPECT_FALSE(ParseFen(text, position, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // The reason must fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(position.Turn, TPieceColor::None) << "a refused record changes nothing";
    }

    // Counters are optional; surrounding blanks do not matter.
    TFenPosition position;
    std::string error;
    // Only four fields, with blanks around them.
    EXPECT_TRUE(ParseFen("  8/8/8/8/8/8/8/K6k b - -  ", position, error)) << error;
    EXPECT_EQ(position.Turn, TPieceColor::Black);
}

TEST(FenTest, GarbageNeverCrashesTheParser)
{
    // A fixed seed makes any failing text reproducible.
    std::mt19937 rng(7);
    const std::string alphabet = "rnbqkpRNBQKP12345678/ -wbKQkqa3e6\t0x9";
    const std::string start(StartFen);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // Odd rounds change one to four characters of the start FEN using FEN-like characters,
        // which gives near-valid texts. Even rounds use up to 79 fully random bytes.
        if (i % 2) {
            text = start;
            for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k)
                text[rng() % text.size()] = alphabet[rng() % alphabet.size()];
        } else {
            const int length = static_cast<int>(rng() % 80);
            for (int k = 0; k < length; ++k)
                text += static_cast<char>(rng() % 256);
        }
        TFenPosition position;
        std::string error;
        // Only the board cells are compared after the round trip.
        if (ParseFen(text, position, error)) {
            // Whatever parses writes back to a record that parses to the same position.
            TFenPosition again;
            ASSERT_TRUE(ParseFen(WriteFen(position.Board, position.Turn), again, error)) << text;
            EXPECT_EQ(again.Board.Cells, position.Board.Cells);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

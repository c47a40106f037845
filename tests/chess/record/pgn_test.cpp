/*
 * Exercises the PGN reader and writer on game records, mostly as round trips: a record is read
 * from text, written back, and read again to check that moves, tags and positions survive. The
 * writer is checked for the seven standard tags with placeholder values, extra tags, quote
 * escaping, an 80-column line limit and FEN setup tags. The reader is checked on annotated text
 * and on several games in one text, where only the first is taken. Failed reads must report a
 * 1-based line, column and message, and must leave the target record as it was.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "chess/record/pgn.h"
#include "chess/rules/fen.h"
#include "tests/chess/record/record_test_util.h"

using namespace chess;

namespace {

// Reads into a fresh record and returns it even on failure, so that later checks still run. A
// failed read is a non-fatal test failure that shows the parser's located message.
TGameRecord Read(const std::string& Text)
{
    TGameRecord record;
    TPgnError error;
    EXPECT_TRUE(ReadPgn(Text, record, error)) << error.Text();
    return record;
}

// Joins each move's SAN with single spaces, for example "e4 e5" for two plies; a record with no
// moves gives an empty string.
std::string Sans(const TGameRecord& Record)
{
    std::string out;
    for (const TRecordMove& move : Record.Moves())
        out += (out.empty() ? "" : " ") + move.San;
    return out;
}

// A game as databases and web sites hand it out, with what annotators add to it.
constexpr const char* AnnotatedGame = R"([Event "Casual game"]
[Site "Berlin GER"]
[Date "1852.??.??"]
[Round "?"]
[White "Anderssen, Adolf"]
[Black "Dufresne, Jean"]
[Result "1-0"]
[ECO "C52"]

1.e4 e5 2.Nf3 Nc6 3.Bc4 Bc5 4.b4 {the gambit} Bxb4 5.c3 Ba5 6.d4 exd4 7.0-0 d3
8.Qb3 Qf6 9.e5 Qg6 10.Re1 Nge7 11.Ba3 b5 $1 12.Qxb5 Rb8 13.Qa4 Bb6 14.Nbd2 Bb7
15.Ne4 Qf5? ; a slip
16.Bxd3 Qh5 17.Nf6+! (17.Qxa7 {quieter} (17.h3) 17...O-O) 17...gxf6 18.exf6 Rg8
19.Rad1 $18 Qxf3 20.Rxe7+ Nxe7 21.Qxd7+ Kxd7 22.Bf5+ Ke8 23.Bd7+ Kf8 24.Bxe7# 1-0
)";

} // namespace

TEST(PgnTest, WritesTheExportFormat)
{
    // With no tags in the text, the writer still puts out the seven standard tags with "?"
    // placeholders. The result is "*" because nothing ends the game, and the output ends in a
    // newline.
    TGameRecord record = Read("1. e4 e5 2. Nf3");
    EXPECT_EQ(WritePgn(record), "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n"
                                "[Round \"?\"]\n[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n\n"
                                "1. e4 e5 2. Nf3 *\n");
    // Undo drops Nf3, so the movetext shrinks to "1. e4 e5". The search below shows that the quote
    // in the value is escaped with a backslash and that the extra tag follows Result. It matches
    // by find, so the Event, Site, Date and Round lines are not restated.
    record.SetTag("TimeControl", "300+2");
    record.SetTag("White", "Ann \"the\" Player");
    record.Undo();
    const std::string pgn = WritePgn(record);
    EXPECT_NE(pgn.find("[White \"Ann \\\"the\\\" Player\"]\n[Black \"?\"]\n[Result \"*\"]\n"
                       "[TimeControl \"300+2\"]\n\n1. e4 e5 *\n"),
              std::string::npos)
        << pgn;
    // Reading the escaped tag back gives the original value with its bare quotes.
    EXPECT_EQ(Read(pgn).Tag("White"), "Ann \"the\" Player");
}

TEST(PgnTest, LongGameRoundTripsInEightyColumnLines)
{
    // RandomGame moves on to later seeds if seed 7 ends before 100 plies, so the game is the same
    // on every run.
    const TGameRecord game = chess_test::RandomGame(100, 7);
    const std::string pgn = WritePgn(game);
    std::istringstream lines(pgn);
    // Every written line, whether a tag or movetext, must wrap at 80 characters or fewer.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
    const TGameRecord back = Read(pgn);
    // Moves and final position match, and a second write is byte for byte the same, so the
    // wrapping depends only on the record.
    EXPECT_EQ(back.UciMoves(), game.UciMoves());
    EXPECT_EQ(back.CurrentFen(), game.CurrentFen());
    EXPECT_EQ(WritePgn(back), pgn);
}

TEST(PgnTest, SetUpPositionsCarryTheirFenAndMoveNumbers)
{
    TGameRecord record;
    std::string error;
    ASSERT_TRUE(record.ResetToFen("4k3/8/8/8/8/8/4P3/4K3 b - - 3 40", error));
    // The setup position has Black to move at move 40, so the movetext opens with "40..." and
    // White's reply is numbered 41.
    TGameRecord played = Read("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 3 40\"]\n"
                              "40... Kd7 41. e4 Ke6 *");
    const std::string pgn = WritePgn(played);
    // The SetUp and FEN tags follow the standard tags, and a blank line separates them from the
    // numbered movetext.
    EXPECT_NE(pgn.find("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 3 40\"]\n\n"
                       "40... Kd7 41. e4 Ke6 *\n"),
              std::string::npos)
        << pgn;
    EXPECT_EQ(Read(pgn).CurrentFen(), played.CurrentFen());
}

TEST(PgnTest, ReadsAnnotatedGamesAndTakesTheFirstOfMany)
{
    const TGameRecord game = Read(AnnotatedGame);
    // 47 plies are 24 White moves and 23 Black moves of the main line. Comments in braces, ";"
    // rest-of-line comments, "$" codes, "?" and "!" marks and the nested variations in parentheses
    // add no plies.
    EXPECT_EQ(game.Length(), 47);
    // Index 12 is the 13th ply, White's seventh move, written with zeros as "0-0" in the text and
    // stored as "O-O".
    EXPECT_EQ(game.Moves()[12].San, "O-O");
    EXPECT_EQ(game.Moves().back().San, "Bxe7#");
    EXPECT_EQ(game.Result(), "1-0");
    EXPECT_EQ(game.Tag("White"), "Anderssen, Adolf");
    EXPECT_EQ(game.Tag("ECO"), "C52");

    // Two games in one text: reading stops at the first game's result token, so the annotated game
    // after it is ignored.
    const TGameRecord first =
        Read(std::string("[Event \"One\"]\n\n1. d4 d5 1/2-1/2\n\n") + AnnotatedGame);
    EXPECT_EQ(Sans(first), "d4 d5");
    EXPECT_EQ(first.Result(), "1/2-1/2") << "an agreed draw the board does not show";
    // A game that never states its result still ends where the next one begins.
    EXPECT_EQ(Sans(Read("1. c4 c5\n[Event \"Two\"]\n1. e4 *")), "c4 c5");
    // Move numbers run into the moves, Black's continuation numbers, check marks left off.
    EXPECT_EQ(Sans(Read("1.f3 e5 2.g4 2...Qh4 0-1")), "f3 e5 g4 Qh4#");
    // The bytes before the "%" line, the "%" line itself and a bare "..." between moves are all
    // passed over.
    EXPECT_EQ(Sans(Read("\xEF\xBB\xBF% exported\n1. e4 ... e5 *")), "e4 e5");
}

TEST(PgnTest, BadTextsSayWhereAndWhatWasExpected)
{
    // Line and column are 1-based; message only has to appear somewhere in the error text.
    struct Case {
        const char* text;
        int line, column;
        const char* message;
    };
    // Columns count from 1 at the start of the offending token, so in "1. e4 e5 2. Nf7" the twelve
    // characters before Nf7 put it at column 13. "{only a comment}" has 16 characters, so its
    // error points just past the end, at column 17.
    const Case cases[] = {
        {"", 1, 1, "expected a PGN game"},
        {"{only a comment}", 1, 17, "expected a PGN game"},
        {"1. e4 e5 2. Nf7", 1, 13, "expected a legal move for White: illegal move 'Nf7'"},
        {"1. e4 e5\n2. Nf3 Nc6\n3. Bb5 a6 4. Bxf7", 3, 14, "illegal move 'Bxf7'"},
        {"1. e4 e5 2. Nf3 Nf3", 1, 17, "for Black"},
        {"[Event \"x\"\n1. e4", 1, 11, "expected ']' to close tag Event"},
        {"[Event \"x]\n1. e4", 1, 11, "expected '\"' to close the value of tag Event"},
        {"[ \"x\"]", 1, 3, "expected a tag name"},
        {"[Event x]", 1, 8, "expected '\"' to open"},
        {"[FEN \"8/8/8 w - - 0 1\"]\n1. e4", 1, 2, "bad FEN tag"},
        {"1. e4 {unclosed\ncomment", 1, 7, "expected '}'"},
        {"1. e4 (1. d4 (1. c4) d5\n2. Nf3 *", 1, 7, "expected ')'"},
        {"1. e4 e5 )", 1, 10, "found ')'"},
        {"1. e4 $x", 1, 8, "annotation"},
        {"1. e4 e5 2. @", 1, 13, "found '@'"},
        {"1. e4 12x4", 1, 7, "found '12x4'"},
        // Positions no game reaches are read without harm.
        {"[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n1. e4", 2, 4, "illegal move 'e4'"},
        {"[FEN \"K6P/8/8/8/8/8/8/8 w - - 0 1\"]\n1. Kb7 Kc6", 2, 8, "for Black"},
    };
    for (const Case& c : cases) {
        TGameRecord record;
        // Snapshot of the untouched default record's export, compared after the failed read.
        const std::string before = WritePgn(record);
        TPgnError error;
        EXPECT_FALSE(ReadPgn(c.text, record, error)) << c.text;
        EXPECT_EQ(error.Line, c.line) << c.text;
        EXPECT_EQ(error.Column, c.column) << c.text;
        EXPECT_NE(error.Message.find(c.message), std::string::npos)
            << c.text << ": " << error.Message;
        EXPECT_EQ(WritePgn(record), before) << "a failed read leaves the record";
    }
    // Text() puts the line and column before the message in one string.
    TPgnError error{3, 12, "illegal move 'Nf6'"};
    EXPECT_EQ(error.Text(), "line 3, column 12: illegal move 'Nf6'");
}

TEST(PgnTest, TellsFenFromGames)
{
    // A full FEN and a four-field FEN with surrounding whitespace are recognised, while movetext
    // and a PGN tag that merely holds a FEN are not.
    EXPECT_TRUE(LooksLikeFen(std::string(StartFen)));
    EXPECT_TRUE(LooksLikeFen("  4k3/8/8/8/8/8/8/4K3 w - -\n"));
    EXPECT_FALSE(LooksLikeFen("1. e4 e5"));
    EXPECT_FALSE(LooksLikeFen("[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]"));
}

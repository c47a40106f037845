/*
 * Tests TGameRecord: undo and redo against an independently replayed game, and keeping or dropping
 * the redo list. It also covers FEN text with its move counters, the UCI move list, position keys
 * for repetition and where a result comes from. Moves are entered as SAN through the Play helper,
 * or as a random game from the test utilities.
 */
#include <gtest/gtest.h>

#include "chess/record/game_record.h"
#include "chess/rules/fen.h"
#include "chess/rules/move_rules.h"
#include "tests/chess/record/record_test_util.h"
#include "tests/chess/rules/rules_test_util.h"

using namespace chess;

namespace {

// Each SAN move is parsed against the current board and side to move, then appended. The helper
// stops at the first move that fails to parse or append.
void Play(TGameRecord& Record, const std::vector<std::string>& Sans)
{
    for (const std::string& san : Sans) {
        TPlayedMove move;
        std::string error;
        ASSERT_TRUE(ParseSan(Record.Current().Board, Record.Current().Turn, san, move, error))
            << san << ": " << error;
        ASSERT_TRUE(Record.Append(move));
    }
}

} // namespace

TEST(GameRecordTest, UndoToTheStartAndRedoToTheEndGiveTheSamePositions)
{
    const TGameRecord played = chess_test::RandomGame(100);
    TGameRecord record = played;
    // The boards a game would hold, played move by move.
    std::vector<TBoard> boards{record.Start().Board};
    for (const TRecordMove& move : record.Moves()) {
        TBoard next = boards.back();
        PlayMove(next, move.Move);
        boards.push_back(next);
    }
    while (record.CanUndo()) {
        ASSERT_TRUE(record.Undo());
        EXPECT_EQ(record.Current().Board, boards[record.Ply()]) << record.Ply();
    }
    // At the start there is nothing left to undo.
    EXPECT_FALSE(record.Undo());
    EXPECT_EQ(record.CurrentFen(), StartFen);
    while (record.Redo())
        EXPECT_EQ(record.Current().Board, boards[record.Ply()]) << record.Ply();
    EXPECT_EQ(record.Ply(), 100);
    EXPECT_EQ(record.CurrentFen(), played.CurrentFen());
    EXPECT_FALSE(record.CanRedo());
}

TEST(GameRecordTest, RedoListStaysForTheSameMoveAndGoesForAnother)
{
    TGameRecord record;
    Play(record, {"e4", "e5", "Nf3", "Nc6"});
    // GoTo(2) goes back to after 1. e4 e5, keeping the two later moves for redo.
    record.GoTo(2);
    Play(record, {"Nf3"}); // the move the list holds: the list stays
    EXPECT_EQ(record.Length(), 4);
    EXPECT_TRUE(record.CanRedo());
    record.Undo();
    Play(record, {"Bc4"});
    EXPECT_EQ(record.Length(), 3);
    EXPECT_FALSE(record.CanRedo());
    EXPECT_EQ(record.Moves().back().San, "Bc4");
    // An illegal move is refused and leaves the record's length unchanged.
    EXPECT_FALSE(record.Append({{0, 0}, {0, 5}})) << "an illegal move is refused";
    EXPECT_EQ(record.Length(), 3);
}

TEST(GameRecordTest, ClocksFenAndUciFollowTheMoves)
{
    TGameRecord record;
    Play(record, {"e4", "Nf6", "Nc3", "Ng8", "Nb1"});
    // The halfmove counter is 4 because no capture or pawn move followed e4, and it is move 3 with
    // Black to move.
    EXPECT_EQ(record.CurrentFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 4 3");
    EXPECT_EQ(record.UciMoves(),
              (std::vector<std::string>{"e2e4", "g8f6", "b1c3", "f6g8", "c3b1"}));
    EXPECT_EQ(record.LastMove()->San, "Nb1");
    record.Undo();
    EXPECT_EQ(record.UciMoves().size(), 4u);

    std::string error;
    ASSERT_TRUE(record.ResetToFen("4k3/8/8/8/8/8/4P3/4K3 b - - 12 40", error)) << error;
    Play(record, {"Kd7", "e4"});
    // The double step names e3 as the en passant square and resets the halfmove counter. Black's
    // Kd7 ended move 40, so the count is now 41.
    EXPECT_EQ(record.CurrentFen(), "8/3k4/8/8/4P3/8/8/4K3 b - e3 0 41");
    EXPECT_FALSE(record.ResetToFen("not a fen", error));
    EXPECT_EQ(record.Length(), 2) << "a bad FEN leaves the record";
}

TEST(GameRecordTest, RepetitionCountsOnlyPositionsThatReallyRepeat)
{
    TGameRecord record;
    Play(record, {"Nf3", "Nf6", "Ng1", "Ng8"});
    // The start position counts itself, so one knight shuffle already gives 2.
    EXPECT_EQ(record.RepetitionCount(), 2);
    Play(record, {"Nf3", "Nf6", "Ng1", "Ng8"});
    EXPECT_EQ(record.RepetitionCount(), 3);
    record.Undo();
    EXPECT_EQ(record.RepetitionCount(), 2);

    // After 1. e4 the FEN names e3, but no capture there is possible: the same position as one
    // reached without the double step.
    TGameRecord a, b;
    Play(a, {"e4"});
    std::string error;
    ASSERT_TRUE(b.ResetToFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", error));
    // The two positions share a key even though their FEN texts differ in the e3 field.
    EXPECT_EQ(a.Current().Key, b.Current().Key);
    EXPECT_NE(a.CurrentFen(), b.CurrentFen());
    // A castling right that was lost makes a different position even with the same pieces.
    TGameRecord c;
    // Rg1 and Rh1 put the rook back but lose the kingside castling right, so the key differs from
    // the start.
    Play(c, {"Nf3", "Nf6", "Rg1", "Ng8", "Rh1", "Nf6", "Ng1", "Ng8"});
    EXPECT_NE(c.Current().Key, c.Start().Key);
}

TEST(GameRecordTest, ResultComesFromTheBoardOrTheCaller)
{
    TGameRecord record;
    Play(record, {"f3", "e5", "g4", "Qh4#"});
    // The result is taken from the board: after Qh4# White is mated.
    EXPECT_EQ(record.Result(), "0-1");
    record.Undo();
    EXPECT_EQ(record.Result(), "*");
    record.SetResult("1-0", "Black resigned");
    EXPECT_EQ(record.Result(), "1-0");
    EXPECT_EQ(record.ResultReason(), "Black resigned");
    // Undoing the move clears the caller's result along with the position it was set in.
    record.Undo();
    EXPECT_EQ(record.Result(), "*") << "a resignation belongs to the position it was made in";
    EXPECT_EQ(record.ResultReason(), "");
}

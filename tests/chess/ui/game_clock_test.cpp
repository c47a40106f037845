/*
 * Checks TGameClock against a fake time source: each test opens a platform::FakeClockScope,
 * advances it by hand and reads each side's remaining time, so no real time passes. The tests
 * cover which side's time runs, the increment, nested pauses, the flag at zero, a cleared clock
 * and the text form of a time.
 */
#include <gtest/gtest.h>

#include "chess/ui/game_clock.h"

using namespace chess;

namespace {

constexpr auto W = TPieceColor::White;
constexpr auto B = TPieceColor::Black;

} // namespace

// With 60000 ms each and a 2000 ms increment, 10000 ms of White's turn leave 50000. The move then
// adds 2000 to give 52000, and the 3000 ms that follow come off Black only.
TEST(GameClockTest, RunsOnlyForTheSideToMoveAndAddsTheIncrementToTheMover)
{
    platform::FakeClockScope time;
    TGameClock clock;
    clock.Reset(60000, 2000);
    time->AdvanceMs(5000); // not started yet
    EXPECT_EQ(clock.RemainingMs(W), 60000);
    clock.Start(W);
    time->AdvanceMs(10000);
    EXPECT_EQ(clock.RemainingMs(W), 50000);
    EXPECT_EQ(clock.RemainingMs(B), 60000);
    clock.MoveMade(W);
    EXPECT_EQ(clock.RemainingMs(W), 52000);
    EXPECT_EQ(clock.Running(), B);
    time->AdvanceMs(3000);
    EXPECT_EQ(clock.RemainingMs(W), 52000);
    EXPECT_EQ(clock.RemainingMs(B), 57000);
    // Undo hands the clock back without an increment.
    clock.Start(W);
    time->AdvanceMs(1000);
    EXPECT_EQ(clock.RemainingMs(W), 51000);
    EXPECT_EQ(clock.RemainingMs(B), 57000);
}

// Two pauses need two resumes. After the first resume the clock is still stopped, so the second
// 30000 ms count for nobody, and MsUntilFlag gives -1 while it is stopped.
TEST(GameClockTest, PausesNestAndCountForNobody)
{
    platform::FakeClockScope time;
    TGameClock clock;
    clock.Reset(60000, 0);
    clock.Start(W);
    clock.Pause();
    clock.Pause(); // a dialog over a dialog
    time->AdvanceMs(30000);
    clock.Resume();
    time->AdvanceMs(30000);
    EXPECT_EQ(clock.RemainingMs(W), 60000);
    EXPECT_EQ(clock.MsUntilFlag(), -1);
    clock.Resume();
    time->AdvanceMs(1000);
    EXPECT_EQ(clock.RemainingMs(W), 59000);
    EXPECT_EQ(clock.MsUntilFlag(), 59000);
}

TEST(GameClockTest, TheRunningSideFlagsAtZeroAndNeverGoesBelow)
{
    platform::FakeClockScope time;
    TGameClock clock;
    clock.Reset(1000, 0);
    clock.Start(B);
    time->AdvanceMs(999);
    EXPECT_EQ(clock.Flagged(), TPieceColor::None);
    time->AdvanceMs(5000);
    EXPECT_EQ(clock.Flagged(), B);
    EXPECT_EQ(clock.RemainingMs(B), 0);
    clock.Stop();
    EXPECT_EQ(clock.Flagged(), TPieceColor::None);
}

TEST(GameClockTest, WithoutAClockNothingRuns)
{
    platform::FakeClockScope time;
    TGameClock clock;
    clock.Clear();
    clock.Start(W);
    time->AdvanceMs(100000);
    EXPECT_FALSE(clock.Enabled());
    EXPECT_EQ(clock.Running(), TPieceColor::None);
    EXPECT_EQ(clock.Flagged(), TPieceColor::None);
}

// The cases pin the rounding. From 10000 ms up, whole seconds round up (59001 shows 1:00). Below
// that, tenths are cut down (9999 shows 9.9). A negative time shows 0.0, and an hour adds an hour
// field.
TEST(GameClockTest, TimeIsShownAsMinutesAndSecondsWithTenthsAtTheEnd)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        {300000, "5:00"}, {59001, "1:00"}, {10000, "0:10"},     {9999, "9.9"},
        {420, "0.4"},     {-5, "0.0"},     {3600000, "1:00:00"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(TGameClock::Format(ms), text) << ms;
}

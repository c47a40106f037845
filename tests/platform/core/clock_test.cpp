/*
 * Checks the clock layer. FakeClockScope installs a fake clock as the current clock and restores
 * the previous one on exit. Fake time moves only when advanced and never backwards, and
 * auto-advance lets SleepMs move it. RealTimeUntil rounds up on the real clock and gives no bound
 * on a fake one. Listeners hear clock swaps and advances, and threads sleeping on a fake clock
 * wake only once their deadline is reached.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/core/clock.h"

using namespace platform;
using namespace std::chrono_literals;

TEST(ClockTest, FakeClockScopeInstallsAndRestores)
{
    IClock* before = &CurrentClock();
    {
        FakeClockScope clock;
        EXPECT_EQ(&CurrentClock(), &clock.Clock());
        const std::int64_t t0 = GetTickCount64();
        EXPECT_EQ(GetTickCount64(), t0) << "fake time moved by itself";
        clock->Advance(1500us);
        // 1500 us moves the tick count by 1, so partial milliseconds are truncated.
        EXPECT_EQ(GetTickCount64(), t0 + 1);
        clock->AdvanceMs(-5); // time never goes back
        EXPECT_EQ(GetTickCount64(), t0 + 1);
    }
    EXPECT_EQ(&CurrentClock(), before);
}

TEST(ClockTest, AutoAdvanceLetsTheUiThreadSleepOnAFakeClock)
{
    FakeClockScope clock;
    clock->SetAutoAdvance(true);
    const ClockTime t0 = clock->Now();
    SleepMs(250);
    // Zero and negative sleeps move nothing, so the total stays exactly 250 ms.
    SleepMs(0);
    SleepMs(-3);
    EXPECT_EQ(clock->Now() - t0, 250ms);
}

TEST(ClockTest, RealTimeUntilRoundsUpAndFakeClockHasNoRealBound)
{
    RealClock real;
    const ClockTime now = real.Now();
    EXPECT_EQ(real.RealTimeUntil(now - 5ms), 0ms);
    // At least the whole time left, rounded up to a millisecond.
    const auto wait = real.RealTimeUntil(now + 2500us);
    ASSERT_TRUE(wait);
    EXPECT_LE(*wait, 3ms);
    EXPECT_GE(*wait, 1ms);
    FakeClock fake;
    EXPECT_FALSE(fake.RealTimeUntil(fake.Now() + 1ms));
}

TEST(ClockTest, ListenersHearAdvancesAndClockSwaps)
{
    int calls = 0;
    const int handle = AddClockListener([&] { ++calls; });
    {
        FakeClockScope clock; // a swap
        clock->AdvanceMs(1);  // a move
        clock->AdvanceMs(0);  // no move
    }                         // a swap back
    RemoveClockListener(handle);
    SleepMs(0);
    // Three calls: the swap in, the 1 ms move and the swap back; AdvanceMs(0) and SleepMs after
    // removal add none.
    EXPECT_EQ(calls, 3);
}

TEST(ClockThreadTest, SleepersWakeOnlyWhenTimePassesTheirDeadline)
{
    FakeClockScope clock;
    std::atomic<int> woke{0};
    std::thread early([&] {
        clock->SleepFor(100ms);
        woke += 1;
    });
    std::thread late([&] {
        clock->SleepFor(300ms);
        woke += 10;
    });
    ASSERT_TRUE(clock->WaitForSleepers(2));
    clock->AdvanceMs(99);
    // At 99 ms neither the 100 ms nor the 300 ms deadline has been reached; the next millisecond
    // wakes only the early sleeper.
    EXPECT_EQ(clock->Sleepers(), 2);
    clock->AdvanceMs(1);
    early.join();
    EXPECT_EQ(woke, 1);
    EXPECT_EQ(clock->Sleepers(), 1);
    clock->AdvanceMs(500);
    late.join();
    EXPECT_EQ(woke, 11);
}

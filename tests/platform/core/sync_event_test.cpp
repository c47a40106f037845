/*
 * Tests event signalling on a fake clock, which FakeClockScope installs, so a timeout passes only
 * when the test advances time. The first test runs on one thread; the others start waiter threads
 * and hold a DeadlockGuard while the main thread advances the clock or signals. Waiter results are
 * kept in atomics or read after join, so the main thread reads them without a race.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/core/clock.h"
#include "platform/core/sync_event.h"
#include "tests/platform/core/loop_test_support.h"

using namespace platform;

TEST(SyncEventTest, ManualResetStaysSignalledAutoResetReleasesOnce)
{
    FakeClockScope clock;
    // The first constructor flag marks manual reset and the second the initial state, as the
    // checks show: manual starts unsignalled, and automatic starts signalled.
    TEvent manual(true, false), automatic(false, true);
    EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrTimeout);
    manual.SetEvent();
    EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(manual.WaitFor(10), TWaitResult::wrSignaled);
    manual.ResetEvent();
    EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrTimeout);

    // The first zero-length wait takes automatic's signal and resets it, so the next wait times
    // out.
    EXPECT_EQ(automatic.WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(automatic.WaitFor(0), TWaitResult::wrTimeout);
}

TEST(SyncEventThreadTest, TimedWaitEndsWhenTheFakeClockPassesTheTimeout)
{
    FakeClockScope clock;
    TSimpleEvent event;
    std::atomic<bool> done{false};
    TWaitResult result = TWaitResult::wrError;
    std::thread waiter([&] {
        // With the fake clock, this 200 ms wait can end only through AdvanceMs calls from the main
        // thread.
        result = event.WaitFor(200);
        done = true;
    });
    loop_test::DeadlockGuard guard("a timed event wait on the fake clock");
    // 199 ms leaves the deadline 1 ms away, so a correct wait must still be blocked.
    clock->AdvanceMs(199);
    // Real time passes here while the fake clock stands still, giving a wait that ignores the fake
    // clock time to end and set done.
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // room for an early return
    EXPECT_FALSE(done) << "the wait ended before its timeout";
    // The wait may have begun after the first advance; keep moving time until it ends.
    while (!done) {
        clock->AdvanceMs(1);
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_EQ(result, TWaitResult::wrTimeout);
}

TEST(SyncEventThreadTest, SetEventReleasesWaitersOnOtherThreads)
{
    FakeClockScope clock;
    TSimpleEvent event;
    std::atomic<int> signaled{0};
    // Both waiters count as signalled whether SetEvent runs before or after they start waiting, so
    // one SetEvent leaves a TSimpleEvent set for every waiter.
    std::thread a([&] { signaled += event.WaitFor() == TWaitResult::wrSignaled; });
    std::thread b([&] { signaled += event.WaitFor(1000) == TWaitResult::wrSignaled; });
    loop_test::DeadlockGuard guard("event waiters");
    event.SetEvent();
    a.join();
    b.join();
    EXPECT_EQ(signaled, 2);
}

/*
 * Drives the application event loop through RecordingApp, which keeps the error box text and
 * counts Idle calls. Closures are posted with Post, optionally tagged so that RemovePosted can
 * drop them, and run by ProcessMessages, HandleMessage, Run or RunNested. The tests check order,
 * how exceptions are routed, Terminate, which application is current, and when Idle runs. The
 * thread tests install an ObservedSource whose wait count tells a second thread that the loop is
 * blocked, so posts, Terminate and fake-clock advances reach a waiting loop; DeadlockGuard puts a
 * bound on each wait. TearDown clears the event source so later tests start with the default one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/application_core.h"
#include "platform/core/clock.h"
#include "platform/core/exceptions.h"
#include "platform/core/timer_engine.h"
#include "tests/platform/core/loop_test_support.h"

using namespace platform;
using loop_test::DeadlockGuard;
using loop_test::ObservedSource;

namespace {

// Records what reaches the standard error box instead of printing it.
class RecordingApp : public TApplicationCore {
public:
    std::vector<std::string> shown;
    int idles = 0;

protected:
    void ShowException(const std::exception& E) override
    {
        // Library exceptions supply their class name and anything else is labelled "std", giving
        // entries such as "std: plain".
        const auto* own = dynamic_cast<const Exception*>(&E);
        shown.push_back(std::string(own ? own->ClassName() : "std") + ": " + E.what());
    }
    void Idle() override { ++idles; }
};

class EventLoopTest : public testing::Test {
protected:
    // Drains whatever earlier tests left posted, so each test starts with an empty queue.
    void SetUp() override { app.ProcessMessages(); }
    void TearDown() override { TApplicationCore::SetEventSource(nullptr); }

    RecordingApp app;
};

} // namespace

TEST_F(EventLoopTest, PostedCallsRunInOrderAndTaggedOnesCanBeDropped)
{
    std::string trace;
    int target = 0;
    TApplicationCore::Post([&] { trace += "a"; });
    TApplicationCore::Post([&] { trace += "x"; }, &target);
    TApplicationCore::Post([&] { trace += "b"; });
    // Only the call tagged with target is dropped, and nothing runs before ProcessMessages.
    TApplicationCore::RemovePosted(&target);
    TApplicationCore::RemovePosted(nullptr); // untagged calls are never dropped by accident
    EXPECT_EQ(trace, "");
    app.ProcessMessages();
    EXPECT_EQ(trace, "ab");
}

TEST_F(EventLoopTest, ProcessMessagesAlsoServesWhatHandlersPost)
{
    std::string trace;
    TApplicationCore::Post([&] {
        trace += "1";
        // Although it is posted from inside a handler, this call runs in the same ProcessMessages
        // call, right after "1".
        TApplicationCore::Post([&] { trace += "2"; });
    });
    app.ProcessMessages();
    EXPECT_EQ(trace, "12");
}

TEST_F(EventLoopTest, AbortIsSilentAndOtherExceptionsReachHandleExceptionWhileTheLoopGoesOn)
{
    struct Case {
        std::function<void()> raise;
        std::vector<std::string> shown;
    };
    // Abort and EAbort show nothing. A thrown int is not a std::exception, so it is shown as a
    // generic Exception with "Unknown exception".
    const std::vector<Case> cases = {
        {[] { Abort(); }, {}},
        {[] { throw EAbort("quiet"); }, {}},
        {[] { throw EConvertError("'x' is not a valid integer"); },
         {"EConvertError: 'x' is not a valid integer"}},
        {[] { throw std::runtime_error("plain"); }, {"std: plain"}},
        {[] { throw 42; }, {"Exception: Unknown exception"}},
    };
    for (const Case& c : cases) {
        app.shown.clear();
        bool after = false;
        TApplicationCore::Post(c.raise);
        // This call is posted after the throwing one; it still runs, which proves the loop went on
        // past the exception.
        TApplicationCore::Post([&] { after = true; });
        app.ProcessMessages();
        EXPECT_EQ(app.shown, c.shown);
        EXPECT_TRUE(after) << "the loop stopped after an exception";
    }
}

TEST_F(EventLoopTest, OnExceptionReplacesTheStandardBox)
{
    std::vector<std::string> seen;
    // With OnException set, ShowException is never called, and Abort still reaches neither of
    // them.
    app.OnException = [&](const std::exception& E) { seen.push_back(E.what()); };
    TApplicationCore::Post([] { throw EInOutError("disk full"); });
    TApplicationCore::Post([] { Abort(); });
    app.ProcessMessages();
    EXPECT_EQ(seen, std::vector<std::string>{"disk full"});
    EXPECT_TRUE(app.shown.empty());
}

TEST_F(EventLoopTest, TerminateEndsRunAndNestedLoops)
{
    // Terminate is posted rather than called, so Run starts normally and ends on its own queue;
    // once terminated, RunNested returns false at once.
    TApplicationCore::Post([&] { app.Terminate(); });
    DeadlockGuard guard("Run after Terminate");
    app.Run();
    EXPECT_TRUE(app.Terminated());
    EXPECT_FALSE(app.RunNested([] { return false; }));
}

TEST_F(EventLoopTest, CurrentIsTheNewestLiveApplication)
{
    EXPECT_EQ(&AppCore(), &app);
    {
        TApplicationCore inner;
        // A newer live application becomes current, and once it is destroyed the older one is
        // current again.
        EXPECT_EQ(&AppCore(), &inner);
    }
    EXPECT_EQ(&AppCore(), &app);
}

TEST_F(EventLoopTest, IdleRunsBeforeTheLoopBlocks)
{
    TApplicationCore::Post([] {});
    app.HandleMessage(); // there was work: no idle, no wait
    EXPECT_EQ(app.idles, 0);
    TApplicationCore::WakeUp();
    // WakeUp makes the next wait return, so this HandleMessage finds no work, calls Idle once
    // before waiting, and does not hang.
    app.HandleMessage();
    EXPECT_EQ(app.idles, 1);
}

// ---- Waking a blocked loop from other threads ---------------------------------------------

using EventLoopThreadTest = EventLoopTest;

TEST_F(EventLoopThreadTest, PostFromAnotherThreadWakesABlockedLoop)
{
    auto source = std::make_shared<ObservedSource>();
    TApplicationCore::SetEventSource(source);
    std::atomic<bool> ran{false};
    std::thread::id ranOn;
    std::thread poster([&] {
        // AwaitWaits(1) returns only once the loop has entered its first wait, so this post has to
        // wake a blocked loop.
        source->AwaitWaits(1); // the loop is blocked now
        TApplicationCore::Post([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    DeadlockGuard guard("a loop waiting for a posted message");
    while (!ran)
        app.HandleMessage();
    poster.join();
    // The closure ran on the loop's thread, not on the poster's.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_GE(source->Waits(), 1);
}

TEST_F(EventLoopThreadTest, TerminateFromAnotherThreadEndsRun)
{
    auto source = std::make_shared<ObservedSource>();
    TApplicationCore::SetEventSource(source);
    std::thread stopper([&] {
        source->AwaitWaits(1);
        // Called from this thread while Run is blocked, Terminate has to wake the loop for Run to
        // return.
        app.Terminate();
    });
    DeadlockGuard guard("Run waiting for Terminate");
    app.Run();
    stopper.join();
    EXPECT_TRUE(app.Terminated());
}

TEST_F(EventLoopThreadTest, AdvancingTheFakeClockWakesALoopWaitingForATimer)
{
    FakeClockScope clock;
    auto source = std::make_shared<ObservedSource>();
    TApplicationCore::SetEventSource(source);
    TimerEngine timer;
    timer.SetInterval(1000);
    timer.SetHandler([&] { app.Terminate(); });
    std::thread driver([&] {
        source->AwaitWaits(1);
        // 999 ms is one short of the 1000 ms interval, so the loop wakes, finds nothing due and
        // waits again; the last millisecond makes the timer due.
        clock->AdvanceMs(999);
        source->AwaitWaits(2); // woke, found nothing due, blocked again
        clock->AdvanceMs(1);
    });
    DeadlockGuard guard("Run waiting for a fake-clock timer");
    app.Run();
    driver.join();
    EXPECT_GE(source->Waits(), 2);
}

TEST_F(EventLoopThreadTest, RealClockTimerEndsTheWait)
{
    TimerEngine timer;
    // No fake clock or event source is installed here, so the 5 ms interval runs on real time and
    // the second tick ends Run.
    timer.SetInterval(5);
    int ticks = 0;
    timer.SetHandler([&] {
        if (++ticks == 2)
            app.Terminate();
    });
    DeadlockGuard guard("Run waiting for a real-clock timer");
    app.Run();
    EXPECT_EQ(ticks, 2);
}

TEST_F(EventLoopThreadTest, NestedLoopServesUntilItsConditionHolds)
{
    FakeClockScope clock;
    auto source = std::make_shared<ObservedSource>();
    TApplicationCore::SetEventSource(source);
    bool closed = false;
    int ticks = 0;
    TimerEngine timer;
    timer.SetInterval(10);
    timer.SetHandler([&] {
        if (++ticks == 3)
            closed = true;
    });
    std::thread driver([&] {
        // Moves time only while the nested loop is blocked, so each tick is its own wake-up.
        for (int i = 1; i <= 3; ++i) {
            // Each step waits for the i-th wait, so each 10 ms tick is a separate wake-up, after
            // which RunNested checks its condition.
            source->AwaitWaits(i);
            clock->AdvanceMs(10);
        }
    });
    DeadlockGuard guard("nested loop");
    // True means RunNested ended because the condition held, which happens on the third tick.
    EXPECT_TRUE(app.RunNested([&] { return closed; }));
    driver.join();
    EXPECT_EQ(ticks, 3);
}

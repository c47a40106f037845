/*
 * Tests FXAsyncIntAnim, whose Start runs the whole animation on the calling thread and returns
 * only when the run ends. While it runs, Start calls OnStart, then OnStep and OnValue for each
 * step, then OnFinish. The fixture installs the recording clock so the pauses can be checked, and
 * holds a deadlock guard for each test. Pausing is shown to keep serving the main loop when the
 * run is on the main thread, and to wait for another thread to resume it when the run is on a
 * worker.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kfx/animation/main.h"
#include "platform/core/application_core.h"
#include "tests/platform/core/loop_test_support.h"
#include "tests/tav/animation/animation_test_support.h"

using namespace kfx;
using platform::AppCore;

namespace {

class FXAsyncAnimThreadTest : public ::testing::Test {
protected:
    anim_test::RecordingClockScope clock;
    loop_test::DeadlockGuard guard{"FXAsyncAnim run"};
};

} // namespace

TEST_F(FXAsyncAnimThreadTest, RunsInsideStartOnTheCallingThread)
{
    FXAsyncIntAnim a;
    a.SetSteps(8);
    a.SetDuration(0.2f);
    a.SetKind(FXAnimationKind::Exponential);
    a.SetEndValue(255);
    std::vector<std::string> order;
    std::vector<std::int32_t> values;
    a.OnStart = [&] { order.push_back("start"); };
    a.OnStep = [&] { order.push_back("step"); };
    a.OnValue = [&](std::int32_t v) { values.push_back(v); };
    a.OnFinish = [&] {
        order.push_back("finish");
        EXPECT_EQ(a.Status(), FXTaskStatus::Stopped);
    };
    a.Start();
    // The values are all there when Start returns: the same 8 exponential weights the threaded
    // controller gives.
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, 1, 3, 9, 22, 51, 114, 255}));
    EXPECT_EQ(order.front(), "start");
    EXPECT_EQ(order.back(), "finish");
    // 10 entries: the start, 8 steps and the finish.
    EXPECT_EQ(order.size(), 10u);
    // The last pause is 28 ms, as for the threaded controller with 8 steps over 0.2 s.
    EXPECT_EQ(clock->Sleeps().back().Ms, 28);
}

TEST_F(FXAsyncAnimThreadTest, WriteRulesAndStopFromAStep)
{
    FXAsyncIntAnim a;
    a.SetSteps(0);
    a.SetSteps(-2);
    a.SetDuration(0.001f);
    // Steps stays 0 after writing 0 and -2, and 0.001 s leaves the 2.0 s default duration.
    EXPECT_EQ(a.Steps(), 0);
    EXPECT_EQ(a.Duration(), 2.0f);
    a.SetSteps(5);
    a.SetEndValue(40);
    std::vector<std::int32_t> values;
    bool finished = false;
    a.OnValue = [&](std::int32_t v) {
        values.push_back(v);
        if (v == 20) {
            // Stopping from inside OnValue ends the run after this step, with no OnFinish.
            a.Stop();
        }
    };
    a.OnFinish = [&] { finished = true; };
    a.Start();
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, 10, 20}));
    EXPECT_FALSE(finished);
    // A stopped object never runs again.
    a.Start();
    // A second Start on the stopped object adds no values.
    EXPECT_EQ(values.size(), 3u);
}

TEST_F(FXAsyncAnimThreadTest, PausedFromItsOwnStepKeepsServingTheLoop)
{
    FXAsyncIntAnim a;
    a.SetSteps(3);
    a.SetEndValue(20);
    std::vector<std::int32_t> values;
    bool served = false;
    a.OnValue = [&](std::int32_t v) {
        values.push_back(v);
        if (v == 0) {
            a.SetPaused(true);
            // Only a loop that is still served can run this and let the run go on.
            platform::TApplicationCore::Post([&] {
                served = true;
                EXPECT_EQ(values.size(), 1u); // no step while paused
                a.SetPaused(false);
            });
        }
    };
    // Start returns only after the posted lambda has run and resumed the run, so served is true
    // and all three values came.
    a.Start();
    EXPECT_TRUE(served);
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, 10, 20}));
}

TEST_F(FXAsyncAnimThreadTest, PausedOnAWorkerThreadWaitsForAnotherThread)
{
    FXAsyncIntAnim a;
    a.SetSteps(3);
    a.SetEndValue(20);
    std::vector<std::int32_t> values;
    std::atomic<bool> paused{false};
    a.OnValue = [&](std::int32_t v) {
        values.push_back(v);
        if (v == 0) {
            a.SetPaused(true);
            paused = true;
        }
    };
    // Start runs on a second thread here; the main thread spins until the run has paused itself,
    // then resumes it from outside.
    std::thread runner([&] { a.Start(); });
    while (!paused) {
        std::this_thread::yield();
    }
    a.SetPaused(false);
    runner.join();
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, 10, 20}));
}

TEST_F(FXAsyncAnimThreadTest, FreeOnFinishFreesTheObject)
{
    auto* a = new FXAsyncIntAnim;
    // With FreeOnFinish the object deletes itself after finishing, so a is not touched after
    // Start; the counter lives in the test instead.
    a->FreeOnFinish = true;
    a->SetSteps(2);
    a->SetEndValue(1);
    int finishes = 0;
    a->OnFinish = [&] { ++finishes; };
    a->Start(); // ASan reports a leak if it does not free itself
    EXPECT_EQ(finishes, 1);
}

/*
 * Tests FXIntAnim, a controller that steps an int from StartValue to EndValue on a worker thread
 * and raises OnStart, OnStep, OnLoop and OnFinish on the UI thread. It also tests
 * CalculateAnimationValue, which gives a step's value for each kind. The fixture installs a
 * recording clock that logs every pause a run takes, with its length, and can hold the sleeping
 * thread through a hook. Each thread test starts a run and spins the main loop with RunNested
 * until a handler reports the end. Recorder collects what the handlers see, including the
 * controller's value and status at that moment.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "kfx/animation/component.h"
#include "platform/core/application_core.h"
#include "tests/platform/core/loop_test_support.h"
#include "tests/tav/animation/animation_test_support.h"

using namespace kfx;
using anim_test::Gate;
using anim_test::TTestTarget;
using platform::AppCore;
using platform::TThread;

namespace {

enum class Ev { Start, Step, Loop, Finish };

// One handler call. Step and Total come only from OnStep; Value and Status are read from the
// controller inside the handler, and At is the tick count at that moment.
struct Event {
    Ev What;
    std::int32_t Step = 0;
    std::int32_t Total = 0;
    std::int32_t Value = 0;
    FXTaskStatus Status = FXTaskStatus::Stopped;
    std::int64_t At = 0;
};

// Handlers run on the UI thread and append what they see.
struct Recorder {
    std::vector<Event> Events;

    void Attach(FXIntAnim& a)
    {
        // Captures the controller by reference, so both the Recorder and the controller must
        // outlive the run. A handler assigned after Attach replaces this one, as several tests
        // below do with OnStep.
        auto add = [this, &a](Ev what, std::int32_t step = 0, std::int32_t total = 0) {
            // Every handler must run on the main thread; this is where the tests check on which
            // thread events are delivered.
            EXPECT_TRUE(TThread::CurrentThreadIsMain());
            Events.push_back(
                {what, step, total, a.CurrentValue(), a.Status(), platform::GetTickCount64()});
        };
        a.OnStart = [add](platform::TObject*) { add(Ev::Start); };
        a.OnFinish = [add](platform::TObject*) { add(Ev::Finish); };
        a.OnLoop = [add](platform::TObject*) { add(Ev::Loop); };
        a.OnStep = [add](platform::TObject*, std::int32_t s, std::int32_t t) {
            add(Ev::Step, s, t);
        };
    }
    // Only Step events carry the run's values; Start, Loop and Finish are left out.
    std::vector<std::int32_t> Values() const
    {
        std::vector<std::int32_t> v;
        for (const Event& e : Events) {
            if (e.What == Ev::Step) {
                v.push_back(e.Value);
            }
        }
        return v;
    }
    std::size_t Count(Ev what) const
    {
        return std::count_if(Events.begin(), Events.end(),
                             [&](const Event& e) { return e.What == what; });
    }
    bool Finished() const { return Count(Ev::Finish) > 0; }
};

class FXAnimationThreadTest : public ::testing::Test {
protected:
    anim_test::RecordingClockScope clock;
    loop_test::DeadlockGuard guard{"FX animation scenario"};
    Recorder rec;

    // Attach comes before Start so that OnStart is not missed. RunNested serves the main loop,
    // where the handlers run, until OnFinish has been seen.
    void RunToEnd(FXIntAnim& a)
    {
        rec.Attach(a);
        a.Start();
        AppCore().RunNested([&] { return rec.Finished(); });
    }
};

} // namespace

TEST(FXAnimationControllerTest, DefaultsWriteRulesAndStreamedNames)
{
    FXIntAnim a(nullptr);
    EXPECT_EQ(a.Duration(), 2.0f);
    EXPECT_EQ(a.Steps(), 0);
    EXPECT_EQ(a.Kind(), FXAnimationKind::Linear);
    EXPECT_EQ(a.Percent(), 1.0f);
    // Rejected writes leave the value as it was: 0.001 s and a negative duration keep 2.0, and a
    // negative Steps keeps 0. Then 0.0011 s, just above 1 ms, is taken.
    a.SetDuration(0.001f); // 1 ms or less is ignored
    a.SetDuration(-3);
    a.SetSteps(-1);
    EXPECT_EQ(a.Duration(), 2.0f);
    EXPECT_EQ(a.Steps(), 0);
    a.SetDuration(0.0011f);
    EXPECT_EQ(a.Duration(), 0.0011f);
    // Each published property, the events included, must be found by name through the class's
    // property info.
    for (const char* name :
         {"Delay", "Duration", "Kind", "Inverse", "Steps", "StartFromCurrent", "Loop",
          "LoopInverse", "DelayLoop", "PropertyName", "Component", "Percent", "OnStart", "OnFinish",
          "OnLoop", "OnStep", "StartValue", "EndValue", "CurrentValue"}) {
        EXPECT_NE(platform::FindPropInfo(&a, name), nullptr) << name;
    }
    EXPECT_TRUE(platform::FindPropInfo(&a, "CurrentValue")->ReadOnly());
    // The class is registered under its own name and resolves to the same class object.
    EXPECT_EQ(platform::GetClass("FXIntAnim"), &FXIntAnim::StaticClass());
}

TEST(FXAnimationControllerTest, StartRefusesTargetsItCannotDrive)
{
    TTestTarget target(nullptr);
    // With each of these property names Start refuses, so the controller stays Stopped and no run
    // begins.
    for (const char* path : {"Caption", "Visible", "", "Nope", "Fixed"}) {
        FXIntAnim a(nullptr);
        a.SetComponent(&target);
        a.SetPropertyName(path);
        a.Start();
        EXPECT_EQ(a.Status(), FXTaskStatus::Stopped) << path;
    }
    // With StartFromCurrent set but no component or property, Start refuses as well.
    FXIntAnim a(nullptr);
    a.SetStartFromCurrent(true);
    a.Start();
    EXPECT_EQ(a.Status(), FXTaskStatus::Stopped);
}

TEST(FXAnimationValueTest, CurvesAtTheirKnownPoints)
{
    using K = FXAnimationKind;
    // Linear at step 25 of 50 toward 100 gives 50, half the way.
    EXPECT_DOUBLE_EQ(kfx::CalculateAnimationValue(K::Linear, 25, 50, 100), 50);
    EXPECT_DOUBLE_EQ(kfx::CalculateAnimationValue(K::ReverseExpo, 50, 50, 100), 100);
    // Spring first moves against the direction: -20 at step 10 toward 100 and +20 toward -100. At
    // its last step it reaches 99, not 100.
    EXPECT_NEAR(kfx::CalculateAnimationValue(K::Spring, 10, 50, 100), -20, 1e-9);
    EXPECT_NEAR(kfx::CalculateAnimationValue(K::Spring, 50, 50, 100), 99, 1e-9);
    EXPECT_NEAR(kfx::CalculateAnimationValue(K::Spring, 10, 50, -100), 20, 1e-9);
    EXPECT_NEAR(kfx::CalculateAnimationValue(K::Sinus, 50, 50, 100), 100, 1e-9);
    // No steps to spread: straight to the end.
    EXPECT_DOUBLE_EQ(kfx::CalculateAnimationValue(K::Linear, 0, 0, 100), 100);
    // Random covers 0 .. N inclusive.
    bool sawEnd = false;
    for (int i = 0; i < 400 && !sawEnd; ++i) {
        // With 2 steps toward 100 the only values are 0, 50 and 100. Up to 400 draws are taken
        // until 100 appears, which shows the top end is reachable.
        const double v = kfx::CalculateAnimationValue(K::Random, 0, 2, 100);
        EXPECT_TRUE(v == 0 || v == 50 || v == 100);
        sawEnd = v == 100;
    }
    EXPECT_TRUE(sawEnd);
}

TEST_F(FXAnimationThreadTest, RunsHaveTotalStepPlusOneValues)
{
    // Total is the last step index, which OnStep also passes as its total. Pause is the last sleep
    // in ms, and First and Last are the first and last values.
    struct Case {
        float Duration;
        std::int32_t Steps;
        FXAnimationKind Kind;
        std::int32_t From, To;
        bool Inverse;
        std::int32_t Total;
        std::int64_t Pause;
        std::int32_t First, Last;
    };
    // Steps 0 spreads the run over 10 ms steps: 0.5 s gives Total 50. Steps 8 over 0.2 s gives
    // Total 7 and 28 ms pauses. Steps 1 and 2 both give Total 1, with the whole 2000 ms as the
    // pause. Inverse runs from 100 down to 0. With 0.002 s there is a single value, the end value.
    const Case cases[] = {
        {0.5f, 0, FXAnimationKind::ReverseExpo, 0, 100, false, 50, 10, 0, 100},
        {0.2f, 8, FXAnimationKind::Linear, 0, 70, false, 7, 28, 0, 70},
        {2, 1, FXAnimationKind::Linear, 0, 100, false, 1, 2000, 0, 100},
        {2, 2, FXAnimationKind::Linear, 0, 100, false, 1, 2000, 0, 100},
        {0.1f, 0, FXAnimationKind::Linear, 0, 100, true, 10, 10, 100, 0},
        {0.5f, 50, FXAnimationKind::Spring, 0, 100, false, 49, 10, 0, 99},
        {0.002f, 0, FXAnimationKind::Linear, 5, 100, false, 0, 10, 100, 100}, // no steps to spread
    };
    for (const Case& c : cases) {
        // A fresh Recorder per case, so each case's events start empty.
        Recorder local;
        FXIntAnim a(nullptr);
        local.Attach(a);
        a.SetDuration(c.Duration);
        a.SetSteps(c.Steps);
        a.SetKind(c.Kind);
        a.SetInverse(c.Inverse);
        a.SetStartValue(c.From);
        a.SetEndValue(c.To);
        // The clock is shared by every case, so only the sleeps recorded after this mark belong to
        // this run.
        const std::size_t before = clock->Sleeps().size();
        a.Start();
        AppCore().RunNested([&] { return local.Finished(); });
        const std::string label = std::to_string(c.Duration) + "/" + std::to_string(c.Steps);
        const auto values = local.Values();
        // Steps 0 through Total each report one value, so 51 values for the 50-step case. The
        // ASSERT ends the loop at the first wrong count.
        ASSERT_EQ(values.size(), std::size_t(c.Total + 1)) << label;
        EXPECT_EQ(values.front(), c.First) << label;
        EXPECT_EQ(values.back(), c.Last) << label;
        EXPECT_EQ(local.Events.front().What, Ev::Start);
        EXPECT_EQ(local.Events.back().What, Ev::Finish);
        EXPECT_EQ(local.Events.back().Status, FXTaskStatus::Stopped);
        std::vector<std::int32_t> steps;
        for (const Event& e : local.Events) {
            if (e.What == Ev::Step) {
                steps.push_back(e.Step);
                EXPECT_EQ(e.Total, c.Total);
            }
        }
        EXPECT_EQ(steps.back(), c.Total);
        // A pause after every step, the last included.
        const auto sleeps = clock->Sleeps();
        // One sleep follows every value, the last one included, so the new sleeps equal the values
        // in number.
        ASSERT_EQ(sleeps.size() - before, values.size()) << label;
        EXPECT_EQ(sleeps.back().Ms, c.Pause) << label;
    }
}

TEST_F(FXAnimationThreadTest, SpringDipsAgainstTheDirectionFirst)
{
    FXIntAnim a(nullptr);
    a.SetDuration(0.5f); // 50 steps of 10 ms
    a.SetKind(FXAnimationKind::Spring);
    a.SetEndValue(-100);
    RunToEnd(a);
    const auto values = rec.Values();
    // values[10] is step 10, the dip: +20, against the move toward -100, matching
    // CalculateAnimationValue above.
    EXPECT_EQ(values[10], 20);
    EXPECT_EQ(values.back(), -99);
}

TEST_F(FXAnimationThreadTest, FluentFormFadeWeightsFromTheExponentialKind)
{
    FXIntAnim a(nullptr);
    a.SetSteps(8);
    a.SetDuration(0.2f);
    a.SetKind(FXAnimationKind::Exponential);
    a.SetEndValue(255);
    RunToEnd(a);
    // An 8-step exponential run to 255 has Total 7, so 8 values. main_test expects the same list
    // from FXAsyncIntAnim.
    EXPECT_EQ(rec.Values(), (std::vector<std::int32_t>{0, 1, 3, 9, 22, 51, 114, 255}));
}

TEST_F(FXAnimationThreadTest, WritesAndReadsTheTargetOnTheUiThread)
{
    TTestTarget target(nullptr);
    target.Left = 40;
    FXIntAnim a(nullptr);
    a.SetComponent(&target);
    a.SetPropertyName("Left");
    // The start value is read from the target's Left, 40, and is kept in StartValue afterwards.
    a.SetStartFromCurrent(true);
    a.SetSteps(5);
    a.SetDuration(0.04f);
    a.SetEndValue(0);
    RunToEnd(a);
    // Five steps from 40 to 0, each written to the target, which also records for each write
    // whether it came on the main thread.
    EXPECT_EQ(target.LeftWrites, (std::vector<std::int32_t>{40, 30, 20, 10, 0}));
    for (bool onMain : target.LeftWritesOnMain) {
        EXPECT_TRUE(onMain);
    }
    EXPECT_EQ(a.StartValue(), 40);
}

TEST_F(FXAnimationThreadTest, LoopInverseGoesBackAndForth)
{
    FXIntAnim a(nullptr);
    rec.Attach(a);
    a.SetSteps(3);
    a.SetDuration(0.02f);
    a.SetEndValue(10);
    a.SetLoop(true);
    a.SetLoopInverse(true);
    int loops = 0;
    // Replaces the Recorder's OnLoop, so loops are counted here, and the run is stopped from
    // inside the second loop handler.
    a.OnLoop = [&](platform::TObject*) {
        if (++loops == 2) {
            a.Stop();
        }
    };
    a.Start();
    AppCore().RunNested([&] { return loops == 2; });
    a.Stop();
    // Steps 3 toward 10 give 0, 5, 10. LoopInverse runs the next pass backwards as 10, 5, 0.
    // Stopping raises no OnFinish.
    EXPECT_EQ(rec.Values(), (std::vector<std::int32_t>{0, 5, 10, 10, 5, 0}));
    EXPECT_FALSE(rec.Finished());
}

TEST_F(FXAnimationThreadTest, StopDuringTheDelayStillRaisesOnStartThenNothing)
{
    FXIntAnim a(nullptr);
    rec.Attach(a);
    a.SetDelay(1);
    a.SetEndValue(10);
    Gate inDelay;
    // The clock calls the hook on each sleep with an index and the sleeping thread. At index 1 the
    // worker reaches the gate in its delay and waits there until Release.
    clock->SetHook([&](int index, TThread*) {
        if (index == 1) {
            inDelay.Arrive();
        }
    });
    a.Start();
    ASSERT_TRUE(inDelay.AwaitArrival());
    // Delay is in seconds: 1 gives a 1000 ms sleep, the first one recorded.
    EXPECT_EQ(clock->Sleeps().front().Ms, 1000);
    // Stop is called while the worker is still held in the delay; only then is it let go.
    a.Stop();
    inDelay.Release();
    // OnStart is delivered even though the run was stopped during its delay.
    AppCore().RunNested([&] { return rec.Count(Ev::Start) == 1; });
    a.SetDelay(0);
    a.SetDuration(0.02f);
    a.SetSteps(2);
    clock->SetHook(nullptr);
    // The hook is removed and the old events dropped before the same controller runs again.
    rec.Events.clear();
    RunToEnd(a); // the controller runs again normally
    EXPECT_EQ(rec.Count(Ev::Start), 1u);
    // 2 steps toward 10 give only 0 and 10, and the new run raises exactly one OnStart.
    EXPECT_EQ(rec.Values(), (std::vector<std::int32_t>{0, 10}));
}

TEST_F(FXAnimationThreadTest, DestroyingAPausedControllerReturns)
{
    auto a = std::make_unique<FXIntAnim>(nullptr);
    rec.Attach(*a);
    a->SetEndValue(100);
    Gate firstStep;
    // Replaces the Recorder's OnStep: the run pauses itself at its first step.
    a->OnStep = [&](platform::TObject*, std::int32_t, std::int32_t) {
        a->SetPaused(true);
        firstStep.Release();
    };
    a->Start();
    AppCore().RunNested([&] { return a->Paused(); });
    EXPECT_EQ(a->Status(), FXTaskStatus::Paused);
    // Destroying the controller while its run is paused must return rather than wait for a resume.
    a.reset(); // must not wait for a release that never comes
    SUCCEED();
}

TEST_F(FXAnimationThreadTest, StopThenStartKeepsTheOldWorkerOutOfTheNewRun)
{
    FXIntAnim a(nullptr);
    a.SetSteps(4);
    a.SetDuration(0.03f);
    a.SetEndValue(30);
    std::atomic<TThread*> first{nullptr};
    Gate held;
    // The first worker is held inside its first sleep while the controller starts over.
    clock->SetHook([&](int, TThread* t) {
        TThread* expected = nullptr;
        if (first.compare_exchange_strong(expected, t)) {
            // The hook runs on the worker; WakeUp lets the main loop, waiting in RunNested on
            // first, see that it is set.
            platform::TApplicationCore::WakeUp();
            held.Arrive();
        }
    });
    std::vector<std::pair<TThread*, std::int32_t>> steps;
    a.OnStep = [&](platform::TObject*, std::int32_t s, std::int32_t) {
        steps.push_back({TThread::CurrentThread(), s});
    };
    bool finished = false;
    a.OnFinish = [&](platform::TObject*) { finished = true; };
    a.Start();
    AppCore().RunNested([&] { return first.load() != nullptr; });
    ASSERT_TRUE(held.AwaitArrival());
    // Stop and Start happen while the first worker is still held, so the new run's worker runs
    // alongside it.
    a.Stop();
    a.Start();
    AppCore().RunNested([&] { return finished; });
    // The old worker is let go only after the new run has finished; none of its steps may show up
    // in the new run.
    held.Release();
    a.Stop();
    // The old worker's step 0 came before; everything after belongs to the new run, 0 .. 3.
    ASSERT_GE(steps.size(), 5u);
    std::vector<std::int32_t> newRun;
    // steps[0] is the old worker's step 0; every later step must come from another thread.
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_NE(steps[i].first, first.load());
        newRun.push_back(steps[i].second);
    }
    EXPECT_EQ(newRun, (std::vector<std::int32_t>{0, 1, 2, 3}));
}

TEST_F(FXAnimationThreadTest, PausedRunResumesWhereItStopped)
{
    FXIntAnim a(nullptr);
    rec.Attach(a);
    a.SetSteps(4);
    a.SetDuration(0.03f);
    a.SetEndValue(30);
    bool pausedOnce = false;
    // Replaces the Recorder's OnStep and records the step by hand, with a fixed total of 3 and
    // time 0, so that Values still works.
    a.OnStep = [&](platform::TObject*, std::int32_t s, std::int32_t) {
        rec.Events.push_back({Ev::Step, s, 3, a.CurrentValue(), a.Status(), 0});
        if (s == 1 && !pausedOnce) {
            pausedOnce = true;
            // Pauses once, at step 1. The posted lambda runs later on the main loop and resumes
            // the run.
            a.SetPaused(true);
            platform::TApplicationCore::Post([&] {
                // While paused, Percent reads 1.0, the same value the defaults test sees when no
                // run is going.
                EXPECT_EQ(a.Percent(), 1.0f); // not running while paused
                a.SetPaused(false);
            });
        }
    };
    a.Start();
    AppCore().RunNested([&] { return rec.Finished(); });
    // Steps 4 toward 30 give 0, 10, 20, 30: after the pause the run goes on at step 2, with
    // nothing repeated or skipped.
    EXPECT_EQ(rec.Values(), (std::vector<std::int32_t>{0, 10, 20, 30}));
}

/*
 * Tests the animation controllers TAnimationController and TIntAnim. It covers property defaults
 * and write rules, access by property name and from form text, refusals to start, and timed runs
 * on a worker thread. A Recorder replaces the four handlers and logs each call with the tick
 * count, status, current value and a run number, so tests can compare step sequences, pauses and
 * event order afterwards. Most timed tests use a recording clock that logs every sleep and whose
 * hook lets a Gate hold a worker at a chosen sleep; two tests use the platform fake clock, which
 * moves only when advanced. Each scenario serves the UI loop with RunNested until a predicate
 * holds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/application_core.h"
#include "platform/core/exceptions.h"
#include "platform/core/form_reader.h"
#include "tav/animation/component.h"
#include "tests/platform/core/loop_test_support.h"
#include "tests/tav/animation/animation_test_support.h"

using namespace tav;
using anim_test::Gate;
using anim_test::TTestTarget;
using platform::AppCore;
using platform::TThread;
using platform::Variant;

namespace {

// Kinds of handler call a Recorder logs; only Step carries step numbers.
enum class Ev { Start, Step, Loop, Finish };

// One logged handler call. Step and Total are filled only for Ev::Step, Value only for a TIntAnim,
// and Run tells which run of the controller produced it.
struct Event {
    Ev What;
    std::int32_t Step = 0;
    std::int32_t Total = 0;
    std::int64_t At = 0; // clock milliseconds
    std::int32_t Value = 0;
    TAnimationStatus Status = TAnimationStatus::Stopped;
    // Copied from Recorder::Run at the time of the call; events pushed by hand with Run 0 are
    // never selected by Of with a nonzero run.
    int Run = 0;
};

// Runs on the UI thread only: the handlers append what they see.
struct Recorder {
    std::vector<Event> Events;
    // Stamped on every logged event; tests raise it before a second run so Steps(1) and Steps(2)
    // separate the two runs.
    int Run = 1;

    // Replaces all four handlers of anim with lambdas that log into Events. The lambdas capture
    // this Recorder and anim by reference, so both must outlive any handler call. Tests that need
    // extra behaviour copy one of these handlers first and wrap it.
    template <class A> void Attach(A& anim)
    {
        auto add = [this, &anim](Ev what, std::int32_t step = 0, std::int32_t total = 0) {
            // Every handler is expected on the main thread, never on the worker.
            EXPECT_TRUE(TThread::CurrentThreadIsMain());
            // Status is read while the handler runs, so a Finish event shows what the controller
            // reports during OnFinish.
            Event e{what, step, total, platform::GetTickCount64(), 0, anim.Status(), Run};
            // Only TIntAnim has CurrentValue; the compile-time branch keeps the template usable
            // for the base controller, whose events keep Value 0.
            if constexpr (std::is_same_v<A, TIntAnim>) {
                e.Value = anim.CurrentValue();
            }
            Events.push_back(e);
        };
        anim.OnStart = [add](platform::TObject*) { add(Ev::Start); };
        anim.OnFinish = [add](platform::TObject*) { add(Ev::Finish); };
        anim.OnLoop = [add](platform::TObject*) { add(Ev::Loop); };
        anim.OnStep = [add](platform::TObject*, std::int32_t step, std::int32_t total) {
            add(Ev::Step, step, total);
        };
    }
    // Returns pointers into Events, valid only until Events grows again; run 0 matches every run.
    std::vector<const Event*> Of(Ev what, int run = 0) const
    {
        std::vector<const Event*> result;
        for (const Event& e : Events) {
            if (e.What == what && (run == 0 || e.Run == run)) {
                result.push_back(&e);
            }
        }
        return result;
    }
    // Step numbers in logged order, so a skipped or repeated step shows up as a mismatch against
    // Range.
    std::vector<std::int32_t> Steps(int run = 0) const
    {
        std::vector<std::int32_t> result;
        for (const Event* e : Of(Ev::Step, run)) {
            result.push_back(e->Step);
        }
        return result;
    }
    // Values from every run's steps, in logged order.
    std::vector<std::int32_t> Values() const
    {
        std::vector<std::int32_t> result;
        for (const Event* e : Of(Ev::Step)) {
            result.push_back(e->Value);
        }
        return result;
    }
    // True once any Finish was logged, whichever run; RunNested predicates use it to end the loop.
    bool Finished() const { return !Of(Ev::Finish).empty(); }
};

// The steps 0 to count−1 that a full run produces; Range(0) is empty.
std::vector<std::int32_t> Range(std::int32_t count)
{
    std::vector<std::int32_t> result;
    for (std::int32_t i = 0; i < count; ++i) {
        result.push_back(i);
    }
    return result;
}

// Serves the UI loop for a little real time: long enough for a worker that could still act to
// show it, without asserting anything about how long things take.
void ServeForAWhile()
{
    // Twenty-five rounds, each draining pending messages and then sleeping 2 ms of real time, so a
    // late hand-over from a worker is delivered before the caller checks.
    for (int i = 0; i < 25; ++i) {
        AppCore().ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

// ---- Settings and refusals (no worker runs) -----------------------------------------------------

TEST(AnimationControllerTest, DefaultsAndWriteRules)
{
    // With no owner; the expectations give the defaults: no delay, 2 s duration, step count 0,
    // skipping allowed, and Percent reading 1 while stopped.
    TIntAnim a(nullptr);
    EXPECT_EQ(a.Delay(), 0.0f);
    EXPECT_EQ(a.DelayMaxSegment(), 2);
    EXPECT_EQ(a.Duration(), 2.0f);
    EXPECT_EQ(a.Kind(), TAnimationKind::Linear);
    EXPECT_EQ(a.Steps(), 0);
    EXPECT_TRUE(a.LatencyCanSkipSteps());
    EXPECT_FALSE(a.LatencyAdjustments() || a.Inverse() || a.Loop() || a.LoopInverse() ||
                 a.DelayLoop() || a.StartFromCurrent());
    EXPECT_EQ(a.Status(), TAnimationStatus::Stopped);
    EXPECT_EQ(a.Percent(), 1.0f);

    // Negative duration, steps and segment are refused and the old values kept, while a negative
    // delay is stored as given.
    a.SetDuration(-1);
    a.SetSteps(-3);
    a.SetDelayMaxSegment(-5);
    a.SetDelay(-0.5f);
    EXPECT_EQ(a.Duration(), 2.0f);
    EXPECT_EQ(a.Steps(), 0);
    EXPECT_EQ(a.DelayMaxSegment(), 2);
    EXPECT_EQ(a.Delay(), -0.5f);
    // Zero is accepted for both duration and steps.
    a.SetDuration(0);
    a.SetSteps(0);
    EXPECT_EQ(a.Duration(), 0.0f);
}

TEST(AnimationControllerTest, StreamedNamesReachTheProperties)
{
    TTestTarget target(nullptr);
    TIntAnim a(nullptr);
    // Set through the reflection layer by name, as a form reader would; Kind takes an identifier
    // variant.
    platform::SetPropValue(&a, "Kind", Variant::Ident("ReverseExpo"));
    platform::SetPropValue(&a, "Duration", Variant(0.75));
    platform::SetPropValue(&a, "LatencyAdjustments", Variant(true));
    platform::SetPropValue(&a, "StartValue", Variant(255));
    platform::SetPropValue(&a, "PropertyName", Variant("Font.Size"));
    // Component takes an object-pointer variant.
    platform::SetPropValue(&a, "Component", Variant(static_cast<platform::TObject*>(&target)));
    EXPECT_EQ(a.Kind(), TAnimationKind::ReverseExpo);
    EXPECT_EQ(a.Duration(), 0.75f);
    EXPECT_TRUE(a.LatencyAdjustments());
    EXPECT_EQ(a.StartValue(), 255);
    EXPECT_EQ(a.PropertyName(), "Font.Size");
    EXPECT_EQ(a.Component(), &target);

    // Every published name must be registered, including the four handlers and the TIntAnim value
    // properties.
    for (const char* name : {"Delay",
                             "DelayMaxSegment",
                             "Duration",
                             "Kind",
                             "Inverse",
                             "Steps",
                             "LatencyAdjustments",
                             "LatencyCanSkipSteps",
                             "StartFromCurrent",
                             "Loop",
                             "LoopInverse",
                             "DelayLoop",
                             "PropertyName",
                             "Component",
                             "Percent",
                             "OnStart",
                             "OnFinish",
                             "OnLoop",
                             "OnStep",
                             "StartValue",
                             "EndValue",
                             "CurrentValue"}) {
        EXPECT_NE(platform::FindPropInfo(&a, name), nullptr) << name;
    }
    // Percent is the only one checked to be read-only.
    EXPECT_TRUE(platform::FindPropInfo(&a, "Percent")->ReadOnly());
    // The run methods must be reachable by name as well.
    for (const char* method : {"Start", "StartInverse", "Stop", "Restart"}) {
        EXPECT_NE(platform::FindMethod(&a, method), nullptr) << method;
    }
    // Looking the class up by name gives the same class object as StaticClass.
    EXPECT_EQ(platform::GetClass("TIntAnim"), &TIntAnim::StaticClass());
}

TEST(AnimationControllerTest, StartRefusesTargetsItCannotDrive)
{
    TTestTarget target(nullptr);
    // Each path is one the test target does not let an integer animation drive. Start must refuse
    // without throwing and leave the controller Stopped; a fresh controller per path keeps
    // refusals independent.
    for (const char* path :
         {"Visible", "Caption", "Top", "", "Font", "NoFont.Size", "Left.Size", "Fixed"}) {
        TIntAnim a(nullptr);
        a.SetComponent(&target);
        a.SetPropertyName(path);
        a.Start();
        EXPECT_EQ(a.Status(), TAnimationStatus::Stopped) << path;
    }
    // A base controller drives no kind of property at all.
    TAnimationController base(nullptr);
    base.SetComponent(&target);
    base.SetPropertyName("Left");
    base.Start();
    EXPECT_EQ(base.Status(), TAnimationStatus::Stopped);
    // Nothing to read the start value from.
    TIntAnim fromCurrent(nullptr);
    fromCurrent.SetStartFromCurrent(true);
    fromCurrent.Start();
    EXPECT_EQ(fromCurrent.Status(), TAnimationStatus::Stopped);
}

// Each of these four calls on a stopped controller must change nothing and raise no handler, even
// once the loop has been served.
TEST(AnimationControllerTest, StoppedControllerIgnoresRestartStopAndRunningFalse)
{
    TIntAnim a(nullptr);
    Recorder rec;
    rec.Attach(a);
    a.Restart();
    a.Stop();
    a.SetRunning(false);
    a.SetPaused(true);
    EXPECT_EQ(a.Status(), TAnimationStatus::Stopped);
    ServeForAWhile();
    EXPECT_TRUE(rec.Events.empty());
}

TEST(AnimationControllerTest, ForgetsAFreedTarget)
{
    TIntAnim a(nullptr);
    auto target = std::make_unique<TTestTarget>(nullptr);
    a.SetComponent(target.get());
    // Destroying the target clears the controller's reference, so Component reads null afterwards.
    target.reset();
    EXPECT_EQ(a.Component(), nullptr);
}

namespace {

// A form that places a TIntAnim the way the game window does, with handlers bound by name.
class TAnimTestForm : public platform::TComponent {
    PLATFORM_CLASS(TAnimTestForm, platform::TComponent)
public:
    explicit TAnimTestForm(platform::TComponent* owner) : TComponent(owner) {}
    // Publishes the two child fields so the loader can fill them from the children named Anim1 and
    // Target1, and the two methods so handler names in the text bind to them.
    static void DefineProperties(platform::TClassBuilder<TAnimTestForm>& c)
    {
        c.Field("Anim1", &TAnimTestForm::Anim1);
        c.Field("Target1", &TAnimTestForm::Target1);
        c.Method("AnimStep", &TAnimTestForm::AnimStep);
        c.Method("AnimFinish", &TAnimTestForm::AnimFinish);
    }
    // Signatures match OnStep and OnFinish; they only keep the last step and count finishes.
    void AnimStep(platform::TObject*, std::int32_t step, std::int32_t) { LastStep = step; }
    void AnimFinish(platform::TObject*) { ++Finishes; }

    TIntAnim* Anim1 = nullptr;
    TTestTarget* Target1 = nullptr;
    // Stays −1 while AnimStep has never run.
    std::int32_t LastStep = -1;
    int Finishes = 0;
};

PLATFORM_DEFINE_CLASS(TAnimTestForm)

} // namespace

TEST(AnimationControllerTest, ReadsFromAFormFile)
{
    // Form text: child objects are created from their class names, properties are set by name,
    // Component = Target1 resolves to the sibling, and OnStep/OnFinish bind to the form's
    // published methods.
    const char* text = "object AnimTestForm: TAnimTestForm\n"
                       "  object Target1: TTestTarget\n"
                       "  end\n"
                       "  object Anim1: TIntAnim\n"
                       "    Delay = 1.000000000000000000\n"
                       "    Duration = 0.750000000000000000\n"
                       "    Kind = ReverseExpo\n"
                       "    LatencyAdjustments = True\n"
                       "    StartValue = 255\n"
                       "    Component = Target1\n"
                       "    PropertyName = 'Left'\n"
                       "    OnStep = AnimStep\n"
                       "    OnFinish = AnimFinish\n"
                       "  end\n"
                       "end\n";
    platform::TComponentPtr<TAnimTestForm> form(new TAnimTestForm(nullptr));
    platform::LoadForm(form.get(), text, "AnimTestForm.dfm");
    // The loader must have filled the published field with the created child.
    ASSERT_NE(form->Anim1, nullptr);
    TIntAnim& a = *form->Anim1;
    EXPECT_EQ(a.Delay(), 1.0f);
    EXPECT_EQ(a.Duration(), 0.75f);
    EXPECT_EQ(a.Kind(), TAnimationKind::ReverseExpo);
    EXPECT_TRUE(a.LatencyAdjustments());
    EXPECT_EQ(a.StartValue(), 255);
    // EndValue is absent from the text and keeps its default 0.
    EXPECT_EQ(a.EndValue(), 0);
    EXPECT_EQ(a.Component(), form->Target1);
    EXPECT_EQ(a.PropertyName(), "Left");
    ASSERT_TRUE(a.OnStep && a.OnFinish);
    // Calling the bound handlers directly reaches the form's methods; no run is started.
    a.OnStep(&a, 4, 75);
    a.OnFinish(&a);
    EXPECT_EQ(form->LastStep, 4);
    EXPECT_EQ(form->Finishes, 1);

    // With Duration changed from its default it is stored; DelayMaxSegment and
    // LatencyCanSkipSteps, left at their defaults, are not.
    const auto* duration = platform::FindPropInfo(&a, "Duration");
    EXPECT_TRUE(duration->IsStored(&a));
    EXPECT_FALSE(platform::FindPropInfo(&a, "DelayMaxSegment")->IsStored(&a));
    EXPECT_FALSE(platform::FindPropInfo(&a, "LatencyCanSkipSteps")->IsStored(&a));
}

// ---- Runs on the recording clock ------------------------------------------------------------

class AnimationThreadTest : public ::testing::Test {
protected:
    // Recording clock for the test's lifetime; through it the tests read NowMs and Sleeps, advance
    // time and set the per-sleep hook.
    anim_test::RecordingClockScope clock;
    loop_test::DeadlockGuard guard{"animation scenario"};
    Recorder rec;

    // Serves the UI loop until any Finish is logged; the handlers run inside this call.
    void RunUntilFinished()
    {
        AppCore().RunNested([&] { return rec.Finished(); });
    }
    // Clock time in milliseconds, as the worker sees it.
    std::int64_t Now() { return clock->NowMs(); }
};

TEST_F(AnimationThreadTest, DurationTwoIsTwoHundredStepsTenMsApartAndOneFinish)
{
    // A base controller, so its logged events carry no values.
    auto a = std::make_unique<TAnimationController>(nullptr);
    rec.Attach(*a);
    const std::int64_t started = Now();
    a->Start();
    EXPECT_EQ(a->Status(), TAnimationStatus::Running);
    RunUntilFinished();
    a.reset(); // waits for the worker: nothing may follow OnFinish

    ASSERT_EQ(rec.Events.front().What, Ev::Start);
    // 2 s at 10 ms per step gives 200 steps, numbered 0 to 199.
    EXPECT_EQ(rec.Steps(), Range(200));
    const auto steps = rec.Of(Ev::Step);
    // The first step comes with no wait after Start, and each later step comes 10 ms of clock time
    // after the one before.
    EXPECT_EQ(steps.front()->At, started);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i]->At - steps[i - 1]->At, 10) << i;
        EXPECT_EQ(steps[i]->Total, 200);
    }
    ASSERT_EQ(rec.Of(Ev::Finish).size(), 1u);
    // Finish is the last event logged, and the controller already reports Stopped inside it.
    EXPECT_EQ(&rec.Events.back(), rec.Of(Ev::Finish).front());
    EXPECT_EQ(rec.Events.back().Status, TAnimationStatus::Stopped);
    // Step 199 falls at 199 × 10 = 1990 ms, and Finish follows at that same time with no further
    // pause.
    EXPECT_EQ(rec.Events.back().At, started + 1990);
}

TEST_F(AnimationThreadTest, StepCountAndPauseFollowDurationAndSteps)
{
    struct Case {
        float duration;
        std::int32_t steps;
        std::int32_t total;
        std::int64_t pause;
    };
    // A zero duration still makes two steps 1 ms apart. An explicit count divides the duration
    // evenly, so 1 s over 5 steps gives 200 ms. Without a count the total is the duration over 10
    // ms, so 0.75 s gives 75.
    const Case cases[] = {
        {0, 0, 2, 1},        // no duration: two steps 1 ms apart
        {0, 1, 2, 1},        // one step is raised to two
        {0.002f, 4, 4, 1},   // 0.5 ms is raised to 1
        {1, 5, 5, 200},      //
        {0.75f, 0, 75, 10},  //
        {0.125f, 0, 12, 10}, // 12.5 rounds to even
    };
    // A fresh controller and recorder per case, each served to its own Finish.
    for (const Case& c : cases) {
        Recorder local;
        TIntAnim a(nullptr);
        local.Attach(a);
        a.SetDuration(c.duration);
        a.SetSteps(c.steps);
        a.SetEndValue(100);
        a.Start();
        AppCore().RunNested([&] { return local.Finished(); });
        const std::string label =
            "duration " + std::to_string(c.duration) + " steps " + std::to_string(c.steps);
        EXPECT_EQ(local.Steps(), Range(c.total)) << label;
        const auto events = local.Of(Ev::Step);
        for (std::size_t i = 1; i < events.size(); ++i) {
            EXPECT_EQ(events[i]->At - events[i - 1]->At, c.pause) << label;
        }
        // Whatever the count, the first value is the start value 0 and the last is exactly the end
        // value 100.
        EXPECT_EQ(local.Values().front(), 0) << label;
        EXPECT_EQ(local.Values().back(), 100) << label;
    }
}

TEST_F(AnimationThreadTest, ReverseExpoFrom255ReachesZero)
{
    TIntAnim a(nullptr);
    rec.Attach(a);
    a.SetDuration(0.75f);
    a.SetKind(TAnimationKind::ReverseExpo);
    a.SetLatencyAdjustments(true);
    a.SetStartValue(255);
    a.SetEndValue(0);
    a.Start();
    RunUntilFinished();
    const auto values = rec.Values();
    // 0.75 s at 10 ms per step gives 75 values, falling monotonically from 255 and ending exactly
    // at 0.
    ASSERT_EQ(values.size(), 75u);
    EXPECT_EQ(values.front(), 255);
    EXPECT_EQ(values.back(), 0);
    for (std::size_t i = 1; i < values.size(); ++i) {
        EXPECT_LE(values[i], values[i - 1]);
    }
    // The controller keeps the end value after the run.
    EXPECT_EQ(a.CurrentValue(), 0);
}

TEST_F(AnimationThreadTest, DelayIsSleptInSlicesBeforeOnStart)
{
    struct Case {
        float delay;
        std::size_t slices;
        std::int64_t slice;
    };
    // With the default DelayMaxSegment, the test expects 1 s slept as ten 100 ms slices, 0.75 s as
    // 75 slices of 10 ms, and 0.123 s as 123 slices of 1 ms.
    for (const Case& c : {Case{1, 10, 100}, Case{0.75f, 75, 10}, Case{0.123f, 123, 1}}) {
        Recorder local;
        TAnimationController a(nullptr);
        local.Attach(a);
        a.SetDelay(c.delay);
        // Zero duration keeps each run short: two steps 1 ms apart.
        a.SetDuration(0);
        // The sleep log is shared by every case, so each case counts from this index.
        const std::size_t before = clock->Sleeps().size();
        const std::int64_t started = Now();
        std::size_t slept = 0;
        // Replaces the recorder's OnStart to count the sleeps made before it; the Start event is
        // logged by hand.
        a.OnStart = [&](platform::TObject*) {
            slept = clock->Sleeps().size() - before;
            local.Events.push_back({Ev::Start, 0, 0, platform::GetTickCount64()});
        };
        a.Start();
        AppCore().RunNested([&] { return local.Finished(); });
        EXPECT_EQ(slept, c.slices) << c.delay;
        const auto sleeps = clock->Sleeps();
        for (std::size_t i = before; i < before + c.slices; ++i) {
            EXPECT_EQ(sleeps[i].Ms, c.slice) << c.delay;
        }
        // OnStart comes exactly when the slices add up, for example 10 × 100 = 1000 ms after
        // Start.
        EXPECT_EQ(local.Events.front().At - started, std::int64_t(c.slices) * c.slice);
    }
}

TEST_F(AnimationThreadTest, StopDuringTheDelayEndsWithoutOnStart)
{
    auto a = std::make_unique<TAnimationController>(nullptr);
    rec.Attach(*a);
    a->SetDelay(0.123f);
    Gate gate;
    // The hook runs on the worker at each sleep; the 50th holds it in the gate, partway through
    // the 123 one-millisecond slices.
    clock->SetHook([&](int index, TThread*) {
        if (index == 50) {
            gate.Arrive();
        }
    });
    a->Start();
    ASSERT_TRUE(gate.AwaitArrival());
    // Stop while the worker is held: the status turns Stopped at once on the UI thread.
    a->Stop();
    EXPECT_EQ(a->Status(), TAnimationStatus::Stopped);
    gate.Release();
    // Destroying waits for the released worker. It must take no further sleep and raise no
    // handler, so exactly 50 sleeps are logged.
    a.reset();
    EXPECT_TRUE(rec.Events.empty());
    EXPECT_EQ(clock->Sleeps().size(), 50u);
}

TEST_F(AnimationThreadTest, SlowStepHandlersShortenPausesAndSkipSteps)
{
    struct Case {
        bool canSkip;
        std::int64_t handlerMs;
        std::vector<std::int32_t> steps;
        std::vector<std::int64_t> sleeps;
    };
    // 0.2 s makes 20 steps 10 ms apart. A 35 ms handler spans three intervals, so with skipping
    // each step jumps by 3 and the run still ends on step 19. Without skipping all 20 steps come.
    // A 4 ms handler leaves 6 ms pauses, and a 19 ms handler skips nothing but leaves no pause.
    const Case cases[] = {
        {true, 35, {0, 3, 6, 9, 12, 15, 18, 19}, {}},
        {false, 35, Range(20), {}},
        {true, 4, Range(20), std::vector<std::int64_t>(19, 6)},
        {true, 19, Range(20), std::vector<std::int64_t>(19, 0)},
    };
    for (const Case& c : cases) {
        const std::size_t before = clock->Sleeps().size();
        Recorder local;
        TAnimationController a(nullptr);
        local.Attach(a);
        a.SetDuration(0.2f);
        a.SetLatencyAdjustments(true);
        a.SetLatencyCanSkipSteps(c.canSkip);
        // The recorder's handler is copied and wrapped; the wrapper moves the clock on by
        // handlerMs, as a slow handler would.
        auto record = a.OnStep;
        a.OnStep = [&, record](platform::TObject* sender, std::int32_t step, std::int32_t total) {
            record(sender, step, total);
            clock->AdvanceMs(c.handlerMs);
        };
        a.Start();
        AppCore().RunNested([&] { return local.Finished(); });
        const std::string label = std::to_string(c.handlerMs) + (c.canSkip ? " skip" : "");
        EXPECT_EQ(local.Steps(), c.steps) << label;
        std::vector<std::int64_t> sleeps;
        const auto all = clock->Sleeps();
        for (std::size_t i = before; i < all.size(); ++i) {
            // Zero-length sleeps are dropped on both sides, so the check holds whether or not the
            // worker makes zero-length sleep calls.
            if (all[i].Ms > 0) {
                sleeps.push_back(all[i].Ms);
            }
        }
        std::vector<std::int64_t> expected;
        for (std::int64_t s : c.sleeps) {
            if (s > 0) {
                expected.push_back(s);
            }
        }
        EXPECT_EQ(sleeps, expected) << label;
    }
}

TEST_F(AnimationThreadTest, StartAndStartInverseWhileRunningChangeNothing)
{
    TAnimationController a(nullptr);
    rec.Attach(a);
    a.SetDuration(0.1f);
    auto record = a.OnStep;
    a.OnStep = [&, record](platform::TObject* sender, std::int32_t step, std::int32_t total) {
        record(sender, step, total);
        if (step == 3) {
            // Called from inside OnStep while the run goes on: none of the three calls may restart
            // the run or flip its direction.
            a.Start();
            a.StartInverse();
            a.SetRunning(true);
            EXPECT_FALSE(a.Inverse());
            EXPECT_EQ(a.Status(), TAnimationStatus::Running);
        }
    };
    a.Start();
    RunUntilFinished();
    // 0.1 s gives 10 steps, with one Start and one Finish.
    EXPECT_EQ(rec.Steps(), Range(10));
    EXPECT_EQ(rec.Of(Ev::Start).size(), 1u);
    EXPECT_EQ(rec.Of(Ev::Finish).size(), 1u);
    EXPECT_EQ(a.Percent(), 1.0f);
}

TEST_F(AnimationThreadTest, StartInverseRunsBackAndKeepsTheFlip)
{
    TIntAnim a(nullptr);
    rec.Attach(a);
    a.SetSteps(5);
    a.SetDuration(0);
    a.SetEndValue(100);
    // Runs from the end value back to the start value and leaves Inverse set.
    a.StartInverse();
    RunUntilFinished();
    EXPECT_TRUE(a.Inverse());
    // Five steps from 100 down by 25 to 0.
    EXPECT_EQ(rec.Values(), (std::vector<std::int32_t>{100, 75, 50, 25, 0}));
}

TEST_F(AnimationThreadTest, PercentFollowsTheRunningStep)
{
    TAnimationController a(nullptr);
    a.SetDuration(0.05f); // 5 steps
    std::vector<float> seen;
    a.OnStep = [&](platform::TObject*, std::int32_t, std::int32_t) { seen.push_back(a.Percent()); };
    bool finished = false;
    a.OnFinish = [&](platform::TObject*) { finished = true; };
    a.Start();
    AppCore().RunNested([&] { return finished; });
    // Percent is step / (total − 1), so 5 steps read 0, 0.25, 0.5, 0.75 and 1.
    EXPECT_EQ(seen, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
}

TEST_F(AnimationThreadTest, PausedRunMakesNoStepsUntilReleased)
{
    TAnimationController a(nullptr);
    rec.Attach(a);
    a.SetDuration(0.1f);
    Gate gate;
    // Holds the worker at its 4th sleep, the one after step 3, so the pause lands between steps.
    clock->SetHook([&](int index, TThread*) {
        if (index == 4) {
            gate.Arrive();
        }
    });
    a.Start();
    AppCore().RunNested([&] { return rec.Steps().size() == 4; });
    ASSERT_TRUE(gate.AwaitArrival());
    gate.Release();
    // Whether the next step's hand-over is already waiting or not, nothing may come through.
    a.SetPaused(true);
    EXPECT_TRUE(a.Paused());
    // While paused, Running reads false and Percent reads 1.
    EXPECT_FALSE(a.Running());
    EXPECT_EQ(a.Percent(), 1.0f);
    a.SetRunning(false); // reads False already: nothing
    a.SetRunning(true);  // Start refuses
    a.Start();
    // Neither SetRunning(true) nor Start leaves the Paused state.
    EXPECT_EQ(a.Status(), TAnimationStatus::Paused);
    ServeForAWhile();
    // No step arrives while paused, even with the loop served.
    EXPECT_EQ(rec.Steps(), Range(4));

    // Unpausing resumes at step 4 with no repeat, and the run ends with a single Finish.
    a.SetPaused(false);
    EXPECT_EQ(a.Status(), TAnimationStatus::Running);
    RunUntilFinished();
    EXPECT_EQ(rec.Steps(), Range(10));
    EXPECT_EQ(rec.Of(Ev::Finish).size(), 1u);
}

TEST_F(AnimationThreadTest, StoppingAPausedRunReleasesItsWorker)
{
    auto a = std::make_unique<TAnimationController>(nullptr);
    rec.Attach(*a);
    a->SetDuration(0.1f);
    auto record = a->OnStep;
    a->OnStep = [&, record](platform::TObject* sender, std::int32_t step, std::int32_t total) {
        record(sender, step, total);
        if (step == 2) {
            // Pausing from inside the step-2 handler halts the run after three steps.
            a->SetPaused(true);
        }
    };
    a->Start();
    AppCore().RunNested([&] { return a->Paused(); });
    ServeForAWhile();
    // Stopping the paused run returns it to Stopped, and the recorder logs no Finish.
    a->Stop();
    EXPECT_EQ(a->Status(), TAnimationStatus::Stopped);
    ServeForAWhile();
    // A new run starts cleanly while the old worker ends.
    rec.Run = 2;
    // The plain handler is put back so the second run does not pause again.
    a->OnStep = record;
    a->Start();
    RunUntilFinished();
    a.reset();
    EXPECT_EQ(rec.Steps(1), Range(3));
    EXPECT_EQ(rec.Steps(2), Range(10));
    // Only the second run finishes.
    EXPECT_EQ(rec.Of(Ev::Finish).size(), 1u);
}

TEST_F(AnimationThreadTest, LoopInverseGoesBackAndForthWithoutFinish)
{
    auto a = std::make_unique<TIntAnim>(nullptr);
    rec.Attach(*a);
    a->SetSteps(5);
    a->SetDuration(0);
    a->SetEndValue(100);
    a->SetLoop(true);
    a->SetLoopInverse(true);
    auto record = a->OnLoop;
    // Stops from inside the third OnLoop, so the run ends without a Finish.
    a->OnLoop = [&, record](platform::TObject* sender) {
        record(sender);
        if (rec.Of(Ev::Loop).size() == 3) {
            a->Stop();
        }
    };
    a->Start();
    // Waits for Stopped, since no Finish comes.
    AppCore().RunNested([&] { return a->Status() == TAnimationStatus::Stopped; });
    a.reset();

    std::vector<std::int32_t> seen;
    for (const Event& e : rec.Events) {
        // Flattens the log: Start as −2, each step as its value, each loop as −1.
        seen.push_back(e.What == Ev::Loop ? -1 : e.What == Ev::Step ? e.Value : -2);
    }
    // One Start, then 0 up to 100; after each loop the direction flips, 100 down to 0, then up
    // again.
    const std::vector<std::int32_t> expected = {-2, 0, 25, 50, 75, 100, -1, 100, 75, 50,
                                                25, 0, -1, 0,  25, 50,  75, 100, -1};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(rec.Finished());
}

TEST_F(AnimationThreadTest, DelayLoopWaitsAgainBeforeEachLoop)
{
    auto a = std::make_unique<TAnimationController>(nullptr);
    rec.Attach(*a);
    a->SetDuration(0);
    a->SetDelay(0.02f);
    a->SetLoop(true);
    a->SetDelayLoop(true);
    auto record = a->OnLoop;
    a->OnLoop = [&, record](platform::TObject* sender) {
        record(sender);
        if (rec.Of(Ev::Loop).size() == 2) {
            a->Stop();
        }
    };
    a->Start();
    AppCore().RunNested([&] { return a->Status() == TAnimationStatus::Stopped; });
    a.reset();
    // Start delay, step, 1 ms, step, loop delay, loop, step, 1 ms, step, loop delay, loop.
    std::vector<std::int64_t> sleeps;
    for (const auto& s : clock->Sleeps()) {
        sleeps.push_back(s.Ms);
    }
    // The 0.02 s delay is slept as two 10 ms slices, before the start and again before each loop;
    // the 1 ms is the pause between the two steps of a zero-duration run.
    EXPECT_EQ(sleeps, (std::vector<std::int64_t>{10, 10, 1, 10, 10, 1, 10, 10}));
    // The repeated delay brings no second OnStart.
    EXPECT_EQ(rec.Of(Ev::Start).size(), 1u);
}

TEST_F(AnimationThreadTest, IntAnimWritesItsTargetOnTheUiThread)
{
    TTestTarget target(nullptr);
    {
        TIntAnim a(nullptr);
        rec.Attach(a);
        a.SetComponent(&target);
        a.SetPropertyName("Left");
        a.SetDuration(0.1f);
        a.SetStartValue(10);
        a.SetEndValue(110);
        a.Start();
        RunUntilFinished();
    }
    // One write to Left per step, matching the logged values, all on the main thread; 10 to 110
    // over 10 steps ends exactly at 110.
    EXPECT_EQ(target.LeftWrites, rec.Values());
    EXPECT_EQ(target.LeftWrites.size(), 10u);
    EXPECT_EQ(target.Left, 110);
    EXPECT_EQ(target.LeftWritesOnMain, std::vector<bool>(10, true));

    // The first controller is destroyed, so a fresh Recorder is assigned for the second.
    rec = Recorder{};
    {
        TIntAnim a(nullptr);
        rec.Attach(a);
        a.SetComponent(&target);
        // A dotted path reaches the nested Font.Size, leaving Left alone.
        a.SetPropertyName("Font.Size");
        a.SetSteps(4);
        a.SetDuration(0);
        a.SetStartValue(9);
        a.SetEndValue(18);
        a.Start();
        RunUntilFinished();
    }
    EXPECT_EQ(target.Font.Size, 18);
    EXPECT_EQ(target.Font.SizeWritesOnMain, std::vector<bool>(4, true));
    EXPECT_EQ(target.Left, 110); // untouched
}

TEST_F(AnimationThreadTest, StartFromCurrentReadsTheTarget)
{
    TTestTarget target(nullptr);
    target.Left = 40;
    TIntAnim a(nullptr);
    rec.Attach(a);
    a.SetComponent(&target);
    a.SetPropertyName("Left");
    a.SetStartFromCurrent(true);
    a.SetStartValue(-500);
    a.SetEndValue(100);
    a.SetSteps(4);
    a.SetDuration(0);
    a.Start();
    RunUntilFinished();
    // At Start the start value is replaced by the target's Left of 40, and the four steps go from
    // 40 to 100 in steps of 20.
    EXPECT_EQ(a.StartValue(), 40);
    EXPECT_EQ(rec.Values(), (std::vector<std::int32_t>{40, 60, 80, 100}));
}

TEST_F(AnimationThreadTest, OldWorkerNeverTouchesTheNextRun)
{
    auto a = std::make_unique<TAnimationController>(nullptr);
    rec.Attach(*a);
    a->SetDuration(0.1f); // 10 steps, 10 ms apart

    Gate oldGate, newGate;
    std::atomic<TThread*> first{nullptr};
    std::atomic<int> newSleeps{0};
    // Workers are told apart by thread. The first thread to sleep belongs to the first run and is
    // held at its 3rd sleep, after step 2. Any other thread's sleeps are counted, and the 6th,
    // after step 5 of the second run, holds the new worker.
    clock->SetHook([&](int index, TThread* thread) {
        if (index == 1) {
            first = thread;
        }
        if (thread == first.load()) {
            if (index == 3) {
                oldGate.Arrive(); // asleep after its step 2
            }
        } else if (++newSleeps == 6) {
            newGate.Arrive(); // asleep after its step 5
        }
    });
    a->Start();
    AppCore().RunNested([&] { return rec.Steps(1).size() == 3; });
    ASSERT_TRUE(oldGate.AwaitArrival());
    // The old worker is still held when the run is stopped and started again.
    a->Stop();
    rec.Run = 2;
    a->Start();
    AppCore().RunNested([&] { return rec.Steps(2).size() == 6; });
    ASSERT_TRUE(newGate.AwaitArrival());

    // Let the stopped worker wake while the new run is mid-way, and wait for it to end.
    oldGate.Release();
    // The old worker must end on its own once released.
    first.load()->WaitFor();
    // The old worker waking must not move the new run: Percent still reads step 5 of 10, 5/9.
    EXPECT_FLOAT_EQ(a->Percent(), 5.0f / 9);

    newGate.Release();
    RunUntilFinished();
    a.reset();
    // The old run shows three steps, the new one all ten; only the new run finishes, and its
    // Finish is last.
    EXPECT_EQ(rec.Steps(1), Range(3));
    EXPECT_EQ(rec.Steps(2), Range(10));
    EXPECT_EQ(rec.Of(Ev::Start).size(), 2u);
    EXPECT_EQ(rec.Of(Ev::Finish).size(), 1u);
    EXPECT_EQ(rec.Events.back().What, Ev::Finish);
}

TEST_F(AnimationThreadTest, RestartBeginsANewRunFromStepZero)
{
    TAnimationController a(nullptr);
    rec.Attach(a);
    a.SetDuration(0.1f);
    auto record = a.OnStep;
    a.OnStep = [&, record](platform::TObject* sender, std::int32_t step, std::int32_t total) {
        record(sender, step, total);
        // Restart from inside step 4 of run 1 begins run 2. Steps 0 to 4 belong to run 1, the new
        // run goes 0 to 9, and the abandoned run raises no Finish.
        if (rec.Run == 1 && step == 4) {
            rec.Run = 2;
            a.Restart();
        }
    };
    a.Start();
    RunUntilFinished();
    EXPECT_EQ(rec.Steps(1), Range(5));
    EXPECT_EQ(rec.Steps(2), Range(10));
    EXPECT_EQ(rec.Of(Ev::Finish).size(), 1u);
}

TEST_F(AnimationThreadTest, DestroyingARunningControllerWaitsAndRaisesNothingMore)
{
    auto a = std::make_unique<TIntAnim>(nullptr);
    rec.Attach(*a);
    a->SetEndValue(100);
    Gate gate;
    // Holds the worker at its 5th sleep, after step 4 of the default 200-step run.
    clock->SetHook([&](int index, TThread*) {
        if (index == 5) {
            gate.Arrive();
        }
    });
    a->Start();
    AppCore().RunNested([&] { return rec.Steps().size() == 5; });
    ASSERT_TRUE(gate.AwaitArrival());
    gate.Release();
    // Destroying after release waits for the worker, and no further step or Finish may come.
    a.reset();
    ServeForAWhile();
    EXPECT_EQ(rec.Steps(), Range(5));
    EXPECT_FALSE(rec.Finished());
}

TEST_F(AnimationThreadTest, AFailingHandlerIsReportedAndTheRunGoesOn)
{
    std::vector<std::string> errors;
    // Handler exceptions are routed here for the test.
    AppCore().OnException = [&](const std::exception& e) { errors.push_back(e.what()); };
    TAnimationController a(nullptr);
    rec.Attach(a);
    a.SetDuration(0.05f);
    auto record = a.OnStep;
    a.OnStep = [&, record](platform::TObject* sender, std::int32_t step, std::int32_t total) {
        record(sender, step, total);
        if (step == 1) {
            // Thrown from step 1 and reported once through OnException; the run still delivers all
            // five steps.
            throw std::runtime_error("paint failed");
        }
    };
    a.Start();
    RunUntilFinished();
    // Cleared so later tests are not affected.
    AppCore().OnException = nullptr;
    EXPECT_EQ(errors, std::vector<std::string>{"paint failed"});
    EXPECT_EQ(rec.Steps(), Range(5));
}

// ---- Runs on the platform's still-standing fake clock ---------------------------------------

TEST(AnimationFakeClockThreadTest, RunAdvancesOnlyWithTheClock)
{
    // The fake clock stands still unless advanced.
    platform::FakeClockScope clock;
    loop_test::DeadlockGuard guard("manual clock run");
    TIntAnim a(nullptr);
    Recorder rec;
    rec.Attach(a);
    a.SetDuration(0.05f);
    a.SetEndValue(100);
    a.Start();
    // After each of the first four steps the worker must be asleep, and the step count stays at k
    // until the clock moves 10 ms.
    for (std::size_t k = 1; k < 5; ++k) {
        AppCore().RunNested([&] { return rec.Steps().size() == k; });
        ASSERT_TRUE(clock->WaitForSleepers(1));
        EXPECT_EQ(rec.Steps().size(), k);
        clock->AdvanceMs(10);
    }
    AppCore().RunNested([&] { return rec.Finished(); });
    // 0.05 s gives five steps from 0 to 100 in steps of 25.
    EXPECT_EQ(rec.Values(), (std::vector<std::int32_t>{0, 25, 50, 75, 100}));
}

TEST(AnimationFakeClockThreadTest, DestroyingNeedsNoTimeToPass)
{
    platform::FakeClockScope clock;
    loop_test::DeadlockGuard guard("destroy while asleep");
    // Covers destruction both with and without a Stop first.
    for (bool stopFirst : {false, true}) {
        auto a = std::make_unique<TAnimationController>(nullptr);
        Recorder rec;
        rec.Attach(*a);
        // A 1 s delay leaves the worker asleep on the unmoving clock.
        a->SetDelay(1);
        a->Start();
        ASSERT_TRUE(clock->WaitForSleepers(1));
        if (stopFirst) {
            a->Stop();
        }
        a.reset(); // the worker sleeps on a clock nobody moves: it must be woken, not waited out
        // Once destroyed, no sleeper remains and no handler has run.
        EXPECT_EQ(clock->Sleepers(), 0);
        EXPECT_TRUE(rec.Events.empty());
    }
}

TEST_F(AnimationThreadTest, AHandlerMayFreeItsOwnController)
{
    for (Ev freeIn : {Ev::Step, Ev::Finish}) {
        Recorder local;
        // Allocated with new because a handler deletes it.
        auto* a = new TIntAnim(nullptr);
        local.Attach(*a);
        a->SetDuration(0.1f);
        a->SetEndValue(100);
        bool freed = false;
        auto record = a->OnStep;
        a->OnStep = [&, record, a](platform::TObject* sender, std::int32_t step,
                                   std::int32_t total) {
            record(sender, step, total);
            if (freeIn == Ev::Step && step == 3) {
                // Deleting from inside the step-3 handler: no later step or Finish may follow, so
                // only steps 0 to 3 are logged.
                delete a;
                freed = true;
            }
        };
        auto recordFinish = a->OnFinish;
        // Deletes the controller when it finishes; in the Step case the expected Finish count of 0
        // shows it is never reached.
        a->OnFinish = [&, recordFinish, a](platform::TObject* sender) {
            recordFinish(sender);
            delete a;
            freed = true;
        };
        a->Start();
        AppCore().RunNested([&] { return freed; });
        // Served a little longer so any late activity from the freed controller would show.
        ServeForAWhile();
        EXPECT_EQ(local.Steps(), freeIn == Ev::Step ? Range(4) : Range(10));
        EXPECT_EQ(local.Of(Ev::Finish).size(), freeIn == Ev::Finish ? 1u : 0u);
    }
}

/*
 * Exercises the integer animation thread: its defaults, the values it reports through OnSync, the
 * pauses it takes on a recording clock, and how it ends. The fixture's Run hooks the three
 * callbacks and starts the thread. It serves the main loop until OnTerminate fires, then joins the
 * thread and collects only the sleeps recorded during that run. Expected values are rebuilt in the
 * test with the curve's own rounding, and every normal run closes with one extra OnSync that
 * repeats the last value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kfx/animations.h"
#include "platform/core/application_core.h"
#include "tests/platform/core/loop_test_support.h"
#include "tests/tav/animation/animation_test_support.h"

using namespace kfx;
using platform::AppCore;

namespace {

class IntAniThreadTest : public ::testing::Test {
protected:
    anim_test::RecordingClockScope clock;
    loop_test::DeadlockGuard guard{"TIntAni run"};

    struct Result {
        std::vector<std::int32_t> Values;
        bool Done = false;
        std::vector<std::int64_t> Sleeps;
    };

    // Runs Ani to its end on the recording clock; "Values" lists every OnSync.
    Result Run(TIntAni& ani)
    {
        Result r;
        // The callbacks must arrive on the main thread and never after OnDone, so these checks
        // fail the test if a value comes from the worker or comes late.
        ani.OnSync = [&](std::int32_t v) {
            EXPECT_TRUE(platform::TThread::CurrentThreadIsMain());
            EXPECT_FALSE(r.Done);
            r.Values.push_back(v);
        };
        ani.OnDone = [&] { r.Done = true; };
        bool ended = false;
        ani.OnTerminate = [&](platform::TThread*) { ended = true; };
        // Sleeps from earlier runs on the same clock are skipped by remembering the count before
        // the start, which lets the case loop run several animations in one fixture.
        const std::size_t before = clock->Sleeps().size();
        ani.Start();
        // Serving the main loop is what delivers the synchronised OnSync calls. The predicate
        // stops the loop once OnTerminate has set ended, and WaitFor then joins the finished
        // thread.
        AppCore().RunNested([&] { return ended; });
        ani.WaitFor();
        const auto sleeps = clock->Sleeps();
        for (std::size_t i = before; i < sleeps.size(); ++i) {
            r.Sleeps.push_back(sleeps[i].Ms);
        }
        return r;
    }
};

// Appends the closing repeat to the stepwise values, so {100} becomes {100, 100}. The list must
// not be empty, because back() is read.
std::vector<std::int32_t> Expected(std::initializer_list<std::int32_t> steps)
{
    std::vector<std::int32_t> v(steps);
    v.push_back(v.back()); // the closing OnSync repeats the last value
    return v;
}

} // namespace

TEST(IntAniTest, DefaultsAndEndValue)
{
    TIntAni a;
    EXPECT_EQ(a.Step, 25);
    EXPECT_EQ(a.Duration, 400u);
    EXPECT_EQ(a.DelayStartTime, 0u);
    EXPECT_EQ(a.AniKind, akIn);
    EXPECT_EQ(a.AniFunctionKind, afkLinear);
    EXPECT_FALSE(a.Running());
    EXPECT_FALSE(a.FreeOnTerminate);
    // EndValue is kept as a delta against the StartValue of the moment.
    a.SetEndValue(50);
    a.StartValue = 20;
    // SetEndValue(50) stored 50 as DeltaValue. Moving StartValue to 20 then moves EndValue to 20 +
    // 50 = 70 while the delta stays put.
    EXPECT_EQ(a.DeltaValue, 50);
    EXPECT_EQ(a.EndValue(), 70);
}

TEST_F(IntAniThreadTest, RunsReportEveryStepThenTheLastAgain)
{
    struct Case {
        const char* Label;
        std::uint32_t Duration;
        std::uint8_t Steps;
        TAniFunctionKind Family;
        std::int32_t Start, Delta;
        std::vector<std::int32_t> Values;
        std::int64_t Pause;
    };
    std::vector<std::int32_t> linear, quadratic, ms390;
    // Linear step i of 25 reaches i/25 of 100, which is 4i. Quadratic squares the single-precision
    // progress, scales it by the -255 delta, rounds, and adds 255; at i = 25 the result is 0. For
    // 390 ms, each step still sleeps 400/25 = 16 ms, so step i lands at 16i/390 of 100; step 25
    // gives 102.56, which rounds to 103.
    for (int i = 1; i <= 25; ++i) {
        linear.push_back(4 * i);
        // The curve gets P in single precision.
        const double p = float(4.0 * i / 100);
        quadratic.push_back(255 + int(std::nearbyint(double(float(p * p)) * -255.0)));
        ms390.push_back(int(std::nearbyint(16.0 * i / 390 * 100)));
    }
    // Each list gets the closing OnSync that repeats its last value.
    for (auto* v : {&linear, &quadratic, &ms390}) {
        v->push_back(v->back());
    }
    // A Pause of -1 means no sleeps at all: step 0 and duration 0 report only the end value at
    // once. The 10 ms case expects just ten 1 ms steps instead of twenty-five.
    const Case cases[] = {
        {"400 ms, 25 steps", 400, 25, afkLinear, 0, 100, linear, 16},
        {"quadratic fade out", 100, 25, afkQuadratic, 255, -255, quadratic, 4},
        {"390 ms overshoots", 390, 25, afkLinear, 0, 100, ms390, 16},
        {"step 0", 400, 0, afkLinear, 0, 100, Expected({100}), -1},
        {"duration 0", 0, 25, afkQuadratic, 10, 100, Expected({110}), -1},
        {"10 ms, 25 steps", 10, 25, afkLinear, 0, 100,
         Expected({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), 1},
    };
    for (const Case& c : cases) {
        TIntAni a(false, akIn, c.Family, c.Start, c.Delta, nullptr, nullptr);
        a.Duration = c.Duration;
        a.Step = c.Steps;
        const Result r = Run(a);
        EXPECT_TRUE(r.Done) << c.Label;
        EXPECT_EQ(r.Values, c.Values) << c.Label;
        if (c.Pause < 0) {
            EXPECT_TRUE(r.Sleeps.empty()) << c.Label;
        } else {
            // There is one pause per reported step; the closing repeat has none, hence size - 1.
            EXPECT_EQ(r.Sleeps, std::vector<std::int64_t>(c.Values.size() - 1, c.Pause)) << c.Label;
        }
    }
    EXPECT_EQ(ms390.back(), 103);
    EXPECT_EQ(quadratic.back(), 0);
}

TEST_F(IntAniThreadTest, DelayComesFirstAndKindsAreReadAtTheStart)
{
    TIntAni a;
    a.DelayStartTime = 250;
    a.Step = 2;
    a.Duration = 20;
    a.DeltaValue = 10;
    a.AniFunctionKind = afkCircle; // changed after construction: still used
    a.AniKind = akOut;
    const Result r = Run(a);
    // The 250 ms delay is slept before any step; after it, each step sleeps Duration / Step = 20 /
    // 2 = 10 ms.
    EXPECT_EQ(r.Sleeps, (std::vector<std::int64_t>{250, 10, 10}));
    EXPECT_EQ(r.Values, Expected({9, 10})); // Circle_Out(0.5) = 0.866
    EXPECT_EQ(a.Percent(), 1.0);
}

TEST_F(IntAniThreadTest, AKindOutsideTheEnumerationsEndsWithoutCalls)
{
    TIntAni a;
    // The value 7 lies outside TAniKind: the run ends without OnSync or OnDone, yet Finished still
    // reports true.
    a.AniKind = static_cast<TAniKind>(7);
    a.DeltaValue = 100;
    const Result r = Run(a);
    EXPECT_FALSE(r.Done);
    EXPECT_TRUE(r.Values.empty());
    EXPECT_TRUE(a.Finished());
}

TEST_F(IntAniThreadTest, FreeOnFinishThreadFreesItself)
{
    bool done = false;
    std::vector<std::int32_t> values;
    // With FreeOnTerminate set the thread deletes itself, so after done only the captured locals
    // are read and the pointer is never used again.
    auto* a = new TIntAni(
        true, akInOut, afkSine, 0, 255, [&](std::int32_t v) { values.push_back(v); },
        [&] { done = true; });
    a->Step = 5;
    a->Duration = 50;
    a->Start();
    AppCore().RunNested([&] { return done; });
    EXPECT_EQ(values.back(), 255);
    // Five steps plus the closing repeat give six values, the last at the full 255.
    EXPECT_EQ(values.size(), 6u);
}

/*
 * Checks CalculateAnimationValue, which maps a step within a run of total steps and a distance
 * Delta to the offset reached so far, for each TAnimationKind. The tests pin the enum layout and
 * check several things: deterministic curves start at exactly 0, each curve's value on its last
 * step (total - 1), sample points against the curve formulas, the spring's swing back, the random
 * kind's range and zero-distance runs. They also check the 0.0 result for an unknown kind and the
 * error for runs of fewer than two steps. Truncated lets curves that stop a hair below Delta be
 * compared as whole numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/exceptions.h"
#include "tav/animation/main.h"

using namespace tav;

namespace {

// The nine kinds the loops below walk; Random is skipped wherever a test needs a repeatable value.
const std::vector<TAnimationKind> kAllKinds = {
    TAnimationKind::Linear,   TAnimationKind::Exponential, TAnimationKind::ReverseExpo,
    TAnimationKind::Random,   TAnimationKind::Spring,      TAnimationKind::Sinus,
    TAnimationKind::SinusArc, TAnimationKind::Wobbly,      TAnimationKind::Pulse};

// Truncates toward zero, so 99.99999999999999 compares as 99 and -80.0 as -80, which keeps the
// end-value table in whole numbers even for curves that stop just short.
std::int32_t Truncated(TAnimationKind kind, std::int32_t step, std::int32_t total, double delta)
{
    return static_cast<std::int32_t>(std::trunc(CalculateAnimationValue(kind, step, total, delta)));
}

} // namespace

TEST(AnimationMainTest, EnumerationsAreOneByteInDeclaredOrder)
{
    // Checked at compile time: both enums must keep a one-byte size.
    static_assert(sizeof(TAnimationStatus) == 1 && sizeof(TAnimationKind) == 1);
    // Paused and ReverseExpo both sit at ordinal 2 and Pulse at 8; reordering the declarations
    // breaks these checks.
    EXPECT_EQ(static_cast<int>(TAnimationStatus::Paused), 2);
    EXPECT_EQ(static_cast<int>(TAnimationKind::ReverseExpo), 2);
    EXPECT_EQ(static_cast<int>(TAnimationKind::Pulse), 8);
}

TEST(AnimationMainTest, EveryDeterministicKindStartsAtZero)
{
    for (TAnimationKind kind : kAllKinds) {
        // Random draws its offset, so a zero at step 0 is not guaranteed and the kind is left out
        // here.
        if (kind == TAnimationKind::Random) {
            continue;
        }
        for (double delta : {100.0, -255.0, 1.0}) {
            // Step 0 must give exactly 0.0, not merely something near it, for an upward, a
            // downward and a one-unit distance.
            EXPECT_EQ(CalculateAnimationValue(kind, 0, 200, delta), 0.0)
                << "kind " << int(kind) << " delta " << delta;
        }
    }
}

TEST(AnimationMainTest, EndValuesOfTheLastStep)
{
    struct Case {
        TAnimationKind kind;
        double delta;
        std::int32_t truncatedEnd;
    };
    // Steps run from 0 to total - 1, so step 74 of 75 is the last. The exact curves end on Delta
    // in both directions, SinusArc ends a fraction below and truncates to 99, and Wobbly and Pulse
    // swing back to truncate to 0.
    const Case cases[] = {
        {TAnimationKind::Linear, 100, 100},        {TAnimationKind::Exponential, 100, 100},
        {TAnimationKind::Exponential, -80, -80},   {TAnimationKind::ReverseExpo, 100, 100},
        {TAnimationKind::ReverseExpo, -255, -255}, {TAnimationKind::Sinus, 100, 100},
        {TAnimationKind::SinusArc, 100, 99},       {TAnimationKind::Wobbly, 100, 0},
        {TAnimationKind::Pulse, 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Truncated(c.kind, 74, 75, c.delta), c.truncatedEnd)
            << "kind " << int(c.kind) << " delta " << c.delta;
    }
    // The exact kinds land on Delta itself, not merely near it.
    for (TAnimationKind kind : {TAnimationKind::Linear, TAnimationKind::Exponential,
                                TAnimationKind::ReverseExpo, TAnimationKind::Sinus}) {
        EXPECT_EQ(CalculateAnimationValue(kind, 199, 200, 100), 100.0) << int(kind);
    }
    // SinusArc's last value is exactly Delta times 0.9999999999999999, which is why the table
    // above expects 99 for it.
    EXPECT_EQ(CalculateAnimationValue(TAnimationKind::SinusArc, 199, 200, 100),
              100 * 0.9999999999999999);
}

// The fraction of the run is step / (total - 1), so step 50 of 101 is 50 / 100, halfway; step 25
// is a quarter and step 75 three quarters.
TEST(AnimationMainTest, CurvesFollowTheirFormulas)
{
    const double pi = 3.141592653589793;
    // Linear: a straight line.
    EXPECT_DOUBLE_EQ(CalculateAnimationValue(TAnimationKind::Linear, 50, 101, 100), 50);
    // Exponential at the midpoint: sqrt(101) - 1.
    EXPECT_DOUBLE_EQ(CalculateAnimationValue(TAnimationKind::Exponential, 50, 101, 100),
                     std::sqrt(101.0) - 1);
    // ReverseExpo mirrors it: 100 - (sqrt(101) - 1).
    EXPECT_DOUBLE_EQ(CalculateAnimationValue(TAnimationKind::ReverseExpo, 50, 101, 100),
                     100 - (std::sqrt(101.0) - 1));
    // Sinus at halfway is sin(pi / 4) of Delta, about 70.71 for Delta 100.
    EXPECT_DOUBLE_EQ(CalculateAnimationValue(TAnimationKind::Sinus, 50, 101, 100),
                     std::sin(pi / 4) * 100);
    // SinusArc rises to half the distance at the midpoint and continues from there.
    EXPECT_DOUBLE_EQ(CalculateAnimationValue(TAnimationKind::SinusArc, 50, 101, 100), 50);
    // At three quarters SinusArc gives (sin(1.75 pi) / 2 + 1) * 100, about 64.64.
    EXPECT_DOUBLE_EQ(CalculateAnimationValue(TAnimationKind::SinusArc, 75, 101, 100),
                     (std::sin(1.75 * pi) / 2 + 1) * 100);
    // Wobbly peaks at a quarter and dips at three quarters; Pulse peaks at the middle.
    EXPECT_DOUBLE_EQ(CalculateAnimationValue(TAnimationKind::Wobbly, 25, 101, 100), 100);
    EXPECT_DOUBLE_EQ(CalculateAnimationValue(TAnimationKind::Wobbly, 75, 101, 100), -100);
    EXPECT_DOUBLE_EQ(CalculateAnimationValue(TAnimationKind::Pulse, 50, 101, 100), 100);
}

// With Delta -300, each step from 1 to 49 must be strictly lower than the one before, and the last
// step, 49 of 50, must land on -300 exactly.
TEST(AnimationMainTest, NegativeDeltaGrowsTowardsDelta)
{
    double previous = 0;
    for (std::int32_t step = 1; step < 50; ++step) {
        const double value = CalculateAnimationValue(TAnimationKind::Exponential, step, 50, -300);
        EXPECT_LT(value, previous) << step;
        previous = value;
    }
    EXPECT_EQ(previous, -300.0);
}

TEST(AnimationMainTest, SpringSwingsBackThenStopsShort)
{
    const std::int32_t total = 101; // M = 20
    const double delta = 100;
    // Against the direction of travel, to about a fifth of the distance.
    const double lowest = CalculateAnimationValue(TAnimationKind::Spring, 20, total, delta);
    // Step 20 is the turning point: 100 - 120^1 = -20, a fifth of the distance against the
    // direction of travel.
    EXPECT_DOUBLE_EQ(lowest, 100 - std::pow(120.0, 1.0));
    EXPECT_LT(CalculateAnimationValue(TAnimationKind::Spring, 10, total, delta), 0);
    // Before the turn, step 10 gives 20^0.5 - 20, about -15.53.
    EXPECT_DOUBLE_EQ(CalculateAnimationValue(TAnimationKind::Spring, 10, total, delta),
                     std::pow(20.0, 0.5) - 20);
    // The last exponent is 1 / (N - M), so the run ends short of Delta.
    const double last = CalculateAnimationValue(TAnimationKind::Spring, 100, total, delta);
    // Step 100 is the last: with 81 = 101 - 20, 100 - 120^(1/81) is about 98.94.
    EXPECT_DOUBLE_EQ(last, 100 - std::pow(120.0, 1.0 / 81));
    EXPECT_LT(last, delta);
    // Downwards the same shape, mirrored.
    EXPECT_DOUBLE_EQ(CalculateAnimationValue(TAnimationKind::Spring, 10, total, -delta),
                     -(std::pow(20.0, 0.5) - 20));
}

TEST(AnimationMainTest, RandomStaysWithinTheRunAndBelowDelta)
{
    // Two hundred draws at step 3 of 10 with Delta 100 give the checks many chances to catch a
    // value outside 0 .. 90 or off the multiples of 10.
    for (int i = 0; i < 200; ++i) {
        const double value = CalculateAnimationValue(TAnimationKind::Random, 3, 10, 100);
        // r / N with r in 0 .. N - 1: multiples of 10 below 100.
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 90);
        EXPECT_DOUBLE_EQ(std::fmod(value, 10), 0);
    }
}

TEST(AnimationMainTest, ZeroDeltaIsZeroEverywhere)
{
    // Delta 0 must give exactly 0.0 for every kind, Random included, at each step of a twelve-step
    // run.
    for (TAnimationKind kind : kAllKinds) {
        for (std::int32_t step = 0; step < 12; ++step) {
            EXPECT_EQ(CalculateAnimationValue(kind, step, 12, 0), 0.0)
                << "kind " << int(kind) << " step " << step;
        }
    }
}

TEST(AnimationMainTest, UnknownKindGivesZeroAndShortRunsAreRefused)
{
    // An ordinal outside the declared kinds returns 0.0 rather than raising.
    EXPECT_EQ(CalculateAnimationValue(static_cast<TAnimationKind>(42), 5, 10, 100), 0.0);
    // A total of 1 or 0 raises EArgumentException, even at step 0.
    EXPECT_THROW(CalculateAnimationValue(TAnimationKind::Linear, 0, 1, 100),
                 platform::EArgumentException);
    EXPECT_THROW(CalculateAnimationValue(TAnimationKind::Linear, 0, 0, 100),
                 platform::EArgumentException);
}

/*
 * Checks the easing curves of TIntAniCollection against values worked out by hand. The kCurves
 * table holds each curve at 0, 0.5 and 1, and it drives three of the tests: the end and middle
 * values, the meeting of the two halves of each InOut curve, and finiteness up to 1.05. So a row
 * added to the table is checked by all three. Further sample points carry their own tolerances,
 * and the last test checks that a kind and a function kind select the expected curve pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kfx/anim_colection.h"
#include "kfx/animations.h"

using kfx::TIntAniCollection;
using C = TIntAniCollection;

namespace {

// One row per curve: the function and its expected values at 0, 0.5 and 1. Name labels failures,
// and its suffix is how the InOut rows are picked out later.
struct Curve {
    const char* Name;
    float (*Fn)(float);
    double At0, AtHalf, At1;
};

// Values at 0, 0.5 and 1 worked out by hand from the curve definitions.
const Curve kCurves[] = {
    {"Linear", C::Linear, 0, 0.5, 1},
    {"Quadratic_In", C::Quadratic_In, 0, 0.25, 1},
    {"Quadratic_Out", C::Quadratic_Out, 0, 0.75, 1},
    {"Quadratic_InOut", C::Quadratic_InOut, 0, 0.5, 1},
    {"Cubic_In", C::Cubic_In, 0, 0.125, 1},
    {"Cubic_Out", C::Cubic_Out, 0, 0.875, 1},
    {"Cubic_InOut", C::Cubic_InOut, 0, 0.5, 1},
    {"Quartic_In", C::Quartic_In, 0, 0.0625, 1},
    {"Quartic_Out", C::Quartic_Out, 0, 0.9375, 1},
    {"Quartic_InOut", C::Quartic_InOut, 0, 0.5, 1},
    {"Quintic_In", C::Quintic_In, 0, 0.03125, 1},
    {"Quintic_Out", C::Quintic_Out, 0, 0.96875, 1},
    {"Quintic_InOut", C::Quintic_InOut, 0, 0.5, 1},
    {"Back_In", C::Back_In, 0, -0.0876975, 1},
    {"Back_Out", C::Back_Out, 0, 1.0876975, 1},
    {"Back_InOut", C::Back_InOut, 0, 0.5, 1},
    {"Bounce_In", C::Bounce_In, 0, 0.234375, 1},
    {"Bounce_Out", C::Bounce_Out, 0, 0.765625, 1},
    {"Bounce_InOut", C::Bounce_InOut, 0, 0.5, 1},
    {"Expo_In", C::Expo_In, 1.0 / 1024, 1.0 / 32, 1},
    {"Expo_Out", C::Expo_Out, 0, 1 - 1.0 / 32, 1 - 1.0 / 1024},
    {"Expo_InOut", C::Expo_InOut, 1.0 / 2048, 0.5, 1 - 1.0 / 2048},
    {"Sine_In", C::Sine_In, 0, 1 - std::sqrt(0.5), 1},
    {"Sine_Out", C::Sine_Out, 0, std::sqrt(0.5), 1},
    {"Sine_InOut", C::Sine_InOut, 0, 0.5, 1},
    {"Circle_In", C::Circle_In, 0, 1 - std::sqrt(0.75), 1},
    {"Circle_Out", C::Circle_Out, 0, std::sqrt(0.75), 1},
    {"Circle_InOut", C::Circle_InOut, 0, 0.5, 1},
};

} // namespace

TEST(EasingCurvesTest, ValuesAtTheEndsAndTheMiddle)
{
    // Guards the table's size, so a dropped or added row fails here rather than quietly changing
    // the checks. 28 is nine families times In, Out and InOut, plus Linear.
    ASSERT_EQ(std::size(kCurves), 28u);
    for (const Curve& c : kCurves) {
        // The curves work in float while the expected values are doubles, hence the 1e-6 margin
        // rather than exact equality.
        EXPECT_NEAR(c.Fn(0), c.At0, 1e-6) << c.Name;
        EXPECT_NEAR(c.Fn(0.5f), c.AtHalf, 1e-6) << c.Name;
        EXPECT_NEAR(c.Fn(1), c.At1, 1e-6) << c.Name;
    }
}

TEST(EasingCurvesTest, SamplePointsOfTheCurves)
{
    struct Sample {
        float (*Fn)(float);
        float P;
        double Value;
        double Tolerance;
    };
    // Points away from the ends, each with its own tolerance: wider for the Bounce_Out values
    // given to four places, and zero where the result must be exact.
    const Sample samples[] = {
        {C::Quartic_InOut, 0.25f, 0.03125, 1e-7},
        {C::Quartic_InOut, 0.75f, 0.96875, 1e-7},
        {C::Bounce_Out, 0.73f, 1.0076, 1e-4},   // the second arc overshoots 1
        {C::Bounce_Out, 0.74f, 0.9837, 1e-4},   // and the third starts below it
        {C::Bounce_Out, 0.7352f, 1.0225, 1e-3}, // the top of the overshoot
        {C::Circle_In, 1, 1, 0},
        {C::Circle_Out, 0, 0, 0},
        {C::Expo_In, 0, 0.0009765625, 1e-9},
    };
    for (const Sample& s : samples) {
        EXPECT_NEAR(s.Fn(s.P), s.Value, s.Tolerance) << s.P;
    }
    // The ends are not special-cased: the exact single-precision results.
    EXPECT_EQ(C::Expo_Out(1), 1.0f - 1.0f / 1024);
    EXPECT_EQ(C::Expo_InOut(1), 1.0f - 1.0f / 2048);
}

TEST(EasingCurvesTest, InOutCurvesJoinAtTheMiddle)
{
    // The largest float below 0.5, so the first half is evaluated as close to the join as float
    // allows and compared with the value at 0.5 itself.
    const float below = std::nextafter(0.5f, 0.0f);
    for (const Curve& c : kCurves) {
        // Only the InOut rows, chosen by name suffix; Linear and the one-sided curves have no join
        // to check.
        if (std::string(c.Name).ends_with("InOut")) {
            // Circle_InOut is steep there (a square root), hence the margin; a jump is far larger.
            EXPECT_NEAR(c.Fn(below), c.Fn(0.5f), 1e-3) << c.Name;
        }
    }
}

TEST(EasingCurvesTest, AllFiniteJustPastTheEnd)
{
    for (const Curve& c : kCurves) {
        // p runs from 0 to 1.05, so the last five points lie past 1, as a run's last step can (see
        // the Circle_In check below); every curve must stay finite there.
        for (int i = 0; i <= 105; ++i) {
            const float p = i / 100.0f;
            EXPECT_TRUE(std::isfinite(c.Fn(p))) << c.Name << " at " << p;
        }
    }
    // A 390 ms run's last step.
    EXPECT_EQ(C::Circle_In(1.0256f), 1.0f);
}

// Linear is returned for every kind. The values 3 and 10, cast into the two enums, give nullptr
// instead of a curve.
TEST(EasingCurvesTest, KindsChooseTheirCurve)
{
    using namespace kfx;
    EXPECT_EQ(AniFunctionFor(akOut, afkLinear), &C::Linear);
    EXPECT_EQ(AniFunctionFor(akInOut, afkLinear), &C::Linear);
    EXPECT_EQ(AniFunctionFor(akIn, afkQuadratic), &C::Quadratic_In);
    EXPECT_EQ(AniFunctionFor(akOut, afkBounce), &C::Bounce_Out);
    EXPECT_EQ(AniFunctionFor(akInOut, afkCircle), &C::Circle_InOut);
    EXPECT_EQ(AniFunctionFor(static_cast<TAniKind>(3), afkLinear), nullptr);
    EXPECT_EQ(AniFunctionFor(akIn, static_cast<TAniFunctionKind>(10)), nullptr);
}

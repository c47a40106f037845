/*
 * Implements each easing curve as a stateless static function of progress. P is widened to long
 * double, the curve is computed, and the result is narrowed to float. InOut variants split at P =
 * 0.5 and scale an In half and an Out half so they meet at 0.5.
 */
#include "kfx/anim_colection.h"

#include <cmath>

namespace kfx {

namespace {

using Ext = long double;

// Parameter of the Back curves. It is kept as float, so the extended sums see its single-precision
// value.
constexpr float kS = 1.70158f;
constexpr Ext kPi = 3.14159265358979323846264338327950288L;

// Sq takes long double, so a float passed to it is widened before squaring.
Ext Sq(Ext x) { return x * x; }
// A radicand a step past the curve's end stays at 0 instead of giving NaN.
Ext Root(Ext x) { return std::sqrt(x > 0 ? x : Ext(0)); }

} // namespace

float TIntAniCollection::Linear(float P) { return P; }

// Quadratic_In(0.5) is 0.25.
float TIntAniCollection::Quadratic_In(float P) { return float(Ext(P) * P); }
float TIntAniCollection::Quadratic_Out(float P) { return float(1 - Sq(1 - Ext(P))); }
// Quadratic_InOut(0.25) is 2 * 0.0625 = 0.125, and Quadratic_InOut(0.75) is 1 - 2 * 0.0625 =
// 0.875. Both halves give 0.5 at P = 0.5.
float TIntAniCollection::Quadratic_InOut(float P)
{
    if (P < 0.5f) {
        return float(2 * Sq(P));
    }
    return float(1 - 2 * Sq(Ext(P) - 1));
}

float TIntAniCollection::Cubic_In(float P) { return float(Ext(P) * P * P); }
float TIntAniCollection::Cubic_Out(float P) { return float(1 - std::pow(1 - Ext(P), 3)); }
// At P = 0.5 the second branch gives 4 * (-0.125) + 1 = 0.5, meeting the first.
float TIntAniCollection::Cubic_InOut(float P)
{
    if (P < 0.5f) {
        return float(4 * std::pow(Ext(P), 3));
    }
    return float(4 * std::pow(Ext(P) - 1, 3) + 1);
}

float TIntAniCollection::Quartic_In(float P) { return float(std::pow(Ext(P), 4)); }
float TIntAniCollection::Quartic_Out(float P) { return float(1 - std::pow(1 - Ext(P), 4)); }
// The halves meet at P = 0.5: 8 * 0.0625 = 0.5.
float TIntAniCollection::Quartic_InOut(float P)
{
    if (P < 0.5f) {
        return float(8 * std::pow(Ext(P), 4));
    }
    return float(1 - 8 * std::pow(Ext(P) - 1, 4));
}

float TIntAniCollection::Quintic_In(float P) { return float(std::pow(Ext(P), 5)); }
float TIntAniCollection::Quintic_Out(float P) { return float(1 - std::pow(1 - Ext(P), 5)); }
float TIntAniCollection::Quintic_InOut(float P)
{
    // 16 * 0.5^5 = 0.5, so this half ends where the other begins.
    if (P < 0.5f) {
        return float(16 * std::pow(Ext(P), 5));
    }
    return float(16 * std::pow(Ext(P) - 1, 5) + 1);
}

// Back_In dips below 0 early on: P = 0.1 gives 0.01 * (2.70158 * 0.1 - 1.70158), about -0.0143.
float TIntAniCollection::Back_In(float P) { return float(Sq(P) * ((Ext(kS) + 1) * P - kS)); }
float TIntAniCollection::Back_Out(float P)
{
    // q runs from -1 to 0, mirroring Back_In so the curve passes 1 before settling there.
    const float q = float(Ext(P) - 1);
    return float(Sq(q) * ((Ext(kS) + 1) * q + kS) + 1);
}
float TIntAniCollection::Back_InOut(float P)
{
    // q is 2P rounded to float, so the branch test q / 2 < 0.5 is P < 0.5 on the rounded value. t
    // is the Back parameter scaled by 1.525 for both halves.
    const float q = float(2 * Ext(P));
    const float t = float(Ext(kS) * 1.525L);
    if (Ext(q) / 2 < 0.5L) {
        return float(0.5L * Sq(q) * ((Ext(t) + 1) * q - t));
    }
    const float r = float(Ext(q) - 2);
    return float(0.5L * Sq(r) * ((Ext(t) + 1) * r + t) + 1);
}

float TIntAniCollection::Bounce_Out(float P)
{
    // The second breakpoint is 2.5/3.4, past the usual 2/2.75: the second arc overshoots 1.
    constexpr Ext k = 7.5625L;
    const Ext p = P;
    // Bounce_Out(0.2) takes the first arc: 7.5625 * 0.04 = 0.3025.
    if (p < 1 / 2.75L) {
        return float(k * Sq(p));
    }
    if (p < 2.5L / 3.4L) {
        return float(k * Sq(p - 1.5L / 2.75L) + 0.75L);
    }
    if (p < 2.5L / 2.75L) {
        return float(k * Sq(p - 2.25L / 2.75L) + 0.9375L);
    }
    return float(k * Sq(p - 2.625L / 2.75L) + 0.984375L);
}
float TIntAniCollection::Bounce_In(float P)
{
    // Bounce_In is Bounce_Out mirrored in both axes: 1 - Out(1 - P).
    return float(1 - Ext(Bounce_Out(float(1 - Ext(P)))));
}
float TIntAniCollection::Bounce_InOut(float P)
{
    // Each half squeezes a full bounce into half the time and half the height.
    if (P < 0.5f) {
        return float(0.5L * (1 - Ext(Bounce_Out(float(1 - 2 * Ext(P))))));
    }
    return float(0.5L * (Ext(Bounce_Out(float(2 * Ext(P) - 1))) + 1));
}

// Expo_In(1) is exactly 1, and Expo_Out(1) is 1 - 2^-10, about 0.99902.
float TIntAniCollection::Expo_In(float P) { return float(std::pow(2.0L, 10 * (Ext(P) - 1))); }
float TIntAniCollection::Expo_Out(float P) { return float(1 - std::pow(2.0L, -10 * Ext(P))); }
float TIntAniCollection::Expo_InOut(float P)
{
    const float q = float(2 * Ext(P));
    // At P = 0.5, q is 1, and the second branch gives 0.5 * (2 - 1) = 0.5.
    if (Ext(q) / 2 < 0.5L) {
        return float(0.5L * std::pow(2.0L, 10 * (Ext(q) - 1)));
    }
    return float(0.5L * (2 - std::pow(2.0L, -10 * (Ext(q) - 1))));
}

float TIntAniCollection::Sine_In(float P) { return float(1 - std::cos(Ext(P) * kPi / 2)); }
float TIntAniCollection::Sine_Out(float P) { return float(std::sin(Ext(P) * kPi / 2)); }
// Sine_InOut(0.5) is 0.5 * (1 - cos(pi/2)) = 0.5.
float TIntAniCollection::Sine_InOut(float P) { return float(0.5L * (1 - std::cos(Ext(P) * kPi))); }

// Sq(P) is computed in extended precision before Root clamps the radicand.
float TIntAniCollection::Circle_In(float P) { return float(1 - Root(1 - Sq(P))); }
float TIntAniCollection::Circle_Out(float P) { return float(Root(1 - Sq(Ext(P) - 1))); }
float TIntAniCollection::Circle_InOut(float P)
{
    // Both halves use q rounded to float, and r = q - 2 runs from -1 to 0 in the upper half.
    const float q = float(2 * Ext(P));
    if (Ext(q) / 2 < 0.5L) {
        return float(0.5L * (1 - Root(1 - Sq(q))));
    }
    const float r = float(Ext(q) - 2);
    return float(0.5L * (Root(1 - Sq(r)) + 1));
}

} // namespace kfx

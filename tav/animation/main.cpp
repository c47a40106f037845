/*
 * Maps a step of a run onto one of nine curves scaled to Delta: p runs from 0 at the first step to
 * 1 at the last, and each kind turns p, or the step, into an offset from the start value.
 */
#include "tav/animation/main.h"

#include <cmath>
#include <random>

#include "platform/core/exceptions.h"

namespace tav {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

double Sign(double value)
{
    if (value > 0) {
        return 1;
    }
    if (value < 0) {
        return -1;
    }
    return 0;
}

// A random integer in 0 .. limit - 1. Each thread keeps its own engine so that workers of
// different controllers never share one.
std::int32_t RandomBelow(std::int32_t limit)
{
    // Seeded once per thread from random_device, so runs do not repeat one sequence.
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<std::int32_t>(0, limit - 1)(engine);
}

double Spring(double s, double n, double delta, double sigma)
{
    if (delta == 0) {
        return 0;
    }
    // Spring pulls back for the first fifth of the run, then rises. With Delta 100 and 11 steps, m
    // is 2: step 0 gives 0, step 1 gives √20 - 20 ≈ -15.5, step 2 gives 100 - 120 = -20, and step
    // 10 gives 100 - 120^(1/9) ≈ 98.3.
    const double m = (n - 1) / 5;
    if (s < m) {
        return sigma * std::pow(std::abs(delta) / 5, 1 - s / m) - delta / 5;
    }
    // N - M, not N - 1 - M: the last step stays slightly short of Delta.
    return delta - sigma * std::pow(1.2 * std::abs(delta), 1 - (s - m) / (n - m));
}

} // namespace

double CalculateAnimationValue(TAnimationKind Kind, std::int32_t Step, std::int32_t TotalSteps,
                               double Delta)
{
    if (TotalSteps < 2) {
        throw platform::EArgumentException("An animation run needs at least two steps");
    }
    const double n = TotalSteps;
    const double s = Step;
    const double p = s / (n - 1);
    const double sigma = Sign(Delta);

    switch (Kind) {
    case TAnimationKind::Linear:
        return p * Delta;
    case TAnimationKind::Exponential:
        // p = 0 gives 0 and p = 1 gives the full Delta; with Delta 100, p = 0.5 gives √101 - 1 ≈
        // 9.05.
        return sigma * (std::pow(std::abs(Delta) + 1, p) - 1);
    case TAnimationKind::ReverseExpo:
        // The mirror of Exponential: it moves fast first, so p = 0.5 with Delta 100 gives about
        // 90.95.
        return Delta - sigma * (std::pow(std::abs(Delta) + 1, 1 - p) - 1);
    case TAnimationKind::Random:
        // The offset is a random multiple of Delta / n, from 0 to (n - 1) / n × Delta.
        return RandomBelow(TotalSteps) / n * Delta;
    case TAnimationKind::Spring:
        return Spring(s, n, Delta, sigma);
    case TAnimationKind::Sinus:
        return std::sin(p / 2 * kPi) * Delta;
    case TAnimationKind::SinusArc:
        if (p <= 0.5) {
            return std::sin(p * kPi) / 2 * Delta;
        }
        // sin((p + 1)π) is -sin(pπ), so both halves meet at Delta / 2 when p = 0.5, and this half
        // reaches Delta when p = 1.
        return (std::sin((p + 1) * kPi) / 2 + 1) * Delta;
    case TAnimationKind::Wobbly:
        // One full wave: Delta at p = 0.25, -Delta at p = 0.75, back to 0 at the end.
        return std::sin(p * kTwoPi) * Delta;
    case TAnimationKind::Pulse:
        // Half a wave: it peaks at Delta halfway through and returns to 0.
        return std::sin(p * kPi) * Delta;
    }
    return 0;
}

} // namespace tav

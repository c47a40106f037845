/*
 * Holds the nine curves, the step timing, the step-to-integer mapping and FXAsyncAnim, which runs
 * a whole animation inside Start on the calling thread. Start computes the step count and sleep,
 * marks the run Running and calls Execute. Execute sleeps the delay, raises OnStart, then for each
 * step calls DoStepValue and OnStep and sleeps. Pause and Stop from any thread change FStatus or
 * FCanceled under FWaitLock and call Wake, which releases the wait in WaitWhilePaused.
 * FXAsyncIntAnim fixes Delta when a run starts and turns each step into CurrentValue through
 * AnimatedInt.
 */
#include "kfx/animation/main.h"

#include <cmath>
#include <limits>
#include <random>

#include "platform/core/application_core.h"
#include "platform/core/clock.h"
#include "platform/core/thread.h"

namespace kfx {

namespace {

constexpr long double kPi = 3.14159265358979323846264338327950288L;

// Gives the curves their direction: they raise |Delta| to a power and multiply the result by this
// sign.
long double Sign(double value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

// 0 .. limit inclusive. One engine per thread, so workers never share one.
std::int32_t RandomUpTo(std::int32_t limit)
{
    // Seeded once per thread from random_device, so concurrent runs never touch one engine.
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<std::int32_t>(0, limit)(engine);
}

// Values at or beyond ±9e18, and NaN, saturate; NaN fails value > 0 and gives the minimum.
// Anything else is truncated to 64 bits and keeps its low 32 bits, so 2147483648 becomes
// -2147483648.
std::int32_t Wrap(long double value)
{
    if (!(std::abs(value) < 9.0e18L)) {
        return value > 0 ? std::numeric_limits<std::int32_t>::max()
                         : std::numeric_limits<std::int32_t>::min();
    }
    const auto wide = static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
}

} // namespace

double CalculateAnimationValue(FXAnimationKind Kind, std::int32_t Step, std::int32_t TotalSteps,
                               double Delta)
{
    // Treated as step 1 of 1, so p is 1 and every curve gives its end offset.
    if (TotalSteps <= 0) {
        TotalSteps = 1;
        Step = 1;
    }
    const long double n = TotalSteps;
    const long double s = Step;
    const long double p = s / n;
    const long double sigma = Sign(Delta);
    const long double delta = Delta;

    switch (Kind) {
    case FXAnimationKind::Linear:
        return double(p * delta);
    case FXAnimationKind::Exponential:
        // (|delta|+1)^p - 1 runs from 0 at p 0 to |delta| at p 1; for delta -100 the sign makes
        // that -100.
        return double(sigma * (std::pow(std::abs(delta) + 1, p) - 1));
    case FXAnimationKind::ReverseExpo:
        // Mirrors Exponential: at p 0 it is delta - (|delta|+1-1) = 0, at p 1 it is delta, and it
        // moves fastest early.
        return double(delta - sigma * (std::pow(std::abs(delta) + 1, 1 - p) - 1));
    case FXAnimationKind::Random:
        // Ignores Step: each call picks a random multiple k/n of delta with k in 0..n.
        return double(RandomUpTo(TotalSteps) / n * delta);
    case FXAnimationKind::Spring: {
        // For delta 100 and n 10: m 2 and d 20. Step 0 gives 20 - 20 = 0 and step 1 gives sqrt(20)
        // - 20, about -15.5. Step 2 takes the second branch: 100 - 120 = -20. The value pulls back
        // first, then climbs toward delta.
        const long double m = n / 5;
        const long double d = delta / 5;
        if (s < m) {
            return double(sigma * std::pow(std::abs(d), 1 - s / m) - d);
        }
        return double(delta - sigma * std::pow(1.2L * std::abs(delta), 1 - (s - m) / (n - m)));
    }
    case FXAnimationKind::Sinus:
        // A quarter sine wave: p 0.5 gives sin(π/4), about 0.71 of delta.
        return double(std::sin(p / 2 * kPi) * delta);
    case FXAnimationKind::SinusArc:
        if (p <= 0.5L) {
            return double(std::sin(p * kPi) / 2 * delta);
        }
        // For p above 0.5, sin((p+1)π) runs from -1 to 0, so the value goes from delta/2 to delta
        // and meets the first half at p 0.5.
        return double((std::sin((p + 1) * kPi) / 2 + 1) * delta);
    case FXAnimationKind::Wobbly:
        // One full wave: +delta at p 0.25, -delta at 0.75, and back to 0 at the end.
        return double(std::sin(p * 2 * kPi) * delta);
    case FXAnimationKind::Pulse:
        // A half wave: the value peaks at delta at p 0.5 and returns to 0.
        return double(std::sin(p * kPi) * delta);
    }
    // Reached only by a Kind outside the enumeration's nine values.
    return 0;
}

void AnimationTiming(float Duration, std::int32_t Steps, std::int32_t& TotalStep,
                     std::int32_t& SleepStep)
{
    const double ms = static_cast<double>(Duration) * 1000;
    if (Steps > 0) {
        // Steps 5 over Duration 2 gives TotalStep 4 and a sleep of 500 ms. Steps 1 still gives
        // TotalStep 1, which is two steps.
        TotalStep = std::max(Steps - 1, 1);
        const double sleep = std::trunc(ms / TotalStep);
        SleepStep = sleep >= std::numeric_limits<std::int32_t>::max()
                        ? std::numeric_limits<std::int32_t>::max()
                        : std::max(static_cast<std::int32_t>(sleep), 1);
    } else {
        // Rounds with the current mode, half to even by default: Duration 2 gives 200 steps of 10
        // ms.
        const double total = std::nearbyint(static_cast<double>(Duration) * 100);
        TotalStep = total >= std::numeric_limits<std::int32_t>::max()
                        ? std::numeric_limits<std::int32_t>::max()
                        : static_cast<std::int32_t>(total);
        SleepStep = 10;
    }
}

std::int32_t AnimatedInt(FXAnimationKind Kind, std::int32_t Step, std::int32_t TotalStep,
                         std::int32_t Start, std::int32_t End, std::int32_t Delta, bool Inverse)
{
    const std::int32_t base = Inverse ? End : Start;
    // Negates through unsigned arithmetic, so a Delta of INT32_MIN wraps instead of overflowing.
    const std::int32_t delta =
        Inverse ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(Delta)) : Delta;
    // The offset is truncated toward zero. Start 10, End 110, Delta 100, Linear step 1 of 3:
    // trunc(33.3) = 33 gives 43. With Inverse, base 110 and trunc(-33.3) = -33 give 77.
    const long double offset =
        std::trunc(kfx::CalculateAnimationValue(Kind, Step, TotalStep, delta));
    return Wrap(base + offset);
}

// ---- FXAsyncAnim ------------------------------------------------------------------------------

FXAsyncAnim::FXAsyncAnim() = default;

void FXAsyncAnim::SetDuration(float Value)
{
    // A comparison that is false for NaN, so 0.001 s and NaN are both rejected.
    if (Value * 1000 > 1) {
        FDuration = Value;
    }
}

void FXAsyncAnim::SetSteps(std::int32_t Value)
{
    // Zero and negatives are rejected, so once Steps is positive the 10 ms-per-step mode can't be
    // chosen again here.
    if (Value > 0) {
        FSteps = Value;
    }
}

void FXAsyncAnim::SetRunning(bool Value)
{
    // A paused run counts as not running: SetRunning(false) leaves it paused, and SetRunning(true)
    // reaches Start, which returns.
    if (Value == Running()) {
        return;
    }
    if (Value) {
        Start();
    } else {
        Stop();
    }
}

void FXAsyncAnim::SetPaused(bool Value)
{
    const FXTaskStatus status = Status();
    if (status == FXTaskStatus::Stopped || Value == (status == FXTaskStatus::Paused)) {
        return;
    }
    {
        // The status changes under the same lock the worker's wait uses, so a waiter can't miss it
        // between testing its predicate and blocking.
        std::lock_guard lock(FWaitLock);
        FStatus = Value ? FXTaskStatus::Paused : FXTaskStatus::Running;
    }
    Wake();
}

float FXAsyncAnim::Percent() const
{
    // Every status but Running reports 1, Paused included; step 50 of 200 reports 0.25.
    if (Status() != FXTaskStatus::Running) {
        return 1;
    }
    const std::int32_t total = FTotalStep;
    return total > 0 ? static_cast<float>(static_cast<double>(FStepValue) / total) : 1.0f;
}

void FXAsyncAnim::Stop()
{
    {
        std::lock_guard lock(FWaitLock);
        FCanceled = true;
    }
    Wake();
}

void FXAsyncAnim::Wake()
{
    FWaitChanged.notify_all();
    // notify_all releases worker-thread waiters; WakeUp makes a nested UI loop re-test its
    // predicate.
    platform::TApplicationCore::WakeUp();
}

void FXAsyncAnim::Start()
{
    if (Status() != FXTaskStatus::Stopped) {
        return;
    }
    FStepValue = 0;
    std::int32_t total = 0;
    // FTotalStep is atomic and can't bind to the int32 reference, so the count goes through a
    // local variable.
    AnimationTiming(FDuration, FSteps, total, FSleepStep);
    FTotalStep = total;
    // Set before Execute, so a second Start, from a handler for example, returns at once.
    FStatus = FXTaskStatus::Running;
    Execute();
}

bool FXAsyncAnim::WaitWhilePaused()
{
    auto released = [this] { return FCanceled || Status() != FXTaskStatus::Paused; };
    if (platform::TThread::CurrentThreadIsMain()) {
        // The UI thread keeps serving its loop: painting goes on, and whatever resumes or stops
        // the run (a handler, another thread) can reach it.
        platform::AppCore().RunNested(released);
    } else {
        std::unique_lock lock(FWaitLock);
        FWaitChanged.wait(lock, released);
    }
    // True only when resumed; a Stop during the pause ends the run.
    return !FCanceled;
}

void FXAsyncAnim::Execute()
{
    // Truncated to whole milliseconds: a delay of 0.0015 s sleeps 1 ms.
    const auto delay = static_cast<std::int64_t>(static_cast<double>(FDelay) * 1000);
    if (delay > 0) {
        platform::SleepMs(delay);
    }
    if (OnStart) {
        OnStart();
    }
    // Runs TotalStep + 1 steps, 0 through TotalStep, and sleeps after each one, the last included.
    while (FStepValue <= FTotalStep) {
        if (FCanceled) {
            return;
        }
        if (Status() == FXTaskStatus::Paused) {
            if (!WaitWhilePaused()) {
                return;
            }
            // Re-tests cancel and pause without advancing, so the step waiting when the pause
            // began is the next one done.
            continue;
        }
        DoStepValue();
        if (OnStep) {
            OnStep();
        }
        platform::SleepMs(FSleepStep);
        ++FStepValue;
    }
    if (FCanceled) {
        // A stopped run returns before Stopped is set, so Status stays Running or Paused and any
        // later Start returns at once.
        return;
    }
    FStatus = FXTaskStatus::Stopped;
    if (OnFinish) {
        OnFinish();
    }
    if (FreeOnFinish) {
        // Needs an object created with new, and no caller may touch it once Start returns.
        delete this;
    }
}

// ---- FXAsyncIntAnim ---------------------------------------------------------------------------

void FXAsyncIntAnim::SetEndValue(std::int32_t Value) { FEndValue = Value; }

void FXAsyncIntAnim::Execute()
{
    // Taken once per run in unsigned arithmetic: Start 10, End 110 gives 100, and overflow wraps
    // instead of being undefined.
    FDelta = static_cast<std::int32_t>(static_cast<std::uint32_t>(FEndValue) -
                                       static_cast<std::uint32_t>(FStartValue));
    FXAsyncAnim::Execute();
}

void FXAsyncIntAnim::DoStepValue()
{
    // Kind, Inverse and the end value are read again at every step, so changing them mid-run moves
    // the remaining values.
    FCurrentValue =
        AnimatedInt(Kind(), StepValue(), TotalStep(), FStartValue, FEndValue, FDelta, Inverse());
    if (OnValue) {
        OnValue(FCurrentValue);
    }
}

} // namespace kfx

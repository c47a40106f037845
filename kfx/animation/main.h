#pragma once

// The fluent framework's animation curves and FXAsyncAnim, an animation that runs its whole
// course inside Start, on the calling thread: start, each value and finish are plain calls.
// On the UI thread a paused run keeps serving the event loop while it waits, so the window
// stays alive and a handler may resume or stop it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "tav/animation/main.h"

namespace kfx {

// The same status and curve vocabulary as the control library's controllers.
using FXTaskStatus = tav::TAnimationStatus;
using FXAnimationKind = tav::TAnimationKind;

// The offset from the start value at Step of a run whose last step is TotalSteps (progress
// Step / TotalSteps). A run without steps to spread (TotalSteps 0 or less) is at its end.
double CalculateAnimationValue(FXAnimationKind Kind, std::int32_t Step, std::int32_t TotalSteps,
                               double Delta);

// The run's step count and pause between steps: Steps > 0 spreads Duration over Steps - 1
// intervals (at least one, at least 1 ms each); otherwise one step every 10 ms.
void AnimationTiming(float Duration, std::int32_t Steps, std::int32_t& TotalStep,
                     std::int32_t& SleepStep);

class FXAsyncAnim {
public:
    using TCall = std::function<void()>;

    FXAsyncAnim();
    virtual ~FXAsyncAnim() = default;
    FXAsyncAnim(const FXAsyncAnim&) = delete;
    FXAsyncAnim& operator=(const FXAsyncAnim&) = delete;

    // Runs the whole animation before returning, when stopped. With FreeOnFinish the object is
    // freed at the end of a run that was not stopped.
    void Start();
    // Ends the run before its next step, without OnFinish; the object cannot run again.
    void Stop();

    bool Running() const { return Status() == FXTaskStatus::Running; }
    void SetRunning(bool Value);
    bool Paused() const { return Status() == FXTaskStatus::Paused; }
    // Any thread; only while running or paused.
    void SetPaused(bool Value);
    FXTaskStatus Status() const { return FStatus.load(); }
    float Percent() const;

    bool FreeOnFinish = false;
    float Delay() const { return FDelay; }
    void SetDelay(float Value) { FDelay = Value; }
    float Duration() const { return FDuration; }
    void SetDuration(float Value);
    FXAnimationKind Kind() const { return FKind; }
    void SetKind(FXAnimationKind Value) { FKind = Value; }
    bool Inverse() const { return FInverse; }
    void SetInverse(bool Value) { FInverse = Value; }
    std::int32_t Steps() const { return FSteps; }
    void SetSteps(std::int32_t Value);

    TCall OnStart;
    TCall OnStep;
    TCall OnFinish;

protected:
    // The run, inside Start.
    virtual void Execute();
    // The value of the current step; nothing here.
    virtual void DoStepValue() {}
    std::int32_t StepValue() const { return FStepValue.load(); }
    std::int32_t TotalStep() const { return FTotalStep.load(); }

private:
    // Waits while paused; false when stopped meanwhile.
    bool WaitWhilePaused();
    void Wake();

    float FDelay = 0;
    float FDuration = 2;
    std::int32_t FSteps = 0;
    std::atomic<FXTaskStatus> FStatus{FXTaskStatus::Stopped};
    FXAnimationKind FKind = FXAnimationKind::Linear;
    bool FInverse = false;
    std::atomic<std::int32_t> FStepValue{0};
    std::atomic<std::int32_t> FTotalStep{0};
    std::int32_t FSleepStep = 10;
    std::atomic<bool> FCanceled{false};

    std::mutex FWaitLock;
    std::condition_variable FWaitChanged;
};

class FXAsyncIntAnim : public FXAsyncAnim {
public:
    using TValueCall = std::function<void(std::int32_t Value)>;

    std::int32_t StartValue() const { return FStartValue; }
    void SetStartValue(std::int32_t Value) { FStartValue = Value; }
    std::int32_t EndValue() const { return FEndValue; }
    void SetEndValue(std::int32_t Value);
    std::int32_t CurrentValue() const { return FCurrentValue; }

    TValueCall OnValue;

protected:
    void Execute() override;
    void DoStepValue() override;

private:
    std::int32_t FStartValue = 0;
    std::int32_t FEndValue = 0;
    std::int32_t FDelta = 0;
    std::int32_t FCurrentValue = 0;
};

// CurrentValue of a step: Base + trunc(curve offset), wrapping at 32 bits.
std::int32_t AnimatedInt(FXAnimationKind Kind, std::int32_t Step, std::int32_t TotalStep,
                         std::int32_t Start, std::int32_t End, std::int32_t Delta, bool Inverse);

} // namespace kfx

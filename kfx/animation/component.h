#pragma once

// FXAnimationController and FXIntAnim: a non-visual component that drives an integer along one
// of the nine curves, on a worker thread per run, reporting each step through events or writing
// it into an integer property of another component named by a dotted path. Every event and
// property access runs on the UI thread through a blocking hand-over, shared with the control
// library's controller (tav::TRunHandover): a stopped run's worker can no longer change the
// controller or raise events for a newer run.
//
// A run has TotalStep + 1 steps (0 .. TotalStep) with progress Step / TotalStep, and sleeps
// after every step, the last included. OnStart comes after the start delay even when the run
// was stopped during it; Status is Stopped before OnFinish runs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "kfx/animation/main.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/thread.h"
#include "platform/core/timer.h" // TNotifyEvent
#include "tav/animation/run_handover.h"

namespace kfx {

class FXAnimationController;

using platform::TNotifyEvent;
using TAniStepEvent =
    std::function<void(platform::TObject* Sender, std::int32_t Step, std::int32_t TotalSteps)>;

// The worker of one run: its body is the controller's ExecuteAnimation.
class TAnimationThread : public platform::TThread {
public:
    explicit TAnimationThread(FXAnimationController* AAnimation) : FAnimation(AAnimation) {}
    ~TAnimationThread() override;

protected:
    void Execute() override;

private:
    FXAnimationController* FAnimation;
};

class FXAnimationController : public platform::TComponent {
    PLATFORM_CLASS(FXAnimationController, platform::TComponent)
public:
    explicit FXAnimationController(platform::TComponent* AOwner);
    ~FXAnimationController() override;
    static void DefineProperties(platform::TClassBuilder<FXAnimationController>& c);

    // ---- Runs (UI thread) ----------------------------------------------------------------------

    void Start();
    // When stopped: flips Inverse (for good) and calls Start.
    void StartInverse();
    // Ends a running or paused run at once; no OnFinish follows.
    void Stop();
    void Restart();

    bool Running() const { return Status() == FXTaskStatus::Running; }
    void SetRunning(bool Value);
    bool Paused() const { return Status() == FXTaskStatus::Paused; }
    void SetPaused(bool Value);
    FXTaskStatus Status() const { return FStatus.load(); }
    float Percent() const;

    // ---- Settings ------------------------------------------------------------------------------

    float Delay() const { return FDelay.load(); }
    void SetDelay(float Value) { FDelay = Value; }
    float Duration() const { return FDuration.load(); }
    // Values of 1 ms or less are ignored.
    void SetDuration(float Value);
    FXAnimationKind Kind() const { return FKind.load(); }
    void SetKind(FXAnimationKind Value) { FKind = Value; }
    bool Inverse() const { return FInverse.load(); }
    void SetInverse(bool Value) { FInverse = Value; }
    std::int32_t Steps() const { return FSteps.load(); }
    void SetSteps(std::int32_t Value);
    bool StartFromCurrent() const { return FStartFromCurrent.load(); }
    void SetStartFromCurrent(bool Value) { FStartFromCurrent = Value; }
    bool Loop() const { return FLoop.load(); }
    void SetLoop(bool Value) { FLoop = Value; }
    bool LoopInverse() const { return FLoopInverse.load(); }
    void SetLoopInverse(bool Value) { FLoopInverse = Value; }
    bool DelayLoop() const { return FDelayLoop.load(); }
    void SetDelayLoop(bool Value) { FDelayLoop = Value; }

    // The target, read and written on the UI thread only.
    const std::string& PropertyName() const { return FPropertyName; }
    void SetPropertyName(const std::string& Value) { FPropertyName = Value; }
    platform::TComponent* Component() const { return FComponent; }
    void SetComponent(platform::TComponent* Value);

    // ---- Events (UI thread) --------------------------------------------------------------------

    TNotifyEvent OnStart;
    TNotifyEvent OnFinish;
    TNotifyEvent OnLoop;
    TAniStepEvent OnStep;

protected:
    // ---- Worker side ---------------------------------------------------------------------------

    virtual void ExecuteAnimation(TAnimationThread& Worker);
    virtual void DoStepValue(TAnimationThread& Worker);

    bool Deliver(TAnimationThread& Worker, const std::function<void()>& Action)
    {
        return FHandover.Deliver(Worker, Action);
    }
    bool Commit(TAnimationThread& Worker, const std::function<void()>& Change)
    {
        return FHandover.Commit(Worker, Change);
    }
    // Asks every worker to end and waits for them; a subclass whose worker calls into it calls
    // this from its own destructor.
    void EndWorkers();

    void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;

    platform::TSet<platform::TTypeKind> ValueKinds;

    bool ComponentBased() const { return FComponentBased.load(); }
    std::int32_t StepValue() const { return FStepValue.load(); }
    std::int32_t TotalStep() const { return FTotalStep.load(); }

private:
    friend class TAnimationThread;

    bool PropertyIsValid() const;
    // One sleep of trunc(Delay) ms; it ends early only when the worker is asked to end.
    void WaitDelay(TAnimationThread& Worker);
    bool Raise(TAnimationThread& Worker, TNotifyEvent FXAnimationController::*Event,
               bool EvenIfStopped = false);
    bool FinishRun(TAnimationThread& Worker);

    std::atomic<float> FDelay{0};
    std::atomic<float> FDuration{2};
    std::atomic<std::int32_t> FSteps{0};
    std::atomic<FXTaskStatus> FStatus{FXTaskStatus::Stopped};
    std::atomic<FXAnimationKind> FKind{FXAnimationKind::Linear};
    std::atomic<bool> FStartFromCurrent{false};
    std::atomic<bool> FInverse{false};
    std::atomic<bool> FLoop{false};
    std::atomic<bool> FLoopInverse{false};
    std::atomic<bool> FDelayLoop{false};
    std::string FPropertyName;
    platform::TComponent* FComponent = nullptr;
    std::atomic<bool> FComponentBased{false};
    std::atomic<std::int32_t> FStepValue{0};
    std::atomic<std::int32_t> FTotalStep{0};
    std::atomic<std::int32_t> FSleepStep{10};

    tav::TRunHandover FHandover{[this] { return Status() == FXTaskStatus::Paused; }};
};

class FXIntAnim : public FXAnimationController {
    PLATFORM_CLASS(FXIntAnim, FXAnimationController)
public:
    explicit FXIntAnim(platform::TComponent* AOwner);
    ~FXIntAnim() override;
    static void DefineProperties(platform::TClassBuilder<FXIntAnim>& c);

    std::int32_t StartValue() const { return FStartValue.load(); }
    void SetStartValue(std::int32_t Value) { FStartValue = Value; }
    std::int32_t EndValue() const { return FEndValue.load(); }
    void SetEndValue(std::int32_t Value) { FEndValue = Value; }
    std::int32_t CurrentValue() const { return FCurrentValue.load(); }

protected:
    void ExecuteAnimation(TAnimationThread& Worker) override;
    void DoStepValue(TAnimationThread& Worker) override;

private:
    std::atomic<std::int32_t> FStartValue{0};
    std::atomic<std::int32_t> FEndValue{0};
    std::atomic<std::int32_t> FDelta{0};
    std::atomic<std::int32_t> FCurrentValue{0};
};

} // namespace kfx

#pragma once

// A non-visual component that drives a value through a fixed number of steps over time. Each run
// has its own worker thread; every step and the start, loop and end of a run reach the UI thread
// as events through a blocking hand-over, so handlers may touch controls freely.
//
// A run belongs to its worker alone: once Stop (or the destructor) has asked a worker to end, that
// worker can no longer change the controller's run state or raise an event, even while it is still
// on its way out and a new run has begun. A paused run makes no steps and raises no events until
// it is released; stopping it releases its worker to end.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/thread.h"
#include "platform/core/timer.h" // TNotifyEvent
#include "tav/animation/main.h"
#include "tav/animation/run_handover.h"

namespace tav {

class TAnimationController;

using platform::TNotifyEvent;
using TAniStepEvent =
    std::function<void(platform::TObject* Sender, std::int32_t Step, std::int32_t TotalSteps)>;

// The worker of one run: its Execute is the controller's ExecuteAnimation.
class TAnimationThread : public platform::TThread {
public:
    explicit TAnimationThread(TAnimationController* AAnimation);
    ~TAnimationThread() override;

protected:
    void Execute() override;

private:
    TAnimationController* FAnimation;
};

class TAnimationController : public platform::TComponent {
    PLATFORM_CLASS(TAnimationController, platform::TComponent)
public:
    explicit TAnimationController(platform::TComponent* AOwner);
    ~TAnimationController() override;
    static void DefineProperties(platform::TClassBuilder<TAnimationController>& c);

    // ---- Runs (UI thread) ----------------------------------------------------------------------

    // Begins a run when stopped and the target checks pass; otherwise does nothing.
    void Start();
    // When stopped: flips Inverse (for good) and calls Start.
    void StartInverse();
    // Ends a running or paused run at once; no OnFinish follows.
    void Stop();
    // Stop and Start, for a running or paused run only.
    void Restart();

    bool Running() const { return Status() == TAnimationStatus::Running; }
    void SetRunning(bool Value);
    bool Paused() const { return Status() == TAnimationStatus::Paused; }
    void SetPaused(bool Value);
    TAnimationStatus Status() const { return FStatus.load(); }
    // The progress of a running run, 0 to 1; 1 in every other status.
    float Percent() const;

    // ---- Settings ------------------------------------------------------------------------------

    float Delay() const { return FDelay.load(); }
    void SetDelay(float Value) { FDelay = Value; }
    std::int32_t DelayMaxSegment() const { return FDelayMaxSegment.load(); }
    void SetDelayMaxSegment(std::int32_t Value);
    float Duration() const { return FDuration.load(); }
    void SetDuration(float Value);
    TAnimationKind Kind() const { return FKind.load(); }
    void SetKind(TAnimationKind Value) { FKind = Value; }
    bool Inverse() const { return FInverse.load(); }
    void SetInverse(bool Value) { FInverse = Value; }
    std::int32_t Steps() const { return FSteps.load(); }
    void SetSteps(std::int32_t Value);
    bool LatencyAdjustments() const { return FLatencyAdjust.load(); }
    void SetLatencyAdjustments(bool Value) { FLatencyAdjust = Value; }
    bool LatencyCanSkipSteps() const { return FLatencyCanSkipSteps.load(); }
    void SetLatencyCanSkipSteps(bool Value) { FLatencyCanSkipSteps = Value; }
    bool StartFromCurrent() const { return FStartFromCurrent.load(); }
    void SetStartFromCurrent(bool Value) { FStartFromCurrent = Value; }
    bool Loop() const { return FLoop.load(); }
    void SetLoop(bool Value) { FLoop = Value; }
    bool LoopInverse() const { return FLoopInverse.load(); }
    void SetLoopInverse(bool Value) { FLoopInverse = Value; }
    bool DelayLoop() const { return FDelayLoop.load(); }
    void SetDelayLoop(bool Value) { FDelayLoop = Value; }

    // The target: a dotted property path on Component. Read and written on the UI thread only.
    const std::string& PropertyName() const { return FPropertyName; }
    void SetPropertyName(const std::string& Value) { FPropertyName = Value; }
    platform::TComponent* Component() const { return FComponent; }
    void SetComponent(platform::TComponent* Value);

    // ---- Events (raised on the UI thread) ------------------------------------------------------

    TNotifyEvent OnStart;
    TNotifyEvent OnFinish;
    TNotifyEvent OnLoop;
    TAniStepEvent OnStep;

protected:
    // ---- Worker side ---------------------------------------------------------------------------

    // The whole run, on Worker's thread.
    virtual void ExecuteAnimation(TAnimationThread& Worker);
    // The value of the current step, on Worker's thread; nothing in the base class.
    virtual void DoStepValue(TAnimationThread& Worker);

    // Runs Action on the UI thread and waits for it, unless Worker has been asked to end; while
    // the run is paused the call waits for the release. Errors that Action raises are handled
    // as those of any event handler. False when Worker was asked to end instead.
    bool Deliver(TAnimationThread& Worker, const std::function<void()>& Action,
                 const std::function<void()>& BeforeAttempt = nullptr);
    // Applies Change to the run state unless Worker has been asked to end (false then).
    bool Commit(TAnimationThread& Worker, const std::function<void()>& Change);

    // Asks every worker to end and waits for them, serving their hand-overs. A subclass whose
    // worker calls into it must call this from its own destructor.
    void EndWorkers();

    void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;

    // Target property kinds this class can drive; empty here, so a base controller with a
    // Component never starts.
    platform::TSet<platform::TTypeKind> ValueKinds;

    bool ComponentBased() const { return FComponentBased.load(); }
    std::int32_t StepValue() const { return FStepValue.load(); }
    std::int32_t TotalStep() const { return FTotalStep.load(); }

private:
    friend class TAnimationThread;

    bool PropertyIsValid() const;
    // Sleeps Ms on the current clock; returns early when Worker is asked to end.
    void Sleep(TAnimationThread& Worker, std::int64_t Ms) { FHandover.Sleep(Worker, Ms); }
    // The delay before the first step (and before each loop with DelayLoop), in slices of 100, 10
    // or 1 ms. False when Worker was asked to end.
    bool WaitDelay(TAnimationThread& Worker);
    void RaiseNotify(TAnimationThread& Worker, TNotifyEvent TAnimationController::*Event,
                     bool& Delivered);
    // Ends a natural run: Status becomes Stopped unless the run is paused (then it waits) or the
    // worker was asked to end (false).
    bool FinishRun(TAnimationThread& Worker);

    std::atomic<TAnimationKind> FKind{TAnimationKind::Linear};
    std::atomic<float> FDelay{0};
    std::atomic<std::int32_t> FDelayMaxSegment{2};
    std::atomic<float> FDuration{2};
    std::atomic<bool> FInverse{false};
    std::atomic<std::int32_t> FSteps{0};
    std::atomic<TAnimationStatus> FStatus{TAnimationStatus::Stopped};
    std::atomic<bool> FLatencyAdjust{false};
    std::atomic<bool> FLatencyCanSkipSteps{true};
    std::atomic<bool> FLoop{false};
    std::atomic<bool> FLoopInverse{false};
    std::atomic<bool> FDelayLoop{false};
    std::atomic<bool> FStartFromCurrent{false};
    std::string FPropertyName;

    platform::TComponent* FComponent = nullptr;
    std::atomic<bool> FComponentBased{false};
    std::atomic<std::int32_t> FStepValue{0};
    std::atomic<std::int32_t> FTotalStep{2};
    std::atomic<std::int32_t> FSleepStep{10};

    // The workers of the runs and the hand-over of their events (after FStatus, which it reads).
    TRunHandover FHandover{[this] { return Status() == TAnimationStatus::Paused; }};
};

// Moves an integer from StartValue to EndValue, reporting it in CurrentValue and, with a
// Component, writing it into the Integer or Int64 property that PropertyName names.
class TIntAnim : public TAnimationController {
    PLATFORM_CLASS(TIntAnim, TAnimationController)
public:
    explicit TIntAnim(platform::TComponent* AOwner);
    ~TIntAnim() override;
    static void DefineProperties(platform::TClassBuilder<TIntAnim>& c);

    std::int32_t StartValue() const { return FStartValue.load(); }
    void SetStartValue(std::int32_t Value) { FStartValue = Value; }
    std::int32_t EndValue() const { return FEndValue.load(); }
    void SetEndValue(std::int32_t Value) { FEndValue = Value; }
    std::int32_t CurrentValue() const { return FCurrentValue.load(); }
    void SetCurrentValue(std::int32_t Value) { FCurrentValue = Value; }

protected:
    void ExecuteAnimation(TAnimationThread& Worker) override;
    void DoStepValue(TAnimationThread& Worker) override;

private:
    std::atomic<std::int32_t> FStartValue{0};
    std::atomic<std::int32_t> FEndValue{0};
    std::atomic<std::int32_t> FDelta{0};
    std::atomic<std::int32_t> FCurrentValue{0};
};

} // namespace tav

/*
 * Animates a named property of a component from a worker thread. Start checks the target, works
 * out the step count and sleep, installs a fresh TAnimationThread in FHandover and starts it. The
 * worker runs ExecuteAnimation: wait the delay, raise OnStart, walk the steps, then finish or
 * loop. Step and status fields are changed under FHandover's lock or through Commit, and handlers
 * and property access go to the UI thread through Deliver; a false return from either makes the
 * worker return. FXIntAnim adds the integer value for each step, and its DoStepValue writes that
 * value to the component.
 */
#include "kfx/animation/component.h"

#include "kfx/animation/utils.h"
#include "platform/core/clock.h"

namespace kfx {

using platform::TComponent;
using platform::TTypeKind;

// ---- TAnimationThread -------------------------------------------------------------------------

TAnimationThread::~TAnimationThread()
{
    // The body reaches into the controller through this object: end it before members go.
    if (Started() && !Finished()) {
        // A suspended worker is resumed after Terminate so it can see the flag and end. Errors
        // from WaitFor are swallowed so the destructor does not throw.
        Terminate();
        Resume();
        try {
            WaitFor();
        } catch (...) {
        }
    }
}

void TAnimationThread::Execute() { FAnimation->ExecuteAnimation(*this); }

// ---- FXAnimationController: life cycle --------------------------------------------------------

PLATFORM_DEFINE_CLASS(FXAnimationController)

void FXAnimationController::DefineProperties(platform::TClassBuilder<FXAnimationController>& c)
{
    using T = FXAnimationController;
    c.Float("Delay", &T::Delay, &T::SetDelay).Default(0.0);
    c.Float("Duration", &T::Duration, &T::SetDuration).Default(2.0);
    c.Enum("Kind", &T::Kind, &T::SetKind).Default(FXAnimationKind::Linear);
    c.Boolean("Inverse", &T::Inverse, &T::SetInverse).Default(false);
    c.Integer("Steps", &T::Steps, &T::SetSteps).Default(0);
    c.Boolean("StartFromCurrent", &T::StartFromCurrent, &T::SetStartFromCurrent).Default(false);
    c.Boolean("Loop", &T::Loop, &T::SetLoop).Default(false);
    c.Boolean("LoopInverse", &T::LoopInverse, &T::SetLoopInverse).Default(false);
    c.Boolean("DelayLoop", &T::DelayLoop, &T::SetDelayLoop).Default(false);
    c.String("PropertyName", &T::PropertyName, &T::SetPropertyName).Default(std::string());
    c.Class("Component", &T::Component, &T::SetComponent);
    // Percent has only a getter and is not stored, because it is derived from the running step.
    c.Float("Percent", &T::Percent).Stored(false);
    c.Event("OnStart", &T::OnStart);
    c.Event("OnFinish", &T::OnFinish);
    c.Event("OnLoop", &T::OnLoop);
    c.Event("OnStep", &T::OnStep);
    c.Method("Start", &T::Start);
    c.Method("StartInverse", &T::StartInverse);
    c.Method("Stop", &T::Stop);
    c.Method("Restart", &T::Restart);
}

FXAnimationController::FXAnimationController(TComponent* AOwner) : TComponent(AOwner) {}

FXAnimationController::~FXAnimationController() { EndWorkers(); }

void FXAnimationController::EndWorkers()
{
    // Every worker FHandover still holds is ended, and the status is left Stopped.
    FHandover.EndAll([this] { FStatus = FXTaskStatus::Stopped; });
}

void FXAnimationController::SetComponent(TComponent* Value)
{
    // Returning early on the same component avoids dropping and re-adding its free notification.
    if (Value == FComponent) {
        return;
    }
    if (FComponent) {
        FComponent->RemoveFreeNotification(this);
    }
    FComponent = Value;
    if (FComponent) {
        // Registering here makes Notification run with opRemove when the component is freed, which
        // clears FComponent.
        FComponent->FreeNotification(this);
    }
}

void FXAnimationController::Notification(TComponent* AComponent, platform::TOperation Operation)
{
    inherited::Notification(AComponent, Operation);
    if (Operation == platform::opRemove && AComponent == FComponent) {
        FComponent = nullptr;
    }
}

void FXAnimationController::SetDuration(float Value)
{
    // A duration of 1 ms or less (0.001 gives exactly 1) is ignored, and the old one stays.
    if (Value * 1000 > 1) {
        FDuration = Value;
    }
}

void FXAnimationController::SetSteps(std::int32_t Value)
{
    // Negative step counts are ignored; 0 is accepted and passed on to AnimationTiming.
    if (Value >= 0) {
        FSteps = Value;
    }
}

// ---- Runs -------------------------------------------------------------------------------------

void FXAnimationController::Start()
{
    // Only a stopped controller starts; a running or paused one is left as it is.
    if (Status() != FXTaskStatus::Stopped) {
        return;
    }
    // Recorded per run, so DoStepValue writes to the component only if there was one at start.
    // Without a component, StartFromCurrent has nothing to read, so the start is refused.
    FComponentBased = FComponent != nullptr;
    if (!FComponent && StartFromCurrent()) {
        return;
    }
    if (FComponent && !PropertyIsValid()) {
        return;
    }
    std::int32_t total = 0;
    std::int32_t sleep = 10;
    // AnimationTiming turns Duration and Steps into the step count and the sleep per step in
    // milliseconds.
    AnimationTiming(Duration(), Steps(), total, sleep);

    // The state is set under the lock before the new worker starts, so it begins at step 0 and
    // sees Running.
    FHandover.Install(std::make_unique<TAnimationThread>(this));
    FHandover.Locked([&] {
        FStepValue = 0;
        FTotalStep = total;
        FSleepStep = sleep;
        FStatus = FXTaskStatus::Running;
    });
    FHandover.Current()->Start();
}

void FXAnimationController::StartInverse()
{
    if (Status() != FXTaskStatus::Stopped) {
        return;
    }
    // The flip happens before Start, and it stays even when Start then declines because the
    // property is invalid.
    FInverse = !FInverse;
    Start();
}

void FXAnimationController::Stop()
{
    if (Status() == FXTaskStatus::Stopped) {
        return;
    }
    // A paused worker is let through its gate so that it can end.
    FHandover.StopCurrent([this] { FStatus = FXTaskStatus::Stopped; });
}

void FXAnimationController::Restart()
{
    if (Status() == FXTaskStatus::Stopped) {
        return;
    }
    // Only a running or paused run is restarted, and Stop ends it first so the Stopped check in
    // Start passes.
    Stop();
    Start();
}

void FXAnimationController::SetRunning(bool Value)
{
    if (Value == Running()) {
        return;
    }
    if (Value) {
        Start();
    } else {
        Stop();
    }
}

void FXAnimationController::SetPaused(bool Value)
{
    // Pausing or resuming a stopped controller does nothing.
    if (Status() == FXTaskStatus::Stopped || Value == Paused()) {
        return;
    }
    FHandover.SetPaused(
        Value, [this, Value] { FStatus = Value ? FXTaskStatus::Paused : FXTaskStatus::Running; });
}

float FXAnimationController::Percent() const
{
    return FHandover.Locked([this] {
        // A paused or stopped controller, or one with no steps, reports 1. Step 25 of 100 reports
        // 0.25.
        if (Status() != FXTaskStatus::Running || FTotalStep <= 0) {
            return 1.0f;
        }
        return static_cast<float>(static_cast<double>(FStepValue) / FTotalStep);
    });
}

bool FXAnimationController::PropertyIsValid() const
{
    if (FPropertyName.empty() || !FComponent) {
        return false;
    }
    try {
        // A lookup that throws of any kind counts as an invalid target.
        std::string name = FPropertyName;
        platform::TObject* owner = ResolvePropertyPath(FComponent, name);
        const platform::TPropInfo* prop = owner ? platform::FindPropInfo(owner, name) : nullptr;
        // Every step writes the property: one that cannot be written is no target.
        return prop && !prop->ReadOnly() && ValueKinds.Contains(prop->Kind);
    } catch (...) {
        return false;
    }
}

// ---- Worker side ------------------------------------------------------------------------------

void FXAnimationController::WaitDelay(TAnimationThread& Worker)
{
    // The delay is in seconds: 0.25 becomes a 250 ms sleep, and anything under 1 ms is skipped.
    const double ms = static_cast<double>(Delay()) * 1000;
    if (ms >= 1) {
        FHandover.Sleep(Worker, static_cast<std::int64_t>(ms));
    }
}

bool FXAnimationController::Raise(TAnimationThread& Worker,
                                  TNotifyEvent FXAnimationController::*Event, bool EvenIfStopped)
{
    // Deliver's result is returned, so the caller ends the worker when the event was not
    // delivered.
    return FHandover.Deliver(
        Worker,
        [this, Event] {
            // A copy: the handler may free this controller, and the event with it.
            const TNotifyEvent handler = this->*Event;
            if (handler) {
                handler(this);
            }
        },
        nullptr, EvenIfStopped);
}

bool FXAnimationController::FinishRun(TAnimationThread& Worker)
{
    while (true) {
        Worker.CheckSuspended();
        // Outcome 0 is terminated and returns false. Outcome 1 means this worker stopped the run
        // and returns true. Outcome 2 loops back to CheckSuspended to wait while paused.
        const int outcome = FHandover.Locked([&] {
            if (Worker.Terminated()) {
                return 0;
            }
            if (Status() != FXTaskStatus::Paused) {
                FStatus = FXTaskStatus::Stopped;
                return 1;
            }
            return 2; // paused after the last step: wait at the gate
        });
        if (outcome != 2) {
            return outcome == 1;
        }
    }
}

void FXAnimationController::ExecuteAnimation(TAnimationThread& Worker)
{
    WaitDelay(Worker);
    // OnStart is raised even when the run was stopped during the delay (unless a newer run
    // has begun meanwhile). Whether a handler is assigned is looked at on the UI thread.
    if (!Raise(Worker, &FXAnimationController::OnStart, true)) {
        return;
    }
    if (Worker.Terminated()) {
        return;
    }
    while (true) {
        // Steps run from StepValue to total inclusive, so total 4 gives five values, 0 to 4. Total
        // and sleep are read once per pass.
        const std::int32_t total = FTotalStep;
        const std::int32_t sleepStep = FSleepStep;
        for (std::int32_t step = StepValue(); step <= total; ++step) {
            Worker.CheckSuspended();
            if (Worker.Terminated()) {
                return;
            }
            // Each step writes the value, raises OnStep, sleeps, and only then advances StepValue.
            // A worker ended mid-sleep therefore leaves the step unadvanced.
            DoStepValue(Worker);
            const bool stepped = FHandover.Deliver(Worker, [this, step, total] {
                const TAniStepEvent handler = OnStep;
                if (handler) {
                    handler(this, step, total);
                }
            });
            if (!stepped) {
                return;
            }
            FHandover.Sleep(Worker, sleepStep);
            if (!Commit(Worker, [&] { FStepValue = step + 1; })) {
                return;
            }
        }
        if (!Loop()) {
            // OnFinish is raised only when this worker set Stopped itself, not after a
            // termination.
            if (FinishRun(Worker)) {
                Raise(Worker, &FXAnimationController::OnFinish);
            }
            return;
        }
        if (DelayLoop()) {
            WaitDelay(Worker);
        }
        // The step reset and the direction flip are committed together, so no reader sees one
        // without the other.
        const bool looped = Commit(Worker, [this] {
            FStepValue = 0;
            if (LoopInverse()) {
                FInverse = !FInverse;
            }
        });
        if (!looped || !Raise(Worker, &FXAnimationController::OnLoop)) {
            return;
        }
    }
}

// The base class has no value of its own to step.
void FXAnimationController::DoStepValue(TAnimationThread&) {}

// ---- FXIntAnim --------------------------------------------------------------------------------

PLATFORM_DEFINE_CLASS(FXIntAnim)

void FXIntAnim::DefineProperties(platform::TClassBuilder<FXIntAnim>& c)
{
    c.Integer("StartValue", &FXIntAnim::StartValue, &FXIntAnim::SetStartValue).Default(0);
    c.Integer("EndValue", &FXIntAnim::EndValue, &FXIntAnim::SetEndValue).Default(0);
    c.Integer("CurrentValue", &FXIntAnim::CurrentValue).Stored(false);
}

FXIntAnim::FXIntAnim(TComponent* AOwner) : FXAnimationController(AOwner)
{
    // Only integer and Int64 properties pass PropertyIsValid for this class.
    ValueKinds = {TTypeKind::Integer, TTypeKind::Int64};
}

FXIntAnim::~FXIntAnim()
{
    // The workers call DoStepValue of this class: they must end before its members go.
    EndWorkers();
}

void FXIntAnim::ExecuteAnimation(TAnimationThread& Worker)
{
    if (StartFromCurrent()) {
        // The target belongs to the UI thread, so it is read there, before the start delay.
        const bool read = Deliver(Worker, [this] {
            if (Component()) {
                const auto value = GetPropertyValue(Component(), PropertyName()).AsInteger();
                // Going through uint64 keeps the low 32 bits: an Int64 value of 2^32 + 5 gives 5.
                FStartValue = static_cast<std::int32_t>(static_cast<std::uint64_t>(value));
            }
        });
        if (!read) {
            return;
        }
    }
    if (!Commit(Worker, [this] {
            // The subtraction is done unsigned so it wraps instead of overflowing. A start of
            // -2147483648 and an end of 2147483647 give 0xFFFFFFFF, which reads back as -1.
            FDelta = static_cast<std::int32_t>(static_cast<std::uint32_t>(FEndValue.load()) -
                                               static_cast<std::uint32_t>(FStartValue.load()));
        })) {
        return;
    }
    // The base run starts only after FDelta is committed, so the first step already sees it.
    FXAnimationController::ExecuteAnimation(Worker);
}

void FXIntAnim::DoStepValue(TAnimationThread& Worker)
{
    const std::int32_t value =
        AnimatedInt(Kind(), StepValue(), TotalStep(), StartValue(), EndValue(), FDelta, Inverse());
    // FCurrentValue is committed before the property write, and a refused commit skips the write.
    if (!Commit(Worker, [&] { FCurrentValue = value; })) {
        return;
    }
    // Without a component at start, the value is only kept in CurrentValue.
    if (ComponentBased()) {
        Deliver(Worker, [this, value] {
            if (Component()) {
                SetPropertyValue(Component(), PropertyName(), platform::Variant(value));
            }
        });
    }
}

} // namespace kfx

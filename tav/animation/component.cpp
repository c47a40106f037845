/*
 * Runs the animation controllers. Start, on the UI thread, checks the target, works out the step
 * count and the pause per step, installs a new TAnimationThread in FHandover and sets the run
 * state under its lock, then starts the thread. The thread runs ExecuteAnimation: it waits out the
 * delay, raises OnStart, then for each step calls DoStepValue, raises OnStep and sleeps. Run state
 * is written through Commit and the UI thread is reached through Deliver; both refuse once the
 * worker was asked to end, and every refusal ends the run. TIntAnim overrides both virtuals to
 * turn the curve into an integer and write it into the target property.
 */
#include "tav/animation/component.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/application_core.h"
#include "platform/core/clock.h"
#include "tav/animation/utils.h"

namespace tav {

using platform::TComponent;
using platform::TTypeKind;

namespace {

// Rounds halves to even (the default rounding mode) and keeps the result in 32-bit range.
std::int32_t RoundClamped(double value)
{
    // The negated test also sends NaN to 0, along with zero and negative values.
    if (!(value > 0)) {
        return 0;
    }
    // For example, a 2.0 s Duration gives 200 steps, and 2.5 would give 2.
    const double rounded = std::nearbyint(value);
    if (rounded >= std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(rounded);
}

// Same clamping as RoundClamped, but it drops the fraction: 1000 ms over 3 steps gives 333.
std::int32_t TruncClamped(double value)
{
    if (!(value > 0)) {
        return 0;
    }
    if (value >= std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

// 32-bit integer arithmetic that wraps instead of overflowing.
std::int32_t Wrap(std::int64_t value)
{
    // Keeps the low 32 bits, so 2^32 + 5 becomes 5.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

} // namespace

// ---- TAnimationThread -----------------------------------------------------------------------

TAnimationThread::TAnimationThread(TAnimationController* AAnimation) : FAnimation(AAnimation) {}

TAnimationThread::~TAnimationThread()
{
    // Execute reaches into the controller through this object: end it before members go.
    if (Started() && !Finished()) {
        // Resume lets a suspended worker run again so it can see the request to end; without it,
        // WaitFor could wait forever.
        Terminate();
        Resume();
        try {
            // A destructor must not throw, so whatever WaitFor raises is dropped.
            WaitFor();
        } catch (...) {
        }
    }
}

void TAnimationThread::Execute() { FAnimation->ExecuteAnimation(*this); }

// ---- TAnimationController: life cycle -------------------------------------------------------

PLATFORM_DEFINE_CLASS(TAnimationController)

void TAnimationController::DefineProperties(platform::TClassBuilder<TAnimationController>& c)
{
    using T = TAnimationController;
    c.Float("Delay", &T::Delay, &T::SetDelay).Default(0.0);
    c.Integer("DelayMaxSegment", &T::DelayMaxSegment, &T::SetDelayMaxSegment).Default(2);
    c.Float("Duration", &T::Duration, &T::SetDuration).Default(2.0);
    c.Enum("Kind", &T::Kind, &T::SetKind).Default(TAnimationKind::Linear);
    c.Boolean("Inverse", &T::Inverse, &T::SetInverse).Default(false);
    c.Integer("Steps", &T::Steps, &T::SetSteps).Default(0);
    c.Boolean("LatencyAdjustments", &T::LatencyAdjustments, &T::SetLatencyAdjustments)
        .Default(false);
    c.Boolean("LatencyCanSkipSteps", &T::LatencyCanSkipSteps, &T::SetLatencyCanSkipSteps)
        .Default(true);
    c.Boolean("StartFromCurrent", &T::StartFromCurrent, &T::SetStartFromCurrent).Default(false);
    c.Boolean("Loop", &T::Loop, &T::SetLoop).Default(false);
    c.Boolean("LoopInverse", &T::LoopInverse, &T::SetLoopInverse).Default(false);
    c.Boolean("DelayLoop", &T::DelayLoop, &T::SetDelayLoop).Default(false);
    c.String("PropertyName", &T::PropertyName, &T::SetPropertyName).Default(std::string());
    c.Class("Component", &T::Component, &T::SetComponent);
    // Derived from the running step, so it is never saved.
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

TAnimationController::TAnimationController(TComponent* AOwner) : TComponent(AOwner) {}

TAnimationController::~TAnimationController() { EndWorkers(); }

void TAnimationController::EndWorkers()
{
    // Whatever status the workers leave behind, the controller ends up Stopped.
    FHandover.EndAll([this] {
        if (Status() != TAnimationStatus::Stopped) {
            FStatus = TAnimationStatus::Stopped;
        }
    });
}

void TAnimationController::SetComponent(TComponent* Value)
{
    // Returning early keeps one free-notification registration per target.
    if (Value == FComponent) {
        return;
    }
    if (FComponent) {
        FComponent->RemoveFreeNotification(this);
    }
    FComponent = Value;
    if (FComponent) {
        FComponent->FreeNotification(this);
    }
}

void TAnimationController::Notification(TComponent* AComponent, platform::TOperation Operation)
{
    inherited::Notification(AComponent, Operation);
    // A freed target is forgotten, so a running animation stops writing to it.
    if (Operation == platform::opRemove && AComponent == FComponent) {
        FComponent = nullptr;
    }
}

void TAnimationController::SetDelayMaxSegment(std::int32_t Value)
{
    if (Value >= 0) {
        FDelayMaxSegment = Value;
    }
}

void TAnimationController::SetDuration(float Value)
{
    // NaN is refused along with the negative values.
    if (Value >= 0) {
        FDuration = Value;
    }
}

void TAnimationController::SetSteps(std::int32_t Value)
{
    if (Value >= 0) {
        FSteps = Value;
    }
}

// ---- Runs -----------------------------------------------------------------------------------

void TAnimationController::Start()
{
    // A running or paused run is never replaced; Stop must come first.
    if (Status() != TAnimationStatus::Stopped) {
        return;
    }
    // Captured for this run: DoStepValue writes the property only when the run began with a
    // target.
    FComponentBased = FComponent != nullptr;
    // With no target there is nothing to read the start value from, so the run is refused.
    if (!FComponent && StartFromCurrent()) {
        return;
    }
    if (FComponent && !PropertyIsValid()) {
        return;
    }

    // Every branch leaves total at 2 or more, as CalculateAnimationValue requires and as the
    // division in Percent needs. For example, Steps 3 with Duration 1 gives 3 steps of 333 ms,
    // Steps 0 with Duration 2 gives 200 steps of 10 ms, and Duration 0 gives 2 steps of 1 ms.
    std::int32_t total = 2;
    std::int32_t sleep = 1;
    const double duration = Duration();
    if (Steps() > 0) {
        total = std::max(Steps(), 2);
        sleep = std::max(TruncClamped(duration * 1000 / total), 1);
    } else if (duration != 0) {
        total = std::max(RoundClamped(duration * 100), 2);
        sleep = 10;
    }

    // The new worker is installed before the state is set and started after it, so it reads this
    // run's step count and pause.
    FHandover.Install(std::make_unique<TAnimationThread>(this));
    FHandover.Locked([&] {
        FStepValue = 0;
        FTotalStep = total;
        FSleepStep = sleep;
        FStatus = TAnimationStatus::Running;
    });
    FHandover.Current()->Start();
}

void TAnimationController::StartInverse()
{
    if (Status() != TAnimationStatus::Stopped) {
        return;
    }
    // The flip persists after the run, so each call reverses the last direction.
    FInverse = !FInverse;
    Start();
}

void TAnimationController::Stop()
{
    if (Status() == TAnimationStatus::Stopped) {
        return;
    }
    // The Stopped status is set through the hand-over, so the stopped worker can no longer change
    // run state.
    FHandover.StopCurrent([this] { FStatus = TAnimationStatus::Stopped; });
}

void TAnimationController::Restart()
{
    if (Status() == TAnimationStatus::Stopped) {
        return;
    }
    // Start only proceeds if the status is Stopped when it is called.
    Stop();
    Start();
}

void TAnimationController::SetRunning(bool Value)
{
    if (Value == Running()) {
        return;
    }
    if (Value) {
        // On a paused run Running is false, so true reaches Start, which does nothing because the
        // status is not Stopped.
        Start();
    } else {
        Stop();
    }
}

void TAnimationController::SetPaused(bool Value)
{
    if (Status() == TAnimationStatus::Stopped || Value == Paused()) {
        return;
    }
    FHandover.SetPaused(Value, [this, Value] {
        FStatus = Value ? TAnimationStatus::Paused : TAnimationStatus::Running;
    });
}

float TAnimationController::Percent() const
{
    // Read under the lock, so the step and the total belong to the same run; for example, step 100
    // of 200 gives 100 / 199, about 0.5025.
    return FHandover.Locked([this] {
        if (Status() != TAnimationStatus::Running) {
            return 1.0f;
        }
        return static_cast<float>(static_cast<double>(FStepValue) / (FTotalStep - 1));
    });
}

bool TAnimationController::PropertyIsValid() const
{
    if (FPropertyName.empty() || !FComponent) {
        return false;
    }
    // Any exception while resolving the path counts as an invalid target.
    try {
        std::string name = FPropertyName;
        platform::TObject* owner = ResolvePropertyPath(FComponent, name);
        const platform::TPropInfo* prop = owner ? platform::FindPropInfo(owner, name) : nullptr;
        // Every step writes the property: one that cannot be written is no target.
        return prop && !prop->ReadOnly() && ValueKinds.Contains(prop->Kind);
    } catch (...) {
        return false;
    }
}

// ---- Worker side ----------------------------------------------------------------------------

bool TAnimationController::Commit(TAnimationThread& Worker, const std::function<void()>& Change)
{
    return FHandover.Commit(Worker, Change);
}

bool TAnimationController::Deliver(TAnimationThread& Worker, const std::function<void()>& Action,
                                   const std::function<void()>& BeforeAttempt)
{
    return FHandover.Deliver(Worker, Action, BeforeAttempt);
}

bool TAnimationController::WaitDelay(TAnimationThread& Worker)
{
    const double delay = static_cast<double>(Delay()) * 1000;
    // Delay is in seconds: 0.25 becomes 250 ms. A negative or NaN Delay becomes 0.
    const std::int32_t total = RoundClamped(delay);
    if (total <= 0) {
        return !Worker.Terminated();
    }
    std::int32_t slice = 1;
    // Uses the largest slice that divides the delay evenly: 250 ms is not a multiple of 100, so it
    // becomes 25 slices of 10 ms, and 1003 ms becomes 1003 slices of 1 ms.
    for (std::int32_t candidate : {100, 10}) {
        if (total % candidate == 0) {
            slice = candidate;
            break;
        }
    }
    for (std::int32_t i = total / slice; i > 0; --i) {
        Sleep(Worker, slice);
        // Checked after each slice, so a stop waits at most one slice.
        if (Worker.Terminated()) {
            return false;
        }
    }
    return true;
}

void TAnimationController::RaiseNotify(TAnimationThread& Worker,
                                       TNotifyEvent TAnimationController::*Event, bool& Delivered)
{
    // Delivered is false only when the worker was asked to end, and the caller then ends the run.
    Delivered = Deliver(Worker, [this, Event] {
        // A copy: the handler may free this controller, and the event with it.
        const TNotifyEvent handler = this->*Event;
        if (handler) {
            handler(this);
        }
    });
}

bool TAnimationController::FinishRun(TAnimationThread& Worker)
{
    while (true) {
        Worker.CheckSuspended();
        // 0 means the worker was asked to end, 1 means the run finished, and 2 means it is paused.
        // Checking and setting under one lock keeps a Stop or a pause from slipping in between.
        const int outcome = FHandover.Locked([&] {
            if (Worker.Terminated()) {
                return 0;
            }
            if (Status() != TAnimationStatus::Paused) {
                FStatus = TAnimationStatus::Stopped;
                return 1;
            }
            return 2;
        });
        if (outcome != 2) {
            // A paused run loops here until it is released or asked to end.
            return outcome == 1;
        }
    }
}

void TAnimationController::ExecuteAnimation(TAnimationThread& Worker)
{
    bool delivered = false;
    if (!WaitDelay(Worker)) {
        return;
    }
    RaiseNotify(Worker, &TAnimationController::OnStart, delivered);
    if (!delivered) {
        return;
    }

    while (true) {
        // Read again on each loop pass; only Start writes them, and only while stopped.
        const std::int32_t total = FTotalStep;
        const std::int32_t sleepStep = FSleepStep;
        std::int32_t step = 0;
        if (!Commit(Worker, [&] { FStepValue = 0; })) {
            return;
        }
        while (step < total) {
            Worker.CheckSuspended();
            if (Worker.Terminated()) {
                return;
            }
            // DoStepValue may have been refused because the worker was asked to end, so
            // termination is checked again before OnStep.
            DoStepValue(Worker);
            if (Worker.Terminated()) {
                return;
            }

            const bool adjust = LatencyAdjustments();
            std::int64_t t0 = 0;
            const bool stepped = Deliver(
                Worker,
                [&] {
                    const TAniStepEvent handler = OnStep;
                    if (handler) {
                        handler(this, step, total);
                    }
                },
                [&] {
                    if (adjust) {
                        // The clock starts when the delivery attempt begins, so elapsed includes
                        // the wait for the UI thread as well as the handler.
                        t0 = platform::GetTickCount64();
                    }
                });
            if (!stepped) {
                return;
            }

            // No pause follows the last step.
            if (step < total - 1 && sleepStep > 0) {
                std::int64_t pause = sleepStep;
                if (adjust) {
                    const std::int64_t elapsed = platform::GetTickCount64() - t0;
                    // The handler's time is taken off the pause, down to zero.
                    pause = std::max<std::int64_t>(pause - elapsed, 0);
                    if (LatencyCanSkipSteps() && elapsed >= 2 * std::int64_t(sleepStep)) {
                        // The last step is never skipped.
                        const std::int64_t skipped = step + elapsed / sleepStep - 1;
                        step = static_cast<std::int32_t>(
                            std::min<std::int64_t>(skipped, std::int64_t(total) - 2));
                        if (!Commit(Worker, [&] { FStepValue = step; })) {
                            return;
                        }
                    }
                }
                Sleep(Worker, pause);
            }
            ++step;
            if (!Commit(Worker, [&] { FStepValue = step; })) {
                return;
            }
        }

        // A run without Loop ends here. OnFinish follows only when FinishRun set Stopped, not when
        // the worker was asked to end.
        if (!Loop()) {
            if (FinishRun(Worker)) {
                RaiseNotify(Worker, &TAnimationController::OnFinish, delivered);
            }
            return;
        }
        if (DelayLoop() && !WaitDelay(Worker)) {
            return;
        }
        // Goes through Commit, so a stopped worker cannot flip the direction; the flip persists
        // like StartInverse's.
        if (LoopInverse() && !Commit(Worker, [&] { FInverse = !FInverse; })) {
            return;
        }
        RaiseNotify(Worker, &TAnimationController::OnLoop, delivered);
        if (!delivered) {
            return;
        }
    }
}

void TAnimationController::DoStepValue(TAnimationThread&) {}

// ---- TIntAnim -------------------------------------------------------------------------------

PLATFORM_DEFINE_CLASS(TIntAnim)

void TIntAnim::DefineProperties(platform::TClassBuilder<TIntAnim>& c)
{
    c.Integer("StartValue", &TIntAnim::StartValue, &TIntAnim::SetStartValue).Default(0);
    c.Integer("EndValue", &TIntAnim::EndValue, &TIntAnim::SetEndValue).Default(0);
    c.Integer("CurrentValue", &TIntAnim::CurrentValue, &TIntAnim::SetCurrentValue).Default(0);
}

TIntAnim::TIntAnim(TComponent* AOwner) : TAnimationController(AOwner)
{
    // Only these kinds pass PropertyIsValid, so a TIntAnim with a Component needs an Integer or
    // Int64 property.
    ValueKinds = {TTypeKind::Integer, TTypeKind::Int64};
}

TIntAnim::~TIntAnim()
{
    // The workers call DoStepValue of this class: they must end before its members go.
    EndWorkers();
}

void TIntAnim::ExecuteAnimation(TAnimationThread& Worker)
{
    if (StartFromCurrent()) {
        // The target belongs to the UI thread, so it is read there, before the start delay.
        const bool read = Deliver(Worker, [this] {
            if (Component()) {
                // The value read is cut to 32 bits by Wrap.
                FStartValue = Wrap(GetPropertyValue(Component(), PropertyName()).AsInteger());
            }
        });
        if (!read) {
            return;
        }
    }
    // Computed once per run; the loop and Inverse reuse it. For example, Start 10 and End 110 give
    // 100.
    if (!Commit(Worker, [this] { FDelta = Wrap(std::int64_t(FEndValue) - FStartValue); })) {
        return;
    }
    TAnimationController::ExecuteAnimation(Worker);
}

void TIntAnim::DoStepValue(TAnimationThread& Worker)
{
    const bool inverse = Inverse();
    // Inverse runs from EndValue back by the same distance.
    const std::int32_t base = inverse ? EndValue() : StartValue();
    const std::int32_t delta = inverse ? Wrap(-std::int64_t(FDelta)) : FDelta.load();
    const double offset =
        std::trunc(CalculateAnimationValue(Kind(), StepValue(), TotalStep(), delta));
    const std::int32_t value = Wrap(base + static_cast<std::int64_t>(offset));
    if (!Commit(Worker, [&] { FCurrentValue = value; })) {
        return;
    }
    // Deliver's result is not checked; ExecuteAnimation checks termination as soon as this
    // returns.
    if (ComponentBased()) {
        Deliver(Worker, [this, value] {
            // The target may have been freed and cleared by Notification since the run began.
            if (Component()) {
                SetPropertyValue(Component(), PropertyName(), platform::Variant(value));
            }
        });
    }
}

} // namespace tav

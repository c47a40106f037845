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
    if (!(value > 0)) {
        return 0;
    }
    const double rounded = std::nearbyint(value);
    if (rounded >= std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(rounded);
}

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
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

} // namespace

// ---- TAnimationThread -----------------------------------------------------------------------

TAnimationThread::TAnimationThread(TAnimationController* AAnimation) : FAnimation(AAnimation) {}

TAnimationThread::~TAnimationThread()
{
    // Execute reaches into the controller through this object: end it before members go.
    if (Started() && !Finished()) {
        Terminate();
        Resume();
        try {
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
    // Freed from inside one of its own handlers: the worker that raised it waits for the
    // handler to return, so it cannot be waited for here. It was asked to end and touches
    // nothing of the controller once its hand-over returns; it frees itself.
    for (TAnimationThread* worker : FInHandler) {
        worker->Terminate();
        worker->FreeOnTerminate = true;
        if (FThread.get() == worker) {
            (void)FThread.release();
        }
        for (auto& retired : FRetired) {
            if (retired.get() == worker) {
                (void)retired.release();
            }
        }
    }
    FInHandler.clear();
    std::erase(FRetired, nullptr);
    {
        std::lock_guard lock(FRunLock);
        if (FThread) {
            FThread->Terminate();
        }
        for (auto& worker : FRetired) {
            worker->Terminate();
        }
        if (Status() != TAnimationStatus::Stopped) {
            FStatus = TAnimationStatus::Stopped;
        }
    }
    WakeWorkers();
    // Each worker's destructor releases a paused worker and waits for it while the UI thread
    // keeps serving hand-overs; a worker asked to end raises nothing more.
    FThread.reset();
    FRetired.clear();
}

void TAnimationController::SetComponent(TComponent* Value)
{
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
    if (Status() != TAnimationStatus::Stopped) {
        return;
    }
    FComponentBased = FComponent != nullptr;
    if (!FComponent && StartFromCurrent()) {
        return;
    }
    if (FComponent && !PropertyIsValid()) {
        return;
    }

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

    PrepareThread();
    {
        std::lock_guard lock(FRunLock);
        FStepValue = 0;
        FTotalStep = total;
        FSleepStep = sleep;
        FStatus = TAnimationStatus::Running;
    }
    FThread->Start();
}

void TAnimationController::PrepareThread()
{
    std::erase_if(FRetired, [](const auto& worker) { return worker->Finished(); });
    if (FThread) {
        // A worker still on its way out was asked to end (or only has OnFinish left to raise):
        // it is left to finish on its own, out of the way of the new run.
        if (!FThread->Finished()) {
            FRetired.push_back(std::move(FThread));
        }
        FThread.reset();
    }
    FThread = std::make_unique<TAnimationThread>(this);
}

void TAnimationController::StartInverse()
{
    if (Status() != TAnimationStatus::Stopped) {
        return;
    }
    FInverse = !FInverse;
    Start();
}

void TAnimationController::Stop()
{
    if (Status() == TAnimationStatus::Stopped) {
        return;
    }
    {
        std::lock_guard lock(FRunLock);
        FThread->Terminate();
        FStatus = TAnimationStatus::Stopped;
        // A paused worker is let through its gate so that it can end.
        FThread->Resume();
    }
    WakeWorkers();
}

void TAnimationController::WakeWorkers()
{
    FWake.notify_all();
    platform::CurrentClockShared()->WakeSleepers();
}

void TAnimationController::Restart()
{
    if (Status() == TAnimationStatus::Stopped) {
        return;
    }
    Stop();
    Start();
}

void TAnimationController::SetRunning(bool Value)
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

void TAnimationController::SetPaused(bool Value)
{
    if (Status() == TAnimationStatus::Stopped || Value == Paused()) {
        return;
    }
    // Status and the worker's gate change together, so a worker that finds the run paused
    // under the lock always finds the gate closed.
    std::lock_guard lock(FRunLock);
    if (Value) {
        FThread->Suspend();
        FStatus = TAnimationStatus::Paused;
    } else {
        FStatus = TAnimationStatus::Running;
        FThread->Resume();
    }
}

float TAnimationController::Percent() const
{
    std::lock_guard lock(FRunLock);
    if (Status() != TAnimationStatus::Running) {
        return 1;
    }
    return static_cast<float>(static_cast<double>(FStepValue) / (FTotalStep - 1));
}

bool TAnimationController::PropertyIsValid() const
{
    if (FPropertyName.empty() || !FComponent) {
        return false;
    }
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
    std::lock_guard lock(FRunLock);
    if (Worker.Terminated()) {
        return false;
    }
    Change();
    return true;
}

bool TAnimationController::Deliver(TAnimationThread& Worker, const std::function<void()>& Action,
                                   const std::function<void()>& BeforeAttempt)
{
    while (true) {
        Worker.CheckSuspended();
        if (Worker.Terminated()) {
            return false;
        }
        if (BeforeAttempt) {
            BeforeAttempt();
        }
        bool ran = false;
        Worker.Synchronize([&] {
            // Decided on the UI thread, where Stop and Paused are set: a stopped worker raises
            // nothing, and a request that arrives while paused waits for the release.
            if (Worker.Terminated() ||
                (&Worker == FThread.get() && Status() == TAnimationStatus::Paused)) {
                return;
            }
            ran = true;
            const std::weak_ptr<const bool> alive = FAlive;
            FInHandler.push_back(&Worker);
            platform::AppCore().RunHandler(Action);
            // The handler may have freed this controller: touch nothing unless it is still here.
            if (!alive.expired()) {
                FInHandler.pop_back();
            }
        });
        // Asked to end meanwhile (perhaps by freeing the controller): leave without a look at it.
        if (Worker.Terminated()) {
            return false;
        }
        if (ran) {
            return true;
        }
    }
}

void TAnimationController::Sleep(TAnimationThread& Worker, std::int64_t Ms)
{
    if (Ms > 0) {
        auto clock = platform::CurrentClockShared();
        const auto deadline = clock->Now() + std::chrono::milliseconds(Ms);
        std::unique_lock lock(FRunLock);
        while (!Worker.Terminated() && clock->Now() < deadline) {
            const auto real = clock->RealTimeUntil(deadline);
            if (!real) {
                // A clock that only moves when told to: its own sleep wakes us, or Stop.
                lock.unlock();
                clock->SleepUntil(deadline, [&] { return Worker.Terminated(); });
                lock.lock();
                break;
            }
            FWake.wait_for(lock, *real, [&] { return Worker.Terminated(); });
        }
    }
    Worker.CheckSuspended();
}

bool TAnimationController::WaitDelay(TAnimationThread& Worker)
{
    const double delay = static_cast<double>(Delay()) * 1000;
    const std::int32_t total = RoundClamped(delay);
    if (total <= 0) {
        return !Worker.Terminated();
    }
    std::int32_t slice = 1;
    for (std::int32_t candidate : {100, 10}) {
        if (total % candidate == 0) {
            slice = candidate;
            break;
        }
    }
    for (std::int32_t i = total / slice; i > 0; --i) {
        Sleep(Worker, slice);
        if (Worker.Terminated()) {
            return false;
        }
    }
    return true;
}

void TAnimationController::RaiseNotify(TAnimationThread& Worker,
                                       TNotifyEvent TAnimationController::*Event, bool& Delivered)
{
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
        std::lock_guard lock(FRunLock);
        if (Worker.Terminated()) {
            return false;
        }
        if (Status() != TAnimationStatus::Paused) {
            FStatus = TAnimationStatus::Stopped;
            return true;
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
                        t0 = platform::GetTickCount64();
                    }
                });
            if (!stepped) {
                return;
            }

            if (step < total - 1 && sleepStep > 0) {
                std::int64_t pause = sleepStep;
                if (adjust) {
                    const std::int64_t elapsed = platform::GetTickCount64() - t0;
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

        if (!Loop()) {
            if (FinishRun(Worker)) {
                RaiseNotify(Worker, &TAnimationController::OnFinish, delivered);
            }
            return;
        }
        if (DelayLoop() && !WaitDelay(Worker)) {
            return;
        }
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
                FStartValue = Wrap(GetPropertyValue(Component(), PropertyName()).AsInteger());
            }
        });
        if (!read) {
            return;
        }
    }
    if (!Commit(Worker, [this] { FDelta = Wrap(std::int64_t(FEndValue) - FStartValue); })) {
        return;
    }
    TAnimationController::ExecuteAnimation(Worker);
}

void TIntAnim::DoStepValue(TAnimationThread& Worker)
{
    const bool inverse = Inverse();
    const std::int32_t base = inverse ? EndValue() : StartValue();
    const std::int32_t delta = inverse ? Wrap(-std::int64_t(FDelta)) : FDelta.load();
    const double offset =
        std::trunc(CalculateAnimationValue(Kind(), StepValue(), TotalStep(), delta));
    const std::int32_t value = Wrap(base + static_cast<std::int64_t>(offset));
    if (!Commit(Worker, [&] { FCurrentValue = value; })) {
        return;
    }
    if (ComponentBased()) {
        Deliver(Worker, [this, value] {
            if (Component()) {
                SetPropertyValue(Component(), PropertyName(), platform::Variant(value));
            }
        });
    }
}

} // namespace tav

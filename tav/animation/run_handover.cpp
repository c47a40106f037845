#include "tav/animation/run_handover.h"

#include <algorithm>

#include "platform/core/application_core.h"
#include "platform/core/clock.h"

namespace tav {

using platform::TThread;

TRunHandover::TRunHandover(std::function<bool()> IsPaused) : FIsPaused(std::move(IsPaused)) {}

TRunHandover::~TRunHandover()
{
    EndAll([] {});
}

void TRunHandover::Install(std::unique_ptr<TThread> Worker)
{
    std::erase_if(FRetired, [](const auto& worker) { return worker->Finished(); });
    if (FCurrent && !FCurrent->Finished()) {
        FRetired.push_back(std::move(FCurrent));
    }
    FCurrent = std::move(Worker);
}

void TRunHandover::StopCurrent(const std::function<void()>& Change)
{
    {
        std::lock_guard lock(FRunLock);
        if (FCurrent) {
            FCurrent->Terminate();
        }
        Change();
        if (FCurrent) {
            FCurrent->Resume();
        }
    }
    Wake();
}

void TRunHandover::SetPaused(bool Value, const std::function<void()>& Change)
{
    // The gate and the run state change together, so a worker that finds the run paused under
    // the lock always finds the gate closed.
    std::lock_guard lock(FRunLock);
    if (Value) {
        if (FCurrent) {
            FCurrent->Suspend();
        }
        Change();
    } else {
        Change();
        if (FCurrent) {
            FCurrent->Resume();
        }
    }
}

void TRunHandover::EndAll(const std::function<void()>& Change)
{
    FEnding = true;
    // Freed from inside one of its own handlers: the worker that raised it waits for the
    // handler to return, so it cannot be waited for here. It was asked to end and touches
    // nothing of the owner once its hand-over returns; it frees itself.
    for (TThread* worker : FInHandler) {
        worker->Terminate();
        worker->FreeOnTerminate = true;
        if (FCurrent.get() == worker) {
            (void)FCurrent.release();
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
        if (FCurrent) {
            FCurrent->Terminate();
            FCurrent->Resume();
        }
        for (auto& worker : FRetired) {
            worker->Terminate();
            worker->Resume();
        }
        Change();
    }
    Wake();
    // Each worker's destructor waits for it while the UI thread keeps serving hand-overs; a
    // worker asked to end raises nothing more.
    FCurrent.reset();
    FRetired.clear();
}

void TRunHandover::Wake()
{
    FWake.notify_all();
    platform::CurrentClockShared()->WakeSleepers();
}

bool TRunHandover::Commit(TThread& Worker, const std::function<void()>& Change)
{
    std::lock_guard lock(FRunLock);
    if (Worker.Terminated()) {
        return false;
    }
    Change();
    return true;
}

bool TRunHandover::Deliver(TThread& Worker, const std::function<void()>& Action,
                           const std::function<void()>& BeforeAttempt, bool EvenIfStopped)
{
    while (true) {
        Worker.CheckSuspended();
        if (Worker.Terminated() && !EvenIfStopped) {
            return false;
        }
        if (BeforeAttempt) {
            BeforeAttempt();
        }
        bool ran = false;
        Worker.Synchronize([&] {
            // Decided on the UI thread, where Stop and Paused are set: a stopped worker raises
            // nothing (but the one last call it may still make for its own run), and a request
            // that arrives while paused waits for the release.
            const bool current = &Worker == FCurrent.get();
            if (Worker.Terminated() && !(EvenIfStopped && current && !FEnding)) {
                return;
            }
            if (!Worker.Terminated() && current && FIsPaused()) {
                return;
            }
            ran = true;
            const std::weak_ptr<const bool> alive = FAlive;
            FInHandler.push_back(&Worker);
            platform::AppCore().RunHandler(Action);
            // The handler may have freed the owner: touch nothing unless it is still here.
            if (!alive.expired()) {
                FInHandler.pop_back();
            }
        });
        // Asked to end meanwhile (perhaps by freeing the owner): leave without a look at it.
        if (Worker.Terminated()) {
            return false;
        }
        if (ran) {
            return true;
        }
    }
}

void TRunHandover::Sleep(TThread& Worker, std::int64_t Ms)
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

} // namespace tav

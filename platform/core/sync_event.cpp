/*
 * Implements a flag guarded by FMutex with a condition variable: SetEvent raises it and wakes
 * every waiter, ResetEvent lowers it, and WaitFor blocks until the flag is up or a deadline on the
 * current clock passes. In an auto-reset event, the waiter that sees the flag clears it under the
 * lock, so any other woken waiters find it down and keep waiting. Timed waits also register a
 * clock listener, so that clock moves wake waiters to check the deadline again.
 */
#include "platform/core/sync_event.h"

#include "platform/core/clock.h"

namespace platform {

TEvent::TEvent(bool manualReset, bool initialState)
    : FManualReset(manualReset), FSignaled(initialState)
{}

void TEvent::SetEvent()
{
    {
        std::lock_guard lock(FMutex);
        FSignaled = true;
    }
    // Notifying after the lock is released spares woken waiters from blocking again on FMutex at
    // once.
    FSignal.notify_all();
}

void TEvent::ResetEvent()
{
    std::lock_guard lock(FMutex);
    FSignaled = false;
}

TWaitResult TEvent::WaitFor(std::uint32_t timeoutMs)
{
    // Runs with FMutex held, so clearing the flag and reporting success happen as one step for an
    // auto-reset event.
    auto consume = [this] {
        if (!FManualReset)
            FSignaled = false;
        return TWaitResult::wrSignaled;
    };
    if (timeoutMs == INFINITE) {
        std::unique_lock lock(FMutex);
        FSignal.wait(lock, [this] { return FSignaled; });
        return consume();
    }
    const std::shared_ptr<IClock> clock = CurrentClockShared();
    const ClockTime deadline = clock->Now() + std::chrono::milliseconds(timeoutMs);
    // A fake clock moves without telling our condition variable: listen for it. The listener
    // is added and removed outside FMutex, as the clock calls listeners under its own lock.
    const int listener = AddClockListener([this] {
        {
            // Taking and dropping FMutex first means a waiter between its deadline check and its
            // wait still holds the lock, so this notify cannot fall into that gap and be lost.
            std::lock_guard lock(FMutex);
        }
        FSignal.notify_all();
    });
    TWaitResult result = TWaitResult::wrTimeout;
    {
        std::unique_lock lock(FMutex);
        while (true) {
            if (FSignaled) {
                result = consume();
                break;
            }
            if (clock->Now() >= deadline)
                break;
            // Without a real-time span, only SetEvent or the clock listener ends this wait.
            if (auto real = clock->RealTimeUntil(deadline))
                FSignal.wait_for(lock, *real);
            else
                FSignal.wait(lock);
        }
    }
    RemoveClockListener(listener);
    return result;
}

} // namespace platform

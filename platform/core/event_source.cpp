/*
 * Implements the wake-only source: a flag guarded by the mutex records each Wake until a wait
 * consumes it.
 */
#include "platform/core/event_source.h"

namespace platform {

bool ConditionEventSource::WaitAndDispatch(std::optional<std::chrono::milliseconds> timeout)
{
    std::unique_lock lock(mutex_);
    if (timeout)
        cv_.wait_for(lock, *timeout, [&] { return woken_; });
    else
        cv_.wait(lock, [&] { return woken_; });
    // Clearing the flag consumes the wake; the method returns false because nothing is ever
    // dispatched.
    woken_ = false;
    return false;
}

void ConditionEventSource::Wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_one();
}

} // namespace platform

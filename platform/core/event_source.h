#pragma once

// Where the event loop waits. The UI backend implements this: SDL waits in
// SDL_WaitEventTimeout and is woken by SDL_PushEvent; the headless backend and programs without
// windows use the condition-variable source below. The loop calls WaitAndDispatch only from the
// UI thread; Wake may be called from any thread, also before the wait starts (a wake is kept
// until a wait consumes it, so none is lost).

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace platform {

class IEventSource {
public:
    virtual ~IEventSource() = default;

    // Blocks until input arrives, Wake is called or `timeout` passes (nullopt: no timeout),
    // then dispatches the input that is there. Returns true when it dispatched input.
    virtual bool WaitAndDispatch(std::optional<std::chrono::milliseconds> timeout) = 0;
    // Dispatches pending input without waiting. Returns true when there was any.
    virtual bool DispatchPending() = 0;
    // Thread-safe: makes the current or the next WaitAndDispatch return.
    virtual void Wake() = 0;
};

// No input at all: waits on a condition variable for a wake or the timeout.
class ConditionEventSource : public IEventSource {
public:
    bool WaitAndDispatch(std::optional<std::chrono::milliseconds> timeout) override;
    bool DispatchPending() override { return false; }
    void Wake() override;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
};

} // namespace platform

#pragma once

// A waitable event for hand-shakes between threads ("the worker has finished"). Timed waits run
// on the current clock, so a test on the fake clock decides when a wait times out.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

enum class TWaitResult : std::uint8_t { wrSignaled, wrTimeout, wrAbandoned, wrError };

constexpr std::uint32_t INFINITE = 0xFFFFFFFF;

class TEvent {
public:
    // A manual-reset event stays signalled until ResetEvent; an auto-reset one releases one
    // waiter and resets itself.
    explicit TEvent(bool manualReset = true, bool initialState = false);
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    void SetEvent();
    void ResetEvent();
    // Waits until signalled or `timeoutMs` passed on the current clock (INFINITE: no limit).
    TWaitResult WaitFor(std::uint32_t timeoutMs = INFINITE);

private:
    std::mutex FMutex;
    std::condition_variable FSignal;
    const bool FManualReset;
    bool FSignaled;
};

// VCL's name for the manual-reset, initially clear event.
class TSimpleEvent : public TEvent {
public:
    TSimpleEvent() : TEvent(true, false) {}
};

} // namespace platform

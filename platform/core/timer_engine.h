#pragma once

// The timer engine under TTimer: interval timers served by the event loop from one deadline
// queue on the current clock (so a fake clock drives them in tests). UI thread only.
//
// A timer runs while it is enabled, has a non-zero interval and a handler. It never fires
// before a whole interval has passed since it was started or last fired; when the loop comes
// late it fires once, not once per missed interval. Changing the interval, the enabled state
// or the handler starts the interval again.

#include <cstdint>
#include <functional>
#include <map>

#include "platform/core/clock.h"

namespace platform {

class TimerEngine {
public:
    TimerEngine();
    ~TimerEngine();
    TimerEngine(const TimerEngine&) = delete;
    TimerEngine& operator=(const TimerEngine&) = delete;

    std::uint32_t Interval() const { return interval_; }
    void SetInterval(std::uint32_t ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    void SetHandler(std::function<void()> handler);
    bool HasHandler() const { return static_cast<bool>(handler_); }

    // Starts the interval again (if the timer runs).
    void Restart();
    // Whether the loop will fire it.
    bool Running() const { return scheduled_; }
    ClockTime Deadline() const { return deadline_; }

private:
    friend struct TimerQueueAccess;
    void Unschedule();
    void Schedule(ClockTime from);

    std::uint32_t interval_ = 1000;
    bool enabled_ = true;
    std::function<void()> handler_;
    bool scheduled_ = false;
    ClockTime deadline_{};
    std::multimap<ClockTime, TimerEngine*>::iterator slot_;
};

} // namespace platform

#pragma once

// Time and sleep go through one process-wide clock so that everything timed (timers, animation
// workers, fades) can run on a fake clock in tests. The real clock is the steady monotonic
// clock; the fake one only moves when a test advances it, and threads sleeping on it wake when
// the test moves time past their deadline.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace platform {

using ClockDuration = std::chrono::microseconds;
// A monotonic instant; only differences between two instants of one clock mean anything.
using ClockTime = std::chrono::time_point<std::chrono::steady_clock, ClockDuration>;

class IClock {
public:
    virtual ~IClock() = default;

    virtual ClockTime Now() const = 0;
    // Blocks the calling thread until Now() >= deadline.
    virtual void SleepUntil(ClockTime deadline) = 0;
    void SleepFor(ClockDuration duration) { SleepUntil(Now() + duration); }
    // Like SleepUntil, but also returns once `cancelled()` holds when WakeSleepers is called
    // (a worker asked to end need not sleep out its pause). The default ignores `cancelled`.
    virtual void SleepUntil(ClockTime deadline, const std::function<bool()>& cancelled)
    {
        (void)cancelled;
        SleepUntil(deadline);
    }
    virtual void WakeSleepers() {}

    // How long a waiter may block in real time before this clock can reach `deadline`, rounded
    // up to whole milliseconds. nullopt means no real-time bound: the clock moves only by
    // Advance and wakes waiters through the clock listeners.
    virtual std::optional<std::chrono::milliseconds> RealTimeUntil(ClockTime deadline) const = 0;
};

class RealClock final : public IClock {
public:
    using IClock::SleepUntil;
    ClockTime Now() const override;
    void SleepUntil(ClockTime deadline) override;
    std::optional<std::chrono::milliseconds> RealTimeUntil(ClockTime deadline) const override;
};

// Time stands still until Advance. Thread-safe.
class FakeClock final : public IClock {
public:
    FakeClock();

    ClockTime Now() const override;
    void SleepUntil(ClockTime deadline) override;
    void SleepUntil(ClockTime deadline, const std::function<bool()>& cancelled) override;
    void WakeSleepers() override;
    std::optional<std::chrono::milliseconds> RealTimeUntil(ClockTime) const override
    {
        return std::nullopt;
    }

    // Moves time forward, wakes the sleepers whose deadline has come and tells the listeners
    // (the event loop) that time moved.
    void Advance(ClockDuration by);
    void AdvanceMs(std::int64_t ms) { Advance(std::chrono::milliseconds(ms)); }

    // With auto-advance a sleep moves time to its own deadline and returns at once: for code
    // that sleeps on the UI thread, where nobody else could advance the clock.
    void SetAutoAdvance(bool on);

    // Threads blocked in SleepUntil whose deadline is still ahead (a thread that Advance has
    // released no longer counts, even before it has run again).
    int Sleepers() const;
    // Blocks (in real time, at most `timeout`) until at least `count` threads sleep on this
    // clock; lets a test advance time only once a worker really waits. False on timeout.
    bool WaitForSleepers(int count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    int SleepersLocked() const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    ClockTime now_;
    std::multiset<ClockTime> sleepers_; // their deadlines
    bool autoAdvance_ = false;
};

// ---- The process-wide clock -------------------------------------------------------------

IClock& CurrentClock();
// The same, kept alive for a caller that may outlive a swap (a sleeping worker).
std::shared_ptr<IClock> CurrentClockShared();
// Installs `clock` (nullptr: the real clock) and returns the previous one.
std::shared_ptr<IClock> SetCurrentClock(std::shared_ptr<IClock> clock);

// Installs a fresh fake clock for the lifetime of the object (tests).
class FakeClockScope {
public:
    FakeClockScope();
    ~FakeClockScope();
    FakeClockScope(const FakeClockScope&) = delete;
    FakeClockScope& operator=(const FakeClockScope&) = delete;

    FakeClock& Clock() { return *clock_; }
    FakeClock* operator->() { return clock_.get(); }

private:
    std::shared_ptr<FakeClock> clock_;
    std::shared_ptr<IClock> previous_;
};

// Called (on the thread that moved time) whenever the current clock's time jumps or another
// clock is installed. The event loop uses it to recompute its wait. Returns a handle for
// RemoveClockListener.
int AddClockListener(std::function<void()> listener);
void RemoveClockListener(int handle);

// ---- Shortcuts on the current clock -----------------------------------------------------

// Whole milliseconds since an arbitrary fixed origin (a 64-bit tick count).
std::int64_t GetTickCount64();
// Sleeps the calling thread on the current clock.
void SleepMs(std::int64_t ms);

} // namespace platform

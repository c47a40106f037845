#include "platform/core/clock.h"

#include <map>
#include <thread>
#include <utility>

namespace platform {
namespace {

struct ClockRegistry {
    std::mutex mutex;
    std::shared_ptr<IClock> current = std::make_shared<RealClock>();
    std::mutex listenersMutex;
    std::map<int, std::function<void()>> listeners;
    int nextHandle = 1;
};

// Never destroyed: worker threads may still read the clock while the process exits.
ClockRegistry& Registry()
{
    static ClockRegistry* registry = new ClockRegistry;
    return *registry;
}

void NotifyListeners()
{
    ClockRegistry& r = Registry();
    std::lock_guard lock(r.listenersMutex);
    for (auto& [handle, listener] : r.listeners)
        listener();
}

} // namespace

// ---- RealClock ----------------------------------------------------------------------------

ClockTime RealClock::Now() const
{
    return std::chrono::time_point_cast<ClockDuration>(std::chrono::steady_clock::now());
}

void RealClock::SleepUntil(ClockTime deadline) { std::this_thread::sleep_until(deadline); }

std::optional<std::chrono::milliseconds> RealClock::RealTimeUntil(ClockTime deadline) const
{
    const ClockDuration left = deadline - Now();
    if (left <= ClockDuration::zero())
        return std::chrono::milliseconds(0);
    // Round up: waking a little late is fine, waking early only costs another wait.
    return std::chrono::ceil<std::chrono::milliseconds>(left);
}

// ---- FakeClock ----------------------------------------------------------------------------

// Starts well away from zero so that code which mistakes an instant for a duration shows it.
FakeClock::FakeClock() : now_(ClockTime(std::chrono::seconds(10000))) {}

ClockTime FakeClock::Now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

void FakeClock::SleepUntil(ClockTime deadline)
{
    SleepUntil(deadline, [] { return false; });
}

void FakeClock::SleepUntil(ClockTime deadline, const std::function<bool()>& cancelled)
{
    {
        std::unique_lock lock(mutex_);
        if (deadline <= now_ || cancelled())
            return;
        if (!autoAdvance_) {
            const auto slot = sleepers_.insert(deadline);
            changed_.notify_all();
            changed_.wait(lock, [&] { return now_ >= deadline || cancelled(); });
            sleepers_.erase(slot);
            return;
        }
        now_ = deadline;
        changed_.notify_all();
    }
    NotifyListeners();
}

void FakeClock::WakeSleepers()
{
    {
        // Whatever a sleeper's `cancelled` reads was set before this lock: no wake-up is lost.
        std::lock_guard lock(mutex_);
    }
    changed_.notify_all();
}

void FakeClock::Advance(ClockDuration by)
{
    if (by <= ClockDuration::zero())
        return;
    {
        std::lock_guard lock(mutex_);
        now_ += by;
    }
    changed_.notify_all();
    NotifyListeners();
}

void FakeClock::SetAutoAdvance(bool on)
{
    std::lock_guard lock(mutex_);
    autoAdvance_ = on;
}

int FakeClock::SleepersLocked() const
{
    return static_cast<int>(std::distance(sleepers_.upper_bound(now_), sleepers_.end()));
}

int FakeClock::Sleepers() const
{
    std::lock_guard lock(mutex_);
    return SleepersLocked();
}

bool FakeClock::WaitForSleepers(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return SleepersLocked() >= count; });
}

// ---- The process-wide clock ---------------------------------------------------------------

IClock& CurrentClock()
{
    // The registry keeps the clock alive until it is replaced; callers that replace the clock
    // while other threads use it (tests) keep their own reference, as FakeClockScope does.
    ClockRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    return *r.current;
}

std::shared_ptr<IClock> SetCurrentClock(std::shared_ptr<IClock> clock)
{
    if (!clock)
        clock = std::make_shared<RealClock>();
    std::shared_ptr<IClock> previous;
    {
        ClockRegistry& r = Registry();
        std::lock_guard lock(r.mutex);
        previous = std::exchange(r.current, std::move(clock));
    }
    NotifyListeners();
    return previous;
}

FakeClockScope::FakeClockScope()
    : clock_(std::make_shared<FakeClock>()), previous_(SetCurrentClock(clock_))
{}

FakeClockScope::~FakeClockScope() { SetCurrentClock(previous_); }

std::shared_ptr<IClock> CurrentClockShared()
{
    ClockRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    return r.current;
}

int AddClockListener(std::function<void()> listener)
{
    ClockRegistry& r = Registry();
    std::lock_guard lock(r.listenersMutex);
    const int handle = r.nextHandle++;
    r.listeners.emplace(handle, std::move(listener));
    return handle;
}

void RemoveClockListener(int handle)
{
    ClockRegistry& r = Registry();
    std::lock_guard lock(r.listenersMutex);
    r.listeners.erase(handle);
}

std::int64_t GetTickCount64()
{
    const auto now = CurrentClockShared()->Now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

void SleepMs(std::int64_t ms)
{
    if (ms <= 0)
        return;
    // Hold a reference: the clock may be swapped while this thread sleeps on it.
    std::shared_ptr<IClock> clock = CurrentClockShared();
    clock->SleepFor(std::chrono::milliseconds(ms));
}

} // namespace platform

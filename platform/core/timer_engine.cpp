#include "platform/core/timer_engine.h"

#include "platform/core/application_core.h"
#include "platform/core/loop_internal.h"

#include <vector>

namespace platform {
namespace {

// Earliest deadline first; equal deadlines fire in the order they were set.
std::multimap<ClockTime, TimerEngine*>& Queue()
{
    static auto* queue = new std::multimap<ClockTime, TimerEngine*>;
    return *queue;
}

// Deadlines belong to the clock that was current when they were set. After a swap every
// running timer starts its interval again on the new clock.
void FollowClockSwaps();

} // namespace

struct TimerQueueAccess {
    static void Reschedule(TimerEngine& timer, ClockTime from)
    {
        timer.Unschedule();
        timer.Schedule(from);
    }
    static std::function<void()> Handler(const TimerEngine& timer) { return timer.handler_; }
    static std::uint64_t Generation(const TimerEngine& timer) { return timer.generation_; }
};

TimerEngine::TimerEngine() = default;

TimerEngine::~TimerEngine() { Unschedule(); }

void TimerEngine::SetInterval(std::uint32_t ms)
{
    if (ms == interval_)
        return;
    interval_ = ms;
    Restart();
}

void TimerEngine::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Restart();
}

void TimerEngine::SetHandler(std::function<void()> handler)
{
    handler_ = std::move(handler);
    Restart();
}

void TimerEngine::Restart()
{
    Unschedule();
    Schedule(CurrentClock().Now());
}

void TimerEngine::Unschedule()
{
    if (!scheduled_)
        return;
    Queue().erase(slot_);
    scheduled_ = false;
}

void TimerEngine::Schedule(ClockTime from)
{
    if (!enabled_ || interval_ == 0 || !handler_)
        return;
    deadline_ = from + std::chrono::milliseconds(interval_);
    generation_ = ClockGeneration();
    slot_ = Queue().emplace(deadline_, this);
    // No wake-up needed: timers change only on the UI thread, which is not blocked then and
    // looks at the earliest deadline before it blocks again.
    scheduled_ = true;
}

namespace {

void FollowClockSwaps()
{
    static std::uint64_t seen = 0;
    const std::uint64_t generation = ClockGeneration();
    if (generation == seen)
        return;
    seen = generation;
    std::vector<TimerEngine*> stale;
    for (auto& [deadline, timer] : Queue())
        if (TimerQueueAccess::Generation(*timer) != generation)
            stale.push_back(timer);
    for (TimerEngine* timer : stale)
        timer->Restart();
}

} // namespace

namespace detail {

bool FireDueTimers(ClockTime now)
{
    FollowClockSwaps();
    bool any = false;
    auto& queue = Queue();
    // Each due timer is rescheduled past `now` before its handler runs, so the loop ends even
    // when handlers add, remove or restart timers, or run a nested loop.
    while (!queue.empty() && queue.begin()->first <= now) {
        TimerEngine& timer = *queue.begin()->second;
        TimerQueueAccess::Reschedule(timer, std::max(now, CurrentClock().Now()));
        // A copy: the handler may free its own timer.
        const std::function<void()> handler = TimerQueueAccess::Handler(timer);
        AppCore().RunHandler(handler);
        any = true;
    }
    return any;
}

std::optional<ClockTime> NextTimerDeadline()
{
    FollowClockSwaps();
    auto& queue = Queue();
    if (queue.empty())
        return std::nullopt;
    return queue.begin()->first;
}

} // namespace detail
} // namespace platform

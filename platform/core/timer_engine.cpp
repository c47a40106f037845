#include "platform/core/timer_engine.h"

#include "platform/core/application_core.h"
#include "platform/core/loop_internal.h"

namespace platform {
namespace {

// Earliest deadline first; equal deadlines fire in the order they were set.
std::multimap<ClockTime, TimerEngine*>& Queue()
{
    static auto* queue = new std::multimap<ClockTime, TimerEngine*>;
    return *queue;
}

} // namespace

struct TimerQueueAccess {
    static void Reschedule(TimerEngine& timer, ClockTime from)
    {
        timer.Unschedule();
        timer.Schedule(from);
    }
    static std::function<void()> Handler(const TimerEngine& timer) { return timer.handler_; }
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
    slot_ = Queue().emplace(deadline_, this);
    // No wake-up needed: timers change only on the UI thread, which is not blocked then and
    // looks at the earliest deadline before it blocks again.
    scheduled_ = true;
}

namespace detail {

bool FireDueTimers(ClockTime now)
{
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
    auto& queue = Queue();
    if (queue.empty())
        return std::nullopt;
    return queue.begin()->first;
}

} // namespace detail
} // namespace platform

#include "platform/core/application_core.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/core/clock.h"
#include "platform/core/exceptions.h"
#include "platform/core/loop_internal.h"

namespace platform {
namespace {

struct SyncWait {
    bool done = false;
    std::exception_ptr error;
    std::condition_variable cv;
};

struct Entry {
    std::function<void()> call;
    const void* tag = nullptr;
    std::shared_ptr<SyncWait> sync; // set for Synchronize: a worker waits for it
};

// Process-wide and never destroyed: workers may still hand over while the process exits.
struct Loop {
    std::mutex mutex;
    std::condition_variable signal; // hand-over queued or waited-for state changed
    std::deque<Entry> handovers;
    std::deque<Entry> posted;
    std::shared_ptr<IEventSource> source = std::make_shared<ConditionEventSource>();
};

Loop& TheLoop()
{
    static Loop* loop = [] {
        auto* l = new Loop;
        // A fake clock that moves, or a new clock, changes when the next timer is due.
        AddClockListener([] { TApplicationCore::WakeUp(); });
        return l;
    }();
    return *loop;
}

std::atomic<TApplicationCore*> g_current{nullptr};

void RemoveTagged(std::deque<Entry>& queue, const void* tag)
{
    if (!tag)
        return;
    std::erase_if(queue, [&](const Entry& e) { return e.tag == tag && !e.sync; });
}

// Pops and runs the entries queued when it started; later ones wait for the next round, so a
// worker that hands over in a tight loop cannot hold the UI thread here.
bool ServeQueue(std::deque<Entry> Loop::*queue)
{
    Loop& loop = TheLoop();
    std::size_t count;
    {
        std::lock_guard lock(loop.mutex);
        count = (loop.*queue).size();
    }
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        Entry entry;
        {
            std::lock_guard lock(loop.mutex);
            if ((loop.*queue).empty())
                break;
            entry = std::move((loop.*queue).front());
            (loop.*queue).pop_front();
        }
        any = true;
        if (!entry.sync) {
            AppCore().RunHandler(entry.call);
            continue;
        }
        std::exception_ptr error;
        try {
            entry.call();
        } catch (...) {
            error = std::current_exception();
        }
        // Everything the worker will touch changes hands under the lock and this thread keeps
        // no reference: the worker may free the wait state and the exception as soon as it runs.
        std::lock_guard lock(loop.mutex);
        entry.sync->error = std::move(error);
        entry.sync->done = true;
        entry.sync->cv.notify_all();
        entry.sync.reset();
    }
    return any;
}

} // namespace

// ---- Internal interface -----------------------------------------------------------------------

namespace detail {

void PostHandover(std::function<void()> call, const void* tag, bool wait)
{
    if (IsMainThread()) {
        // Nothing to hand over to: the caller is the UI thread.
        call();
        return;
    }
    Loop& loop = TheLoop();
    auto sync = wait ? std::make_shared<SyncWait>() : nullptr;
    std::shared_ptr<IEventSource> source;
    {
        std::lock_guard lock(loop.mutex);
        loop.handovers.push_back(Entry{std::move(call), tag, sync});
        source = loop.source;
    }
    loop.signal.notify_all();
    source->Wake();
    if (!sync)
        return;
    std::unique_lock lock(loop.mutex);
    sync->cv.wait(lock, [&] { return sync->done; });
    if (sync->error)
        std::rethrow_exception(sync->error);
}

void RemoveHandovers(const void* tag)
{
    Loop& loop = TheLoop();
    std::lock_guard lock(loop.mutex);
    RemoveTagged(loop.handovers, tag);
}

bool ServeHandovers() { return ServeQueue(&Loop::handovers); }

void Signal(const std::function<void()>& change)
{
    Loop& loop = TheLoop();
    {
        std::lock_guard lock(loop.mutex);
        change();
    }
    loop.signal.notify_all();
}

void WaitServingHandovers(const std::function<bool()>& done)
{
    Loop& loop = TheLoop();
    std::unique_lock lock(loop.mutex);
    if (!IsMainThread()) {
        loop.signal.wait(lock, done);
        return;
    }
    while (!done()) {
        if (!loop.handovers.empty()) {
            lock.unlock();
            ServeHandovers();
            lock.lock();
            continue;
        }
        loop.signal.wait(lock);
    }
}

} // namespace detail

// ---- TApplicationCore ---------------------------------------------------------------------

struct TApplicationCore::State {
    std::atomic<bool> terminated{false};
};

TApplicationCore::TApplicationCore() : state_(std::make_unique<State>())
{
    TheLoop();
    previous_ = g_current.exchange(this);
}

TApplicationCore::~TApplicationCore()
{
    TApplicationCore* self = this;
    g_current.compare_exchange_strong(self, previous_);
}

TApplicationCore& TApplicationCore::Current()
{
    if (TApplicationCore* current = g_current.load())
        return *current;
    // No application object yet: a plain one, kept for the life of the process.
    static TApplicationCore* fallback = new TApplicationCore;
    TApplicationCore* current = g_current.load();
    return current ? *current : *fallback;
}

TApplicationCore& AppCore() { return TApplicationCore::Current(); }

void TApplicationCore::Run()
{
    while (!Terminated())
        HandleMessage();
}

void TApplicationCore::HandleMessage()
{
    if (!detail::IsMainThread())
        throw EThread("The event loop runs on the main thread only");
    if (ServePending(true))
        return;
    Wait();
    ServePending(true);
}

void TApplicationCore::ProcessMessages()
{
    if (!detail::IsMainThread())
        throw EThread("The event loop runs on the main thread only");
    bool fireTimers = true;
    while (ServePending(fireTimers))
        fireTimers = false;
}

bool TApplicationCore::RunNested(const std::function<bool()>& done)
{
    while (!done() && !Terminated())
        HandleMessage();
    return done();
}

void TApplicationCore::Terminate()
{
    state_->terminated = true;
    WakeUp();
}

bool TApplicationCore::Terminated() const { return state_->terminated; }

bool TApplicationCore::ServePending(bool fireTimers)
{
    bool any = detail::ServeHandovers();
    any = ServeQueue(&Loop::posted) || any;
    if (fireTimers)
        any = detail::FireDueTimers(CurrentClock().Now()) || any;
    std::shared_ptr<IEventSource> source = EventSource();
    try {
        any = source->DispatchPending() || any;
    } catch (...) {
        HandleException();
        any = true;
    }
    return any;
}

void TApplicationCore::Wait()
{
    RunHandler([this] { Idle(); });
    if (Terminated())
        return;
    {
        // DispatchPending may have taken the wake-up of a hand-over or message posted after
        // ServePending looked at the queues: serve it instead of waiting for another.
        Loop& loop = TheLoop();
        std::lock_guard lock(loop.mutex);
        if (!loop.handovers.empty() || !loop.posted.empty())
            return;
    }
    std::optional<std::chrono::milliseconds> timeout;
    if (std::optional<ClockTime> deadline = detail::NextTimerDeadline())
        timeout = CurrentClockShared()->RealTimeUntil(*deadline);
    // Anything posted since the look above has woken the source, so this returns at once for
    // it; nothing is lost between the look and the wait.
    std::shared_ptr<IEventSource> source = EventSource();
    try {
        source->WaitAndDispatch(timeout);
    } catch (...) {
        HandleException();
    }
}

// ---- Posted messages ------------------------------------------------------------------------

void TApplicationCore::Post(std::function<void()> call, const void* tag)
{
    Loop& loop = TheLoop();
    std::shared_ptr<IEventSource> source;
    {
        std::lock_guard lock(loop.mutex);
        loop.posted.push_back(Entry{std::move(call), tag, nullptr});
        source = loop.source;
    }
    source->Wake();
}

void TApplicationCore::RemovePosted(const void* tag)
{
    Loop& loop = TheLoop();
    std::lock_guard lock(loop.mutex);
    RemoveTagged(loop.posted, tag);
}

void TApplicationCore::WakeUp() { EventSource()->Wake(); }

// ---- Exceptions -----------------------------------------------------------------------------

void TApplicationCore::HandleException(std::exception_ptr error)
{
    if (!error)
        return;
    auto report = [this](const std::exception& e) {
        try {
            if (OnException)
                OnException(e);
            else
                ShowException(e);
        } catch (...) {
            // The reporter itself failed; the loop must still go on.
            std::fprintf(stderr, "%s\n", e.what());
        }
    };
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        report(Exception("Unknown exception"));
    }
}

bool TApplicationCore::RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        HandleException();
        return false;
    }
}

void TApplicationCore::ShowException(const std::exception& E)
{
    const auto* own = dynamic_cast<const Exception*>(&E);
    std::fprintf(stderr, "%s: %s\n", own ? own->ClassName() : "Exception", E.what());
    std::fflush(stderr);
}

// ---- The UI backend -------------------------------------------------------------------------

void TApplicationCore::SetEventSource(std::shared_ptr<IEventSource> source)
{
    if (!source)
        source = std::make_shared<ConditionEventSource>();
    Loop& loop = TheLoop();
    std::lock_guard lock(loop.mutex);
    loop.source = std::move(source);
}

std::shared_ptr<IEventSource> TApplicationCore::EventSource()
{
    Loop& loop = TheLoop();
    std::lock_guard lock(loop.mutex);
    return loop.source;
}

} // namespace platform

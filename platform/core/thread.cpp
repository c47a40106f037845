#include "platform/core/thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include "platform/core/application_core.h"
#include "platform/core/clock.h"
#include "platform/core/exceptions.h"
#include "platform/core/loop_internal.h"

namespace platform {
namespace {

// The UI thread is the one that loaded the program (static initialisation runs on it).
const std::thread::id g_mainThread = std::this_thread::get_id();
thread_local TThread* t_current = nullptr;

class TAnonymousThread final : public TThread {
public:
    explicit TAnonymousThread(std::function<void()> proc) : FProc(std::move(proc)) {}

protected:
    void Execute() override { FProc(); }

private:
    std::function<void()> FProc;
};

} // namespace

bool detail::IsMainThread() { return std::this_thread::get_id() == g_mainThread; }

TThread::TThread() = default;

TThread::~TThread()
{
    if (FThread.joinable() && FThread.get_id() == std::this_thread::get_id()) {
        // FreeOnTerminate: the worker frees its own object on its way out. What it queued
        // stays queued: the calls may well outlive the thread object.
        FThread.detach();
        return;
    }
    if (FStarted && !FFinished) {
        Terminate();
        Resume();
        try {
            WaitFor();
        } catch (...) {
            // A destructor never throws; WaitFor only refuses cases handled above.
        }
    }
    if (FThread.joinable())
        FThread.join();
    RemoveQueuedEvents(this);
}

TThread* TThread::CreateAnonymousThread(std::function<void()> proc)
{
    auto* thread = new TAnonymousThread(std::move(proc));
    thread->FreeOnTerminate = true;
    return thread;
}

void TThread::Start()
{
    if (FStarted.exchange(true))
        throw EThread("Cannot call Start on a running or finished thread");
    // The worker starts by taking the gate lock, so it sees FThread assigned; a thread that
    // frees itself could otherwise be gone before the assignment.
    std::lock_guard lock(FGateMutex);
    FSuspended = false;
    FThread = std::thread([this] { Run(); });
}

void TThread::Run()
{
    {
        std::lock_guard lock(FGateMutex);
    }
    t_current = this;
    FTid = static_cast<int>(::gettid());
    ApplyPriority();
    try {
        if (!Terminated())
            Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    try {
        if (OnTerminate)
            Synchronize([this] { OnTerminate(this); });
    } catch (...) {
        if (!FFatalException)
            FFatalException = std::current_exception();
    }
    t_current = nullptr;
    FTid = 0;
    const bool freeSelf = FreeOnTerminate;
    // Under the loop lock: a waiter sees Finished only after we are done with this object
    // (unless we free it ourselves, when nobody may wait for it).
    detail::Signal([this] { FFinished = true; });
    if (freeSelf)
        delete this;
}

int TThread::WaitFor()
{
    if (!FStarted)
        throw EThread("Cannot wait for a thread that was never started");
    if (FreeOnTerminate)
        throw EThread("Cannot wait for a thread that frees itself on termination");
    if (CurrentThread() == this)
        throw EThread("A thread cannot wait for itself");
    detail::WaitServingHandovers([this] { return FFinished.load(); });
    return FReturnValue;
}

std::exception_ptr TThread::FatalException() const { return FFinished ? FFatalException : nullptr; }

void TThread::SetPriority(TThreadPriority value)
{
    FPriority = value;
    ApplyPriority();
}

void TThread::ApplyPriority()
{
    static constexpr int kNice[] = {19, 10, 5, 0, -5, -10, -15};
    const int tid = FTid;
    if (tid == 0)
        return; // applied when the thread starts
    // Best effort: an unprivileged process may lower its priority but not raise it.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), kNice[FPriority.load()]);
}

// ---- Pausing ------------------------------------------------------------------------------

void TThread::Suspend()
{
    if (!FStarted || FFinished)
        return;
    {
        std::lock_guard lock(FGateMutex);
        FSuspended = true;
    }
    if (CurrentThread() == this)
        CheckSuspended();
}

void TThread::Resume()
{
    if (!FStarted) {
        Start();
        return;
    }
    {
        std::lock_guard lock(FGateMutex);
        FSuspended = false;
    }
    FGate.notify_all();
}

bool TThread::Suspended() const
{
    if (!FStarted)
        return true;
    std::lock_guard lock(FGateMutex);
    return FSuspended;
}

void TThread::CheckSuspended()
{
    std::unique_lock lock(FGateMutex);
    FGate.wait(lock, [this] { return !FSuspended; });
}

// ---- Hand-over ------------------------------------------------------------------------------

void TThread::Synchronize(const TThreadMethod& method) { Synchronize(this, method); }

void TThread::Synchronize(TThread* thread, const TThreadMethod& method)
{
    if (thread && thread == CurrentThread())
        thread->CheckSuspended();
    detail::PostHandover(method, thread, true);
}

void TThread::Queue(TThreadMethod method) { Queue(this, std::move(method)); }

void TThread::Queue(TThread* thread, TThreadMethod method)
{
    if (thread && thread == CurrentThread())
        thread->CheckSuspended();
    if (CurrentThreadIsMain()) {
        method();
        return;
    }
    detail::PostHandover(std::move(method), thread, false);
}

void TThread::RemoveQueuedEvents(TThread* thread) { detail::RemoveHandovers(thread); }

// ---- The calling thread ---------------------------------------------------------------------

bool TThread::CurrentThreadIsMain() { return detail::IsMainThread(); }

TThread* TThread::CurrentThread() { return t_current; }

void TThread::Sleep(std::int64_t ms)
{
    SleepMs(ms);
    if (TThread* self = CurrentThread())
        self->CheckSuspended();
}

} // namespace platform

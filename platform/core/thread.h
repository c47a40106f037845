#pragma once

// Worker threads with blocking and non-blocking hand-over to the UI thread.
//
// A TThread is created suspended; Start runs Execute on a new thread. Synchronize blocks the
// worker until the UI thread has run the call (from its main loop, a modal loop or a WaitFor)
// and rethrows on the worker what the call raised. WaitFor called on the UI thread keeps
// serving hand-overs, so waiting for a worker that synchronises never deadlocks.
//
// Suspend does not stop the thread wherever it is (POSIX offers no safe way to): it closes a
// gate at which the worker stops at its next checkpoint: Synchronize, Queue, Sleep, or an
// explicit CheckSuspended. A suspended worker thus raises no hand-over and makes no further
// timed step until Resume opens the gate. A thread that suspends itself stops at once.
//
// A subclass whose Execute uses the subclass's own members must stop the thread in its own
// destructor (Terminate, WaitFor): by the time ~TThread runs, those members are gone.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// Mapped to the thread's nice value; raising above normal needs privileges and is then ignored.
enum TThreadPriority : std::uint8_t {
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical
};

class TThread {
public:
    using TThreadMethod = std::function<void()>;
    using TThreadNotifyEvent = std::function<void(TThread* Sender)>;

    TThread();
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Creates a suspended thread object that runs `proc` and frees itself when done.
    static TThread* CreateAnonymousThread(std::function<void()> proc);
    // new T(args...) and Start: a thread that is not created suspended.
    template <class T, class... Args> static T* CreateStarted(Args&&... args)
    {
        T* thread = new T(std::forward<Args>(args)...);
        thread->Start();
        return thread;
    }

    // ---- Life cycle -------------------------------------------------------------------------

    // Runs Execute on a new thread. EThread when already started.
    void Start();
    // Asks Execute to end; Execute looks at Terminated.
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }
    bool Started() const { return FStarted; }
    // Execute has returned and OnTerminate has run.
    bool Finished() const { return FFinished; }
    // Waits until Finished and returns ReturnValue. On the UI thread hand-overs are served
    // meanwhile. EThread when the thread was never started, frees itself, or is the caller.
    int WaitFor();

    // Read by the worker when Execute ends; set it before Start.
    std::atomic<bool> FreeOnTerminate{false};
    // Runs on the UI thread (through Synchronize) after Execute.
    TThreadNotifyEvent OnTerminate;

    TThreadPriority Priority() const { return FPriority; }
    void SetPriority(TThreadPriority value);

    int ReturnValue() const { return FReturnValue; }
    // What escaped Execute, if anything.
    std::exception_ptr FatalException() const;

    // ---- Pausing ----------------------------------------------------------------------------

    void Suspend();
    void Resume(); // on a thread never started: Start
    bool Suspended() const;
    // Worker side: blocks while the gate is closed. Synchronize, Queue and Sleep call it.
    void CheckSuspended();

    // ---- Hand-over to the UI thread (from any thread) ---------------------------------------

    // Blocks until the UI thread has run `method`; exceptions come back to the caller. On the
    // UI thread it runs at once.
    void Synchronize(const TThreadMethod& method);
    static void Synchronize(TThread* thread, const TThreadMethod& method);
    // Runs `method` on the UI thread later, without waiting; at once on the UI thread.
    void Queue(TThreadMethod method);
    static void Queue(TThread* thread, TThreadMethod method);
    // Drops calls this thread queued that have not run yet.
    static void RemoveQueuedEvents(TThread* thread);

    // ---- The calling thread -----------------------------------------------------------------

    static bool CurrentThreadIsMain();
    // The TThread the caller runs in, or nullptr (the UI thread, foreign threads).
    static TThread* CurrentThread();
    // Sleeps on the current clock; a suspended TThread then stops at its gate.
    static void Sleep(std::int64_t ms);

protected:
    virtual void Execute() = 0;
    void SetReturnValue(int value) { FReturnValue = value; }

private:
    void Run();
    void ApplyPriority();

    std::thread FThread;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FFinished{false}; // written under the loop lock, see Run
    std::atomic<int> FReturnValue{0};
    std::atomic<TThreadPriority> FPriority{tpNormal};
    std::atomic<int> FTid{0};           // kernel thread id while running
    std::exception_ptr FFatalException; // written by the worker before FFinished

    mutable std::mutex FGateMutex;
    std::condition_variable FGate;
    bool FSuspended = false;
};

} // namespace platform

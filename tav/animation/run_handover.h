#pragma once

// The hand-over between an animation controller on the UI thread and the workers of its runs.
//
// Each run has its own worker. Stop asks the current worker to end; Start may then install a
// new one while the old one is still on its way out (the old one is retired, not waited for).
// Whether a worker has been asked to end is decided under one lock together with every change
// of the run state (Commit), and again on the UI thread before any event it hands over runs
// (Deliver), so a retired worker can neither change the new run nor raise an event for it.
// A handler may free the controller; the hand-over then touches nothing more of it.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/thread.h"

namespace tav {

class TRunHandover {
public:
    // IsPaused tells whether the current run is paused; it is read on the UI thread.
    explicit TRunHandover(std::function<bool()> IsPaused);
    ~TRunHandover();
    TRunHandover(const TRunHandover&) = delete;
    TRunHandover& operator=(const TRunHandover&) = delete;

    // ---- UI thread -----------------------------------------------------------------------------

    // Makes Worker the current one. The previous worker, unless finished, is retired: left to
    // end on its own. Finished retired workers are freed.
    void Install(std::unique_ptr<platform::TThread> Worker);
    platform::TThread* Current() const { return FCurrent.get(); }
    // Asks the current worker to end, applies Change under the lock, opens the worker's pause
    // gate so that it can end, and wakes it from a sleep.
    void StopCurrent(const std::function<void()>& Change);
    // Closes (Value true) or opens the current worker's pause gate together with Change.
    void SetPaused(bool Value, const std::function<void()>& Change);
    // Asks every worker to end, applies Change under the lock and waits for them all while the
    // hand-overs are served. The owner's destructor calls it before its members go.
    void EndAll(const std::function<void()>& Change);

    // Runs F under the run lock (a consistent view of the run state).
    template <class F> decltype(auto) Locked(F&& Fn) const
    {
        std::lock_guard lock(FRunLock);
        return Fn();
    }

    // ---- Worker side ---------------------------------------------------------------------------

    // Applies Change to the run state unless Worker has been asked to end (false then).
    bool Commit(platform::TThread& Worker, const std::function<void()>& Change);
    // Runs Action on the UI thread and waits for it, unless Worker has been asked to end; while
    // the run is paused the call waits for the release. Errors that Action raises are handled as
    // those of any event handler. BeforeAttempt runs on the worker before each attempt.
    // EvenIfStopped lets a worker that was asked to end deliver once more, as long as no newer
    // run has begun. False when Worker was asked to end.
    bool Deliver(platform::TThread& Worker, const std::function<void()>& Action,
                 const std::function<void()>& BeforeAttempt = nullptr, bool EvenIfStopped = false);
    // Sleeps Ms on the current clock; returns early when Worker is asked to end. Stops at the
    // pause gate afterwards.
    void Sleep(platform::TThread& Worker, std::int64_t Ms);

private:
    void Wake();

    std::function<bool()> FIsPaused;
    std::unique_ptr<platform::TThread> FCurrent;
    std::vector<std::unique_ptr<platform::TThread>> FRetired;
    // Workers whose hand-over is running a handler right now (UI thread only).
    std::vector<platform::TThread*> FInHandler;
    // Expires with the owner: tells a hand-over whether its handler freed it.
    std::shared_ptr<const bool> FAlive = std::make_shared<const bool>(true);
    bool FEnding = false; // UI thread only

    mutable std::mutex FRunLock;
    std::condition_variable FWake;
};

} // namespace tav

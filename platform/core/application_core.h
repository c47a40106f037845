#pragma once

// The application's event loop. One loop per process, run by the UI thread (the thread that
// started the process). It blocks until the earliest of: input from the UI backend, a posted
// message, a hand-over from a worker thread (Synchronize / Queue), the next timer deadline.
// Idle means blocked: nothing polls.
//
// Every handler the loop runs is guarded: EAbort ends it silently, any other exception goes
// to HandleException and the loop goes on.
//
// TApplicationCore is the part of the application object that knows no forms. The UI layer
// derives its TApplication (MainForm, CreateForm, Minimize, the error box) from it and
// overrides ShowException and Idle; constructing it makes it the current application.

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

#include "platform/core/event_source.h"

namespace platform {

using TExceptionEvent = std::function<void(const std::exception& E)>;

class TApplicationCore {
public:
    TApplicationCore();
    virtual ~TApplicationCore();
    TApplicationCore(const TApplicationCore&) = delete;
    TApplicationCore& operator=(const TApplicationCore&) = delete;

    // The application constructed last and still alive, or a plain default one.
    static TApplicationCore& Current();

    // ---- The loop (UI thread only) ----------------------------------------------------------

    // Serves events until Terminate.
    void Run();
    // Serves what is pending; when nothing is, blocks until something comes and serves it.
    void HandleMessage();
    // Serves everything pending without blocking. Timers fire at most once per call.
    void ProcessMessages();
    // A nested (modal) loop: serves events until `done()` or Terminated. `done` is checked after
    // each event served, so whatever makes it true must come through the loop (a handler, a
    // posted message, a hand-over) or call WakeUp. Returns done().
    bool RunNested(const std::function<bool()>& done);

    // Any thread: asks Run and nested loops to return.
    void Terminate();
    bool Terminated() const;

    // ---- Posted messages (any thread) -------------------------------------------------------

    // Runs `call` on the UI thread from the loop, after what was posted before it. `tag`
    // (usually the receiving object) lets RemovePosted drop calls whose target is gone.
    static void Post(std::function<void()> call, const void* tag = nullptr);
    static void RemovePosted(const void* tag);
    // Makes a blocked loop look again at its wait condition.
    static void WakeUp();

    // ---- Exceptions -------------------------------------------------------------------------

    // EAbort: nothing. Otherwise OnException when assigned, else ShowException.
    void HandleException(std::exception_ptr error);
    // For use inside a catch block.
    void HandleException() { HandleException(std::current_exception()); }
    // Runs `handler` with the loop's exception rule. False when it raised.
    bool RunHandler(const std::function<void()>& handler);

    TExceptionEvent OnException;

    // ---- The UI backend ---------------------------------------------------------------------

    // nullptr restores the condition-variable source.
    static void SetEventSource(std::shared_ptr<IEventSource> source);
    static std::shared_ptr<IEventSource> EventSource();

protected:
    // The default prints "ClassName: message" to standard error.
    virtual void ShowException(const std::exception& E);
    // Called each time before the loop blocks (painting, idle work).
    virtual void Idle() {}

private:
    bool ServePending(bool fireTimers);
    void Wait();

    TApplicationCore* previous_ = nullptr;
    struct State;
    std::unique_ptr<State> state_;
};

// The current application (TApplicationCore::Current()).
TApplicationCore& AppCore();

} // namespace platform

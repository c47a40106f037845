#pragma once

// Shared between the loop, TThread and TTimer; not part of the public interface.

#include <functional>
#include <optional>

#include "platform/core/clock.h"

namespace platform::detail {

// ---- Hand-overs from worker threads ---------------------------------------------------------

// Queues `call` for the UI thread and wakes the loop. With `wait` the caller blocks until the
// UI thread has run it and gets its exception rethrown.
void PostHandover(std::function<void()> call, const void* tag, bool wait);
// Drops queued (not waited-for) hand-overs with this tag.
void RemoveHandovers(const void* tag);
// UI thread: runs the hand-overs queued so far. True when any ran.
bool ServeHandovers();

// ---- Waiting for state that other threads change --------------------------------------------

// Applies `change` under the loop lock and wakes every waiter below.
void Signal(const std::function<void()>& change);
// Blocks until `done()` (evaluated under the loop lock). On the UI thread it keeps serving
// hand-overs meanwhile, so a worker that synchronises while we wait for it cannot deadlock.
void WaitServingHandovers(const std::function<bool()>& done);

// ---- Timers (UI thread only) ----------------------------------------------------------------

// Fires every timer due at `now`, each at most once. True when any fired.
bool FireDueTimers(ClockTime now);
std::optional<ClockTime> NextTimerDeadline();

bool IsMainThread();

} // namespace platform::detail

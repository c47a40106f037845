#pragma once

// Posted window-style messages: the target's Perform runs later on the UI thread, from the event
// loop, in posting order with the loop's other posted calls. A message whose target is freed
// before it is delivered is dropped.

#include <cstdint>

namespace platform {

class TComponent;

// From the UI thread it returns at once. From another thread it waits until the UI thread has
// taken note of the target (the caller must keep the target alive during the call); delivery
// still happens later.
void PostMessage(TComponent* target, std::uint32_t msg, std::intptr_t wparam = 0,
                 std::intptr_t lparam = 0);

} // namespace platform

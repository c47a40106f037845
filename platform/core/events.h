#pragma once

// The plain event type shared by every layer: a handler that only learns who raised it.

#include <functional>

namespace platform {

class TObject;
using TNotifyEvent = std::function<void(TObject* Sender)>;

} // namespace platform

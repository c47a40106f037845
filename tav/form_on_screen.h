#pragma once

// A window whose stored place lies off every monitor (one was unplugged, or the desktop's scale
// changed since) would open where nobody can reach it.

#include "platform/ui/forms.h"

namespace tav {

// Unless at least 32 x 32 pixels of Form lie on one monitor, centres it on the primary screen.
// Returns whether it moved.
bool BringOnScreen(platform::TCustomForm& Form);

} // namespace tav

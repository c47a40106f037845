#pragma once

// Dotted property paths ("Margins.Left"): the same rules as the control library's, so the
// fluent controllers use those functions.

#include "tav/animation/utils.h"

namespace kfx {

using tav::GetPropertyKind;
using tav::GetPropertyValue;
using tav::ResolvePropertyPath;
using tav::SetPropertyValue;

} // namespace kfx

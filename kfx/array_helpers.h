#pragma once

// The fluent framework's array helpers are the control library's, unchanged.

#include "tav/array_helpers.h"

namespace kfx {

template <typename T> using TArrayUtils = tav::TArrayUtils<T>;

} // namespace kfx

#pragma once

// The X resources a desktop publishes on the root window (RESOURCE_MANAGER, what xrdb loads).

#include <optional>
#include <string>

namespace platform::x11 {

// The value of Xft.dpi in a resource text ("Xft.dpi:\t192" lines); nothing when absent or not
// a positive number.
std::optional<double> XftDpiOf(const std::string& resources);

// Xft.dpi of the display SDL uses (DISPLAY); nothing when there is no X display or no value.
std::optional<double> DisplayXftDpi();

} // namespace platform::x11

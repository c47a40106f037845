#pragma once

// Shared between the desktop settings sources (platform/sys only).

#include <cstdint>
#include <string>

namespace platform::desktop {

std::string Lower(std::string text);
std::string Trim(const std::string& text);
std::uint32_t Rgb(int r, int g, int b); // 0x00BBGGRR, channels clamped
bool IsDarkBackground(int r, int g, int b);

// Dispatches the pending portal and GSettings change signals (without blocking) and returns
// how many have arrived in this process so far. Touches GLib only once a source was read.
unsigned long long PumpChangeSignals();

} // namespace platform::desktop

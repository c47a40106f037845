#pragma once

// The system accent colour: read from the desktop window manager's value, cached for 30
// seconds, and offered as is or moved into a middle brightness band.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/gfx/color.h"

namespace tav {

using platform::TColor;

enum class CAccentColor : std::uint8_t { None, Accent, AccentAdjust, AccentCustom };

// Public state of the accent cache.
extern bool ForceAccentRefresh;
extern TColor CustomAccentColor;
extern std::function<void()> OnAccentRefresh;

TColor GetAccentColor(CAccentColor Mode);
int GetColorBrightness(TColor Color, int Scale);
void RefreshAccentColor();

// Where the accent comes from: the DWM "AccentColor" value of the current user
// (Software\Microsoft\Windows\DWM\), or nothing when the key or value is missing. The default
// source returns nothing until the registry store is connected.
using AccentColorSource = std::function<std::optional<std::uint32_t>()>;
void SetAccentColorSource(AccentColorSource source);

// The clock the 30-second cache runs on (steady clock by default); tests pass a fake one.
using AccentClock = std::function<std::chrono::steady_clock::time_point()>;
void SetAccentClock(AccentClock clock);
// Forgets the cache, as at start-up.
void ResetAccentCache();

} // namespace tav

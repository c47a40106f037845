#pragma once

// The fluent framework's small shared types.

#include <cstdint>

#include "platform/core/reflection.h"

namespace kfx {

// The interaction state of a control.
enum class FXControlState : std::uint8_t { None, Hover, Press };
PLATFORM_ENUM(FXControlState, "None", "Hover", "Press")

// How the theme manager decides between dark and light.
enum class FXDarkSetting : std::uint8_t { Auto, ForceDark, ForceLight };
PLATFORM_ENUM(FXDarkSetting, "Auto", "ForceDark", "ForceLight")

// The kind of change a form reports to its OnThemeChange.
enum class FXThemeType : std::uint8_t { Redraw, Colorization, AppTheme };
PLATFORM_ENUM(FXThemeType, "Redraw", "Colorization", "AppTheme")

} // namespace kfx

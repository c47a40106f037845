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

// What a button looks like and does.
enum class FXButtonKind : std::uint8_t { Normal, Accent, Toggle, FlatToggle, Dropdown, Link, Flat };
PLATFORM_ENUM(FXButtonKind, "Normal", "Accent", "Toggle", "FlatToggle", "Dropdown", "Link", "Flat")

// Where an icon sits relative to its caption.
enum class FXDrawLayout : std::uint8_t { Left, Top, Right, Bottom };
PLATFORM_ENUM(FXDrawLayout, "Left", "Top", "Right", "Bottom")

// Placement along one axis.
enum class FXLayout : std::uint8_t { Beginning, Center, Ending };
PLATFORM_ENUM(FXLayout, "Beginning", "Center", "Ending")

// The extra line a button draws.
enum class FXDetailType : std::uint8_t { None, Underline, Outline };
PLATFORM_ENUM(FXDetailType, "None", "Underline", "Outline")

enum class FXCheckBoxState : std::uint8_t { Checked, Unchecked, Grayed };
PLATFORM_ENUM(FXCheckBoxState, "Checked", "Unchecked", "Grayed")

enum class FXProgressKind : std::uint8_t { Normal, Intermediate, Paused, Error };
PLATFORM_ENUM(FXProgressKind, "Normal", "Intermediate", "Paused", "Error")

// Which of its colours a panel is filled with.
enum class FXBackgroundColor : std::uint8_t { Background, Content };
PLATFORM_ENUM(FXBackgroundColor, "Background", "Content")

} // namespace kfx

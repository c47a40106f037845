#pragma once

// The system theme queries behind the start-up step: dark apps, high contrast and the Windows
// build tests. They read the registry store's mirror of the desktop's settings (brought up to
// date first) and never show a message: a missing or unreadable store gives the answers below.

#include <optional>
#include <string>

namespace tav {

// True when the Personalize key opened and the value exists; Flag is true when the value is
// not 1, and stays true when it cannot be read.
bool ReadPersonalizeFlag(const std::string& ValueName, bool& Flag);
// True unless "AppsUseLightTheme" is 1; true when it cannot be read.
bool AppsUseDarkTheme();
bool HighContrastActive();

// The build number we report (19045, Windows 10 22H2: every dark-mode path is open).
int WindowsBuildNumber();
// Lets tests stand in for another build; nullopt restores ours.
void OverrideWindowsBuildNumber(std::optional<int> build);

// Major version above 10, or 10.0 with at least this build.
bool BuildAtLeast(int Build);
bool DarkModeSupported();

// The start-up step. Windows draws nothing for us on Linux (menus, scroll bars and title bars
// are our own controls), so there is no dark mode to allow: the step only tells whether it
// would have allowed it (version 10.0 with a supported build).
bool ThemeApiStartup();

} // namespace tav

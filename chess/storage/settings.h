#pragma once

// The game's options and "settings.ini" in the data folder. The window owns one TSettings for
// the whole run: read once when it is created, written once when it closes, changed in between
// only by the settings dialog and the full-screen toggle.

#include <functional>
#include <string>

#include "chess/rules/game_host.h"

namespace chess {

inline constexpr const char* SettingsFileName = "settings.ini";
inline constexpr const char* DefaultTexturesFolder = ".\\Assets";
inline constexpr const char* SettingsErrorTitle = "Settings error";
inline constexpr const char* SettingsErrorText = "The app settings could not be loaded.";

struct TSettings {
    bool EnableAnimations = true;
    bool EnableSound = true;
    bool EnableHints = true;
    // Lives for one run only and is never stored: every start has it on.
    bool AutosaveGame = true;
    // A relative folder is taken relative to the current folder.
    std::string TexturesFolder = DefaultTexturesFolder;
    bool Fullscreen = false;
};

// Reads (Load) or writes "settings.ini": "Fullscreen" under "Application", then "Enable
// Animations", "Enable Sound Effects", "Textures Folder" and "Enable hints" under "Options",
// in this order. Booleans are 1 and 0; a missing or non-integer value keeps the current one.
// A stored "Fullscreen" of 1 switches to full screen through ToggleFullscreen, which sets
// Settings.Fullscreen itself (without a toggle the flag is set directly). Errors are raised.
void ProcessSettings(TSettings& Settings, const std::string& DataFolder, bool Load,
                     const std::function<void()>& ToggleFullscreen = {});

// The read at window creation: any error shows the settings error dialog through Host and
// keeps whatever was read before it.
void ReadSettingsAtStart(TSettings& Settings, const std::string& DataFolder, IGameHost& Host,
                         const std::function<void()>& ToggleFullscreen = {});

} // namespace chess

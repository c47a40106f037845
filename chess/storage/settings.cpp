/*
 * Reads or writes the options in settings.ini through the platform INI file. On a load, each key
 * is read with the current value as its default, and full screen is switched on through the
 * caller's toggle when one is given. On a save, all writes are batched between BeginUpdate and
 * UpdateFile. ReadSettingsAtStart wraps the load so that an exception becomes the settings error
 * dialog.
 */
#include "chess/storage/settings.h"

#include "platform/sys/ini_file.h"

namespace chess {
namespace {

constexpr const char* ApplicationSection = "Application";
constexpr const char* OptionsSection = "Options";

} // namespace

void ProcessSettings(TSettings& Settings, const std::string& DataFolder, bool Load,
                     const std::function<void()>& ToggleFullscreen)
{
    platform::TIniFile ini(DataFolder + SettingsFileName);
    if (Load) {
        // Acts only on a stored 1 while the flag is still false; the toggle sets the flag itself,
        // so without a toggle it is set here.
        if (ini.ReadBool(ApplicationSection, "Fullscreen", Settings.Fullscreen) &&
            !Settings.Fullscreen) {
            if (ToggleFullscreen)
                ToggleFullscreen();
            else
                Settings.Fullscreen = true;
        }
        Settings.EnableAnimations =
            ini.ReadBool(OptionsSection, "Enable Animations", Settings.EnableAnimations);
        Settings.EnableSound =
            ini.ReadBool(OptionsSection, "Enable Sound Effects", Settings.EnableSound);
        Settings.TexturesFolder =
            ini.ReadString(OptionsSection, "Textures Folder", Settings.TexturesFolder);
        Settings.EnableHints = ini.ReadBool(OptionsSection, "Enable hints", Settings.EnableHints);
    } else {
        ini.BeginUpdate(); // one replacement of the file, not one per key
        ini.WriteBool(ApplicationSection, "Fullscreen", Settings.Fullscreen);
        ini.WriteBool(OptionsSection, "Enable Animations", Settings.EnableAnimations);
        ini.WriteBool(OptionsSection, "Enable Sound Effects", Settings.EnableSound);
        ini.WriteString(OptionsSection, "Textures Folder", Settings.TexturesFolder);
        ini.WriteBool(OptionsSection, "Enable hints", Settings.EnableHints);
        ini.UpdateFile();
    }
}

void ReadSettingsAtStart(TSettings& Settings, const std::string& DataFolder, IGameHost& Host,
                         const std::function<void()>& ToggleFullscreen)
{
    try {
        ProcessSettings(Settings, DataFolder, true, ToggleFullscreen);
    } catch (const std::exception&) {
        // Keys read before the throw keep their new values; the rest keep what they had.
        Host.MakeError(SettingsErrorTitle, SettingsErrorText);
    }
}

} // namespace chess

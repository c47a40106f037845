/*
 * Answers the theme questions from the registry mirror and from fixed version numbers.
 * ReadPersonalizeFlag reads one Personalize value and AppsUseDarkTheme builds on it. The build
 * tests combine WindowsVersionNumber with a build number that tests can override, and
 * ThemeApiStartup chains the version range with DarkModeSupported.
 */
#include "tav/windows/theme_api.h"

#include "platform/sys/desktop_settings.h"
#include "platform/sys/registry.h"
#include "tav/windows.h"

#include <cmath>

namespace tav {
namespace {

std::optional<int>& BuildOverride()
{
    static std::optional<int> build;
    return build;
}

} // namespace

bool ReadPersonalizeFlag(const std::string& ValueName, bool& Flag)
{
    // Set before the try, so every early return leaves Flag true.
    Flag = true;
    try {
        platform::SyncIfChanged();
        platform::TRegistry registry(platform::KEY_READ);
        registry.SetRootKey(platform::HKEY_CURRENT_USER);
        if (!registry.OpenKeyReadOnly(
                "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize\\") ||
            !registry.ValueExists(ValueName))
            return false;
        Flag = registry.ReadInteger(ValueName) != 1;
        return true;
    } catch (...) {
        // A value of another type or an unreadable store: unread, Flag as it started.
        Flag = true;
        return false;
    }
}

bool AppsUseDarkTheme()
{
    bool flag = true;
    ReadPersonalizeFlag("AppsUseLightTheme", flag);
    return flag;
}

bool HighContrastActive()
{
    try {
        return platform::CurrentDesktopSettings().HighContrast;
    } catch (...) {
        return false;
    }
}

int WindowsBuildNumber() { return BuildOverride().value_or(19045); }

void OverrideWindowsBuildNumber(std::optional<int> build) { BuildOverride() = build; }

bool BuildAtLeast(int Build)
{
    const float version = WindowsVersionNumber();
    const int major = static_cast<int>(version);
    // Minor digit from the fraction: 10.0 gives minor 0 and passes to the build test, 10.1 gives
    // minor 1 and fails, and 11.0 passes on its major alone.
    const int minor = static_cast<int>(std::lround((version - float(major)) * 10.0f));
    return major > 10 || (major == 10 && minor == 0 && WindowsBuildNumber() >= Build);
}

bool DarkModeSupported()
{
    // Any listed build that is reached is enough. Because the test is at-least, this is true once
    // the build reaches 17763, the smallest in the list.
    for (const int build : {20348, 19045, 19044, 19043, 19042, 19041, 18363, 18362, 17763})
        if (BuildAtLeast(build))
            return true;
    return false;
}

bool ThemeApiStartup()
{
    const float version = WindowsVersionNumber();
    // The window from 9.95 to 10.05 accepts a 10.0 that was stored inexactly as a float.
    return version >= 9.95f && version < 10.05f && DarkModeSupported();
}

} // namespace tav

/*
 * Passes the three path expansions straight to the tav library and resolves a user shell folder by
 * reading its raw value from the current user's shell folder key, then expanding it.
 */
#include "kfx/files.h"

#include "kfx/registry.h"

namespace kfx {

std::string ExpandFolderPath(const std::string& text) { return tav::ExpandFolderPath(text); }
std::string ExpandShellPrefixes(const std::string& text) { return tav::ExpandShellPrefixes(text); }
std::string ExpandEnvironmentTokens(const std::string& text)
{
    return tav::ExpandEnvironmentTokens(text);
}

std::string UserShellFolder(TUserFolder folder)
{
    const char* valueName = tav::UserShellFolderValueName(folder);
    // A folder with no value name falls back to the expanded user profile path.
    if (!valueName)
        return ExpandFolderPath("%USERPROFILE%");
    return ExpandFolderPath(FXQuickReg::GetStringValue(
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell "
        "Folders",
        valueName));
}

} // namespace kfx

#pragma once

// Folder names to paths: "shell:" folder names and "%VARIABLE%" tokens in path texts, the
// current user's shell folders, and the per-application data folder below a company folder.
// Paths follow the platform rule that "\" and "/" are both separators, so the results may mix
// them ("/home/ann/.config\Tavrin Software\Chess\").

#include <cstdint>
#include <string>

namespace tav {

enum class TUserFolder : std::uint8_t {
    Profile,
    AppData,
    LocalAppData,
    Documents,
    Pictures,
    Desktop,
    Music,
    Videos,
    NetworkShortcuts,
    Recent,
    StartMenu,
    Startup,
    Downloads,
    Programs
};

enum class TAppDataKind : std::uint8_t { Local, Roaming, LocalLow };

std::string ExpandFolderPath(const std::string& text);
std::string ExpandShellPrefixes(const std::string& text);
std::string ExpandEnvironmentTokens(const std::string& text);
std::string UserShellFolder(TUserFolder folder);
// The User Shell Folders value a folder is kept under; nullptr for Profile.
const char* UserShellFolderValueName(TUserFolder folder);
// Ends in a backslash. With CreateFolders the folders are made (EInOutError when that fails).
std::string AppDataPath(const std::string& appName, const std::string& company, TAppDataKind kind,
                        bool createFolders);
std::string MakerAppDataPath(const std::string& appName, TAppDataKind kind, bool createFolders);

} // namespace tav

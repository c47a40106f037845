// The keys a new hive starts with: the current user's shell folders taken from the XDG user
// folders, the light/dark preference and the accent colour, and the machine's common folders.

#include "platform/sys/desktop_settings.h"
#include "platform/sys/environment.h"
#include "platform/sys/files.h"
#include "platform/sys/registry_store.h"
#include "platform/sys/user_files.h"

#include <cstdlib>

namespace platform::registry {
namespace {

// The Explorer branch under which both shell-folder keys are created.
const char* const ExplorerKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";

Value StringValue(const std::string& name, std::uint32_t type, const std::string& text)
{
    // Always stored through EncodeString, so REG_SZ and REG_EXPAND_SZ values share the same
    // NUL-terminated UTF-16LE form.
    return Value{name, type, EncodeString(text)};
}

Value DwordValue(const std::string& name, std::uint32_t v)
{
    // Four bytes, least significant first: 10 becomes 0a 00 00 00.
    return Value{name,
                 REG_DWORD,
                 {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                  static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)}};
}

// XDG_xxx_DIR entries of user-dirs.dirs: "$HOME/..." or an absolute path.
std::string UserDir(const std::string& fileText, const std::string& variable,
                    const std::string& fallback)
{
    const std::string home = HomeFolder();
    std::size_t pos = 0;
    // Scans line by line; the first line that starts with "VARIABLE=" and gives a usable path
    // decides the result.
    while (pos < fileText.size()) {
        std::size_t end = fileText.find('\n', pos);
        if (end == std::string::npos)
            end = fileText.size();
        std::string line = fileText.substr(pos, end - pos);
        pos = end + 1;
        // Trailing CR and spaces go, so files with CRLF endings still match.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.compare(0, variable.size() + 1, variable + "=") != 0)
            continue;
        std::string value = line.substr(variable.size() + 1);
        // One pair of surrounding quotes is removed.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME/Music" becomes home + "/Music". A value that neither starts with $HOME nor is
        // absolute is skipped, and a later line may still match.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        else if (value.empty() || value[0] != '/')
            continue;
        // Trailing slashes go, so "$HOME/" compares equal to home and takes the fallback.
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        // xdg-user-dirs sets a disabled folder to $HOME itself; fall back then.
        return value == home ? fallback : value;
    }
    // Empty or unreadable file text, or no usable line, gives the fallback.
    return fallback;
}

// A path below the home folder is kept unexpanded, the way Windows keeps "%USERPROFILE%\...".
std::string Unexpanded(const std::string& path)
{
    const std::string home = HomeFolder();
    // The prefix must end at a '/', so with home "/home/u", "/home/u2" stays as it is while
    // "/home/u/Music" becomes "%USERPROFILE%/Music". A home of "/" never matches.
    if (home.size() > 1 && path.compare(0, home.size(), home) == 0 &&
        (path.size() == home.size() || path[home.size()] == '/'))
        return "%USERPROFILE%" + path.substr(home.size());
    return path;
}

Key UserSeed()
{
    Key root("HKEY_CURRENT_USER");
    const std::string home = HomeFolder();
    std::string dirs;
    const std::string dirsFile = ConfigHomeFolder() + "/user-dirs.dirs";
    // A missing or unreadable user-dirs.dirs leaves dirs empty, so every XDG folder takes its
    // fallback.
    if (FileExists(dirsFile)) {
        try {
            dirs = ReadUserFile(dirsFile, MaxIniFileBytes);
        } catch (const Exception&) {
        }
    }
    const std::string data = DataHomeFolder();
    struct Folder {
        const char* valueName;
        std::string path;
    };
    const std::vector<Folder> folders = {
        {"AppData", ConfigHomeFolder()},
        {"Local AppData", data},
        {"Desktop", UserDir(dirs, "XDG_DESKTOP_DIR", home + "/Desktop")},
        {"Personal", UserDir(dirs, "XDG_DOCUMENTS_DIR", home + "/Documents")},
        {"My Pictures", UserDir(dirs, "XDG_PICTURES_DIR", home + "/Pictures")},
        {"My Music", UserDir(dirs, "XDG_MUSIC_DIR", home + "/Music")},
        {"My Video", UserDir(dirs, "XDG_VIDEOS_DIR", home + "/Videos")},
        {"{374DE290-123F-4565-9164-39C4925E467B}",
         UserDir(dirs, "XDG_DOWNLOAD_DIR", home + "/Downloads")},
        {"Templates", UserDir(dirs, "XDG_TEMPLATES_DIR", home + "/Templates")},
        {"Programs", data + "/applications"},
        {"Start Menu", data + "/applications"},
        {"Startup", ConfigHomeFolder() + "/autostart"},
        {"Recent", data + "/recent"},
        {"NetHood", data + "/network-shortcuts"},
        {"Cache", std::getenv("XDG_CACHE_HOME") && *std::getenv("XDG_CACHE_HOME")
                      ? std::string(std::getenv("XDG_CACHE_HOME"))
                      : home + "/.cache"},
    };
    Key& user = root.Create(SplitPath(std::string(ExplorerKey) + "\\User Shell Folders"));
    Key& shell = root.Create(SplitPath(std::string(ExplorerKey) + "\\Shell Folders"));
    for (const Folder& folder : folders) {
        // The same path is stored twice: REG_EXPAND_SZ with the home prefix unexpanded under User
        // Shell Folders, and REG_SZ with the full path under Shell Folders.
        user.SetValue(StringValue(folder.valueName, REG_EXPAND_SZ, Unexpanded(folder.path)));
        shell.SetValue(StringValue(folder.valueName, REG_SZ, folder.path));
    }

    const DesktopSettings desktop = ReadDesktopSettings();
    const bool dark = desktop.Dark;
    Key& personalize =
        root.Create(SplitPath("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"));
    // Both light-theme flags are 0 for a dark desktop and 1 otherwise.
    personalize.SetValue(DwordValue("AppsUseLightTheme", dark ? 0 : 1));
    personalize.SetValue(DwordValue("SystemUsesLightTheme", dark ? 0 : 1));
    personalize.SetValue(DwordValue("EnableTransparency", 1));

    // AccentColor is 0xAABBGGRR, ColorizationColor 0xAARRGGBB.
    Key& dwm = root.Create(SplitPath("Software\\Microsoft\\Windows\\DWM"));
    dwm.SetValue(DwordValue("AccentColor", DwmAccentValue(desktop.Accent)));
    const std::uint32_t a = desktop.Accent;
    // Swaps the lowest and third bytes of the accent and sets the top byte to 0xC4: a = 0x00112233
    // gives 0xC4332211.
    dwm.SetValue(DwordValue("ColorizationColor",
                            0xC4000000u | (a & 0xFF) << 16 | (a & 0xFF00) | (a >> 16 & 0xFF)));
    dwm.SetValue(DwordValue("ColorPrevalence", 0));

    // Created empty so that opening them succeeds from the start.
    root.Create(SplitPath("Software\\Classes"));
    root.Create(SplitPath("Environment"));
    return root;
}

Key MachineSeed()
{
    // The machine hive gets fixed system folders rather than values read from the environment.
    Key root("HKEY_LOCAL_MACHINE");
    const std::string programData = ProgramDataFolder();
    Key& shell = root.Create(
        SplitPath("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"));
    shell.SetValue(StringValue("Common AppData", REG_SZ, programData));
    shell.SetValue(StringValue("Common Programs", REG_SZ, "/usr/share/applications"));
    shell.SetValue(StringValue("Common Start Menu", REG_SZ, "/usr/share/applications"));
    shell.SetValue(StringValue("Common Startup", REG_SZ, "/etc/xdg/autostart"));
    shell.SetValue(StringValue("Common Desktop", REG_SZ, "/usr/share/desktop-directories"));

    Key& version = root.Create(SplitPath("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"));
    version.SetValue(StringValue("ProductName", REG_SZ, "Linux"));
    version.SetValue(StringValue("CurrentVersion", REG_SZ, "6.3"));
    version.SetValue(DwordValue("CurrentMajorVersionNumber", 10));
    version.SetValue(DwordValue("CurrentMinorVersionNumber", 0));

    root.Create(SplitPath("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
    // The WOW6432Node copy is where Resolve sends the 32-bit view of SOFTWARE, so both views start
    // with an Uninstall key.
    root.Create(SplitPath("SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
    root.Create(SplitPath("SOFTWARE\\Classes"));
    root.Create(SplitPath("SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current"));
    return root;
}

} // namespace

Key SeedTree(HiveFile hive)
{
    // The Users hive, and any hive value not listed, gets a tree holding only an empty .DEFAULT
    // key.
    switch (hive) {
    case HiveFile::CurrentUser:
        return UserSeed();
    case HiveFile::LocalMachine:
        return MachineSeed();
    case HiveFile::Users:
        break;
    }
    Key users("HKEY_USERS");
    users.Create({".DEFAULT"});
    return users;
}

} // namespace platform::registry

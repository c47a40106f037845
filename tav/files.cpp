/*
 * Turns folder texts into paths. "shell:" names become values read from the Shell Folders registry
 * keys, machine-wide first and then per-user. %NAME% tokens become environment variables; shell
 * prefixes are expanded first, so tokens inside registry values get expanded too. UserShellFolder
 * reads a folder's User Shell Folders value and expands it. AppDataPath picks a base folder by
 * Windows version and kind, then appends the company and application folders and can create them.
 */
#include "tav/files.h"

#include "platform/core/exceptions.h"
#include "platform/sys/environment.h"
#include "platform/sys/files.h"
#include "platform/sys/registry.h"
#include "tav/registry.h"
#include "tav/windows.h"

namespace tav {
namespace {

// Only ASCII letters are lowered, byte for byte, so the result keeps the input's length. An index
// found in the lowered copy therefore points at the same place in the original, which both replace
// helpers rely on.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Every occurrence, ignoring case; replaced text is not scanned again.
std::string ReplaceAllIgnoreCase(const std::string& text, const std::string& pattern,
                                 const std::string& replacement)
{
    // An empty pattern would match at every position without moving the scan forward, so the text
    // is returned unchanged.
    if (pattern.empty())
        return text;
    const std::string lowerText = Lower(text), lowerPattern = Lower(pattern);
    std::string result;
    std::size_t pos = 0;
    // Matches are searched in the lowered original, never in result, so a replacement containing
    // the pattern is not matched again: replacing "a" by "aa" in "A-a" gives "aa-aa".
    for (std::size_t hit = lowerText.find(lowerPattern); hit != std::string::npos;
         hit = lowerText.find(lowerPattern, pos)) {
        result.append(text, pos, hit - pos);
        result += replacement;
        pos = hit + pattern.size();
    }
    result.append(text, pos, std::string::npos);
    return result;
}

std::string ReplaceFirstIgnoreCase(const std::string& text, const std::string& pattern,
                                   const std::string& replacement)
{
    const std::size_t hit = Lower(text).find(Lower(pattern));
    if (pattern.empty() || hit == std::string::npos)
        return text;
    return text.substr(0, hit) + replacement + text.substr(hit + pattern.size());
}

std::string ExpandFromKey(std::string text, platform::HKEY hive, const std::string& key)
{
    platform::TRegistry registry(platform::KEY_READ);
    registry.SetRootKey(hive);
    if (!registry.OpenKeyReadOnly(key))
        return text;
    for (const std::string& name : registry.GetValueNames()) {
        // Only the "shell:name" part is replaced: with value "C:\Docs" under name Personal,
        // "shell:personal\Work" becomes "C:\Docs\Work". Text is lowered afresh on each pass, so
        // later names also see what earlier values put in.
        const std::string prefix = "shell:" + Lower(name);
        if (Lower(text).find(prefix) == std::string::npos)
            continue;
        std::string value;
        try {
            value = registry.ReadString(name);
        } catch (const platform::Exception&) {
            continue; // not a string: nothing to put in
        }
        text = ReplaceAllIgnoreCase(text, prefix, value);
    }
    return text;
}

// Profile has no value under User Shell Folders and gets nullptr, as does any value outside the
// enumerators.
const char* ValueNameOf(TUserFolder folder)
{
    switch (folder) {
    case TUserFolder::Profile:
        return nullptr;
    case TUserFolder::AppData:
        return "AppData";
    case TUserFolder::LocalAppData:
        return "Local AppData";
    case TUserFolder::Documents:
        return "Personal";
    case TUserFolder::Pictures:
        return "My Pictures";
    case TUserFolder::Desktop:
        return "Desktop";
    case TUserFolder::Music:
        return "My Music";
    case TUserFolder::Videos:
        return "My Video";
    case TUserFolder::NetworkShortcuts:
        return "NetHood";
    case TUserFolder::Recent:
        return "Recent";
    case TUserFolder::StartMenu:
        return "Start Menu";
    case TUserFolder::Startup:
        return "Startup";
    case TUserFolder::Downloads:
        return "{374DE290-123F-4565-9164-39C4925E467B}";
    case TUserFolder::Programs:
        return "Programs";
    }
    return nullptr;
}

void MakeFolder(const std::string& path)
{
    if (platform::DirectoryExists(path))
        return;
    if (!platform::ForceDirectories(path))
        throw platform::EInOutError("Unable to create directory \"" + path + "\"");
}

} // namespace

std::string ExpandFolderPath(const std::string& text)
{
    return ExpandEnvironmentTokens(ExpandShellPrefixes(text));
}

std::string ExpandShellPrefixes(const std::string& text)
{
    // The early exit looks for lowercase "shell:" only. The machine-wide key runs first, and a
    // name replaced there is gone before the per-user key is read, so the per-user value for it is
    // not used.
    if (text.find("shell:") == std::string::npos)
        return text;
    std::string result =
        ExpandFromKey(text, platform::HKEY_LOCAL_MACHINE,
                      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\");
    return ExpandFromKey(result, platform::HKEY_CURRENT_USER,
                         "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\");
}

std::string ExpandEnvironmentTokens(const std::string& text)
{
    std::string result = text;
    std::size_t scan = 0;
    for (;;) {
        const std::size_t open = text.find('%', scan);
        if (open == std::string::npos)
            return result;
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos)
            return result;
        // For "%A%B%" the first pass takes token "%A%" and restarts at the second "%", so the next
        // token is "%B%".
        const std::string token = text.substr(open, close - open + 1);
        const std::string name = token.substr(1, token.size() - 2);
        const std::string value = platform::GetEnvironmentVariable(name);
        // An unset or empty variable leaves its token in the text, so "%NOSUCH%\x" comes back
        // unchanged.
        if (!value.empty())
            result = ReplaceFirstIgnoreCase(result, token, value);
        scan = close; // the closing sign may open the next token
    }
}

const char* UserShellFolderValueName(TUserFolder folder) { return ValueNameOf(folder); }

std::string UserShellFolder(TUserFolder folder)
{
    const char* valueName = ValueNameOf(folder);
    if (!valueName)
        return ExpandFolderPath("%USERPROFILE%");
    TWinRegistry registry;
    return ExpandFolderPath(registry.GetStringValue(
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell "
        "Folders",
        valueName));
}

std::string AppDataPath(const std::string& appName, const std::string& company, TAppDataKind kind,
                        bool createFolders)
{
    std::string path;
    // Before version 6.0 the path comes from SYSTEMDRIVE and the user name, and kind is not used.
    if (WindowsVersionNumber() < 6.0f) {
        path = ExpandEnvironmentTokens("%SYSTEMDRIVE%") + "\\Documents and Settings\\" +
               CurrentUserName() + "\\Application Data\\";
    } else {
        switch (kind) {
        case TAppDataKind::Local:
            path = ExpandFolderPath("%LOCALAPPDATA%\\");
            break;
        case TAppDataKind::Roaming:
            path = ExpandFolderPath("%APPDATA%\\");
            break;
        case TAppDataKind::LocalLow:
            path = ExpandFolderPath("%userprofile%\\AppData\\LocalLow\\");
            break;
        }
    }
    // For company "Maker" and app "Game" the path gets "Maker\Game\", each level made in turn when
    // createFolders is set. An empty company adds no level.
    if (!company.empty()) {
        path += company + "\\";
        if (createFolders)
            MakeFolder(path);
    }
    path += appName + "\\";
    if (createFolders)
        MakeFolder(path);
    return path;
}

std::string MakerAppDataPath(const std::string& appName, TAppDataKind kind, bool createFolders)
{
    return AppDataPath(appName, "Tavrin Software", kind, createFolders);
}

} // namespace tav

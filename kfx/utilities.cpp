/*
 * Provides helpers used across the fluent controls: reading the desktop's dark setting and accent
 * from the registry, channel arithmetic on colours, opening a file through the shell, and finding
 * a file's size. Registry reads fall back to light and to a fixed accent when the key or value is
 * missing or any exception is thrown. The colour helpers clamp each channel to 0..255. GetFileSize
 * accepts a plain path or a name pattern with * and ?.
 */
#include "kfx/utilities.h"

#include "kfx/registry.h"
#include "platform/sys/desktop_settings.h"
#include "platform/sys/registry.h"
#include "tav/windows.h"
#include "tav/windows_process.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <vector>

namespace kfx {

namespace fs = std::filesystem;

namespace {

// The accent used when the registry has none or cannot be read.
constexpr TColor kDefaultAccent = 0xD77800;

// Keeps channel arithmetic in range: 240 + 50 gives 255 and 20 - 30 gives 0.
std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

} // namespace

bool SystemDarkTheme()
{
    try {
        platform::SyncIfChanged();
        platform::TRegistry registry(platform::KEY_READ);
        registry.SetRootKey(platform::HKEY_CURRENT_USER);
        // Dark only when the key opens, the value exists and it is not 1; for example, 0 means
        // dark, and a missing value means light.
        return registry.OpenKeyReadOnly(
                   "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize\\") &&
               registry.ValueExists("AppsUseLightTheme") &&
               registry.ReadInteger("AppsUseLightTheme") != 1;
    } catch (...) {
        return false;
    }
}

TColor SystemAccentColor(bool Brighten)
{
    TColor result = kDefaultAccent;
    try {
        platform::SyncIfChanged();
        platform::TRegistry registry(platform::KEY_READ);
        registry.SetRootKey(platform::HKEY_CURRENT_USER);
        if (registry.OpenKeyReadOnly("Software\\Microsoft\\Windows\\DWM\\") &&
            registry.ValueExists("AccentColor"))
            // Masked, not a remainder by 0xFF000000: any alpha byte goes.
            result =
                static_cast<TColor>(ReadUnsignedInteger(registry, "AccentColor") & 0x00FFFFFFu);
    } catch (...) {
        result = kDefaultAccent;
    }
    // With Brighten, each channel is raised by 50 and clamped.
    return Brighten ? ChangeColorLight(result, 50) : result;
}

float WindowsVersionNumber() { return tav::WindowsVersionNumber(); }

TColor ChangeColorLight(TColor Color, int Amount)
{
    const TColor c = platform::ColorToRGB(Color);
    return platform::RGB(Clamp(platform::GetRValue(c) + Amount),
                         Clamp(platform::GetGValue(c) + Amount),
                         Clamp(platform::GetBValue(c) + Amount));
}

TColor ColorBlend(TColor FromColor, TColor ToColor, int Alpha)
{
    // Alpha 0 keeps the from colour and 255 gives the to colour; from 0 to 255 with alpha 128
    // gives 0 + 255 * 128 / 255 = 128.
    auto channel = [Alpha](int from, int to) { return Clamp(from + (to - from) * Alpha / 255); };
    return platform::RGB(channel(platform::GetRValue(FromColor), platform::GetRValue(ToColor)),
                         channel(platform::GetGValue(FromColor), platform::GetGValue(ToColor)),
                         channel(platform::GetBValue(FromColor), platform::GetBValue(ToColor)));
}

int GetColorLuminance(TColor Color)
{
    // The plain mean of the channels, truncated: (255, 128, 0) gives 127.
    return static_cast<int>(
        (platform::GetRValue(Color) + platform::GetGValue(Color) + platform::GetBValue(Color)) /
        3.0);
}

TColor GetColorGrayscale(TColor Color)
{
    const TColor c = platform::ColorToRGB(Color);
    const int m = (platform::GetRValue(c) + platform::GetGValue(c) + platform::GetBValue(c)) / 3;
    return platform::RGB(Clamp(m), Clamp(m), Clamp(m));
}

TColor GetContrastBackground(TColor Color)
{
    // Luminance up to 150 counts as dark and gets a light colour; anything above gets a dark one.
    return GetColorLuminance(Color) <= 150 ? 0xF3F3F3 : 0x202020;
}

void ShellOpen(const std::string& FileName, const std::string& Parameters)
{
    tav::ShellRun(FileName, true, Parameters, std::string(), false);
}

std::int64_t GetFileSize(const std::string& Path)
{
    std::string path = Path;
    // Backslashes become forward slashes; an empty path gives -1.
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty())
        return -1;
    std::error_code error;
    const fs::path full(path);
    const std::string pattern = full.filename().string();
    // A name without * or ? is one file: its size, or -1 when it is not a regular file or cannot
    // be read.
    if (pattern.find_first_of("*?") == std::string::npos) {
        if (!fs::is_regular_file(full, error))
            return -1;
        const auto size = fs::file_size(full, error);
        return error ? -1 : static_cast<std::int64_t>(size);
    }
    // A bare pattern is searched in the current directory.
    const fs::path folder = full.has_parent_path() ? full.parent_path() : fs::path(".");
    // Only "*" and "?" are wildcards; brackets are plain characters of a name.
    std::string glob;
    for (const char c : pattern) {
        // Escaping [ stops fnmatch from reading a bracket set, so "log[1]*.txt" matches names that
        // start with "log[1]".
        if (c == '[')
            glob += '\\';
        glob += c;
    }
    std::vector<fs::path> matches;
    // The scan stops at the first directory error and keeps what it has matched so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // With FNM_PERIOD a leading dot must be matched explicitly, so "*" skips names beginning
        // with a dot.
        if (::fnmatch(glob.c_str(), name.c_str(), FNM_PERIOD) == 0 && it->is_regular_file(error))
            matches.push_back(it->path());
    }
    // Directory order is arbitrary; the first by name keeps the answer stable.
    std::sort(matches.begin(), matches.end());
    // Returns the first match by name whose size can be read, or -1 after them all.
    for (const fs::path& match : matches) {
        const auto size = fs::file_size(match, error);
        if (!error)
            return static_cast<std::int64_t>(size);
    }
    return -1;
}

} // namespace kfx

/*
 * Reads the desktop's look from several sources and merges them so that, field by field, the first
 * source that answers wins, giving a DesktopSettings. Each reader turns its source into a
 * DesktopReading. ReadDesktopSettings uses either the fake INI alone or the chain portal,
 * GSettings, kdeglobals and GTK, filling gaps with FillFrom. SyncIfChanged first takes a cheap
 * Signature of environment variables, file stamps and a change counter. Only when that signature
 * differs does it read again, mirror two values into the registry and call the listener. All
 * cached state sits in one mutex-guarded SyncState.
 */
#include "platform/sys/desktop_settings.h"

#include "platform/sys/desktop_settings_internal.h"
#include "platform/sys/environment.h"
#include "platform/sys/files.h"
#include "platform/sys/registry.h"
#include "platform/sys/user_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace platform {

// Only empty fields are taken from `later`, so the earlier source wins each field. Wallpaper and
// WallpaperStyle move together, so a style is never paired with another source's path.
void DesktopReading::FillFrom(const DesktopReading& later)
{
    if (!Dark)
        Dark = later.Dark;
    if (!Accent)
        Accent = later.Accent;
    if (!HighContrast)
        HighContrast = later.HighContrast;
    if (!Wallpaper) {
        Wallpaper = later.Wallpaper;
        WallpaperStyle = later.WallpaperStyle;
    }
}

namespace desktop {

// The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative values.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Strips spaces, tabs, CR and LF from both ends; empty or all-whitespace input gives "". For
// example " a b \r" gives "a b".
std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Packs as 0x00BBGGRR, clamping each channel to 0..255: Rgb(0,120,215) is 0xD77800, the default
// accent.
std::uint32_t Rgb(int r, int g, int b)
{
    auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return c(r) | c(g) << 8 | c(b) << 16;
}

// For example (40,40,40) gives 40 and counts as dark, while (239,240,241) gives about 239.8 and
// counts as light.
bool IsDarkBackground(int r, int g, int b)
{
    // Rec. 601 luma; a window background below the middle reads as a dark scheme.
    return 0.299 * r + 0.587 * g + 0.114 * b < 128.0;
}

} // namespace desktop

namespace {

using desktop::Lower;
using desktop::Trim;

// key=value lines by section ("" before the first header); keys lower-cased.
struct IniLine {
    // Written without the brackets and kept in its original case, unlike the key.
    std::string section;
    std::string key;
    std::string value;
};

// A missing file, or any exception while checking or reading it, yields no lines, so the source
// simply does not answer. Lines split on LF only; Trim removes the CR of CRLF files.
std::vector<IniLine> ReadIniLines(const std::string& path)
{
    std::vector<IniLine> lines;
    std::string text;
    try {
        if (!FileExists(path))
            return lines;
        text = ReadUserFile(path, MaxIniFileBytes);
    } catch (...) {
        return lines;
    }
    std::string section;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trim(text.substr(pos, end - pos));
        // On a last line without LF, pos becomes size()+1, which ends the loop.
        pos = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        // The split is at the first '=', so a value may contain '='; "Wallpaper=/a=b.png" gives
        // the key "wallpaper" and the value "/a=b.png". Lines without '=' are skipped.
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        lines.push_back({section, Lower(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1))});
    }
    return lines;
}

// Matched case-insensitively. Any other word, including "", gives nullopt, so the caller leaves
// the field unanswered.
std::optional<bool> ParseFlag(const std::string& text)
{
    const std::string v = Lower(text);
    if (v == "1" || v == "true" || v == "yes" || v == "on")
        return true;
    if (v == "0" || v == "false" || v == "no" || v == "off")
        return false;
    return std::nullopt;
}

// "#RRGGBB" (or without the "#").
std::optional<std::uint32_t> ParseHexColor(std::string text)
{
    if (!text.empty() && text[0] == '#')
        text.erase(0, 1);
    if (text.size() != 6 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    // After the check, exactly six hex digits remain. "#0078D7" gives r=0x00, g=0x78, b=0xD7,
    // which Rgb repacks as 0xD77800.
    const unsigned long v = std::strtoul(text.c_str(), nullptr, 16);
    return desktop::Rgb(int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF));
}

// "r,g,b" as KDE writes colours.
std::optional<std::array<int, 3>> ParseTriple(const std::string& text)
{
    // Needs exactly three comma-separated decimal parts, each 1 to 3 digits after trimming and at
    // most 255. The digit limit keeps stoi in range. "1,2" fails on the missing comma; "1,2,3,4"
    // fails because the last part, "3,4", runs to the end.
    std::array<int, 3> rgb{};
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = i < 2 ? text.find(',', pos) : text.size();
        if (end == std::string::npos)
            return std::nullopt;
        const std::string part = Trim(text.substr(pos, end - pos));
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
        rgb[i] = std::stoi(part);
        if (rgb[i] > 255)
            return std::nullopt;
        pos = end + 1;
    }
    return rgb;
}

std::string FakePath()
{
    // An unset variable and an empty value both give "", which means no override.
    const char* value = std::getenv("PLATFORM_DESKTOP_SETTINGS");
    return value ? value : "";
}

std::string KdeGlobalsPath() { return ConfigHomeFolder() + "/kdeglobals"; }
std::string GtkSettingsPath() { return ConfigHomeFolder() + "/gtk-3.0/settings.ini"; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Sources

DesktopReading ReadDesktopIniFake(const std::string& path)
{
    // Keys count in any section, and a later valid line replaces an earlier one. Unknown scheme
    // words and malformed colours or flags leave the field unanswered rather than setting a
    // default.
    DesktopReading r;
    for (const IniLine& line : ReadIniLines(path)) {
        if (line.key == "colorscheme") {
            const std::string v = Lower(line.value);
            if (v == "dark" || v == "prefer-dark")
                r.Dark = true;
            else if (v == "light" || v == "prefer-light" || v == "default")
                r.Dark = false;
        } else if (line.key == "accentcolor") {
            if (auto c = ParseHexColor(line.value))
                r.Accent = c;
        } else if (line.key == "highcontrast") {
            if (auto f = ParseFlag(line.value))
                r.HighContrast = f;
        } else if (line.key == "wallpaper") {
            r.Wallpaper = line.value;
        } else if (line.key == "wallpaperstyle") {
            r.WallpaperStyle = line.value;
        }
    }
    return r;
}

// Only two keys are read. The window background decides Dark through IsDarkBackground; this source
// never answers high contrast or wallpaper.
DesktopReading ReadDesktopKdeGlobals()
{
    DesktopReading r;
    for (const IniLine& line : ReadIniLines(KdeGlobalsPath())) {
        if (line.section == "General" && line.key == "accentcolor") {
            if (auto rgb = ParseTriple(line.value))
                r.Accent = desktop::Rgb((*rgb)[0], (*rgb)[1], (*rgb)[2]);
        } else if (line.section == "Colors:Window" && line.key == "backgroundnormal") {
            if (auto rgb = ParseTriple(line.value))
                r.Dark = desktop::IsDarkBackground((*rgb)[0], (*rgb)[1], (*rgb)[2]);
        }
    }
    return r;
}

// Theme names containing "dark" or "highcontrast" can only set those fields to true. The
// prefer-dark flag applies only while Dark is still unset, so a dark theme name wins over
// prefer-dark-theme=0 in either order.
DesktopReading ReadDesktopGtk()
{
    DesktopReading r;
    if (const char* theme = std::getenv("GTK_THEME"); theme && *theme) {
        const std::string name = Lower(theme);
        if (name.find("dark") != std::string::npos)
            r.Dark = true;
        if (name.find("highcontrast") != std::string::npos)
            r.HighContrast = true;
    }
    for (const IniLine& line : ReadIniLines(GtkSettingsPath())) {
        if (line.section != "Settings")
            continue;
        if (line.key == "gtk-application-prefer-dark-theme") {
            if (auto f = ParseFlag(line.value); f && !r.Dark)
                r.Dark = *f;
        } else if (line.key == "gtk-theme-name") {
            const std::string name = Lower(line.value);
            if (name.find("dark") != std::string::npos)
                r.Dark = true;
            if (name.find("highcontrast") != std::string::npos && !r.HighContrast)
                r.HighContrast = true;
        }
    }
    return r;
}

// With "none", merged stays empty and every field takes the DesktopSettings default.
DesktopSettings ReadDesktopSettings()
{
    const std::string fake = FakePath();
    DesktopReading merged;
    if (fake == "none") {
    } else if (!fake.empty()) {
        merged = ReadDesktopIniFake(fake);
    } else {
        merged = ReadDesktopPortal();
        merged.FillFrom(ReadDesktopGSettings());
        merged.FillFrom(ReadDesktopKdeGlobals());
        merged.FillFrom(ReadDesktopGtk());
    }
    DesktopSettings s;
    s.Dark = merged.Dark.value_or(s.Dark);
    s.Accent = merged.Accent.value_or(s.Accent);
    s.HighContrast = merged.HighContrast.value_or(s.HighContrast);
    s.Wallpaper = merged.Wallpaper.value_or("");
    // The style is dropped when there is no wallpaper path, so it never appears on its own.
    s.WallpaperStyle = s.Wallpaper.empty() ? "" : merged.WallpaperStyle.value_or("");
    return s;
}

// ---------------------------------------------------------------------------------------------
// Watching for changes

namespace {

// A missing file keeps the default stamp, so a file appearing or vanishing changes the signature.
// Inode and size also catch a replacement that keeps the same modification time.
struct FileStamp {
    bool exists = false;
    long long seconds = 0, nanoseconds = 0, size = 0;
    unsigned long long inode = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp Stamp(const std::string& path)
{
    FileStamp s;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return s;
    s.exists = true;
    s.seconds = st.st_mtim.tv_sec;
    s.nanoseconds = st.st_mtim.tv_nsec;
    s.size = st.st_size;
    s.inode = st.st_ino;
    return s;
}

// Everything whose change may change the answer.
struct Signature {
    std::string fake;
    std::string gtkTheme;
    std::vector<FileStamp> files;
    unsigned long long changes = 0; // portal signals and GSettings "changed" signals
    bool operator==(const Signature&) const = default;
};

// Follows ReadDesktopSettings' choice of sources. With "none" only the variable counts; with a
// fake path only that file's stamp; otherwise GTK_THEME, the signal counter and the stamps of four
// files.
Signature TakeSignature()
{
    Signature s;
    s.fake = FakePath();
    if (s.fake == "none")
        return s;
    if (!s.fake.empty()) {
        s.files.push_back(Stamp(s.fake));
        return s;
    }
    const char* theme = std::getenv("GTK_THEME");
    s.gtkTheme = theme ? theme : "";
    s.changes = desktop::PumpChangeSignals();
    const std::string config = ConfigHomeFolder();
    for (const std::string& path : {config + "/dconf/user", config + "/glib-2.0/settings/keyfile",
                                    KdeGlobalsPath(), GtkSettingsPath()})
        s.files.push_back(Stamp(path));
    return s;
}

// Shared by every thread and guarded by mutex. Signature and settings stay empty until the first
// sync, and again after ResetDesktopSettingsState, so the next sync then counts as a first one.
struct SyncState {
    std::mutex mutex;
    std::optional<Signature> signature;
    std::optional<DesktopSettings> settings;
    std::function<void()> listener;
    int mirrorWrites = 0;
};

// A function-local static, so it is built once, on first use, even with several threads.
SyncState& State()
{
    static SyncState state;
    return state;
}

const char* const PersonalizeKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
const char* const DwmKey = "Software\\Microsoft\\Windows\\DWM";

// Writes the value when it is missing or differs. True when it wrote.
bool MirrorValue(const char* key, const char* name, std::uint32_t value)
{
    // Opens the key under HKEY_CURRENT_USER, creating it when missing. A value of another type is
    // overwritten. The compare goes through uint32_t so that a DWM value above 0x7FFFFFFF, stored
    // as a negative int, still matches.
    TRegistry registry(KEY_ALL_ACCESS);
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(key, true))
        return false;
    if (registry.ValueExists(name) && registry.GetDataType(name) == rdInteger &&
        static_cast<std::uint32_t>(registry.ReadInteger(name)) == value)
        return false;
    registry.WriteInteger(name, static_cast<int>(value));
    return true;
}

// Each bool adds 0 or 1. An exception skips any later write, so the count covers only the writes
// made before it.
int Mirror(const DesktopSettings& s)
{
    int writes = 0;
    try {
        // The inverse of Dark: 0 for dark, 1 for light.
        writes += MirrorValue(PersonalizeKey, "AppsUseLightTheme", s.Dark ? 0 : 1);
        writes += MirrorValue(DwmKey, "AccentColor", DwmAccentValue(s.Accent));
    } catch (...) {
        // An unwritable store keeps its values; the next change tries again.
    }
    return writes;
}

} // namespace

// The listener is copied under the lock and called after the lock is released. A listener that
// calls back into this file therefore does not block on the non-recursive mutex.
bool SyncIfChanged()
{
    std::function<void()> notify;
    bool changed = false;
    {
        SyncState& state = State();
        std::lock_guard lock(state.mutex);
        try {
            Signature signature = TakeSignature();
            // The cheap path: an unchanged signature skips the read, the mirror and the listener.
            if (state.signature && *state.signature == signature)
                return false;
            if (signature.fake == "none") {
                // Desktop reads are off: the registry keeps whatever it holds.
                state.signature = std::move(signature);
                // The signature is still stored, so leaving "none" later changes it and triggers a
                // read; the listener is not called here.
                state.settings = DesktopSettings{};
                return false;
            }
            // Stored before the read, so a read that throws is not retried until the signature
            // changes again.
            state.signature = std::move(signature);
            const DesktopSettings fresh = ReadDesktopSettings();
            // A change needs a previous answer, so the first read mirrors but never notifies.
            changed = state.settings && !(*state.settings == fresh);
            if (!state.settings || changed)
                state.mirrorWrites += Mirror(fresh);
            state.settings = fresh;
            if (changed)
                notify = state.listener;
        } catch (...) {
            // Any exception is swallowed and the last settings stay as they were.
            return false;
        }
    }
    if (notify)
        notify();
    return changed;
}

// Syncs, then reads under a second lock; another thread may sync in between, so the result is the
// newest answer at that moment. A failed first sync gives the defaults.
DesktopSettings CurrentDesktopSettings()
{
    SyncIfChanged();
    SyncState& state = State();
    std::lock_guard lock(state.mutex);
    return state.settings.value_or(DesktopSettings{});
}

void SetDesktopChangeListener(std::function<void()> listener)
{
    SyncState& state = State();
    std::lock_guard lock(state.mutex);
    state.listener = std::move(listener);
}

// The listener is kept; only what the syncs saw is forgotten.
void ResetDesktopSettingsState()
{
    SyncState& state = State();
    std::lock_guard lock(state.mutex);
    state.signature.reset();
    state.settings.reset();
    state.mirrorWrites = 0;
}

int DesktopMirrorWrites()
{
    SyncState& state = State();
    std::lock_guard lock(state.mutex);
    return state.mirrorWrites;
}

} // namespace platform

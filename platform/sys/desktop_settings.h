#pragma once

// What the desktop says about its look: dark or light, the accent colour, high contrast and the
// wallpaper. Each field comes from the first source that answers, in this order:
//
//   1. PLATFORM_DESKTOP_SETTINGS: "none" turns every desktop read off; a file path names a small
//      INI file that stands in for the desktop (keys ColorScheme, AccentColor=#RRGGBB,
//      HighContrast, Wallpaper, in any section). Either way no other source is asked.
//   2. The XDG settings portal (org.freedesktop.appearance) on the session bus.
//   3. GSettings (org.gnome.desktop.interface, .a11y.interface, .background).
//   4. KDE's kdeglobals.
//   5. GTK_THEME and gtk-3.0/settings.ini.
//   6. Light, accent 0xD77800 (RGB 0,120,215), no high contrast, no wallpaper.
//
// The registry store mirrors two of the fields (HKCU Personalize "AppsUseLightTheme" and DWM
// "AccentColor") because the libraries read them there. SyncIfChanged keeps the mirror current
// at the cost of a few stat calls, and tells the listener (the UI layer, which broadcasts the
// colourisation-change message to every form) when something changed. Nothing here needs a
// session bus: without one the portal is simply not asked.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct DesktopSettings {
    bool Dark = false;
    std::uint32_t Accent = 0xD77800; // 0x00BBGGRR
    bool HighContrast = false;
    std::string Wallpaper;      // a file path; empty when there is none
    std::string WallpaperStyle; // GNOME's picture-options ("zoom", "centered", ...); may be empty

    bool operator==(const DesktopSettings&) const = default;
};

// One source's answers; a field it cannot answer stays empty.
struct DesktopReading {
    std::optional<bool> Dark;
    std::optional<std::uint32_t> Accent;
    std::optional<bool> HighContrast;
    std::optional<std::string> Wallpaper;
    std::optional<std::string> WallpaperStyle;

    // Fills the fields this reading lacks from `later`.
    void FillFrom(const DesktopReading& later);
};

// ---- The sources, one by one (tests and diagnostics) ------------------------------------

DesktopReading ReadDesktopIniFake(const std::string& path);
DesktopReading ReadDesktopPortal();
DesktopReading ReadDesktopGSettings();
DesktopReading ReadDesktopKdeGlobals();
DesktopReading ReadDesktopGtk();

// GNOME's org.gnome.desktop.interface text-scaling-factor when the schema is installed (a
// display scale's last source before the default).
std::optional<double> ReadGnomeTextScaling();

// ---- The merged answer ----------------------------------------------------------------

// Asks the sources now.
DesktopSettings ReadDesktopSettings();

// The last answer SyncIfChanged saw (reads the desktop on first use).
DesktopSettings CurrentDesktopSettings();

// Looks whether any source may have changed since the last call (the portal and GSettings
// change counters, the modification times of the files above, GTK_THEME); if so reads the
// desktop again, writes the mirrored registry values that differ, and calls the change
// listener when the answer differs from the previous one. The first call in a process always
// reads and mirrors, except with PLATFORM_DESKTOP_SETTINGS=none, which leaves the registry
// alone. Returns whether the answer changed. Never raises.
bool SyncIfChanged();

// Called (on the thread that ran SyncIfChanged) after the desktop's answer changed.
void SetDesktopChangeListener(std::function<void()> listener);

// Forgets what SyncIfChanged saw, as at start-up (tests).
void ResetDesktopSettingsState();

// Registry writes the mirror has made in this process (tests).
int DesktopMirrorWrites();

// The accent colour as the DWM "AccentColor" value keeps it: alpha 0xFF over 0x00BBGGRR.
constexpr std::uint32_t DwmAccentValue(std::uint32_t accent) { return 0xFF000000u | accent; }

} // namespace platform

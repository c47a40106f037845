#pragma once

// How many device pixels a logical pixel takes on this desktop. Forms, form files and every size
// and position above the backend stay in logical pixels; the backend makes windows this much
// larger and the forms draw their frames at that resolution. One factor for the process: X11
// desktops (GNOME and KDE alike) publish one global scale, not one per monitor.
//
// The first source that gives a usable value wins:
//   1. PLATFORM_SCALE (a user's override, and tests);
//   2. GDK_SCALE times GDK_DPI_SCALE (1 when unset or unusable);
//   3. the X resource Xft.dpi divided by 96;
//   4. GNOME's text-scaling-factor (in a GNOME session: XDG_CURRENT_DESKTOP names it);
//   5. 1.
// The value is rounded to steps of 0.25 and kept between 1 and 4; values that are not positive
// numbers are skipped. The headless backend asks only the first source: tests see no desktop.

#include <optional>
#include <string>

namespace platform {

struct DisplayScaleSources {
    std::optional<std::string> platformScale; // PLATFORM_SCALE
    std::optional<std::string> gdkScale;      // GDK_SCALE
    std::optional<std::string> gdkDpiScale;   // GDK_DPI_SCALE
    std::optional<double> xftDpi;             // Xft.dpi of the display's resources
    std::optional<double> textScaling;        // GNOME text-scaling-factor
};

double ResolveDisplayScale(const DisplayScaleSources& sources);

// From this scale on, pictures made at twice their size are nearer to the screen's pixels
// than the 1x ones: 1.5x is as far from both, and scaling down keeps the detail.
inline constexpr double DoublePicturesScale = 1.5;

// The process's factor, read on first use once a backend runs (1 until then, unless
// PLATFORM_SCALE says otherwise).
double DisplayScale();
// Tests: uses `scale` from now on; 0 reads the sources again on next use. Set it before the
// first window is made.
void SetDisplayScaleForTesting(double scale);

} // namespace platform

#pragma once

// Where the desktop's picture comes from when the window system is asked for it (see
// Backend::CaptureScreen and Backend::Wallpaper): the wallpaper setting of the desktop, its
// picture laid out over the virtual desktop, and the generated picture used when there is no
// wallpaper to be had.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/backend.h"

namespace platform::backend {

// The desktop's wallpaper file and how it is laid out: "zoom" (cover, centred), "scaled"
// (contain, centred), "stretched", "spanned", "centered", "wallpaper" (tiled) or "none".
struct WallpaperSetting {
    std::string path;
    std::string options = "zoom";
};

// The wallpaper setting comes from the desktop settings service; until one is installed here
// there is no wallpaper file and the generated picture is used.
using WallpaperSource = std::function<WallpaperSetting()>;
void SetWallpaperSource(WallpaperSource source);
WallpaperSetting CurrentWallpaperSetting();

// The setting's picture laid over `area` (nothing for a missing or unreadable file or "none").
// *stamp changes with the file's path, size, time and the layout.
// Without readPixels only the stamp is found.
Picture WallpaperFromFile(const WallpaperSetting& setting, const TRect& area, std::uint64_t* stamp,
                          bool readPixels = true);
// A calm diagonal gradient of `area`'s size; the same for the same size.
Picture GeneratedDesktop(const TRect& area);
// The file's picture, else the generated one.
Picture WallpaperOrGenerated(const TRect& area, std::uint64_t* stamp, bool readPixels = true);

// True in a Wayland session, where no program may read the screen.
bool WaylandSession();

} // namespace platform::backend

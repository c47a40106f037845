#pragma once

// Pictures of the desktop for the frosted-glass look: the screen or one window copied into a
// bitmap, and the blur cache that all blur materials of a program share (the wallpaper,
// blurred and plain, and a blurred screenshot), rebuilt only when the wallpaper changes or the
// screenshot is old.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/gfx/graphics.h"

namespace kfx {

// Monitor -2: the whole virtual desktop; -1: the primary monitor; else that monitor. A monitor
// that does not exist, or a system that cannot be read (Wayland), gives a 0 x 0 bitmap.
void CaptureScreen(platform::TBitmap& Bitmap, std::int32_t Monitor);
// The top-level window titled Title; 0 x 0 when there is none.
void CaptureWindow(platform::TBitmap& Bitmap, const std::string& Title);

// The top-left corner of the virtual desktop (the cache's pictures start there).
platform::TPoint VirtualDesktopOrigin();

class TBlurCache {
public:
    using Image = std::shared_ptr<const platform::TBitmap>;

    // The program's one cache.
    static TBlurCache& Instance();

    // The current pictures (null when not built or empty). A picture handed out stays valid
    // while a rebuild replaces it.
    Image WallpaperBlurred() const;
    Image Wallpaper() const;
    Image Screenshot() const;
    // A build is under way (painters show their plain colour meanwhile).
    bool Building() const { return FBuilding.load(); }
    std::uint64_t WallpaperStamp() const;

    // Rebuild unconditionally. One build runs at a time; a failed read leaves that picture
    // empty rather than half built.
    void BuildWallpaper();
    void BuildScreenshot();
    // Rebuild when needed: the wallpaper when its stamp changed; the screenshot when there is
    // none or it is more than one whole second old.
    void SyncWallpaper();
    void SyncScreenshot();

    // Back to the empty start (tests).
    void Reset();

private:
    mutable std::mutex FLock; // guards the pictures and stamps
    std::mutex FBuildLock;    // one build at a time
    std::atomic<bool> FBuilding{false};
    Image FWallpaperBlurred;
    Image FWallpaper;
    Image FScreenshot;
    std::uint64_t FWallpaperStamp = 0;
    bool FWallpaperBuilt = false;
    std::int64_t FLastBuildMs = 0;
    bool FScreenshotBuilt = false;
};

} // namespace kfx

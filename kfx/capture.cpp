/*
 * Copies backend screen and window captures into bitmaps and keeps the shared blur cache. ToBitmap
 * turns each backend picture into a bitmap row by row, and CaptureScreen picks the capture area
 * from the monitor index. Each cache build holds FBuildLock, so only one build runs at a time. The
 * slow capture and blur run outside FLock, and FLock is taken only to swap in the finished
 * pictures, so readers wait only for that swap. The Sync methods take FLock briefly to decide
 * whether a picture is stale, release it, then call the matching Build.
 */
#include "kfx/capture.h"

#include <cstring>

#include "kfx/blur.h"
#include "platform/core/clock.h"
#include "platform/ui/backend.h"

namespace kfx {

using platform::TBitmap;
namespace backend = platform::backend;

namespace {

void ToBitmap(const backend::Picture& p, TBitmap& Bitmap)
{
    // Cleared first, so an empty picture leaves a 0 x 0 bitmap rather than the previous contents.
    Bitmap.SetSize(0, 0);
    Bitmap.SetPixelFormat(platform::TPixelFormat::pf24bit);
    if (p.Empty()) {
        return;
    }
    Bitmap.SetSize(p.width, p.height);
    // Row y starts y * width pixels into the picture, computed in size_t. For example, in a
    // 1920-wide picture, row 2 starts at pixel 3840.
    for (int y = 0; y < p.height; ++y) {
        // 0x00RRGGBB in memory order is blue, green, red, unused: the bitmap's own layout.
        std::memcpy(Bitmap.ScanLine(y), &p.pixels[std::size_t(y) * p.width],
                    std::size_t(p.width) * 4);
    }
    Bitmap.PixelsChanged();
}

// A build flag that is cleared however the build ends.
class BuildingScope {
public:
    explicit BuildingScope(std::atomic<bool>& flag) : FFlag(flag) { FFlag = true; }
    ~BuildingScope() { FFlag = false; }
    // Copying is disabled, so only one object's destructor clears the flag.
    BuildingScope(const BuildingScope&) = delete;
    BuildingScope& operator=(const BuildingScope&) = delete;

private:
    std::atomic<bool>& FFlag;
};

} // namespace

void CaptureScreen(TBitmap& Bitmap, std::int32_t Monitor)
{
    backend::Backend& b = backend::Current();
    platform::TRect area{};
    // -2 and -1 select whole areas. Any other index is checked against the monitor list, and a
    // negative or too-large index leaves area empty.
    if (Monitor == -2) {
        area = b.VirtualScreenRect();
    } else if (Monitor == -1) {
        area = b.ScreenRect();
    } else {
        const auto monitors = b.Monitors();
        if (Monitor >= 0 && static_cast<std::size_t>(Monitor) < monitors.size()) {
            area = monitors[static_cast<std::size_t>(Monitor)];
        }
    }
    // A zero-width or zero-height area skips the backend capture and passes an empty Picture
    // instead, which ToBitmap turns into a 0 x 0 bitmap.
    ToBitmap(area.Width() > 0 && area.Height() > 0 ? b.CaptureScreen(area) : backend::Picture{},
             Bitmap);
}

void CaptureWindow(TBitmap& Bitmap, const std::string& Title)
{
    ToBitmap(backend::Current().CaptureWindow(Title), Bitmap);
}

platform::TPoint VirtualDesktopOrigin()
{
    const platform::TRect r = backend::Current().VirtualScreenRect();
    return {r.Left, r.Top};
}

// ---- TBlurCache -------------------------------------------------------------------------------

TBlurCache& TBlurCache::Instance()
{
    // A function-local static, initialised once even when several threads call Instance first.
    static TBlurCache cache;
    return cache;
}

TBlurCache::Image TBlurCache::WallpaperBlurred() const
{
    // Copies the shared_ptr while FLock is held, so the caller keeps its own reference, which a
    // later swap does not release.
    std::lock_guard lock(FLock);
    return FWallpaperBlurred;
}

TBlurCache::Image TBlurCache::Wallpaper() const
{
    std::lock_guard lock(FLock);
    return FWallpaper;
}

TBlurCache::Image TBlurCache::Screenshot() const
{
    std::lock_guard lock(FLock);
    return FScreenshot;
}

std::uint64_t TBlurCache::WallpaperStamp() const
{
    std::lock_guard lock(FLock);
    return FWallpaperStamp;
}

void TBlurCache::BuildWallpaper()
{
    // FBuildLock is taken before FLock here, in BuildScreenshot and in Reset, so the two locks are
    // always taken in the same order.
    std::lock_guard build(FBuildLock);
    BuildingScope building(FBuilding);
    // The stamp is the one a later check will compare with, and is taken before the picture,
    // so a change in between shows at the next check.
    const std::uint64_t stamp = backend::Current().WallpaperStamp();
    auto plain = std::make_shared<TBitmap>();
    ToBitmap(backend::Current().Wallpaper(nullptr), *plain);
    std::shared_ptr<TBitmap> blurred;
    if (!plain->Empty()) {
        blurred = std::make_shared<TBitmap>(*plain);
        FastBlur(*blurred, 10, false, 8);
    } else {
        // An empty read stores null for both the plain and the blurred picture instead of an empty
        // bitmap.
        plain.reset();
    }
    // Swapped in whole: a reader sees the old pictures or the new ones, never a mix.
    std::lock_guard lock(FLock);
    FWallpaper = plain;
    FWallpaperBlurred = blurred;
    FWallpaperStamp = stamp;
    FWallpaperBuilt = true;
    // FLastBuildMs is shared with BuildScreenshot, so this build also restarts the age that
    // SyncScreenshot measures.
    FLastBuildMs = platform::GetTickCount64();
}

void TBlurCache::BuildScreenshot()
{
    std::lock_guard build(FBuildLock);
    BuildingScope building(FBuilding);
    auto shot = std::make_shared<TBitmap>();
    CaptureScreen(*shot, -2);
    if (!shot->Empty()) {
        FastBlur(*shot, 8, false, 3);
    } else {
        shot.reset();
    }
    std::lock_guard lock(FLock);
    FScreenshot = shot;
    FScreenshotBuilt = true;
    FLastBuildMs = platform::GetTickCount64();
}

void TBlurCache::SyncWallpaper()
{
    // The stamp is read before FLock is taken, so the backend call does not hold up readers.
    const std::uint64_t stamp = backend::Current().WallpaperStamp();
    bool stale = false;
    {
        std::lock_guard lock(FLock);
        stale = !FWallpaperBuilt || stamp != FWallpaperStamp;
    }
    if (stale) {
        // Two threads can both see a stale picture and both call BuildWallpaper. FBuildLock makes
        // the second build wait until the first has finished.
        BuildWallpaper();
    }
}

void TBlurCache::SyncScreenshot()
{
    bool stale = false;
    {
        std::lock_guard lock(FLock);
        // Integer division truncates the age. For example, 1999 ms gives 1 and is not stale, while
        // 2000 ms gives 2 and triggers a rebuild.
        const std::int64_t seconds = (platform::GetTickCount64() - FLastBuildMs) / 1000;
        stale = !FScreenshotBuilt || seconds > 1;
    }
    if (stale) {
        BuildScreenshot();
    }
}

void TBlurCache::Reset()
{
    // Waits for any running build through FBuildLock before clearing, so a build cannot swap
    // pictures back in halfway through the reset.
    std::lock_guard build(FBuildLock);
    std::lock_guard lock(FLock);
    FWallpaperBlurred.reset();
    FWallpaper.reset();
    FScreenshot.reset();
    FWallpaperStamp = 0;
    FWallpaperBuilt = false;
    FScreenshotBuilt = false;
    FLastBuildMs = 0;
}

} // namespace kfx

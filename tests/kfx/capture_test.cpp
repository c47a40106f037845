/*
 * Tests screen and window capture against the headless backend, and the singleton blur cache that
 * holds the wallpaper, its blurred copy and a screenshot. Each test sets the headless screen size
 * first, because captures and the generated desktop are built at that size. The BlurCacheTest
 * fixture resets the shared cache before and after each test and clears the wallpaper source
 * afterwards. This keeps a cached picture, or a source lambda holding a dead local path, out of
 * the next test. Pixels are compared as 0xRRGGBB values read back through PixelOf.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kfx/capture.h"
#include "platform/core/clock.h"
#include "platform/gfx/png_image.h"
#include "platform/ui/backends/headless/headless_backend.h"
#include "platform/ui/desktop_capture.h"
#include "tests/support/test_env.h"

using platform::TBitmap;
namespace backend = platform::backend;

namespace {

// The headless backend, started on first use.
backend::HeadlessBackend& Headless()
{
    // The result of Current() is dropped; the call is made only so that Headless() below has a
    // started backend to return.
    backend::Current();
    return *backend::Headless();
}

// Reads pixel (x, y) as 4 bytes in blue, green, red order and returns 0xRRGGBB, dropping the
// fourth byte; bytes 40 80 C0 xx give 0xC08040.
std::uint32_t PixelOf(TBitmap& b, int x, int y)
{
    const std::uint8_t* p = b.ScanLine(y) + x * 4;
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// A headless window showing one opaque colour.
std::unique_ptr<backend::Window> ShowWindow(const std::string& title, platform::TRect bounds,
                                            std::uint32_t rgb)
{
    backend::WindowParams params;
    params.title = title;
    params.bounds = bounds;
    auto w = backend::Current().CreateWindow(params);
    // Each cell packs 0xFF alpha above the colour, so 0x00C08040 becomes 0xFFC08040; as
    // little-endian bytes that is 40 80 C0 FF, the order PixelOf reads back.
    std::vector<std::uint32_t> frame(std::size_t(bounds.Width()) * bounds.Height(),
                                     0xFF000000u | rgb);
    // The stride is Width() * 4 bytes, and the dirty rectangle covers the whole frame in
    // window-local coordinates from 0,0.
    w->Present(reinterpret_cast<const std::uint8_t*>(frame.data()), bounds.Width(), bounds.Height(),
               bounds.Width() * 4, platform::Rect(0, 0, bounds.Width(), bounds.Height()));
    w->Show(true);
    return w;
}

// Writes a w x h PNG of one opaque colour into the test temp dir and returns its path. A later
// call with the same name overwrites the file, which the wallpaper test uses to make a change.
std::string WritePng(const std::string& name, int w, int h, std::uint8_t r, std::uint8_t g,
                     std::uint8_t b)
{
    // RGBA order, four bytes per pixel, with alpha 255 everywhere.
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    platform::TPngImage png;
    png.SetPixels(w, h, rgba);
    const std::string path = (test_support::TempDir() / name).string();
    png.SaveToFile(path);
    return path;
}

class BlurCacheTest : public ::testing::Test {
protected:
    // The cache is process-wide, so without this reset pictures from an earlier test would make
    // Wallpaper() non-null at the start.
    void SetUp() override { kfx::TBlurCache::Instance().Reset(); }
    void TearDown() override
    {
        // A test's source lambda captures a local path by reference; clearing it keeps later code
        // from calling it after that path is gone.
        backend::SetWallpaperSource(nullptr);
        kfx::TBlurCache::Instance().Reset();
    }
};

} // namespace

TEST(CaptureTest, HeadlessScreenIsTheDesktopWithItsWindows)
{
    Headless().SetScreenSize(400, 300);
    TBitmap screen;
    // Of the monitor indices tried, -2, -1 and 0 give the whole 400 x 300 screen, while 1, 7 and
    // -3 give an empty picture.
    kfx::CaptureScreen(screen, -2);
    ASSERT_EQ(screen.Width(), 400);
    ASSERT_EQ(screen.Height(), 300);
    EXPECT_EQ(screen.PixelFormat(), platform::TPixelFormat::pf24bit);
    // The expected pixels come from the generated desktop, stored row by row: (5,5) is pixels[5 *
    // 400 + 5], that is pixels[2005].
    const backend::Picture desktop = backend::GeneratedDesktop({0, 0, 400, 300});
    EXPECT_EQ(PixelOf(screen, 5, 5), desktop.pixels[5 * 400 + 5]);

    // Bounds are left, top, right, bottom: x 100 to 140 and y 50 to 80, a 40 x 30 window.
    auto w = ShowWindow("Crop me", {100, 50, 140, 80}, 0x00C08040);
    kfx::CaptureScreen(screen, -1);
    // (100,50) and (139,79) are the inner corners, and (140,80) is the first pixel past them,
    // which shows the desktop again: right and bottom are exclusive.
    EXPECT_EQ(PixelOf(screen, 100, 50), 0xC08040u);
    EXPECT_EQ(PixelOf(screen, 139, 79), 0xC08040u);
    EXPECT_EQ(PixelOf(screen, 140, 80), desktop.pixels[80 * 400 + 140]);
    kfx::CaptureScreen(screen, 0);
    EXPECT_EQ(screen.Width(), 400);

    TBitmap window;
    // Captured by title. The 40-pixel width matches the window bounds, and (20,15) is its centre.
    kfx::CaptureWindow(window, "Crop me");
    ASSERT_EQ(window.Width(), 40);
    EXPECT_EQ(PixelOf(window, 20, 15), 0xC08040u);

    // What does not exist is a 0 x 0 picture.
    for (std::int32_t monitor : {1, 7, -3}) {
        kfx::CaptureScreen(screen, monitor);
        EXPECT_TRUE(screen.Empty()) << monitor;
    }
    // An unknown title gives an empty bitmap instead of a failure.
    kfx::CaptureWindow(window, "Nobody");
    EXPECT_TRUE(window.Empty());
}

TEST_F(BlurCacheTest, WallpaperFromTheDesktopSettingBuiltOncePerChange)
{
    Headless().SetScreenSize(320, 200);
    // A 16 x 10 file of colour 200,100,50. Stretched to 320 x 200, the centre reads 0xC86432,
    // since 0xC8 = 200, 0x64 = 100 and 0x32 = 50.
    const std::string path = WritePng("wall.png", 16, 10, 200, 100, 50);
    backend::SetWallpaperSource([&] { return backend::WallpaperSetting{path, "stretched"}; });

    kfx::TBlurCache& cache = kfx::TBlurCache::Instance();
    // Nothing is built until SyncWallpaper runs.
    EXPECT_EQ(cache.Wallpaper(), nullptr);
    cache.SyncWallpaper();
    const auto plain = cache.Wallpaper();
    const auto blurred = cache.WallpaperBlurred();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(blurred, nullptr);
    EXPECT_EQ(plain->Width(), 320);
    TBitmap copy = *plain;
    EXPECT_EQ(PixelOf(copy, 160, 100), 0xC86432u);
    TBitmap blurredCopy = *blurred;
    // Blurring one flat colour keeps it, so the red channel at the corner stays within 1 of 200.
    EXPECT_NEAR(int(PixelOf(blurredCopy, 0, 0) >> 16), 200, 1);
    // Building() is already false after SyncWallpaper returns, so the pictures are read without
    // waiting.
    EXPECT_FALSE(cache.Building());

    cache.SyncWallpaper(); // nothing changed: the same pictures
    // The pointer is the same as before, which shows the cache kept its objects instead of
    // rebuilding.
    EXPECT_EQ(cache.Wallpaper(), plain);

    // Same path and setting, new size and colour; the cache must still pick up the change.
    // 0x0A141E is 10,20,30.
    WritePng("wall.png", 16, 12, 10, 20, 30); // a new file
    cache.SyncWallpaper();
    ASSERT_NE(cache.Wallpaper(), plain);
    TBitmap changed = *cache.Wallpaper();
    EXPECT_EQ(PixelOf(changed, 10, 10), 0x0A141Eu);

    // Without a wallpaper file the generated desktop stands in.
    backend::SetWallpaperSource(nullptr);
    cache.SyncWallpaper();
    TBitmap generated = *cache.Wallpaper();
    EXPECT_EQ(PixelOf(generated, 3, 3),
              backend::GeneratedDesktop({0, 0, 320, 200}).pixels[3 * 320 + 3]);
}

TEST_F(BlurCacheTest, WallpaperLayouts)
{
    const std::string path = WritePng("tall.png", 10, 40, 255, 0, 0);
    std::uint64_t zoomStamp = 0, fitStamp = 0;
    // The area is 40 x 20 and the picture 10 x 40. Zoom covers the area, so pixel 0 is red. Scaled
    // fits the height into 20, giving a centred 5 x 20 strip: pixel 0 is black and (20,10) is red.
    const auto zoom = backend::WallpaperFromFile({path, "zoom"}, {0, 0, 40, 20}, &zoomStamp);
    const auto fit = backend::WallpaperFromFile({path, "scaled"}, {0, 0, 40, 20}, &fitStamp);
    ASSERT_EQ(zoom.width, 40);
    EXPECT_EQ(zoom.pixels[0], 0xFF0000u); // covered
    EXPECT_EQ(fit.pixels[0], 0u);         // letterboxed
    EXPECT_EQ(fit.pixels[10 * 40 + 20], 0xFF0000u);
    EXPECT_NE(zoomStamp, fitStamp);
    std::uint64_t none = 1;
    // Layout none, a missing file and a file that is not a PNG all give an empty picture.
    EXPECT_TRUE(backend::WallpaperFromFile({path, "none"}, {0, 0, 40, 20}, &none).Empty());
    EXPECT_TRUE(
        backend::WallpaperFromFile({path + ".missing", "zoom"}, {0, 0, 40, 20}, &none).Empty());
    test_support::WriteFile(test_support::TempDir() / "bad.png", "not a picture");
    EXPECT_TRUE(backend::WallpaperFromFile({(test_support::TempDir() / "bad.png").string(), "zoom"},
                                           {0, 0, 40, 20}, &none)
                    .Empty());
}

TEST_F(BlurCacheTest, ScreenshotIsRebuiltOnlyAfterTwoWholeSeconds)
{
    // With the fake clock, time moves only through AdvanceMs. At 1999 ms the first screenshot
    // stays, and at 2000 ms it is replaced.
    platform::FakeClockScope clock;
    Headless().SetScreenSize(160, 100);
    kfx::TBlurCache& cache = kfx::TBlurCache::Instance();
    cache.SyncScreenshot();
    const auto first = cache.Screenshot();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width(), 160);
    clock->AdvanceMs(1999);
    cache.SyncScreenshot();
    EXPECT_EQ(cache.Screenshot(), first);
    clock->AdvanceMs(1);
    cache.SyncScreenshot();
    EXPECT_NE(cache.Screenshot(), first);
}

TEST_F(BlurCacheTest, AFailedWallpaperReadLeavesTheCacheEmpty)
{
    // With no wallpaper source, SyncWallpaper uses the generated desktop, so a picture exists at
    // 64 x 48.
    Headless().SetScreenSize(64, 48);
    kfx::TBlurCache& cache = kfx::TBlurCache::Instance();
    cache.SyncWallpaper();
    ASSERT_NE(cache.Wallpaper(), nullptr);
    // No desktop to read: the old pictures go rather than stand for the new desktop.
    Headless().SetScreenSize(0, 0);
    cache.SyncWallpaper();
    EXPECT_EQ(cache.Wallpaper(), nullptr);
    EXPECT_EQ(cache.WallpaperBlurred(), nullptr);
    // Building() is false even after the failed read.
    EXPECT_FALSE(cache.Building());
}

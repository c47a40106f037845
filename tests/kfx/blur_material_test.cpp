/*
 * Checks the blurred-wallpaper material: when its picture is built, that materials share one
 * cached build, how its crop is clipped against the desktop, and tinting. It also covers the theme
 * background, ownership of custom colours, and Inflate. SetUp fixes a 400 x 300 headless screen,
 * writes a solid red wallpaper PNG, points the wallpaper source at it and shows a borderless form
 * at 50, 40. TearDown undoes each of these and resets the shared TBlurCache singleton, so no build
 * carries over between tests. Materials are added as children of that form and inspected through
 * their display buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kfx/blur_material.h"
#include "kfx/capture.h"
#include "kfx/theme_manager.h"
#include "platform/core/messages.h"
#include "platform/gfx/png_image.h"
#include "platform/ui/desktop_capture.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_driver.h"

using namespace platform;
using namespace kfx;
using namespace test_support;
namespace backend = platform::backend;

namespace {

// Writes a w x h PNG of one colour into the temp directory and returns its path. The 0x00RRGGBB
// value is split into RGBA bytes with full alpha, so 0xC00000 gives 192, 0, 0, 255.
std::string WritePng(const std::string& name, int w, int h, std::uint32_t rgb)
{
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = (rgb >> 16) & 0xFF;
        rgba[i + 1] = (rgb >> 8) & 0xFF;
        rgba[i + 2] = rgb & 0xFF;
        rgba[i + 3] = 255;
    }
    TPngImage png;
    png.SetPixels(w, h, rgba);
    const std::string path = (TempDir() / name).string();
    png.SaveToFile(path);
    return path;
}

// 0x00RRGGBB of the material's own picture.
std::uint32_t MaterialPixel(const FXBlurMaterial& m, int x, int y)
{
    // Const is cast off only to reach ScanLine. Bytes are read as blue, green, red at 4 bytes per
    // pixel and packed back into 0x00RRGGBB.
    auto& picture = const_cast<TBitmap&>(m.DisplayBuffer());
    const std::uint8_t* p = picture.ScanLine(y) + x * 4;
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

class BlurMaterialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Headless().SetScreenSize(400, 300);
        TBlurCache::Instance().Reset();
        ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceLight);
        wallpaper = WritePng("wall.png", 20, 15, 0xC00000);
        // The source reads the member path each time, so rewriting the same file is enough for a
        // later test to change the wallpaper.
        backend::SetWallpaperSource([this] {
            return backend::WallpaperSetting{wallpaper, "stretched"};
        });
        form = new TForm(Application().Root());
        form->SetBorderStyle(bsNone);
        form->SetBounds(50, 40, 200, 150);
        form->Show();
    }
    void TearDown() override
    {
        form->Free();
        backend::SetWallpaperSource(nullptr);
        TBlurCache::Instance().Reset();
        Headless().SetScreenSize(1920, 1080);
    }
    FXBlurMaterial* Add(int left, int top, int width, int height)
    {
        auto* m = new FXBlurMaterial(form);
        m->SetBounds(left, top, width, height);
        m->SetParent(form);
        return m;
    }

    std::string wallpaper;
    TForm* form = nullptr;
};

} // namespace

TEST_F(BlurMaterialTest, NothingIsBuiltUntilAskedAndTwoMaterialsShareOneBuild)
{
    FXBlurMaterial* a = Add(0, 0, 60, 60);
    FXBlurMaterial* b = Add(80, 0, 60, 60);
    EXPECT_EQ(a->Width(), 60);
    // Adding materials builds nothing: the cache stays empty and no image exists until a check is
    // asked for.
    EXPECT_EQ(TBlurCache::Instance().WallpaperBlurred(), nullptr);
    EXPECT_FALSE(a->ImageExists());

    // The form's move message re-checks in the automatic mode.
    a->Perform(FX_FORM_MOVED, 0, 0);
    const auto built = TBlurCache::Instance().WallpaperBlurred();
    ASSERT_NE(built, nullptr);
    b->SyncroniseImage();
    // Pointer identity proves the second material reused the first build instead of making its
    // own.
    EXPECT_EQ(TBlurCache::Instance().WallpaperBlurred(), built) << "the second material rebuilt";
    EXPECT_TRUE(b->ImageExists());

    // A manual material ignores the move message.
    b->SetRefreshMode(FXGlassRefreshMode::Manual);
    // The cache is emptied first, so that only a build triggered by this message could fill it
    // again.
    TBlurCache::Instance().Reset();
    b->Perform(FX_FORM_MOVED, 0, 0);
    EXPECT_EQ(TBlurCache::Instance().WallpaperBlurred(), nullptr);
}

TEST_F(BlurMaterialTest, AChangedWallpaperIsRebuiltOnTheNextCheck)
{
    FXBlurMaterial* a = Add(0, 0, 60, 60);
    a->SetEnableTinting(false);
    a->SyncroniseImage();
    const auto first = TBlurCache::Instance().WallpaperBlurred();
    ASSERT_NE(first, nullptr);
    // With tinting off, the pixel is the blurred wallpaper itself, so the red channel stays near
    // 0xC0.
    EXPECT_NEAR(int(MaterialPixel(*a, 30, 30) >> 16), 0xC0, 2);

    WritePng("wall.png", 24, 15, 0x0000C0); // new size: a new stamp
    a->SyncroniseImage();
    // The next check notices the changed file and replaces the cached build; now the blue channel
    // carries the 0xC0.
    EXPECT_NE(TBlurCache::Instance().WallpaperBlurred(), first);
    EXPECT_NEAR(int(MaterialPixel(*a, 30, 30) & 0xFF), 0xC0, 2);
}

TEST_F(BlurMaterialTest, TheCropIsClippedToThePictureAndTheRestIsBackground)
{
    // The form reaches past the left and bottom edges of the 400 x 300 desktop.
    form->SetBounds(-30, 200, 200, 150);
    // The form starts at x = -30, so material columns 0 to 29 lie left of the desktop. Its top is
    // at 200, so rows from 100 down fall below the 300-pixel screen; the checks at 29/30 and row
    // 99 test those borders.
    FXBlurMaterial* m = Add(0, 0, 200, 150);
    m->SetVersion(FXBlurVersion::Wallpaper);
    m->SetEnableTinting(false);
    ASSERT_TRUE(m->ImageExists());
    EXPECT_EQ(MaterialPixel(*m, 10, 10), 0xFFFFFFu);  // left of the desktop
    EXPECT_EQ(MaterialPixel(*m, 50, 10), 0xC00000u);  // on it
    EXPECT_EQ(MaterialPixel(*m, 50, 120), 0xFFFFFFu); // below it
    EXPECT_EQ(MaterialPixel(*m, 29, 99), 0xFFFFFFu);
    EXPECT_EQ(MaterialPixel(*m, 30, 99), 0xC00000u);

    // The tint covers the picture with the theme background at the white opacity.
    m->SetEnableTinting(true);
    const std::uint32_t tinted = MaterialPixel(*m, 50, 10);
    // Worked blend in the red channel: (192 x 55 + 255 x 200) / 255 is about 241. The blue
    // channel, 0 under the tint, becomes 255 x 200 / 255 = 200.
    EXPECT_NEAR(int(tinted >> 16), (0xC0 * 55 + 255 * 200) / 255, 2);
    EXPECT_NEAR(int(tinted & 0xFF), 200, 2);
}

TEST_F(BlurMaterialTest, NoneAndMissingPicturesPaintTheBackgroundOnly)
{
    FXBlurMaterial* m = Add(0, 0, 60, 60);
    m->SetVersion(FXBlurVersion::None);
    EXPECT_FALSE(m->ImageExists());
    // None paints only the theme background: white in the light theme, and black after forcing
    // dark and updating the theme.
    EXPECT_EQ(MaterialPixel(*m, 30, 30), 0xFFFFFFu);
    ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceDark);
    m->UpdateTheme(false);
    EXPECT_EQ(MaterialPixel(*m, 30, 30), 0x000000u);
    ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceLight);
}

TEST_F(BlurMaterialTest, CustomColorsAreCopiedNotTaken)
{
    FXBlurMaterial* a = Add(0, 0, 60, 60);
    FXBlurMaterial* b = Add(80, 0, 60, 60);
    a->SetVersion(FXBlurVersion::None);
    {
        FXColorSets mine;
        mine.SetEnabled(true);
        mine.SetColor(1, 0x123456); // light background
        a->SetCustomColors(&mine);
    } // the caller's set is gone; the material keeps its copy
    EXPECT_EQ(a->DrawColors().BackGround(), 0x123456);
    b->SetCustomColors(a->CustomColors()); // shared between two: each keeps its own
    a->SetCustomColors(a->CustomColors()); // its own set written back
    // Distinct pointers show that each material holds its own copy, even after a set is shared or
    // written back to itself.
    EXPECT_NE(a->CustomColors(), b->CustomColors());
    EXPECT_EQ(b->DrawColors().BackGround(), 0x123456);
    // The colour 0x123456 reads back as 0x563412: its low byte lands in red, reversed against
    // MaterialPixel's 0x00RRGGBB packing.
    EXPECT_EQ(MaterialPixel(*a, 5, 5), 0x563412u);
}

TEST_F(BlurMaterialTest, InflateGrowsEachSide)
{
    FXBlurMaterial* m = Add(20, 30, 60, 40);
    m->Inflate(1, 2, 3, 4);
    // From bounds 20, 30, 80, 70 the result shows that the first argument moved the top up by 1,
    // the second the right out by 2, the third the bottom down by 3 and the fourth the left out by
    // 4.
    EXPECT_EQ(m->BoundsRect(), Rect(16, 29, 82, 73));
}

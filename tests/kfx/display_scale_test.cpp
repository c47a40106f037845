// Fluent controls on a scaled desktop: their own pictures hold device pixels, are copied 1:1 onto
// the frame, and their captions are rendered at the screen's resolution.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "kfx/button.h"
#include "kfx/theme_manager.h"
#include "platform/ui/display_scale.h"
#include "platform/ui/forms.h"
#include "tests/support/scaled_frame.h"

namespace {

using platform::Application;
using platform::SetDisplayScaleForTesting;

struct ButtonShot {
    test_support::Frame frame;  // the button's part of the form's frame
    test_support::Frame buffer; // the button's own picture, where it is opaque (else 0xFF000000)
};

// An accent button with a caption on a form, at Scale.
ButtonShot ShootButton(double Scale)
{
    SetDisplayScaleForTesting(Scale);
    auto& tm = kfx::ThemeManager();
    tm.SetDarkThemeMode(kfx::FXDarkSetting::ForceLight);
    tm.SetAccentColor(0xD47800);
    auto* form = new platform::TForm(Application().Root());
    form->SetBounds(100, 100, 200, 80);
    form->Show();
    auto* b = new kfx::FXButton(form);
    b->SetBounds(20, 20, 140, 36);
    b->SetParent(form);
    b->SetText("Uninstall Wavy");
    Application().ProcessMessages();
    form->Repaint();
    Application().ProcessMessages();

    ButtonShot shot;
    const int w = std::lround(140 * Scale), h = std::lround(36 * Scale);
    shot.frame =
        test_support::FramePart(*form, std::lround(20 * Scale), std::lround(20 * Scale), w, h);
    const platform::TBitmap& picture = b->DisplayBuffer();
    shot.buffer.width = picture.Width();
    shot.buffer.height = picture.Height();
    for (int y = 0; y < picture.Height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.ScanLine(y));
        for (int x = 0; x < picture.Width(); ++x)
            shot.buffer.pixels.push_back(row[x] >> 24 == 0xFF ? row[x] & 0xFFFFFF : 0xFF000000u);
    }
    form->Free();
    Application().ProcessMessages();
    kfx::FreeThemeManager();
    SetDisplayScaleForTesting(0);
    return shot;
}

class ScaledFluentControlTest : public ::testing::TestWithParam<double> {};

TEST_P(ScaledFluentControlTest, ThePictureHoldsDevicePixelsAndIsCopiedOneToOne)
{
    const double s = GetParam();
    const ButtonShot shot = ShootButton(s);
    ASSERT_EQ(shot.buffer.width, std::lround(140 * s));
    ASSERT_EQ(shot.buffer.height, std::lround(36 * s));
    int opaque = 0, same = 0;
    for (int y = 0; y < shot.frame.height; ++y)
        for (int x = 0; x < shot.frame.width; ++x)
            if (shot.buffer.At(x, y) != 0xFF000000u) {
                ++opaque;
                same += shot.buffer.At(x, y) == shot.frame.At(x, y);
            }
    EXPECT_GT(opaque, shot.frame.width * shot.frame.height / 2);
    EXPECT_GT(same, opaque * 99 / 100) << "copied 1:1, not resampled";
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledFluentControlTest, ::testing::Values(1.0, 1.25, 1.5, 2.0));

TEST(ScaledFluentControlTest, AtTwiceTheScaleTheCaptionAndEdgesAreSharpNotBlownUp)
{
    const test_support::Frame one = ShootButton(1.0).frame;
    const test_support::Frame two = ShootButton(2.0).frame;
    ASSERT_EQ(two.width, 2 * one.width);
    ASSERT_EQ(two.height, 2 * one.height);
    // The caption and the rounded corners.
    EXPECT_TRUE(test_support::RenderedAtDeviceResolution(one, two));
}

} // namespace

/*
 * Checks the themed hint windows without a real screen. The first test switches a form between
 * forced dark and forced light themes. Each time, the mouse rests over a hinted panel for the hint
 * pause, and the test expects the hint window of the matching tooltip class, with fixed frame,
 * background and text colours and a size equal to the measured text plus padding. The second test
 * activates a light tooltip directly and reads its headless window's shape flag, shadow flag and
 * per-pixel alpha. Pixels are read through the headless window found by the form's window id, so
 * Repaint runs before each read.
 */
#include <gtest/gtest.h>

#include <utility>

#include "kfx/forms.h"
#include "kfx/theme_manager.h"
#include "kfx/tooltip.h"
#include "platform/core/clock.h"
#include "platform/ui/std_controls.h"
#include "tests/support/ui_driver.h"

using namespace platform;
using namespace kfx;
using namespace test_support;

namespace {

// 0x00RRGGBB of the hint window's last frame.
std::uint32_t FramePixel(TCustomForm& f, int x, int y)
{
    // The mask drops the top byte, which the second test reads as alpha, so colours compare as
    // plain 0x00RRGGBB values.
    return Headless().Find(f.Window()->Id())->FramePixel(x, y) & 0xFFFFFF;
}

// The hint text's colour: the pixel farthest from the background inside the text area.
std::uint32_t InkOf(TCustomForm& f, std::uint32_t back)
{
    // The scan starts from the background colour at distance 0, so a frame with no text at all
    // returns back and the ink check fails.
    std::uint32_t best = back;
    int bestDistance = 0;
    // The insets of 8 and 10 pixels keep the scan off the frame line and the rounded corners.
    for (int y = 8; y < f.Height() - 8; ++y)
        for (int x = 10; x < f.Width() - 10; ++x) {
            const std::uint32_t p = FramePixel(f, x, y);
            // Only the low byte is compared; for the grey test colours such as 0x202020 and
            // 0xF3F3F3 all three channels move together, so one channel finds the pixel farthest
            // from the background.
            const int d = std::abs(int(p & 0xFF) - int(back & 0xFF));
            // Strictly greater keeps the first pixel of the largest distance, scanning row by row
            // from the top left.
            if (d > bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
    return best;
}

} // namespace

TEST(TooltipTest, TheFormsThemeTooltipShowsItsColoursAfterTheHoverDelay)
{
    // On the fake clock the hint pause can elapse only through the AdvanceMs below.
    FakeClockScope clock;
    auto* form = new FXForm(Application().Root(), 0);
    // poDesigned keeps the form where SetBounds puts it, so the panel's place inside the form is
    // known.
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 200, 100);
    panel->SetHint("Removes the application");
    panel->SetShowHint(true);

    // (dark, background, frame, text), 0x00RRGGBB
    struct Case {
        bool dark;
        std::uint32_t back, frame, ink;
    };
    for (const Case& c :
         {Case{true, 0x202020, 0x2B2B2B, 0xF3F3F3}, Case{false, 0xF3F3F3, 0xFBFBFB, 0x202020}}) {
        // The form picks the tooltip of the theme it changes to.
        ThemeManager().SetDarkThemeMode(c.dark ? FXDarkSetting::ForceDark
                                               : FXDarkSetting::ForceLight);
        form->UpdateTheme(false);
        // The panel covers 10..210 by 10..110, so (250, 150) is outside it and (50, 50) inside;
        // each theme pass makes a fresh enter instead of reusing the last hint.
        MoveTo(*form, 250, 150);
        MoveTo(*form, 50, 50);
        // Exactly HintPause of fake time passes, and Serve then runs what became due, which shows
        // the hint.
        clock->AdvanceMs(Application().HintPause);
        Serve();
        THintWindow* hint = Application().HintWindow();
        ASSERT_NE(hint, nullptr);
        ASSERT_TRUE(hint->WindowVisible());
        if (c.dark)
            EXPECT_NE(dynamic_cast<FXDarkTooltip*>(hint), nullptr);
        else
            EXPECT_NE(dynamic_cast<FXLightTooltip*>(hint), nullptr);
        hint->Repaint();
        // y = 1 is on the top frame line at mid-width, away from the rounded corners; x = 4 at
        // mid-height minus 6 lies inside the padding, on plain background.
        EXPECT_EQ(FramePixel(*hint, hint->Width() / 2, 1), c.frame) << c.dark;
        EXPECT_EQ(FramePixel(*hint, 4, hint->Height() / 2 - 6), c.back) << c.dark;
        EXPECT_EQ(InkOf(*hint, c.back), c.ink) << c.dark;
        // Padding 7 + 2 and 5 + 2 around the text.
        TRect text = Rect(0, 0, 300, 0);
        // The hint's font is copied onto the canvas first, or DrawText would measure with the
        // canvas's own font; width 300 with DT_CALCRECT returns the wrapped text's extent.
        hint->Canvas().Font().Assign(*hint->Font());
        DrawText(hint->Canvas(), "Removes the application", text,
                 DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        // 18 is (7 + 2) twice across and 14 is (5 + 2) twice down.
        EXPECT_EQ(hint->Width(), text.Width() + 18);
        EXPECT_EQ(hint->Height(), text.Height() + 14);
    }
    // Clears the hint window class the theme switch left set, so it does not carry into later
    // tests.
    Application().SetHintWindowClass(nullptr);
    form->Free();
}

// The frame's rounded corners are cut out of the window; ShowShadow decides whether the window
// asks for the window system's drop shadow.
TEST(TooltipTest, CornersAreSeeThroughAndShowShadowReachesTheWindow)
{
    for (bool shadow : {true, false}) {
        auto* tip = new FXLightTooltip(Application().Root());
        // ShowShadow is set before ActivateHint, which shows the window under that setting.
        tip->ShowShadow = shadow;
        tip->ActivateHint(Rect(300, 300, 420, 330), "Removes the application");
        tip->Repaint();
        auto* w = Headless().Find(tip->Window()->Id());
        EXPECT_TRUE(w->Shaped());
        EXPECT_EQ(w->Shadow(), shadow);
        // r and b are the last column and row; each corner pixel must have alpha 0 because the
        // shape cuts it out.
        const int r = tip->Width() - 1, b = tip->Height() - 1;
        for (auto [x, y] : {std::pair{0, 0}, {r, 0}, {0, b}, {r, b}})
            EXPECT_EQ(w->FramePixel(x, y) >> 24, 0u) << x << "," << y;
        // The middle of the top edge and (2, 2) just inside a corner stay fully opaque, so the
        // cut-out covers only the corner tips.
        EXPECT_EQ(w->FramePixel(tip->Width() / 2, 0) >> 24, 0xFFu);
        EXPECT_EQ(w->FramePixel(2, 2) >> 24, 0xFFu) << "inside the curve";
        tip->Free();
    }
}

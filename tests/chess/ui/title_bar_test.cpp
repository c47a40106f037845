// The window's own title bar on the headless backend: dragging it, its three buttons' hover
// colours, and full screen with the bar that shows itself at the top edge.

#include "platform/gfx/color.h"
#include "platform/ui/keys.h"
#include "tests/chess/ui/game_window_support.h"

namespace game_ui_test {
namespace {

using test_support::MoveTo;
using test_support::Press;
using test_support::Release;

constexpr const char* EnterFullscreenGlyph = "\xEE\x87\x99"; // U+E1D9
constexpr const char* LeaveFullscreenGlyph = "\xEE\x87\x98"; // U+E1D8

class GameTitleBarTest : public GameWindowTest {
protected:
    platform::backend::HeadlessWindow& Window()
    {
        return *test_support::Headless().Find(Form->Window()->Id());
    }

    platform::TControl& Control(const std::string& Name)
    {
        auto* c = dynamic_cast<platform::TControl*>(Form->FindComponent(Name));
        EXPECT_NE(c, nullptr) << Name;
        return *c;
    }

    // A point of the named control in form coordinates, (Dx, Dy) from its top-left corner;
    // negative offsets count from the right and bottom edges.
    platform::TPoint PointIn(const std::string& Name, int Dx, int Dy)
    {
        platform::TControl& c = Control(Name);
        return c.ClientToParent({Dx < 0 ? c.Width() + Dx : Dx, Dy < 0 ? c.Height() + Dy : Dy},
                                Form);
    }

    platform::TPoint CentreOf(const std::string& Name)
    {
        platform::TControl& c = Control(Name);
        return PointIn(Name, c.Width() / 2, c.Height() / 2);
    }

    // The pixel as the screen shows it once the loop has painted what the input made dirty.
    std::uint32_t Pixel(platform::TPoint P)
    {
        Form->PaintNow();
        return test_support::PixelAt(*Form, P.X, P.Y);
    }
};

TEST_F(GameTitleBarTest, PressOnTheDragAreaMovesTheWindowOnlyOutsideFullScreen)
{
    struct Case {
        const char* What;
        const char* Control; // pressed Dx pixels from its left edge, vertically centred
        int Dx;
        bool Fullscreen;
        bool Moves;
    };
    const Case cases[] = {
        {"bare title bar", "CPanel3", 400, false, true},
        {"caption text", "Label1", 5, false, true},
        {"close button", "CPanel1", 5, false, false},
        {"board view", "DrawBox", 5, false, false},
        {"bare title bar in full screen", "CPanel3", 400, true, false},
        {"caption text in full screen", "Label1", 5, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.What);
        if (Form->Settings().Fullscreen != k.Fullscreen)
            Key(platform::VK_F11);
        const platform::TPoint p = PointIn(k.Control, k.Dx, Control(k.Control).Height() / 2);
        if (k.Fullscreen)
            MoveTo(*Form, p.X, 0); // the hidden bar shows itself at the top edge
        ASSERT_TRUE(Form->MenuBar->Visible());
        MoveTo(*Form, p.X, p.Y);
        Window().EndMove();
        // A window manager is handed the drag from the press on, as for any caption.
        EXPECT_EQ(Window().HitTest(p) == platform::backend::HitArea::Caption, k.Moves);
        Press(*Form, p.X, p.Y);
        EXPECT_EQ(Window().Moving(), k.Moves);
        // The system takes the pointer over for a move: nothing of the form holds it.
        if (k.Moves) {
            EXPECT_EQ(Form->CaptureControl(), nullptr);
        }
        Release(*Form, p.X, p.Y);
    }
}

TEST_F(GameTitleBarTest, ButtonsTakeTheirHoverColourAndTurnTransparentWhenLeft)
{
    struct Case {
        const char* Button;
        std::uint32_t Hover; // 0xRRGGBB
    };
    const Case cases[] = {{"CPanel1", 0xFF0000}, {"CPanel4", 0x808080}, {"CPanel5", 0x808080}};
    const platform::TPoint away = CellPoint("e4");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Button);
        // A corner of the button, clear of its glyph.
        const platform::TPoint corner = PointIn(k.Button, 3, 3);
        MoveTo(*Form, away.X, away.Y);
        const std::uint32_t plain = Pixel(corner);
        ASSERT_NE(plain, k.Hover);
        MoveTo(*Form, corner.X, corner.Y);
        EXPECT_EQ(Pixel(corner), k.Hover);
        MoveTo(*Form, away.X, away.Y);
        EXPECT_EQ(Pixel(corner), plain);
    }

    // A press darkens the hovered button by 40 a channel; the release lightens it back, and the
    // click of the minimise button minimises the game.
    const platform::TPoint corner = PointIn("CPanel4", 3, 3);
    MoveTo(*Form, corner.X, corner.Y);
    Press(*Form, corner.X, corner.Y);
    EXPECT_EQ(Pixel(corner), 0x585858u);
    Release(*Form, corner.X, corner.Y);
    EXPECT_EQ(Form->CPanel4->Color(), platform::clGray);
    EXPECT_EQ(Form->WindowState(), platform::wsMinimized);
}

TEST_F(GameTitleBarTest, FullScreenHidesTheBarShowsItAtTheTopEdgeAndRestoresTheBoundsOnLeaving)
{
    Form->SetBounds(120, 90, 800, 600);
    test_support::Serve();
    const platform::TRect windowed = Form->BoundsRect();

    test_support::Click(*Form, CentreOf("CPanel5").X, CentreOf("CPanel5").Y);
    ASSERT_TRUE(Form->Settings().Fullscreen);
    EXPECT_EQ(Form->BoundsRect(),
              platform::Rect(0, 0, platform::Screen().Width(), platform::Screen().Height()));
    EXPECT_EQ(Form->BorderStyle(), platform::bsNone);
    EXPECT_FALSE(Form->AlphaBlend());
    EXPECT_EQ(Form->CPanel5->Caption(), LeaveFullscreenGlyph);
    EXPECT_FALSE(Form->MenuBar->Visible());

    const int bar = Form->MenuBar->Height();
    const int x = Form->ClientWidth() / 2;
    ASSERT_LT(bar + 5, Form->DrawBox->Top()); // a strip of bare background under the bar
    MoveTo(*Form, x, bar + 5);
    EXPECT_FALSE(Form->MenuBar->Visible()) << "below the bar's height";
    MoveTo(*Form, x, bar);
    EXPECT_TRUE(Form->MenuBar->Visible()) << "at the bar's height";
    const platform::TPoint board = CellPoint("e4");
    MoveTo(*Form, board.X, board.Y);
    EXPECT_FALSE(Form->MenuBar->Visible()) << "over the board";
    MoveTo(*Form, x, 0);
    ASSERT_TRUE(Form->MenuBar->Visible()) << "at the top edge";
    // The button that was under the pointer when the bar went away shows no hover colour.
    EXPECT_NE(Pixel(PointIn("CPanel5", 3, 3)), 0x808080u);

    // The revealed bar's own button leaves full screen.
    const platform::TPoint button = CentreOf("CPanel5");
    test_support::Click(*Form, button.X, button.Y);
    EXPECT_FALSE(Form->Settings().Fullscreen);
    EXPECT_EQ(Form->BoundsRect(), windowed);
    EXPECT_EQ(Form->BorderStyle(), platform::bsSizeable);
    EXPECT_TRUE(Form->AlphaBlend());
    EXPECT_TRUE(Form->CustomTitleBar()->Enabled());
    EXPECT_EQ(Form->CPanel5->Caption(), EnterFullscreenGlyph);
    EXPECT_TRUE(Form->MenuBar->Visible());
    // Back in a window the board view no longer hides the bar.
    MoveTo(*Form, board.X, board.Y);
    EXPECT_TRUE(Form->MenuBar->Visible());
    EXPECT_NE(Pixel(PointIn("CPanel5", 3, 3)), 0x808080u);
}

} // namespace
} // namespace game_ui_test

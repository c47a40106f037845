/*
 * Drives fluent forms on the headless backend and checks their defaults, form-file loading, how
 * the form and its custom title bar are coloured per theme, title-bar painting and hit testing,
 * the smoke overlay and its worker fade, full screen, the relay of move and size notifications,
 * and the window update lock. FormFixture builds a light-themed 400x300 form on a 1920x1080 screen
 * before each test, then frees it, serves pending work and releases the theme manager. Recorder
 * hooks into the form's theme update to log the order of updates and the form colour each child
 * sees. FadeColors predicts that colour sequence for an animated change. Listener keeps the
 * relayed move and size messages it receives.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kfx/controls.h"
#include "kfx/forms.h"
#include "kfx/theme_manager.h"
#include "kfx/titlebar_panel.h"
#include "kfx/utilities.h"
#include "platform/core/clock.h"
#include "platform/core/form_reader.h"
#include "platform/sys/desktop_settings.h"
#include "tav/windows.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_driver.h"

using namespace platform;
using namespace kfx;
using namespace test_support;

namespace {

// Turns a colour into the 0xRRGGBB order in which PixelAt reports frame pixels, resolving system
// colours first; e.g. clBlue, 0xFF0000 as 0x00BBGGRR, becomes 0x0000FF.
std::uint32_t Rgb(TColor c)
{
    c = ColorToRGB(c);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// A non-visual fluent component owned by the form: it records what the form looks like each
// time the form passes a theme update on.
class Recorder : public TComponent, public FXControl {
public:
    // The log may be null, and then only colours are kept; the owner must be the form, because the
    // form reaches its fluent components through ownership, not through parenting.
    Recorder(TComponent* owner, std::vector<std::string>* log, std::string name)
        : TComponent(owner), log(log), name(std::move(name))
    {}
    bool IsContainer() override { return false; }
    // The flag is ignored. Each call appends the name, then the owning form's colour at that
    // moment (only when the owner is an FXForm), then runs onUpdate, which lets a test act in the
    // middle of a fade.
    void UpdateTheme(bool) override
    {
        if (log)
            log->push_back(name);
        if (auto* form = dynamic_cast<FXForm*>(Owner()))
            colors.push_back(form->Color());
        if (onUpdate)
            onUpdate();
    }
    TColor Background() override { return 0; }
    std::vector<std::string>* log;
    std::string name;
    // One entry per theme update, in order; the fade tests compare it with FadeColors.
    std::vector<TColor> colors;
    std::function<void()> onUpdate;
};

// A control that counts the relayed form notifications it hears.
class Listener : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Message id and LParam in arrival order; the move test expects LParam to be the form's own
    // address.
    std::vector<std::pair<std::uint32_t, std::intptr_t>> heard;
    void WndProc(TMessage& m) override
    {
        if (m.Msg == FX_FORM_MOVED || m.Msg == FX_FORM_SIZED)
            heard.emplace_back(m.Msg, m.LParam);
        TCustomControl::WndProc(m);
    }
};

struct FormFixture : ::testing::Test {
    FXForm* form = nullptr;
    void SetUp() override
    {
        // A fixed screen makes the full-screen bounds and maximised layout the same on any host.
        Headless().SetScreenSize(1920, 1080);
        // Forcing light makes every test start from the light form colour 0xF3F3F3, whatever the
        // desktop setting is.
        ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceLight);
        form = new FXForm(Application().Root());
        form->SetBounds(100, 100, 400, 300);
    }
    void TearDown() override
    {
        // Null when the test has already freed the form itself, as the form-file and
        // freed-during-fade tests do.
        if (form)
            form->Free();
        Serve();
        // Released last, after the form and its pending work; the next test's ThemeManager() call
        // then starts from a fresh manager.
        FreeThemeManager();
    }
    std::uint32_t Pixel(int x, int y)
    {
        // Repaints first, so the pixel shows the state after the last property change and not a
        // stale frame.
        form->Repaint();
        return PixelAt(*form, x, y);
    }
    TColor Bar(TTitleBar::TColorRole role) { return form->CustomTitleBar()->RoleColor(role); }
};

// What a child sees during a fade: each blend that changes the colour, then the end colour
// once more (the update after the fade).
std::vector<TColor> FadeColors(TColor from, TColor to)
{
    // A blend equal to the colour before it (or to from, for the first blend) is dropped, because
    // a step that does not change the colour causes no child update. The target is appended even
    // when the last blend already reached it, since the update after the fade always comes.
    std::vector<TColor> seen;
    TColor now = from;
    for (int w : {0, 1, 3, 9, 22, 51, 114, 255}) {
        const TColor c = ColorBlend(from, to, w);
        if (c != now)
            seen.push_back(now = c);
    }
    seen.push_back(to);
    return seen;
}

// The smoke fade runs on a worker thread; these tests also run under ThreadSanitizer.
using FormThreadTest = FormFixture;

} // namespace

TEST_F(FormFixture, CreationSetsTheDefaultsAndMakesATitleBarPanel)
{
    EXPECT_TRUE(form->MicaEffect());
    EXPECT_TRUE(form->AlphaBlend());
    EXPECT_EQ(form->AlphaBlendValue(), 251);
    EXPECT_FALSE(form->AllowThemeChangeAnimation());
    EXPECT_FALSE(form->SmokeEffect());
    EXPECT_FALSE(form->FullScreen());
    EXPECT_EQ(form->Font()->Name(), "Segoe UI");
    EXPECT_EQ(form->Font()->Height(), ThemeManager().FormFontHeight);
    EXPECT_TRUE(form->IsContainer());
    EXPECT_TRUE(form->IsResizable());
    // A bare form gets a fluent title-bar panel of its own; the bar turns on at the first show.
    auto* panel = dynamic_cast<FXTitleBarPanel*>(form->TitlebarPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner(), form);
    // The title-bar height the form reports is the panel's height, before the bar is even enabled.
    EXPECT_EQ(form->GetTitlebarHeight(), panel->Height());
    EXPECT_EQ(form->CustomTitleBar()->Control(), panel);
    EXPECT_FALSE(form->CustomTitleBar()->Enabled());
    form->Show();
    EXPECT_TRUE(form->TitlebarInitialized());
    EXPECT_TRUE(form->CustomTitleBar()->Enabled());
    EXPECT_FALSE(form->CustomTitleBar()->SystemButtons());
    EXPECT_EQ(form->CustomTitleBar()->Height(), panel->Height());
    // Once shown, the headless window has no system frame, and its opacity carries
    // AlphaBlendValue.
    EXPECT_TRUE(Headless().Find(form->Window()->Id())->Borderless());
    EXPECT_EQ(Headless().Find(form->Window()->Id())->Opacity(), 251);
    // Turning Mica off also turns alpha blending off.
    form->SetMicaEffect(false);
    EXPECT_FALSE(form->AlphaBlend());
}

TEST(FormWithoutCustomTitleBar, OldSystemsKeepTheSystemTitleBar)
{
    // With a reported Windows version of 5.1, no custom bar is set up: no panel and height 0, and
    // the bar counts as initialised right away. Only EXPECT checks come before the reset, so the
    // override is always cleared and the theme manager freed, even when a check fails.
    tav::OverrideWindowsVersionNumber(5.1f);
    auto* form = new FXForm(Application().Root());
    EXPECT_FALSE(form->TitlebarEnabled());
    EXPECT_TRUE(form->TitlebarInitialized());
    EXPECT_EQ(form->TitlebarPanel(), nullptr);
    EXPECT_EQ(form->GetTitlebarHeight(), 0);
    form->Show();
    EXPECT_FALSE(form->CustomTitleBar()->Enabled());
    form->Free();
    tav::OverrideWindowsVersionNumber(std::nullopt);
    FreeThemeManager();
}

TEST_F(FormFixture, FormFileValuesSurviveAndItsTitleBarPanelIsUsed)
{
    // The fixture's form is freed so that the loaded form is the only one; it goes into form so
    // that TearDown frees it.
    form->Free();
    form = nullptr;
    auto* loaded = new FXForm(Application().Root());
    const char* text = "object F: FXForm\n"
                       "  MicaEffect = False\n"
                       "  AllowThemeChangeAnimation = True\n"
                       "  object TitleBarPanel1: TTitleBarPanel\n"
                       "    Left = 0\n    Top = 0\n    Width = 400\n    Height = 22\n"
                       "  end\n"
                       "end\n";
    // Reads the form-file text into the existing form object. r.Error carries the reason when
    // reading fails.
    const TFormReadResult r = ReadForm(loaded, text, "test.dfm");
    ASSERT_TRUE(r.Ok) << r.Error;
    form = loaded;
    EXPECT_FALSE(form->MicaEffect());
    // MicaEffect = False in the file switches alpha blending off as well, as the setter does.
    EXPECT_FALSE(form->AlphaBlend());
    EXPECT_TRUE(form->AllowThemeChangeAnimation());
    auto* own = form->FindComponent<TTitleBarPanel>("TitleBarPanel1");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(form->TitlebarPanel(), own);
    EXPECT_EQ(form->CustomTitleBar()->Control(), own);
    // The panel made for the bare form is gone.
    int panels = 0;
    // Counts every title-bar panel among the form's controls, to show that the panel made at
    // construction was replaced and not kept beside the loaded one.
    for (TControl* c : form->ControlList())
        panels += dynamic_cast<TTitleBarPanel*>(c) != nullptr;
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(form->GetTitlebarHeight(), 22);
}

TEST_F(FormFixture, ThemeSwitchColoursFormTitleBarAndReportsTheKind)
{
    std::vector<std::tuple<FXThemeType, bool, TColor>> reports;
    form->OnThemeChange = [&](TObject* s, FXThemeType kind, bool dark, TColor accent) {
        EXPECT_EQ(s, form);
        reports.emplace_back(kind, dark, accent);
    };
    EXPECT_EQ(form->Color(), 0xF3F3F3);

    // Switching to dark gives exactly one report, of kind AppTheme, with dark set.
    ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceDark);
    EXPECT_EQ(form->Color(), 0x202020);
    EXPECT_EQ(form->Font()->Color(), 0xFFFFFF);
    EXPECT_EQ(form->Background(), 0x202020);
    EXPECT_EQ(Bar(TTitleBar::tcBackground), 0x202020);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::get<0>(reports[0]), FXThemeType::AppTheme);
    EXPECT_TRUE(std::get<1>(reports[0]));

    // Only the accent changes: the background stays, the change is a redraw.
    ThemeManager().SetAccentColor(0x0000FF);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(std::get<0>(reports[1]), FXThemeType::Redraw);
    EXPECT_EQ(std::get<2>(reports[1]), 0x0000FF);
}

TEST_F(FormFixture, TitleBarColoursFollowTheFormulas)
{
    struct Case {
        TColor back, fore;
        TColor hoverBack, pressedBack, hoverFore, inactiveFore;
    };
    const Case cases[] = {
        // Light: the foreground is dark (+30, half of it +15); the background light (-30).
        {0xF3F3F3, 0x1B1B1A, 0xFFFFFF, 0xD5D5D5, 0x2A2A29, 0x393938},
        // Dark: the foreground is light (-30 / -15); the background dark (+30).
        {0x202020, 0xFFFFFF, 0x111111, 0x3E3E3E, 0xF0F0F0, 0xE1E1E1},
    };
    for (const Case& c : cases) {
        // Every role comes from just the background and the foreground. Hover moves the background
        // toward the opposite end by 15, and pressed moves it by 30 the other way: in light,
        // 0xF3+15 clamps to 0xFF and 0xF3-30 is 0xD5; in dark, 0x20-15 is 0x11 and 0x20+30 is
        // 0x3E. The foreground moves by 15 on hover and by 30 when inactive or pressed: 0x1B+30 is
        // 0x39, 0xFF-30 is 0xE1.
        ApplyTitleBarColors(form, c.back, c.fore);
        using R = TTitleBar::TColorRole;
        for (R r : {R::tcBackground, R::tcInactiveBackground, R::tcButtonBackground,
                    R::tcButtonInactiveBackground})
            EXPECT_EQ(Bar(r), c.back);
        EXPECT_EQ(Bar(R::tcButtonHoverBackground), c.hoverBack);
        EXPECT_EQ(Bar(R::tcButtonPressedBackground), c.pressedBack);
        EXPECT_EQ(Bar(R::tcForeground), c.fore);
        EXPECT_EQ(Bar(R::tcButtonForeground), c.fore);
        EXPECT_EQ(Bar(R::tcButtonHoverForeground), c.hoverFore);
        for (R r :
             {R::tcInactiveForeground, R::tcButtonInactiveForeground, R::tcButtonPressedForeground})
            EXPECT_EQ(Bar(r), c.inactiveFore);
    }
}

TEST_F(FormFixture, TitleBarPaintsInBothThemesAndItsButtonsWork)
{
    form->SetCaption("Sheet");
    form->Show();
    const int h = form->GetTitlebarHeight();
    auto* panel = form->TitlebarPanel();
    const TRect close = panel->CaptionButtonRect(TTitleBarPanel::cbClose);
    const TRect max = panel->CaptionButtonRect(TTitleBarPanel::cbMaximize);
    ASSERT_FALSE(close.IsEmpty());
    // The close button sits at the right edge of the 400-pixel-wide form, with maximise directly
    // to its left.
    EXPECT_EQ(close.Right, 400);
    EXPECT_EQ(max.Right, close.Left);

    EXPECT_EQ(Pixel(200, h / 2), 0xF3F3F3u);
    EXPECT_EQ(Pixel(200, h + 20), 0xF3F3F3u);
    ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceDark);
    EXPECT_EQ(Pixel(200, h / 2), 0x202020u);
    // A close button that is not hovered shows the bar's background.
    EXPECT_EQ(Pixel(close.Left + 2, h / 2), 0x202020u);

    // The bar drags; the buttons are pressed.
    auto* window = Headless().Find(form->Window()->Id());
    // The empty bar reports Caption, so the window can be dragged there. The buttons report
    // Client, so the panel receives their mouse input.
    EXPECT_EQ(window->HitTest({200, h / 2}), backend::HitArea::Caption);
    EXPECT_EQ(window->HitTest({close.Left + 5, h / 2}), backend::HitArea::Client);
    EXPECT_EQ(window->HitTest({200, h + 20}), backend::HitArea::Client);

    // Hover and press paint the bar's button colours.
    MoveTo(*form, close.Left + 2, h / 2);
    EXPECT_EQ(panel->HotButton(), TTitleBarPanel::cbClose);
    EXPECT_EQ(Pixel(close.Left + 2, 2), Rgb(Bar(TTitleBar::tcButtonHoverBackground)));
    Press(*form, close.Left + 2, h / 2);
    EXPECT_EQ(Pixel(close.Left + 2, 2), Rgb(Bar(TTitleBar::tcButtonPressedBackground)));
    MoveTo(*form, 200, 150);
    // A press followed by a release away from the button triggers nothing.
    Release(*form, 200, 150); // released away: nothing happens
    EXPECT_TRUE(form->Visible());

    Click(*form, max.Left + 5, h / 2);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    // The rectangle is read again, because maximising widened the form and moved the buttons.
    Click(*form, panel->CaptionButtonRect(TTitleBarPanel::cbMaximize).Left + 5, h / 2);
    EXPECT_EQ(form->WindowState(), wsNormal);

    bool asked = false;
    // The handler refuses the close, so the click must ask and the form must stay open.
    form->OnCloseQuery = [&](TObject*, bool& can) {
        asked = true;
        can = false;
    };
    Click(*form, panel->CaptionButtonRect(TTitleBarPanel::cbClose).Left + 5, h / 2);
    Serve();
    EXPECT_TRUE(asked);

    // A dialog border keeps only the close button.
    form->SetBorderStyle(bsDialog);
    EXPECT_TRUE(panel->CaptionButtonRect(TTitleBarPanel::cbMinimize).IsEmpty());
    EXPECT_TRUE(panel->CaptionButtonRect(TTitleBarPanel::cbMaximize).IsEmpty());
    EXPECT_FALSE(panel->CaptionButtonRect(TTitleBarPanel::cbClose).IsEmpty());
}

TEST_F(FormFixture, AlignedControlsStartBelowTheTitleBarUnlessTold)
{
    auto* client = new TPanel(form);
    client->SetParent(form);
    client->SetAlign(alClient);
    client->SetAlignWithMargins(false);
    form->Show();
    const int h = form->GetTitlebarHeight();
    EXPECT_EQ(client->Top(), h);
    // Setting this lets aligned controls use the area under the bar as well.
    form->SetDisableTitlebarAlign(true);
    EXPECT_EQ(client->Top(), 0);
}

TEST_F(FormFixture, CustomColorsKeepTheirOwnLightAndDark)
{
    FXColorSets* custom = form->CustomColors();
    // Slots 1 and 2 are the light background and font colour, and slots 3 and 4 the dark ones.
    custom->SetColor(1, 0x00FFFF); // light background
    custom->SetColor(2, 0x000080);
    custom->SetColor(3, 0x400000); // dark background
    custom->SetColor(4, 0x00FF00);
    custom->SetEnabled(true);
    // An explicit update applies the enabled set. The fixture forced light, so the light slots are
    // used.
    form->UpdateTheme(true);
    EXPECT_EQ(form->Color(), 0x00FFFF);
    EXPECT_EQ(form->Font()->Color(), 0x000080);
    ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceDark);
    EXPECT_EQ(form->Color(), 0x400000);
    EXPECT_EQ(form->Font()->Color(), 0x00FF00);
}

TEST_F(FormFixture, ThemeUpdateReachesOwnedComponentsInOrderThenReports)
{
    std::vector<std::string> log;
    // Recorders are owned by the form but have no parent; the plain panel between them is not
    // fluent and logs nothing.
    new Recorder(form, &log, "first");
    auto* plain = new TPanel(form); // not fluent: skipped
    plain->SetParent(form);
    new Recorder(form, &log, "second");
    form->OnThemeChange = [&](TObject*, FXThemeType, bool, TColor) { log.push_back("event"); };
    // Cleared so that only the explicit update is compared, not anything logged while the
    // components were added.
    log.clear();
    form->UpdateTheme(true);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "event"}));
    log.clear();
    form->UpdateTheme(false);
    // An update with false skips the owned components but still raises OnThemeChange.
    EXPECT_EQ(log, (std::vector<std::string>{"event"}));
}

TEST_F(FormFixture, FadeRunsEightBlendsAndASecondChangeRestartsFromTheScreen)
{
    // An auto-advancing fake clock lets the timed fade steps run without real waiting, so the
    // whole fade ends inside the SetDarkThemeMode call.
    FakeClockScope clock;
    clock->SetAutoAdvance(true);
    form->Show();
    form->SetAllowThemeChangeAnimation(true);
    auto* rec = new Recorder(form, nullptr, "r");

    ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceDark);
    // Each step that changes the colour updates the children once; then the final update.
    EXPECT_EQ(form->Color(), 0x202020);
    EXPECT_EQ(rec->colors, FadeColors(0xF3F3F3, 0x202020));

    // Back to light, and halfway through the fade a switch to dark again.
    rec->colors.clear();
    int steps = 0;
    TColor whenSwitched = 0;
    rec->onUpdate = [&] {
        // On the fourth child update, dark is asked for again while the fade to light is running.
        // The handler clears itself, so the second fade is not interrupted in turn.
        if (++steps == 4) {
            whenSwitched = form->Color();
            rec->onUpdate = nullptr;
            ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceDark);
        }
    };
    ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceLight);
    EXPECT_EQ(form->Color(), 0x202020);
    ASSERT_NE(whenSwitched, 0u);
    // The first fade ended at the switch; the second started from the colour on the screen,
    // not from the old target, and the first update stopped there.
    std::vector<TColor> want(rec->colors.begin(), rec->colors.begin() + 4);
    EXPECT_EQ(want.back(), whenSwitched);
    for (TColor c : FadeColors(whenSwitched, 0x202020))
        want.push_back(c);
    EXPECT_EQ(rec->colors, want);
}

TEST_F(FormThreadTest, SmokeShowsAtAlpha150FadesOutAndBlocksResizing)
{
    form->SetColor(clWhite);
    form->Show();
    // A row 40 pixels below the title bar, in the client area.
    const int y = form->GetTitlebarHeight() + 40;
    const std::uint32_t before = Pixel(200, y);
    form->SetSmokeEffect(true);
    EXPECT_TRUE(form->OverlayVisible());
    EXPECT_EQ(form->OverlayAlpha(), 150);
    EXPECT_EQ(form->OverlayColor(), clBlack);
    const std::uint32_t dark = Pixel(200, y);
    // Black at alpha 150 leaves (255-150)/255 of each channel: a white channel of 255 becomes 105,
    // within 2.
    EXPECT_NEAR(static_cast<int>(dark & 0xFF), (before & 0xFF) * (255 - 150) / 255, 2);
    auto* window = Headless().Find(form->Window()->Id());
    // Under the smoke, even the title-bar row reports Client, so the form can be neither dragged
    // nor resized.
    EXPECT_EQ(window->HitTest({200, 5}), backend::HitArea::Client); // no drag, no resize border

    form->SetSmokeEffect(false);
    EXPECT_TRUE(form->SmokeFading() || !form->OverlayVisible());
    // Pumps messages until the worker's fade reports that it has finished.
    Application().RunNested([&] { return !form->SmokeFading(); });
    Serve();
    EXPECT_FALSE(form->OverlayVisible());
    EXPECT_EQ(Pixel(200, y), before);
}

TEST_F(FormThreadTest, FormFreedDuringTheSmokeFadeJoinsItsWorker)
{
    form->Show();
    for (int i = 0; i < 5; ++i) {
        form->SetSmokeEffect(true);
        form->SetSmokeEffect(false);
        // On odd rounds a second show and hide pair starts while the first fade may still be
        // running.
        if (i % 2) { // a second fade waits for the first
            form->SetSmokeEffect(true);
            form->SetSmokeEffect(false);
        }
    }
    EXPECT_TRUE(form->SmokeFading() || !form->OverlayVisible());
    // Freeing the form must wait for the worker, which ThreadSanitizer checks in these runs.
    form->Free(); // while the worker may still be stepping
    form = nullptr;
    Serve();
}

TEST_F(FormFixture, FullScreenReturnsToTheExactBoundsAndBorder)
{
    form->SetBorderStyle(bsSingle);
    form->Show();
    const TRect before = form->BoundsRect();
    form->SetFullScreen(true);
    EXPECT_EQ(form->BorderStyle(), bsNone);
    EXPECT_FALSE(form->CustomTitleBar()->Enabled());
    // Full screen covers monitor 0, which is the 1920x1080 screen the fixture set.
    EXPECT_EQ(form->BoundsRect(), Screen().MonitorRect(0));
    form->SetFullScreen(false);
    // Leaving full screen restores the exact earlier bounds, the border style and the custom bar.
    EXPECT_EQ(form->BoundsRect(), before);
    EXPECT_EQ(form->BorderStyle(), bsSingle);
    EXPECT_TRUE(form->CustomTitleBar()->Enabled());
}

TEST_F(FormFixture, AFadeOfUpdateThemeFalseLeavesTheChildrenAlone)
{
    FakeClockScope clock;
    clock->SetAutoAdvance(true);
    form->Show();
    form->SetAllowThemeChangeAnimation(true);
    auto* rec = new Recorder(form, nullptr, "r");
    FXColorSets* custom = form->CustomColors();
    custom->SetColor(1, 0x00FFFF); // light background
    custom->SetEnabled(true);
    rec->colors.clear();
    // Even with animation allowed, an update with false sets the new colour and gives no fade
    // step, and no final update, to the components.
    form->UpdateTheme(false);
    EXPECT_EQ(form->Color(), 0x00FFFF);
    EXPECT_TRUE(rec->colors.empty());
}

TEST_F(FormFixture, MovesAndResizesReachNestedChildrenAfterOnMove)
{
    auto* outer = new TPanel(form);
    outer->SetParent(form);
    auto* inner = new Listener(form);
    inner->SetParent(outer);
    auto* direct = new Listener(form);
    direct->SetParent(form);
    std::vector<std::string> order;
    form->OnMove = [&](TObject*) {
        // Records how many messages inner had heard when OnMove ran; "OnMove:0" shows that OnMove
        // comes before the relay.
        order.push_back("OnMove:" + std::to_string(inner->heard.size()));
    };
    form->Show();
    // Cleared because showing the form may already relay moves and sizes.
    inner->heard.clear();
    direct->heard.clear();

    form->SetLeft(150);
    const auto self = reinterpret_cast<std::intptr_t>(form);
    using P = std::vector<std::pair<std::uint32_t, std::intptr_t>>;
    // inner sits inside a plain TPanel and still hears the move, so the relay reaches nested
    // children and not only the form's direct ones.
    EXPECT_EQ(inner->heard, (P{{FX_FORM_MOVED, self}}));
    EXPECT_EQ(direct->heard, (P{{FX_FORM_MOVED, self}}));
    EXPECT_EQ(order, (std::vector<std::string>{"OnMove:0"}));

    form->SetWidth(500);
    EXPECT_EQ(inner->heard.back(), (std::pair<std::uint32_t, std::intptr_t>{FX_FORM_SIZED, self}));
}

TEST_F(FormFixture, UpdateLockHoldsPaintingAndPaintsOnceAfter)
{
    form->Show();
    Serve();
    auto* window = Headless().Find(form->Window()->Id());
    form->SetWindowUpdateLocked(true);
    // A second lock adds nothing: a single unlock below is enough to release it.
    form->SetWindowUpdateLocked(true); // no second lock
    const int presents = window->PresentCount();
    for (TColor c : {clRed, clLime, clBlue}) {
        form->SetColor(c);
        form->Invalidate();
        Serve();
    }
    // While locked, colour changes, invalidation and serving produce no new frame.
    EXPECT_EQ(window->PresentCount(), presents);
    form->SetWindowUpdateLocked(false);
    Serve();
    EXPECT_EQ(window->PresentCount(), presents + 1);
    // Exactly one frame follows the unlock, showing the last colour, clBlue, which reads as
    // 0x0000FF.
    EXPECT_EQ(PixelAt(*form, 200, 200), 0x0000FFu);
}

TEST(FormThemeBroadcast, DesktopFlipReachesAnOpenFluentForm)
{
    const auto fake = TempDir() / "desktop.ini";
    // The desktop settings come from a file named by an environment variable, and the reset makes
    // them be read again from that file.
    WriteFile(fake, "ColorScheme=light\n");
    ::setenv("PLATFORM_DESKTOP_SETTINGS", fake.c_str(), 1);
    ResetDesktopSettingsState();
    FakeClockScope clock;
    auto* form = new FXForm(Application().Root());
    form->Show();
    std::vector<FXThemeType> kinds;
    // Only the reports with dark set are kept, so the first one kept is the switch caused by the
    // desktop change.
    form->OnThemeChange = [&](TObject*, FXThemeType k, bool dark, TColor) {
        if (dark)
            kinds.push_back(k);
    };
    ASSERT_EQ(form->Color(), 0xF3F3F3);

    WriteFile(fake, "ColorScheme=dark\n");
    // This clock does not advance by itself, so it is moved forward by hand before two rounds of
    // serving let the file change reach the form.
    clock->AdvanceMs(100);
    Serve();
    Serve();
    EXPECT_EQ(form->Color(), 0x202020);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), FXThemeType::AppTheme);
    EXPECT_EQ(form->Font()->Color(), 0xFFFFFF);

    form->Free();
    Serve();
    FreeThemeManager();
    ::setenv("PLATFORM_DESKTOP_SETTINGS", "none", 1);
}

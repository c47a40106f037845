/*
 * Drives FXButton on the fluent test host. It checks state colours per kind and theme, painted
 * pixels, and the fade between interaction states. It also covers toggling, the timed state
 * caption, press-and-hold repeat, modal results, links, keyboard activation, the drop-down menu,
 * checked-sibling lookup and layout. Tests add buttons to the host form and feed mouse, key and
 * backend events through it, and most switch animation off so that state changes apply at once.
 * Fake clocks make timers and the fade's pauses advance only when the test says. FinishFade serves
 * the main loop until the fade worker reports it has stopped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "kfx/button.h"
#include "kfx/popup_menu.h"
#include "kfx/utilities.h"
#include "platform/core/application_core.h"
#include "platform/core/clock.h"
#include "platform/ui/keys.h"
#include "tests/kfx/fluent_host.h"
#include "tests/platform/sys/probe_support.h"

using namespace platform;
using namespace kfx;
using namespace fluent_test;
using namespace test_support;

namespace {

class ButtonTest : public FluentHost {
protected:
    // Waits (serving the loop) until the button's fade has ended.
    static void FinishFade(FXButton& b)
    {
        // RunNested processes messages, which is what delivers the fade's steps, until
        // AnimationRunning turns false.
        AppCore().RunNested([&] { return !b.AnimationRunning(); });
    }
};

struct StateColours {
    TColor None, Hover, Press, Fore, ForePress;
};

StateColours ColoursOf(const FXButton& b)
{
    const auto& c = b.ButtonColors();
    // The five colours are slots 0, 1, 2, 3 and 5 of the button's colour set, in the order of
    // StateColours; slot 4 is not read.
    return {c.Color(0), c.Color(1), c.Color(2), c.Color(3), c.Color(5)};
}

// The tests that run the fade's worker (the thread sanitizer runs the "Thread" suites).
using ButtonThreadTest = ButtonTest;

} // namespace

TEST_F(ButtonTest, StateColoursFollowKindAndTheme)
{
    struct Case {
        bool dark;
        FXButtonKind kind;
        bool checked;
        StateColours want;
    };
    // Light: I 0xFBFBFB, B 0xF3F3F3; dark: I 0x2B2B2B, B 0x202020 (the system sets).
    auto* b = Add<FXButton>(10, 10);
    const auto& dc = b->DrawColors();
    for (bool dark : {false, true}) {
        UseTheme(dark);
        b->UpdateTheme(false);
        const TColor I = dc.BackGroundInterior(), B = dc.BackGround(), F = dc.ForeGround();
        // The signs of s and t flip with the theme. Each expected colour is therefore built as one
        // formula that lightens or darkens in the opposite direction per theme.
        const int s = dark ? 10 : -10, t = dark ? 5 : -5;
        // The expectations are rebuilt from the theme's interior, background and foreground, so
        // one table holds in either theme. Toggle is checked here, and then it takes the accent
        // colours exactly as Accent does.
        const Case cases[] = {
            {dark,
             FXButtonKind::Normal,
             false,
             {ChangeColorLight(I, -t), ChangeColorLight(ChangeColorLight(I, -t), s),
              ChangeColorLight(I, -s), F, ColorBlend(F, ChangeColorLight(I, -t), 100)}},
            {dark,
             FXButtonKind::Accent,
             false,
             {kAccent, ChangeColorLight(kAccent, -s), ChangeColorLight(kAccent, -(s + t)), B,
              ColorBlend(B, kAccent, 100)}},
            {dark,
             FXButtonKind::Toggle,
             true,
             {kAccent, ChangeColorLight(kAccent, -s), ChangeColorLight(kAccent, -(s + t)), B,
              ColorBlend(B, kAccent, 100)}},
            {dark,
             FXButtonKind::Link,
             false,
             {B, ChangeColorLight(B, s), ChangeColorLight(B, -t), kAccent,
              ChangeColorLight(kAccent, -s)}},
            {dark,
             FXButtonKind::FlatToggle,
             false,
             {B, ChangeColorLight(B, s), ChangeColorLight(I, -s), F, ColorBlend(F, B, 100)}},
        };
        // Checked and the kind are set first; UpdateTheme then recomputes the set from both.
        for (const Case& c : cases) {
            b->SetChecked(c.checked);
            b->SetButtonKind(c.kind);
            b->UpdateTheme(false);
            const StateColours got = ColoursOf(*b);
            const auto label = ::testing::Message() << "dark " << dark << " kind " << int(c.kind);
            EXPECT_EQ(got.None, c.want.None) << label;
            EXPECT_EQ(got.Hover, c.want.Hover) << label;
            EXPECT_EQ(got.Press, c.want.Press) << label;
            EXPECT_EQ(got.Fore, c.want.Fore) << label;
            EXPECT_EQ(got.ForePress, c.want.ForePress) << label;
        }
    }
    // The worked examples: a Normal button in each theme.
    b->SetChecked(false);
    b->SetButtonKind(FXButtonKind::Normal);
    UseTheme(false);
    b->UpdateTheme(false);
    // Light theme: interior 0xFB lightened by 5 clips at 0xFF for None; darkened by 10 that gives
    // 0xF5 for Hover.
    EXPECT_EQ(ColoursOf(*b).None, 0xFFFFFFu);
    EXPECT_EQ(ColoursOf(*b).Hover, 0xF5F5F5u);
    UseTheme(true);
    b->UpdateTheme(false);
    // Dark theme: 0x2B - 5 = 0x26 for None, 0x26 + 10 = 0x30 for Hover, and 0x2B - 10 = 0x21 for
    // Press.
    EXPECT_EQ(ColoursOf(*b).None, 0x262626u);
    EXPECT_EQ(ColoursOf(*b).Hover, 0x303030u);
    EXPECT_EQ(ColoursOf(*b).Press, 0x212121u);
}

TEST_F(ButtonTest, DisabledAccentButtonIsGrey)
{
    auto* b = Add<FXButton>(10, 10);
    b->SetButtonKind(FXButtonKind::Accent);
    b->SetEnabled(false);
    // When disabled, the accent turns to its grayscale, and the foreground is blended with the
    // grayscale of the background.
    const TColor grey = GetColorGrayscale(kAccent);
    EXPECT_EQ(ColoursOf(*b).None, grey);
    EXPECT_EQ(ColoursOf(*b).Fore,
              ColorBlend(grey, GetColorGrayscale(b->DrawColors().BackGround()), 100));
    // The 12 x 12 square between 8, 8 and 20, 20 is painted entirely in that grey.
    EXPECT_EQ(CountPixels(*b, Rect(8, 8, 20, 20), grey), 12 * 12);
}

TEST_F(ButtonThreadTest, AccentButtonAtRestAndPressedPixels)
{
    FakeClockScope clock;
    // Auto-advance lets each of the fade's sleeps pass at once, so FinishFade returns without real
    // waiting.
    clock->SetAutoAdvance(true); // the fade's pauses pass at once
    auto* b = Add<FXButton>(20, 20, 140, 35);
    b->SetButtonKind(FXButtonKind::Accent);
    b->SetText("");
    const TRect inside = Rect(10, 10, 130, 25);
    // With no caption, every pixel of the area 10 pixels in from each edge is the accent colour.
    EXPECT_EQ(CountPixels(*b, inside, kAccent), inside.Width() * inside.Height());

    // The point 90, 37 lies inside the button placed at 20, 20: hover comes first, then press, and
    // each waits for its fade.
    MoveTo(*form, 90, 37);
    FinishFade(*b);
    Press(*form, 90, 37);
    FinishFade(*b);
    ASSERT_EQ(b->InteractionState(), FXControlState::Press);
    const TColor pressed = ChangeColorLight(kAccent, 15); // light theme: s + t = -15
    EXPECT_EQ(CountPixels(*b, inside, pressed), inside.Width() * inside.Height());
    // Rounded corners show the background beneath.
    EXPECT_EQ(Pixel(20, 20), RGBOf(b->DrawColors().BackGround()));
    // Releasing and finishing that fade leaves no worker running when the test ends.
    Release(*form, 90, 37);
    FinishFade(*b);
}

TEST_F(ButtonThreadTest, FadeBlendsFromThePreviousStateAndEnds)
{
    FakeClockScope clock;
    clock->SetAutoAdvance(true);
    auto* b = Add<FXButton>(20, 20);
    b->SetButtonKind(FXButtonKind::Accent);
    b->SetText("");
    std::vector<int> positions;
    // OnPaintBuffer runs on every repaint, so it samples AnimPos once per fade step.
    b->OnPaintBuffer = [&](TObject*) {
        if (b->AnimationRunning())
            positions.push_back(b->AnimPos());
    };
    MoveTo(*form, 60, 30);
    FinishFade(*b);
    // Ten steps of the 10 ms fade (a tenth each), then the closing one at the end value.
    ASSERT_GE(positions.size(), 10u);
    // The first position is about a tenth of 255, and the positions never fall before ending at
    // 255.
    EXPECT_EQ(positions.front(), 25);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), 255);
    EXPECT_FALSE(b->AnimationRunning());
}

TEST_F(ButtonThreadTest, AChangeMidFadeBlendsFromTheLatestPreviousState)
{
    FakeClockScope clock; // time stands still: the fade waits after its first step
    auto* b = Add<FXButton>(20, 20, 140, 35);
    b->SetButtonKind(FXButtonKind::Accent);
    b->SetText("");
    MoveTo(*form, 90, 37); // None -> Hover starts a fade
    // Waits only if the first step has not landed yet.
    if (b->AnimPos() != 25)
        AppCore().RunNested([&] { return b->AnimPos() == 25; });
    ASSERT_TRUE(b->AnimationRunning());
    b->SetInteractionState(FXControlState::Press); // no second fade: this one goes on
    // Light theme accent: hover CL(A, 10), press CL(A, 15); the blend starts at hover now.
    const TColor want =
        ColorBlend(ChangeColorLight(kAccent, 10), ChangeColorLight(kAccent, 15), b->AnimPos());
    const TRect inside = Rect(10, 10, 130, 25);
    // The whole inner area shows this one blend, which proves the fade's start colour moved to
    // hover while its position stayed.
    EXPECT_EQ(CountPixels(*b, inside, want), inside.Width() * inside.Height());
    // Letting time run again releases the waiting step, so FinishFade can end the worker before
    // the button is freed.
    clock->SetAutoAdvance(true);
    clock->AdvanceMs(1); // wakes the step that waits
    FinishFade(*b);
}

TEST_F(ButtonTest, ToggleChecksAndRaisesOnCheckOnEachClick)
{
    auto* b = Add<FXButton>(10, 10);
    // With animation off, the colours change at once on each click.
    b->SetAnimation(false);
    b->SetButtonKind(FXButtonKind::Toggle);
    int checks = 0, clicks = 0;
    b->OnCheck = [&](TObject*) { ++checks; };
    b->OnClick = [&](TObject*) { ++clicks; };
    b->Click();
    EXPECT_TRUE(b->Checked());
    // A checked toggle takes the accent as its None colour; unchecked, it does not.
    EXPECT_EQ(ColoursOf(*b).None, kAccent);
    b->Click();
    EXPECT_FALSE(b->Checked());
    EXPECT_NE(ColoursOf(*b).None, kAccent);
    EXPECT_EQ(checks, 2);

    // Without AutomaticCheck the click still reports, and Checked is the owner's to change.
    b->SetAutomaticCheck(false);
    // OnCheck still fires even though Checked stays unchanged, so checks reaches 3 alongside
    // clicks.
    b->Click();
    EXPECT_FALSE(b->Checked());
    EXPECT_NE(ColoursOf(*b).None, kAccent);
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(clicks, 3);
}

TEST_F(ButtonTest, StateCaptionRevertsAfterItsDuration)
{
    FakeClockScope clock;
    auto* b = Add<FXButton>(10, 10);
    b->SetAnimation(false);
    b->SetText("Uninstall");
    b->SetStateText("Success");
    b->StateImage()->SetEnabled(true);
    b->StateImage()->SetSelectSegoe("\xEE\x9C\xBE"); // U+E73E
    b->SetAutoStateToggle(true);
    // The plain text rect is kept to compare with after the state caption ends.
    const TRect plain = b->TextRect();

    b->Click();
    EXPECT_TRUE(b->StateEnabled());
    EXPECT_FALSE(b->ImageRect().IsEmpty()); // the state icon is laid out
    EXPECT_NE(b->TextRect(), plain);
    // Timeline: the first click at 0 starts the state, and a second click 600 ms later restarts
    // it. At 999 ms after that click the state remains; at 1000 it reverts and its timer stops, so
    // the duration counts from the last click.
    clock->AdvanceMs(600);
    Application().ProcessMessages();
    b->Click(); // a second click restarts the countdown
    clock->AdvanceMs(999);
    Application().ProcessMessages();
    EXPECT_TRUE(b->StateEnabled());
    clock->AdvanceMs(1);
    Application().ProcessMessages();
    EXPECT_FALSE(b->StateEnabled());
    EXPECT_FALSE(b->StateTimer().Enabled());
    EXPECT_EQ(b->TextRect(), plain);

    // Duration 0: each click flips the state caption and nothing turns it off.
    b->SetStateDuration(0);
    b->Click();
    EXPECT_TRUE(b->StateEnabled());
    clock->AdvanceMs(5000);
    Application().ProcessMessages();
    EXPECT_TRUE(b->StateEnabled());
    b->Click();
    EXPECT_FALSE(b->StateEnabled());
}

TEST_F(ButtonTest, HeldButtonRepeatsAfter500msThenEvery50ms)
{
    FakeClockScope clock;
    auto* b = Add<FXButton>(10, 10);
    b->SetAnimation(false);
    b->SetRepeatWhenPressed(true);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    const auto advance = [&](int ms) {
        clock->AdvanceMs(ms);
        Application().ProcessMessages();
    };
    MoveTo(*form, 50, 25);
    Press(*form, 50, 25);
    // Worked timeline: the first repeat comes at 500 ms, the second at 550, and 600 and 650 bring
    // the count to four; the release adds the fifth.
    advance(499);
    EXPECT_EQ(clicks, 0);
    advance(1);
    EXPECT_EQ(clicks, 1);
    advance(49);
    EXPECT_EQ(clicks, 1);
    advance(1);
    EXPECT_EQ(clicks, 2);
    advance(50);
    advance(50);
    EXPECT_EQ(clicks, 4);
    Release(*form, 50, 25); // the release is a click of its own
    EXPECT_EQ(clicks, 5);
    advance(1000);
    EXPECT_EQ(clicks, 5);
    // After the release the repeat timer is off, so a further second adds nothing.
    EXPECT_FALSE(b->RepeatTimer().Enabled());
}

TEST_F(ButtonTest, ModalResultClosesItsModalForm)
{
    auto* dialog = new TForm(Application().Root());
    dialog->SetBounds(50, 50, 300, 200);
    auto* ok = new FXButton(dialog);
    ok->SetBounds(10, 10, 140, 35);
    ok->SetParent(dialog);
    ok->SetAnimation(false);
    ok->SetModalResult(mrOk);
    bool vetoed = false;
    // The hook can stop the modal result from being sent. The first click is vetoed, so OnClick
    // posts a second click, which closes the form with mrOk.
    ok->OnBeforeModalResult = [&](TObject*, bool& send) {
        if (!vetoed) {
            vetoed = true;
            send = false; // the first click keeps the form open
        }
    };
    int clicks = 0;
    ok->OnClick = [&](TObject*) {
        if (++clicks == 1)
            AppCore().Post([&] { ok->Click(); });
    };
    // The click is posted so that it runs inside ShowModal's loop.
    AppCore().Post([&] { ok->Click(); });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(clicks, 2);
    dialog->Free();

    // Not on a form: nothing to close, the click still happens.
    auto* loose = new FXButton(nullptr);
    loose->SetModalResult(mrCancel);
    int looseClicks = 0;
    loose->OnClick = [&](TObject*) { ++looseClicks; };
    loose->Click();
    EXPECT_EQ(looseClicks, 1);
    delete loose;
}

TEST_F(ButtonTest, LinkButtonOpensItsAddressThroughTheShell)
{
    // A stand-in desktop opener records what it was given.
    namespace fs = std::filesystem;
    const fs::path bin = TempDir() / "opener-bin";
    const fs::path out = TempDir() / "opened.txt";
    fs::create_directories(bin);
    // The script writes its arguments to a temp file and renames it onto the output path, so
    // WaitForFile sees the file only once it is complete.
    WriteFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + out.string() +
                                    ".tmp\"\n" + "mv \"" + out.string() + ".tmp\" \"" +
                                    out.string() + "\"\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // Prepending the directory makes this script the first xdg-open found on PATH; the old value
    // is put back at the end.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

    auto* b = Add<FXButton>(10, 10);
    b->SetAnimation(false);
    b->SetButtonKind(FXButtonKind::Link);
    EXPECT_EQ(b->Cursor(), crHandPoint);
    int opened = 0;
    b->OnOpenLink = [&](TObject*) { ++opened; };
    b->Click(); // no address: only the event
    EXPECT_EQ(opened, 1);
    // The address holds a space and shell characters. The file must show it as one unchanged
    // argument, which means it was neither split nor expanded on the way.
    const std::string url = "https://example.org/a b?x=1&y=$(true);";
    b->SetHyperLinkURL(url);
    b->Click();
    EXPECT_EQ(opened, 2);
    // The opener runs apart from the click, so the test waits for its file to appear.
    ASSERT_TRUE(probe::WaitForFile(out));
    EXPECT_EQ(ReadFile(out), url + "\n");
    ::setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(ButtonTest, SpaceAndEnterPressAndClickTheFocusedButton)
{
    auto* first = Add<FXButton>(10, 10);
    auto* b = Add<FXButton>(10, 60);
    for (auto* x : {first, b})
        x->SetAnimation(false);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    first->SetFocus();
    // Tab from the first button moves the focus to b.
    Key(*form, VK_TAB);
    ASSERT_TRUE(b->Focused());
    EXPECT_TRUE(b->HasEnteredTab()); // the focus line is due
    MoveTo(*form, 50, 70);
    ASSERT_EQ(b->InteractionState(), FXControlState::Hover);
    ASSERT_EQ(b->PreviousInteractionState(), FXControlState::None);

    // The keys change the state without recording the one before.
    backend::Event e;
    e.kind = backend::Event::Kind::KeyDown;
    e.key = VK_SPACE;
    // KeyDown of Space presses the button; the Char and KeyUp that follow release it and give
    // exactly one click.
    Send(*form, e);
    EXPECT_EQ(b->InteractionState(), FXControlState::Press);
    EXPECT_EQ(b->PreviousInteractionState(), FXControlState::None);
    e.kind = backend::Event::Kind::Char;
    e.text = " ";
    Send(*form, e);
    e.kind = backend::Event::Kind::KeyUp;
    Send(*form, e);
    EXPECT_EQ(b->InteractionState(), FXControlState::None);
    EXPECT_EQ(b->PreviousInteractionState(), FXControlState::None);
    EXPECT_EQ(clicks, 1);
    // The mouse moves away so that Enter is tried with no hover.
    MoveTo(*form, 300, 300);

    Key(*form, VK_RETURN); // Enter arrives as a character too
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(b->InteractionState(), FXControlState::None);
}

TEST_F(ButtonTest, DropDownOpensItsMenuBelowTheButton)
{
    auto* b = Add<FXButton>(30, 40);
    b->SetAnimation(false);
    b->SetButtonKind(FXButtonKind::Dropdown);
    // Dropdown reserves an indicator area, and the caption must end at least 5 pixels before it.
    EXPECT_FALSE(b->IndicatorRect().IsEmpty());
    EXPECT_LE(b->CaptionRect().Right, b->IndicatorRect().Left - 5);
    int dropDowns = 0;
    b->OnDropDown = [&](TObject*) { ++dropDowns; };
    std::vector<TPoint> shown;
    b->Click(); // no menu: only the event
    auto* menu = new FXPopupMenu(form);
    // The hook records where the menu would open and vetoes the popup, so no menu is shown during
    // the test.
    menu->OnBeforePopup = [&](TObject*, bool& canPopup, TPoint& at) {
        shown.push_back(at);
        canPopup = false;
    };
    b->SetDropDown(menu);
    b->Click();
    ASSERT_EQ(shown.size(), 1u);
    // The menu point is 5 pixels below the button's bottom-left corner, in screen coordinates.
    EXPECT_EQ(shown[0], b->ClientToScreen(Point(0, b->Height() + 5)));
    EXPECT_EQ(dropDowns, 2);
    delete menu; // the button lets go of a menu that goes first
    EXPECT_EQ(b->DropDown(), nullptr);
    b->Click();
    EXPECT_EQ(dropDowns, 3);
}

TEST_F(ButtonTest, GetCheckedTagFindsTheCheckedSibling)
{
    FXButton* buttons[3];
    // Three toggles with tags 1, 2 and 3 are stacked 40 pixels apart as siblings on the form.
    for (int i = 0; i < 3; ++i) {
        buttons[i] = Add<FXButton>(10, 10 + 40 * i);
        buttons[i]->SetTag(i + 1);
        buttons[i]->SetButtonKind(FXButtonKind::Toggle);
    }
    EXPECT_EQ(buttons[0]->GetCheckedTag(), 1); // none checked: its own
    buttons[1]->SetChecked(true);
    // Any sibling reports the tag of the checked one.
    EXPECT_EQ(buttons[0]->GetCheckedTag(), 2);
    EXPECT_EQ(buttons[2]->GetCheckedTag(), 2);
}

TEST_F(ButtonTest, LayoutKeepsTheIconAndFitsTheCaption)
{
    auto* b = Add<FXButton>(10, 10, 140, 35);
    b->Image()->SetEnabled(true);
    b->SetText("A caption far too long to fit next to the icon");
    const TRect caption = b->CaptionRect();
    EXPECT_EQ(caption, Rect(8, 8, 132, 27)); // LineWidth 3 + Margin 0 + 5 inside
    EXPECT_EQ(b->ImageRect().Left, caption.Left);
    // The text starts 5 pixels right of the icon and stretches to the caption's right edge, so the
    // long caption is fitted inside rather than widening the button.
    EXPECT_EQ(b->TextRect().Left, b->ImageRect().Right + 5);
    EXPECT_EQ(b->TextRect().Right, caption.Right);

    // Degenerate sizes and captions lay out without a fault.
    for (FXDrawLayout l :
         {FXDrawLayout::Left, FXDrawLayout::Top, FXDrawLayout::Right, FXDrawLayout::Bottom}) {
        b->SetImageLayout(l);
        for (const char* text : {"", "x", "A much longer caption"}) {
            b->SetText(text);
            // Across widths down to 0, every image side and empty captions, the only requirement
            // is that the text rect never turns upside down.
            for (int w : {0, 1, 20, 140}) {
                b->SetBounds(10, 10, w, 35);
                b->Redraw();
                EXPECT_GE(b->TextRect().Bottom, b->TextRect().Top) << w << " " << text;
            }
        }
    }
}

TEST_F(ButtonThreadTest, FreedWhileItsFadeRuns)
{
    // Real time: the fade worker is genuinely running when the button goes.
    for (int i = 0; i < 20; ++i) {
        // Every second round processes queued messages before the delete, so buttons are freed
        // both with and without their pending fade messages handled. The last ProcessMessages
        // drains whatever remains.
        auto* b = Add<FXButton>(10, 10);
        // Setting Hover directly starts a fade, as the next check asserts.
        b->SetInteractionState(FXControlState::Hover);
        EXPECT_TRUE(b->AnimationRunning());
        if (i % 2)
            Application().ProcessMessages();
        delete b;
    }
    Application().ProcessMessages();
}

/*
 * Tests FXDialog: the labels, results, order, default and cancel flags of its buttons, and how
 * Enter, Escape and the close paths answer. It also checks centring on the parent or the screen,
 * text wrapping and window lifetime, and that title and text draw ink in both themes. Execute
 * shows the dialog and calls OnShown while it is up, so tests act from inside that callback.
 * Prepare builds the window without running it, and those tests free Form themselves and null it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kfx/button.h"
#include "kfx/dialogs.h"
#include "kfx/forms.h"
#include "kfx/panel.h"
#include "kfx/textbox.h"
#include "kfx/theme_manager.h"
#include "platform/ui/keys.h"
#include "platform/ui/std_controls.h"
#include "tests/support/ui_driver.h"

using namespace platform;
using namespace kfx;
using namespace test_support;

namespace {

// The footer's buttons from right to left.
std::vector<FXButton*> RightToLeft(FXDialogBox& d)
{
    // Collects only the FXButton children of the footer and sorts them by Left, largest first, so
    // index 0 is the rightmost button.
    std::vector<FXButton*> buttons;
    for (TControl* c : d.ButtonFooter->ControlList())
        if (auto* b = dynamic_cast<FXButton*>(c))
            buttons.push_back(b);
    std::sort(buttons.begin(), buttons.end(),
              [](FXButton* a, FXButton* b) { return a->Left() > b->Left(); });
    return buttons;
}

void ClickButton(FXDialogBox& d, FXButton* b)
{
    // Converts the button's centre to screen coordinates, then subtracts the form's Left and Top
    // because Click takes a point relative to the form.
    const TPoint p = b->ClientToScreen({b->Width() / 2, b->Height() / 2});
    Click(*d.Form, p.X - d.Form->Left(), p.Y - d.Form->Top());
}

TMsgDlgButtons AllKinds()
{
    // Includes every button kind from 0 to kMsgDlgBtnCount - 1.
    TMsgDlgButtons all;
    for (int k = 0; k < kMsgDlgBtnCount; ++k)
        all.Include(static_cast<TMsgDlgBtn>(k));
    return all;
}

struct DialogTest : ::testing::Test {
    void SetUp() override
    {
        // A fixed screen size and a forced light theme give each test the same layout and colours.
        Headless().SetScreenSize(1920, 1080);
        ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceLight);
    }
};

} // namespace

TEST_F(DialogTest, EveryKindStandsInOrderWithItsLabelAndAnswersItsResult)
{
    const std::vector<std::string> labels = {"Yes",       "No",         "Ok",     "Cancel",
                                             "Abort",     "Retry",      "Ignore", "All",
                                             "No to All", "Yes to All", "Help",   "Close"};
    // Paired by index with labels; both lists run from the rightmost button leftwards.
    const std::vector<TModalResult> results = {6, 7, 1, 2, 3, 4, 5, 12, 13, 14, 9, 8};
    for (int kind = 0; kind < kMsgDlgBtnCount; ++kind) {
        FXDialog d;
        d.SetTitle("Title");
        d.SetText("Text");
        d.SetButtons(AllKinds());
        d.OnShown = [&](FXDialogBox& shown) {
            const auto buttons = RightToLeft(shown);
            ASSERT_EQ(buttons.size(), 12u);
            for (int k = 0; k < kMsgDlgBtnCount; ++k) {
                EXPECT_EQ(buttons[k]->Text(), labels[k]);
                EXPECT_EQ(buttons[k]->ModalResult(), results[k]);
                EXPECT_GE(buttons[k]->Left(), 0) << "the dialog grew to hold every button";
            }
            // Clicking one button ends Execute with that button's result, so each pass of the loop
            // tests one kind.
            ClickButton(shown, buttons[kind]);
        };
        EXPECT_EQ(d.Execute(), results[kind]) << labels[kind];
        // Execute leaves Form null once the dialog has closed.
        EXPECT_EQ(d.Form, nullptr);
    }
}

TEST_F(DialogTest, DefaultAndCancelButtons)
{
    struct Case {
        TMsgDlgButtons buttons;
        std::vector<std::string> defaults; // by label
    };
    // Each case lists the labels expected to be default; two defaults are allowed, as in the Yes,
    // No, All case.
    const std::vector<Case> cases = {
        {{mbOK, mbCancel}, {"Ok"}},
        {{mbNo, mbCancel}, {"No"}},
        {{mbYes, mbNo}, {"Yes"}},
        {{mbYes, mbNo, mbAll}, {"Yes", "All"}},
        {{mbNo, mbNoToAll, mbYesToAll}, {"Yes to All"}},
    };
    for (const Case& c : cases) {
        FXDialog d;
        d.SetButtons(c.buttons);
        d.Prepare();
        std::vector<std::string> defaults;
        for (FXButton* b : RightToLeft(d)) {
            if (b->Default()) {
                defaults.push_back(b->Text());
                EXPECT_EQ(b->ButtonKind(), FXButtonKind::Accent) << b->Text();
            }
            // The cancel flag must sit on exactly the button whose result is mrCancel.
            EXPECT_EQ(b->Cancel(), b->ModalResult() == mrCancel) << b->Text();
        }
        // Both lists are sorted so that the comparison ignores button order.
        std::sort(defaults.begin(), defaults.end());
        std::vector<std::string> expected = c.defaults;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(defaults, expected);
        // Prepare alone never closes the window, so the test frees it and clears the pointer.
        d.Form->Free();
        d.Form = nullptr;
    }
}

TEST_F(DialogTest, LabelsCanBeReplaced)
{
    FXDialog d;
    d.SetButtons({mbOK, mbCancel});
    d.ButtonLabels()[mbOK] = "Remove";
    d.ButtonLabels()[mbCancel] = "Keep";
    d.Prepare();
    const auto buttons = RightToLeft(d);
    ASSERT_EQ(buttons.size(), 2u);
    // Index 0 is the rightmost button, which holds Ok's replaced label.
    EXPECT_EQ(buttons[0]->Text(), "Remove");
    EXPECT_EQ(buttons[1]->Text(), "Keep");
    d.Form->Free();
    d.Form = nullptr;
}

TEST_F(DialogTest, EnterPicksTheDefaultAndEscapeOrCloseCancelEvenWithoutButtons)
{
    {
        FXDialog d;
        d.SetButtons({mbOK, mbCancel});
        d.OnShown = [](FXDialogBox& s) { Key(*s.Form, VK_RETURN); };
        EXPECT_EQ(d.Execute(), mrOk);
    }
    {
        FXDialog d;
        // No buttons at all: Escape must still give mrCancel.
        d.SetButtons({});
        d.OnShown = [](FXDialogBox& s) { Key(*s.Form, VK_ESCAPE); };
        EXPECT_EQ(d.Execute(), mrCancel);
    }
    {
        FXDialog d;
        d.SetButtons({});
        d.OnShown = [](FXDialogBox& s) {
            backend::Event e;
            e.kind = backend::Event::Kind::CloseRequest;
            Send(*s.Form, e);
        };
        EXPECT_EQ(d.Execute(), mrCancel);
    }
    {
        // The title bar offers only the close button (the dialog cannot be resized).
        FXDialog d;
        d.SetButtons({mbOK});
        d.OnShown = [](FXDialogBox& s) {
            // Null here means the custom title bar is not a TTitleBarPanel.
            auto* bar = dynamic_cast<TTitleBarPanel*>(s.Form->CustomTitleBar()->Control());
            ASSERT_NE(bar, nullptr);
            EXPECT_TRUE(bar->CaptionButtonRect(TTitleBarPanel::cbMinimize).IsEmpty());
            EXPECT_TRUE(bar->CaptionButtonRect(TTitleBarPanel::cbMaximize).IsEmpty());
            const TRect close = bar->CaptionButtonRect(TTitleBarPanel::cbClose);
            const TPoint p = bar->ClientToParent(close.CenterPoint(), s.Form);
            Click(*s.Form, p.X, p.Y);
        };
        EXPECT_EQ(d.Execute(), mrCancel);
    }
}

TEST_F(DialogTest, CentredOnTheParentOrTheScreenAndTheParentIsDarkenedMeanwhile)
{
    auto* parent = new FXForm(Application().Root(), 0);
    parent->SetPosition(poDesigned);
    parent->SetBounds(100, 80, 900, 700);
    parent->Show();
    {
        FXDialog d(parent);
        bool smoked = false;
        TRect seen;
        d.OnShown = [&](FXDialogBox& s) {
            smoked = parent->SmokeEffect();
            seen = s.Form->BoundsRect();
            s.Form->SetModalResult(mrOk);
        };
        d.Execute();
        EXPECT_TRUE(smoked);
        EXPECT_FALSE(parent->SmokeEffect());
        // Centred on the parent: left 100 + 450 minus half the dialog's width, and likewise with
        // 80 and 700 for the top.
        EXPECT_EQ(seen.Left, 100 + 900 / 2 - seen.Width() / 2);
        EXPECT_EQ(seen.Top, 80 + 700 / 2 - seen.Height() / 2);
    }
    {
        FXDialog d(parent);
        d.SetScreenCenter(true);
        TRect seen;
        d.OnShown = [&](FXDialogBox& s) {
            seen = s.Form->BoundsRect();
            s.Form->SetModalResult(mrOk);
        };
        d.Execute();
        const TRect work = Screen().WorkAreaRect();
        // The expected position is the work area's size minus the dialog's, halved; the work
        // area's own origin is not added.
        EXPECT_EQ(seen.Left, (work.Width() - seen.Width()) / 2);
        EXPECT_EQ(seen.Top, (work.Height() - seen.Height()) / 2);
    }
    parent->Free();
}

TEST_F(DialogTest, LongTextWrapsAtSixtyFiveAverageCharacters)
{
    FXDialog d;
    d.SetTitle("Title");
    d.SetText(std::string(100, 'x') + " " + std::string(20, 'y'));
    d.Prepare();
    TCanvas& c = d.Form->Canvas();
    c.Font().Assign(d.TextFont());
    // Average character width: the width of the 52 letters, divided by 52 with integer division.
    const int unit = c.TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
    EXPECT_LE(d.Prompt->Width(), 65 * unit);
    // Taller than one and a half lines means the text wrapped.
    EXPECT_GT(d.Prompt->Height(), c.TextHeight("x") * 3 / 2) << "more than one line";
    EXPECT_GE(d.Form->Width(), d.Prompt->Left() * 2 + d.Prompt->Width());
    d.Form->Free();
    d.Form = nullptr;
}

TEST_F(DialogTest, TheWidthThresholdCountsCharactersNotBytes)
{
    FXDialog d;
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "\xC3\xA9"; // 50 characters in 100 bytes
    d.SetText(text);
    d.Prepare();
    TCanvas& c = d.Form->Canvas();
    c.Font().Assign(d.TextFont());
    const int unit = c.TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
    // Fifty characters stay below the 65-character threshold, so the maximum width is 50 units,
    // not 100.
    EXPECT_EQ(d.Prompt->Constraints()->MaxWidth(), 50 * unit);
    d.Form->Free();
    d.Form = nullptr;
}

TEST_F(DialogTest, PreparedTwiceTheFirstWindowIsFreed)
{
    // Counts the open forms so that the windows this block creates can be checked.
    const int before = static_cast<int>(Application().Forms().size());
    {
        FXDialog d;
        d.SetText("Twice");
        d.Prepare();
        d.Prepare();
        // The second Prepare replaced the first window instead of adding one.
        EXPECT_EQ(static_cast<int>(Application().Forms().size()), before + 1);
    }
    // Leaving the scope destroys d, and with it the prepared window.
    EXPECT_EQ(static_cast<int>(Application().Forms().size()), before);
}

namespace {

// Pixels of the text colour inside r of the dialog's last frame: near black on a light dialog,
// near white on a dark one.
int InkPixels(FXForm& form, const TRect& r, bool dark)
{
    int ink = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            const std::uint32_t p = PixelAt(form, x, y);
            // lo and hi are the smallest and largest of the red, green and blue channels.
            const int lo = std::min({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF});
            const int hi = std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF});
            // On dark, ink means all channels above 180; on light, all channels below 90.
            if (dark ? lo > 180 : hi < 90)
                ++ink;
        }
    return ink;
}

} // namespace

TEST_F(DialogTest, TitleAndTextAreDrawnAboveTheButtonsInBothThemes)
{
    struct Case {
        bool dark;
        std::string text;
        int lines;
    };
    const std::string longText = "The install report could not be read because another program "
                                 "holds it open. Close the other program and try again, or "
                                 "choose another report.";
    const std::vector<Case> cases = {
        {false, "The application was removed.", 1},
        {true, "The application was removed.", 1},
        {false, longText, 2},
        {true, longText, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.dark ? "dark: " : "light: ") + c.text);
        ThemeManager().SetDarkThemeMode(c.dark ? FXDarkSetting::ForceDark
                                               : FXDarkSetting::ForceLight);
        FXDialog d;
        d.SetTitle("Remove");
        d.SetText(c.text);
        d.SetButtons({mbOK, mbCancel});
        d.Prepare();
        d.Form->Show();
        d.Form->PaintNow();

        const TRect title = d.MainPrompt->BoundsRect();
        const TRect text = d.Prompt->BoundsRect();
        const TRect footer = d.ButtonFooter->BoundsRect();
        EXPECT_LE(title.Bottom, text.Top);
        EXPECT_LE(text.Bottom, footer.Top) << "the footer covers the text";
        EXPECT_LE(text.Right, d.Form->ClientWidth());
        TCanvas& measure = d.Form->Canvas();
        measure.Font().Assign(d.TextFont());
        // Each expected line needs at least one text height of room.
        EXPECT_GE(text.Height(), c.lines * measure.TextHeight("Xy"));

        EXPECT_GT(InkPixels(*d.Form, title, c.dark), 40) << "no title drawn";
        // Every line of the text shows ink, the last one included.
        const int lineHeight = text.Height() / c.lines;
        for (int line = 0; line < c.lines; ++line) {
            const TRect band = Rect(text.Left, text.Top + line * lineHeight, text.Right,
                                    text.Top + (line + 1) * lineHeight);
            EXPECT_GT(InkPixels(*d.Form, band, c.dark), 40) << "no ink on line " << line + 1;
        }
        d.Form->Free();
        d.Form = nullptr;
    }
    // Restores the light theme that the fixture sets, since this test forced dark.
    ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceLight);
}

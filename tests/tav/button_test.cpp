/*
 * Tests CButton on the ControlFixture form: a button is built from form-file text or in code,
 * driven with simulated pointer moves, presses, keys and timer ticks, then checked through its
 * state, colours, layout record and painted pixels. DialogButton loads a maroon button whose face
 * fades to another colour on hover, and Face samples its fill at an inset pixel. ButtonPixels
 * paints the same button at a chosen display scale and copies its device pixels, so the renderings
 * at 1x and 2x can be compared. Tests that change the display scale or the accent colour source
 * set them back before returning.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/display_scale.h"
#include "platform/ui/keys.h"
#include "tav/color_utils.h"
#include "tav/components.h"
#include "tav/visual/button.h"
#include "tav/visual/cp_shared_lib.h"
#include "tests/support/scaled_frame.h"
#include "tests/tav/control_fixture.h"

using namespace platform;
using namespace tav;
using Kind = backend::Event::Kind;

namespace {

// The push button of the game's dialogs, as their form files describe it.
const char* kDialogButton = R"(
  object Play: CButton
    Left = 20
    Top = 20
    Width = 110
    Height = 40
    Cursor = crHandPoint
    Text = 'Play again'
    ModalResult = 1
    Allignment = taLeftJustify
    BImageLayout = cpTop
    UseAccentColor = None
    RoundTransparent = False
    RoundAmount = 0
    Preset.Kind = cbprCustom
    Colors.Enter = 206
    Colors.Leave = clMaroon
    Colors.Down = clWhite
    Colors.BLine = clWhite
    TextColors.Enter = clWhite
    TextColors.Leave = clWhite
    TextColors.Down = clBlack
    TextColors.BLine = clBlack
    Pen.Color = clWhite
    Pen.Width = 2
    Animations.FadeAnimation = True
    Animations.FASpeed = 10
    Animations.PressAnimation = False
    Font.Color = clWhite
    Font.Height = -19
    Font.Name = 'Segoe UI Semibold'
  end
)";

class ButtonTest : public ControlFixture {
protected:
    // Loads the dialog button into the fixture's form, shows it and looks it up by name; a missing
    // button fails the test through EXPECT_NE, yet null is still returned.
    CButton* DialogButton()
    {
        LoadBody(kDialogButton);
        ShowForm();
        auto* b = dynamic_cast<CButton*>(form->FindComponent("Play"));
        EXPECT_NE(b, nullptr);
        return b;
    }
    // A face pixel away from the caption, underline and border.
    TColor Face(CButton* b) { return Pixel(b->Left() + 5, b->Top() + 5); }

    // Creates a 110 x 40 button in code at the given corner, parented to the form, with its own
    // defaults rather than the dialog's settings.
    CButton* NewButton(int left = 20, int top = 20)
    {
        auto* b = new CButton(form);
        b->SetParent(form);
        b->SetBounds(left, top, 110, 40);
        return b;
    }
};

// The dialog button painted on a fresh form at Scale: its device pixels.
test_support::Frame ButtonPixels(double Scale)
{
    // The scale is set before the form is created and set to 0 again after the form is deleted.
    SetDisplayScaleForTesting(Scale);
    auto* f = new TForm(Application().Root());
    f->SetBounds(0, 0, 200, 100);
    LoadForm(f, std::string("object TestForm: TForm\n") + kDialogButton + "end\n", "test.dfm");
    f->Show();
    Application().ProcessMessages();
    f->PaintNow();
    // The button's rectangle in device pixels: at scale 2 it starts at 40, 40 and is 220 x 80.
    const int left = int(20 * Scale), top = int(20 * Scale);
    test_support::Frame frame{int(110 * Scale), int(40 * Scale), {}};
    for (int y = 0; y < frame.height; ++y) {
        // Each back-buffer row is read as 32-bit pixels, and the top byte is masked off so that
        // only the colour channels are compared.
        const auto* row = reinterpret_cast<const std::uint32_t*>(f->BackBuffer().ScanLine(top + y));
        for (int x = 0; x < frame.width; ++x)
            frame.pixels.push_back(row[left + x] & 0xFFFFFF);
    }
    delete f;
    Application().ProcessMessages();
    SetDisplayScaleForTesting(0);
    return frame;
}

} // namespace

TEST_F(ButtonTest, AtTwiceTheScaleTheFaceIsRenderedSharpNotBlownUp)
{
    const test_support::Frame one = ButtonPixels(1.0);
    const test_support::Frame two = ButtonPixels(2.0);
    // 110 device pixels across at 1x must become exactly 220 at 2x.
    ASSERT_EQ(two.width, 2 * one.width);
    // The border and the caption's stems keep edges one device pixel wide: a 1x face blown up
    // with smoothing would halve every step between neighbours.
    EXPECT_GT(test_support::SharpestStep(two), test_support::SharpestStep(one) * 3 / 4);
    // Not the 1x pixels doubled either: the caption has shapes of its own at 2x.
    EXPECT_GT(test_support::CompareWithDoubled(one, two).differing, 100);
}

TEST_F(ButtonTest, DialogButtonFadesBetweenStateColoursOverTenTicks)
{
    CButton* b = DialogButton();
    // Before any hover the face is exactly the Leave colour, clMaroon.
    EXPECT_TRUE(ColorNear(Face(b), clMaroon, 0));

    // Moving over the button enters mbsEnter and starts the fade towards Colors.Enter, 206, that
    // is 0x0000CE.
    MoveTo(60, 40);
    ASSERT_EQ(b->State(), mbsEnter);
    // (ticks to run, blend amount after them): 255 div 10 = 25 per tick; the timer stops after
    // ten ticks.
    int ticks = 0;
    for (auto [run, amount] :
         std::vector<std::pair<int, int>>{{0, 0}, {1, 25}, {4, 125}, {5, 250}, {5, 250}}) {
        Tick(run);
        ticks += run;
        EXPECT_EQ(Face(b), ColorBlend(clMaroon, 0x0000CE, std::uint8_t(amount)))
            << "after " << ticks << " ticks";
    }
    // clMaroon's red of 128 moves 250/255 of the way to 206: 128 + 78 * 250 / 255 is about 204,
    // 0xCC.
    EXPECT_EQ(Face(b), TColor(0x0000CC)); // 250/255 of the way, never all of it
    // The timer turned off after ten ticks, which is why the last five ticks changed nothing.
    EXPECT_FALSE(b->FadeAnim()->Enabled());
    // The Enter and Leave text colours are both white, so the text fade stays white.
    EXPECT_EQ(b->GetTextFadeColor(b->PreviousState(), b->State(), 10), clWhite);

    // Pressing fades the face to white and the text to black.
    Press(60, 40);
    ASSERT_EQ(b->State(), mbsDown);
    // Pressing starts the new fade from the full Enter colour, 0x0000CE, not from the 0x0000CC
    // where the hover fade stopped.
    EXPECT_EQ(Face(b), TColor(0x0000CE));
    Tick(10);
    EXPECT_EQ(Face(b), ColorBlend(0x0000CE, clWhite, 250));
    // The text fades from white to black by 250/255, leaving 255 - 250 = 5 in each channel.
    EXPECT_EQ(b->GetTextFadeColor(b->PreviousState(), b->State(), 10), TColor(0x050505));
    Release(60, 40);
}

TEST_F(ButtonTest, FadeOffSwitchesAtOnceAndSlowFadeKeepsThePreviousColour)
{
    CButton* b = DialogButton();
    // With the fade off, the face shows the Enter colour on the first paint after hovering.
    b->Animations()->FadeAnimation = false;
    MoveTo(60, 40);
    EXPECT_EQ(Face(b), TColor(0x0000CE));

    // 255 div 300 is 0: every step blends nothing, so the face keeps the previous colour.
    MoveTo(300, 250);
    b->Animations()->FadeAnimation = true;
    b->Animations()->FASpeed = 300;
    MoveTo(60, 40);
    // Twenty ticks, twice what the speed-10 fade needed, still leave the face at clMaroon.
    Tick(20);
    EXPECT_EQ(b->State(), mbsEnter);
    EXPECT_EQ(Face(b), clMaroon);
}

TEST_F(ButtonTest, AccentColoursFollowTheAdjustedAccent)
{
    struct Case {
        std::uint32_t dwm;
        TColor leave, enter, down;
    };
    // Adjusted accent +15, then Enter 40 lighter and Down/BLine 40 darker, clamped per channel.
    const Case cases[] = {
        {0xFF404040, 0x7D7D7D, 0xA5A5A5, 0x555555}, // dark grey, lifted to brightness 110
        {0xFFF0F0F0, 0xAAAAAA, 0xD2D2D2, 0x828282}, // light grey, lowered to 155
        {0xFF00D700, 0x36FF36, 0x5EFF5E, 0x0ED70E}, // green channel clamps at 255
    };
    // For the dark grey, the adjusted accent 110 plus 15 gives 125, 0x7D; Enter adds 40 for 165,
    // 0xA5; Down and BLine take 40 off for 85, 0x55. The light grey runs 155 + 15 = 170, then 210
    // and 130.
    for (const Case& c : cases) {
        // The colour source is replaced and its cache cleared before each button is made, so the
        // new button reads this case's colour; both are reset after the loop.
        SetAccentColorSource([&] { return std::optional<std::uint32_t>(c.dwm); });
        ResetAccentCache();
        CButton* b = NewButton();
        // A button made in code is expected to start with AccentAdjust.
        EXPECT_EQ(b->UseAccentColor(), CAccentColor::AccentAdjust);
        EXPECT_EQ(b->Colors()->Leave, c.leave) << std::hex << c.dwm;
        EXPECT_EQ(b->Colors()->Enter, c.enter) << std::hex << c.dwm;
        EXPECT_EQ(b->Colors()->Down, c.down) << std::hex << c.dwm;
        EXPECT_EQ(b->Colors()->BLine, c.down) << std::hex << c.dwm;
        delete b;
    }
    SetAccentColorSource(nullptr);
    ResetAccentCache();
}

TEST_F(ButtonTest, MetroPresetPicksTheDownColoursByThePenColour)
{
    ShowForm();
    struct Case {
        bool penColorAuto;
        TColor presetColor, penColor;
        TColor down, textDown;
    };
    const Case cases[] = {
        // The colour step turns the pen white: white face, black text when pressed.
        {true, 0xFF0000, 0x123456, 0xFFFFFF, 0x000000},
        // A pen that stays coloured: black face, white text.
        {false, 0xFF0000, 0x123456, 0x000000, 0xFFFFFF},
    };
    // Each case builds its own button and preset; only PenColorAuto differs between them.
    for (const Case& c : cases) {
        CButton* b = NewButton();
        b->SetUseAccentColor(CAccentColor::None);
        b->Pen()->Color = c.penColor;
        CButtonPresets p(nullptr);
        p.Kind = cbprMetro;
        p.Color = c.presetColor;
        p.PenColorAuto = c.penColorAuto;
        // Applying the Metro preset also sets a pen width of 2, RoundAmount 0 and no fade, as
        // checked below.
        b->SetPreset(&p);
        EXPECT_EQ(b->Colors()->BLine, clWhite);
        EXPECT_EQ(b->Colors()->Down, c.down);
        EXPECT_EQ(b->TextColors()->Down, c.textDown);
        EXPECT_EQ(b->Pen()->Width, 2);
        EXPECT_EQ(b->RoundAmount(), 0);
        EXPECT_FALSE(b->Animations()->FadeAnimation);
        delete b;
    }
}

TEST_F(ButtonTest, PresetIsReimposedAtEveryPaintUnlessAppliedOnce)
{
    ShowForm();
    // The first button keeps an ordinary preset; the second is marked ApplyOnce both on its own
    // preset and on the one applied to it.
    CButton* kept = NewButton(20, 20);
    CButton* once = NewButton(20, 100);
    once->Preset()->ApplyOnce = true;
    for (CButton* b : {kept, once}) {
        CButtonPresets p(nullptr);
        p.Kind = cbprFluentRound;
        p.ApplyOnce = b == once;
        b->SetPreset(&p);
        // The FluentRound preset sets RoundAmount to 25 as soon as it is applied.
        EXPECT_EQ(b->RoundAmount(), 25);
        b->SetRoundAmount(3);
        // Pump lets the button repaint after RoundAmount was changed by hand.
        Pump();
    }
    // The kept preset is still cbprFluentRound and is imposed again at the repaint, which brings
    // RoundAmount back to 25.
    EXPECT_EQ(kept->Preset()->Kind, cbprFluentRound);
    EXPECT_EQ(kept->RoundAmount(), 25); // the paint after the change undid it
    // An ApplyOnce preset drops back to cbprCustom once applied, so the hand-set 3 survives the
    // repaint.
    EXPECT_EQ(once->Preset()->Kind, cbprCustom);
    EXPECT_EQ(once->RoundAmount(), 3);
    EXPECT_TRUE(kept->ParentColor());
}

TEST_F(ButtonTest, LayoutPlacesCaptionAndImageBox)
{
    ShowForm();
    CButton* b = NewButton();
    b->SetButtonIcon(cicYes);
    b->SetAllignment(taRightJustify);
    b->SetBImageLayout(cpLeft);
    // A 1 x 1 bitmap carrying the button's font measures the caption, so the expected positions
    // can be derived from its size.
    TBitmap probe(1, 1);
    probe.Canvas().Font().Assign(*b->Font());
    const TSize text = probe.Canvas().TextExtent(b->Text());

    const CButtonLayout& l = b->LastLayout();
    const int sp = 5, tws = 10;
    // Right-justified, the caption ends 1 + 10 + 5 pixels before the right edge at 110, so tx = 94
    // - text width; the square glyph box, as tall as the caption, sits 5 pixels to its left, and
    // both are centred on half the height, 20.
    EXPECT_EQ(l.tx, 110 - 1 - tws - sp - text.cx);
    EXPECT_EQ(l.iw, text.cy);
    EXPECT_EQ(l.ih, text.cy);
    EXPECT_EQ(l.ix, l.tx - l.iw - sp);
    EXPECT_EQ(l.ty, 20 - text.cy / 2);
    EXPECT_EQ(l.iy, l.ty);

    // A picture too wide for the button shrinks to W / 1.2 and keeps its aspect ratio.
    TBitmap wide(200, 20);
    TStreamedPicture pic;
    pic.SetGraphic(&wide);
    b->SetBPicture(&pic);
    Pump();
    // 200 x 20 is too wide: 110 / 1.2 = 91.7 rounds to 92, and 20 * 92 / 200 = 9.2 gives 9.
    EXPECT_EQ(b->LastLayout().iw, 92);
    EXPECT_EQ(b->LastLayout().ih, 9);

    // No caption: the glyph box is centred.
    b->SetBPicture(nullptr);
    b->SetShowCaption(false);
    EXPECT_EQ(b->LastLayout().iw, 33); // round(40 / 1.2)
    // Centred in 110 x 40: the half width 55 and the half height 20 each lose half of 33, which is
    // 16 in integer division.
    EXPECT_EQ(b->LastLayout().ix, 55 - 16);
    EXPECT_EQ(b->LastLayout().iy, 20 - 16);
}

TEST_F(ButtonTest, DialogKeysClickTheDefaultAndCancelButtons)
{
    ShowForm();
    CButton* ok = NewButton(20, 20);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    CButton* cancel = NewButton(20, 100);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    CButton* other = NewButton(20, 180);
    int okClicks = 0;
    ok->OnClick = [&](TObject*) { ++okClicks; };

    struct Case {
        std::uint16_t key, shift;
        TModalResult result;
        int okClicks;
    };
    const Case cases[] = {
        {VK_RETURN, 0, mrOk, 1},
        {VK_ESCAPE, 0, mrCancel, 0},
        {VK_RETURN, backend::kCtrl, mrNone, 0}, // a held modifier is not a dialog key
        {VK_ESCAPE, backend::kShift, mrNone, 0},
    };
    // Each key is tried with the focus on the third button and the form's result cleared, so any
    // result can only come from the Default and Cancel buttons.
    for (const Case& c : cases) {
        other->SetFocus(); // the focus is elsewhere
        form->SetModalResult(mrNone);
        okClicks = 0;
        // Return clicks ok, running OnClick and setting mrOk; Escape gives mrCancel without
        // clicking ok.
        Key(c.key, c.shift);
        EXPECT_EQ(form->ModalResult(), c.result) << "key " << c.key << " shift " << c.shift;
        EXPECT_EQ(okClicks, c.okClicks);
    }

    // ModalResult 0 still sets the form's result: the dialog stays open.
    form->SetModalResult(mrRetry);
    // The third button has ModalResult 0; clicking it overwrites mrRetry with mrNone.
    MoveTo(60, 200);
    Press(60, 200);
    Release(60, 200);
    EXPECT_EQ(form->ModalResult(), mrNone);
    // After the release, with the pointer still over it, the button is back in mbsEnter.
    EXPECT_EQ(other->State(), mbsEnter);
}

TEST_F(ButtonTest, EnterTypedOnTheFocusedButtonPressesAndClicksIt)
{
    ShowForm();
    CButton* b = NewButton();
    b->SetModalResult(mrYes);
    std::vector<CButtonState> events;
    b->OnStateChange = [&](TObject*, CButtonState s) { events.push_back(s); };
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    b->SetFocus();
    // A carriage return typed into the focused button presses and clicks it.
    Type("\r");
    EXPECT_EQ(events, std::vector<CButtonState>{mbsDown}); // back to mbsEnter without an event
    EXPECT_EQ(b->State(), mbsEnter);
    EXPECT_EQ(clicks, 1);
    // The click passes the button's mrYes on to the form.
    EXPECT_EQ(form->ModalResult(), mrYes);
}

TEST_F(ButtonTest, PressAnimationShrinksTheDrawingStepByStep)
{
    ShowForm();
    clock->SetAutoAdvance(true); // the animation sleeps on the UI thread
    CButton* b = NewButton(20, 20);
    b->Animations()->SetPressAnimation(true);
    b->SetColor(0x00FF00);
    std::vector<CButtonState> events;
    b->OnStateChange = [&](TObject*, CButtonState s) { events.push_back(s); };

    MoveTo(60, 40);
    // 110 x 40: round(2.2) = 2 and round(0.8) = 1 per step.
    for (int steps : {1, 6}) {
        b->Animations()->PAShrinkAmount = steps;
        const auto before = GetTickCount64();
        Press(60, 40);
        EXPECT_EQ(b->ShX(), 2 * steps);
        EXPECT_EQ(b->ShY(), 1 * steps);
        // The auto-advancing clock moves 2 per step, 12 for six steps.
        EXPECT_EQ(GetTickCount64() - before, 2 * steps); // PADelay before each step
        if (steps == 6) { // the shrunk drawing leaves the control's colour at the edge
            // With six steps the drawing is inset 12 across and 6 down, so the pixel 3 across and
            // 1 down from the corner shows the control's green.
            EXPECT_TRUE(ColorNear(Pixel(20 + 3, 20 + 1), 0x00FF00, 0));
        }
        Release(60, 40);
        // Release puts both insets back to 0.
        EXPECT_EQ(b->ShX(), 0);
        EXPECT_EQ(b->ShY(), 0);
    }
    // After the first hover's mbsEnter, each press and each release reports one change.
    EXPECT_EQ(events, (std::vector<CButtonState>{mbsEnter, mbsDown, mbsEnter, mbsDown, mbsEnter}));
}

TEST_F(ButtonTest, ComponentEngineShrinksTheControlAroundItsCentre)
{
    ShowForm();
    clock->SetAutoAdvance(true);
    CButton* b = NewButton(20, 20);
    b->Animations()->SetPressAnimation(true);
    b->Animations()->PAAnimateEngine = cbneComponent;
    // 110 x 40, 12 pt: w = 2, h = 1, fs = 0 raised to 1; Left moves by round(1) = 1 and Top by
    // round(0.5) = 0 (halves to even) per step.
    b->AnimatePress(false);
    // The numbers fit six steps: width 110 - 6 * 2 = 98, height 40 - 6 = 34, Left 20 + 6 = 26, Top
    // unchanged, and font size 12 - 6 = 6.
    EXPECT_EQ(b->BoundsRect(), Rect(26, 20, 26 + 98, 20 + 34));
    EXPECT_EQ(b->Font()->Size(), 6);
    // Animating back restores the original bounds and the 12 pt font exactly.
    b->AnimatePress(true);
    EXPECT_EQ(b->BoundsRect(), Rect(20, 20, 130, 60));
    EXPECT_EQ(b->Font()->Size(), 12);
}

TEST_F(ButtonTest, DisabledButtonIsGreyWithAFadedPicture)
{
    CButton* b = DialogButton();
    TBitmap red(10, 10);
    red.Canvas().Brush().SetColor(clRed);
    red.Canvas().FillRect(Rect(0, 0, 10, 10));
    TStreamedPicture pic;
    pic.SetGraphic(&red);
    b->SetBPicture(&pic);
    Pump();
    const CButtonLayout& l = b->LastLayout();
    // The pixel at the centre of the image box, in form coordinates.
    const int px = b->Left() + l.ix + l.iw / 2;
    const int py = b->Top() + l.iy + l.ih / 2;
    // While enabled, the picture paints as red.
    EXPECT_TRUE(ColorNear(Pixel(px, py), clRed));

    b->SetEnabled(false);
    Pump();
    const TColor grey = 0x2A2A2A; // (128 + 0 + 0) div 3 in every channel
    EXPECT_EQ(Face(b), grey);
    // Opacity 100 over the grey face.
    const int r = 255 * 100 / 255 + 0x2A * 155 / 255;
    // Red is 255 * 100 / 255 + 42 * 155 / 255 = 100 + 25 = 125, while green and blue come only
    // from the grey, 42 * 155 / 255 = 25; the check allows 3 per channel.
    const int gb = 0x2A * 155 / 255;
    EXPECT_TRUE(ColorNear(Pixel(px, py), TColor(r | (gb << 8) | (gb << 16)), 3));
}

TEST_F(ButtonTest, EveryStreamedPropertyReadsFromAFormFile)
{
    LoadBody(R"(
  object B: CButton
    Text = 'Load textures'
    SubText = 'Sub'
    SubTextEnabled = True
    ShowCaption = True
    SubTextFont.Size = 14
    FontAutoSize.Enabled = True
    FontAutoSize.Max = 20
    FontAutoSize.Min = 8
    Allignment = taRightJustify
    TextWallSpacing = 12
    ButtonIcon = cicSegoeFluent
    BSegoeIcon = #57751
    BSegoeMetro = True
    BImageLayout = cpBottom
    BmpTransparentColor = clRed
    BmpCustomTrColor = True
    AutoExtendImage = True
    UseAccentColor = AccentCustom
    GradientOptions.Enter = clBlue
    GradientOptions.Leave = clLime
    GradientOptions.Down = clNavy
    GradientOptions.Enabled = True
    RoundTransparent = False
    RoundAmount = 4
    State = mbsEnter
    FlatButton = True
    FlatComplete = True
    Colors.Enter = clRed
    TextColors.BLine = clGreen
    UnderLine.UnderLineThicknes = 3
    UnderLine.Enable = False
    UnderLine.UnderLineRound = False
    Pen.Color = clYellow
    Pen.Width = 1
    Pen.EnableAlternativeColors = True
    Pen.FormSyncedColor = True
    Pen.AltPressColor = clGray
    Pen.AltHoverColor = clSilver
    Pen.GlobalPresetExcept = True
    Animations.PressAnimation = True
    Animations.FadeAnimation = False
    Animations.PADelay = 3
    Animations.PAShrinkAmount = 4
    Animations.FASpeed = 20
    Animations.PAAnimateEngine = cbneComponent
    Preset.Color = clPurple
    Preset.Kind = cbprCustom
    Preset.PenColorAuto = False
    Preset.ApplyOnce = True
    Preset.IgnoreGlobalSync = True
    ModalResult = 8
    Default = True
    Cancel = True
    ControlStyle = [csClickEvents, csOpaque]
    TabStop = False
  end
)");
    auto* b = dynamic_cast<CButton*>(form->FindComponent("B"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->SubTextFont()->Size(), 14);
    EXPECT_EQ(b->FontAutoSize()->Max, 20);
    EXPECT_EQ(b->Allignment(), taRightJustify);
    // BSegoeIcon is given as the decimal character code 57751, which is 0xE197.
    EXPECT_EQ(b->BSegoeIcon(), "\uE197");
    EXPECT_EQ(b->BImageLayout(), cpBottom);
    EXPECT_EQ(b->UseAccentColor(), CAccentColor::AccentCustom);
    EXPECT_TRUE(b->GradientOptions()->Enabled);
    EXPECT_EQ(b->State(), mbsEnter);
    EXPECT_FALSE(b->UnderLine()->Enable());
    EXPECT_EQ(b->Pen()->AltHoverColor, clSilver);
    EXPECT_EQ(b->Animations()->PAAnimateEngine, cbneComponent);
    EXPECT_TRUE(b->Preset()->IgnoreGlobalSync);
    // ModalResult 8 from the text reads back as mrClose.
    EXPECT_EQ(b->ModalResult(), mrClose);
    // The ControlStyle set from the text is expected in ButtonControlStyle.
    EXPECT_TRUE(b->ButtonControlStyle().Contains(csOpaque));
    EXPECT_FALSE(b->TabStop());
    // Version does not appear in the text; it is read by name and must be "1.3".
    EXPECT_EQ(GetPropValue(b, "Version").AsString(), "1.3");
}

// StringInArray needs an exact, case-sensitive match in FormColorStyles, and the empty string is
// never found.
TEST(CPSharedLib, StringInArrayIsExactAndCaseSensitive)
{
    EXPECT_TRUE(StringInArray("Windows", FormColorStyles));
    EXPECT_TRUE(StringInArray("Mountain_Mist", FormColorStyles));
    EXPECT_FALSE(StringInArray("windows", FormColorStyles));
    EXPECT_FALSE(StringInArray("", FormColorStyles));
}

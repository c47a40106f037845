/*
 * Drives the check box control on the fixture's maroon, shown form and checks its state cycle, its
 * events, its animation and what it paints. Tests start either from the settings box read from a
 * form file or from a bare box made in code. Clicks go through the injected mouse or through
 * Click(), and each Tick moves the fake clock 1 ms so the 1 ms animation timer fires once. Results
 * are read back as State, Checked and Progress, as the computed BoxFillColor, and as back-buffer
 * pixels at points derived from BoxRect and the border width.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "tav/color_utils.h"
#include "tav/visual/checkbox.h"
#include "tests/tav/control_fixture.h"

using namespace platform;
using namespace tav;

namespace {

// A box of the game's settings dialog, as its form file describes it.
const char* kSettingsBox = R"(
  object Option_Sound: CCheckBox
    Left = 20
    Top = 20
    Width = 393
    Height = 57
    Text = 'Enable sound'
    Checked = True
    State = cbChecked
    Presets.Kind = ccpNone
    AccentColor = None
    TrueTransparency = True
    Animation.Enable = True
    Animation.Interval = 1
    Animation.Step = 4
    Options.Roundness = 0
    Options.Width = 3
    Options.DrawStyle = cdmDetalied
    BoxSize.Horizontal = 25
    BoxSize.Vertical = 25
    Colors.Enter = 15658729
    Colors.Leave = 16250866
    Colors.Down = 15066593
    Colors.Checked = 12940567
    Colors.CheckIndicator = clWhite
    ColorsBorder.Enter = 9013638
    ColorsBorder.Leave = 9013638
    ColorsBorder.Down = 12434873
    ColorsBorder.Checked = 12940567
    Font.Color = clWhite
    Font.Height = -19
    Font.Name = 'Segoe UI'
    ParentFont = False
  end
)";

class CheckBoxTest : public ControlFixture {
protected:
    // Reads the settings box into the form, then shows and paints it and finds it by its form-file
    // name. The box comes back checked, with Step 4, Interval 1, a 25 x 25 box and a 3-pixel
    // border, as the body sets.
    CCheckBox* SettingsBox()
    {
        LoadBody(kSettingsBox);
        ShowForm();
        auto* b = dynamic_cast<CCheckBox*>(form->FindComponent("Option_Sound"));
        EXPECT_NE(b, nullptr);
        return b;
    }
    // Makes a box with library defaults at 200 x 35. Callers run ShowForm first.
    CCheckBox* NewBox()
    {
        auto* b = new CCheckBox(form);
        b->SetParent(form);
        b->SetBounds(20, 120, 200, 35);
        return b;
    }
    // Form coordinates of the middle of the check mark's second stroke (elbow to end point),
    // which the animation draws only in its second half.
    TPoint SecondStroke(CCheckBox* b)
    {
        // Insets the box by half the border so the probe falls on the inner square. For a box of
        // {3, 16, 28, 41} with width 3 this gives L = 4, T = 17, R = 27, B = 40 and IW = IH = 23.
        const TRect box = b->BoxRect();
        const int bw = b->Options()->Width;
        const int L = box.Left + bw / 2, R = box.Right - bw / 2, B = box.Bottom - bw / 2;
        const int T = box.Top + bw / 2;
        const int IW = R - L, IH = B - T;
        // In that example the elbow is (27 - 16, 40 - 7) = (11, 33) and the end point is (24, 20),
        // so the midpoint is (17, 26).
        const TPoint elbow{R - int(IW * 2.9 / 4), B - int(IH / 3.0)};
        const TPoint end{R - IW / 6, T + IH / 6};
        // The midpoint is in the box's own coordinates; adding the control's Left and Top moves it
        // to where Pixel reads.
        return {b->Left() + (elbow.X + end.X) / 2, b->Top() + (elbow.Y + end.Y) / 2};
    }
};

} // namespace

TEST_F(CheckBoxTest, ClickChecksRaisesChangeThenClickAndDrawsTheMarkOverTheAnimation)
{
    CCheckBox* b = SettingsBox();
    ASSERT_TRUE(b->Checked());
    // Unchecking and pumping leaves a finished unchecked box, so the click starts the animation
    // from zero. The handlers are attached after this, so this change is not logged.
    b->SetChecked(false);
    Pump();
    std::vector<std::string> log;
    b->OnChange = [&](TObject*, TCheckBoxState s) { log.push_back("change " + EnumName(s)); };
    b->OnClick = [&](TObject*) { log.push_back("click"); };

    const TPoint stroke = SecondStroke(b);
    // Hovering first leaves the pointer over the box after the release, which is why the final
    // fill is the hovered one.
    MoveTo(b->Left() + 10, b->Top() + 28);
    Press(b->Left() + 10, b->Top() + 28);
    Release(b->Left() + 10, b->Top() + 28);
    EXPECT_EQ(log, (std::vector<std::string>{"change cbChecked", "click"}));
    EXPECT_EQ(b->State(), cbChecked);
    EXPECT_TRUE(b->Checked());
    EXPECT_EQ(b->Progress(), 0);

    // Step 4 at 1 ms: the first half of the animation only reaches the elbow (P = 50).
    Tick(12);
    // Twelve ticks at Step 4 give 48, still below the 50 where the second stroke starts, so the
    // probe has no white yet.
    EXPECT_EQ(b->Progress(), 48);
    EXPECT_NE(Pixel(stroke.X, stroke.Y), clWhite);
    // Thirteen more ticks reach 100. The timer is then off and the white mark covers the probe.
    Tick(13);
    EXPECT_EQ(b->Progress(), 100);
    EXPECT_FALSE(b->AnimationTimerObject()->Enabled());
    EXPECT_EQ(Pixel(stroke.X, stroke.Y), clWhite);
    // Checked and hovered: the accent-free checked colour, 15 darker.
    EXPECT_EQ(b->BoxFillColor(), ChangeColorLight(0xC57517, -15));
}

// One box is reused for every case. SetAllowGrayed and SetState reset it, each Click must give the
// next listed state, and Checked is true only for cbChecked.
TEST_F(CheckBoxTest, ClicksCycleThroughTheStates)
{
    ShowForm();
    CCheckBox* b = NewBox();
    struct Case {
        bool allowGrayed;
        TCheckBoxState from;
        std::vector<TCheckBoxState> after;
    };
    const Case cases[] = {
        {true, cbUnchecked, {cbGrayed, cbChecked, cbUnchecked}},
        {false, cbUnchecked, {cbChecked, cbUnchecked}},
        {false, cbGrayed, {cbUnchecked}},
    };
    for (const Case& c : cases) {
        b->SetAllowGrayed(c.allowGrayed);
        b->SetState(c.from);
        for (TCheckBoxState expected : c.after) {
            b->Click();
            EXPECT_EQ(b->State(), expected) << "from " << EnumName(c.from);
            EXPECT_EQ(b->Checked(), expected == cbChecked);
        }
    }
}

// SetState raises OnChange on every call, SetChecked changes State silently, and neither animates.
TEST_F(CheckBoxTest, StateSetterAlwaysReportsAndCheckedSetterNever)
{
    ShowForm();
    CCheckBox* b = NewBox();
    int changes = 0;
    b->OnChange = [&](TObject*, TCheckBoxState) { ++changes; };
    b->SetState(cbUnchecked); // the same state: reported anyway
    EXPECT_EQ(changes, 1);
    b->SetChecked(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b->State(), cbChecked);
    EXPECT_EQ(b->Progress(), 100); // neither setter animates

    // Nothing is reported while stored properties are read.
    b->BeginLoading();
    // While loading, the state is still stored but the change count stays at 1.
    b->SetState(cbGrayed);
    b->EndReading();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b->State(), cbGrayed);
}

// With Animation.Enable off, a click jumps straight to 100 with the timer disabled, so no Tick is
// needed.
TEST_F(CheckBoxTest, AnimationOffShowsTheMarkAtOnce)
{
    ShowForm();
    CCheckBox* b = NewBox();
    b->Animation()->Enable = false;
    b->Click();
    EXPECT_EQ(b->Progress(), 100);
    EXPECT_FALSE(b->AnimationTimerObject()->Enabled());
}

TEST_F(CheckBoxTest, BoxColoursFadeFromTheLastFinishedState)
{
    CCheckBox* b = SettingsBox();
    b->SetChecked(false);
    Pump();
    const TColor before = b->BoxFillColor(); // transparent centre: the form's maroon
    EXPECT_EQ(before, clMaroon);
    b->Click();
    EXPECT_EQ(b->BoxFillColor(), before);
    Tick(13); // P = 52
    // The weight is Progress scaled to 0..255 by integer division: 52 * 255 / 100 = 132.
    EXPECT_EQ(b->BoxFillColor(), ColorBlend(before, 0xC57517, 52 * 255 / 100));
    Tick(12);
    // At 100 the fill is Colors.Checked itself (12940567 is 0xC57517). No pointer is over this
    // box, so the fill is not darkened.
    EXPECT_EQ(b->BoxFillColor(), TColor(0xC57517));
}

TEST_F(CheckBoxTest, BoxPlacementFollowsTheAlignment)
{
    ShowForm();
    CCheckBox* b = NewBox();
    b->Options()->Width = 3;
    b->BoxSize()->SetHorizontal(25);
    b->BoxSize()->SetVertical(25);
    b->SetText("");
    struct Case {
        TAlignment align;
        int left;
    };
    // 200 x 35 control: top = 17 - round(12.5) = 5.
    for (const Case& c :
         {Case{taLeftJustify, 3}, Case{taRightJustify, 200 - 25 - 3}, Case{taCenter, 100 - 12}}) {
        // Left justify puts the box 3 pixels in. Right justify gives 200 - 25 - 3 = 172. Centre
        // gives 100 - 12 = 88, where 12.5 rounds to 12 as it does for the top.
        b->SetAllignment(c.align);
        EXPECT_EQ(b->BoxRect(), Rect(c.left, 5, c.left + 25, 30)) << EnumName(c.align);
    }
}

TEST_F(CheckBoxTest, DisabledBoxTurnsGreyAndMinimalStyleDrawsNoMark)
{
    CCheckBox* b = SettingsBox();
    b->Options()->DrawStyle = cdmMinimal;
    b->SelfRedraw();
    Pump();
    const TRect box = b->BoxRect();
    const TPoint centre{b->Left() + (box.Left + box.Right) / 2,
                        b->Top() + (box.Top + box.Bottom) / 2};
    EXPECT_EQ(Pixel(centre.X, centre.Y), TColor(0xC57517)); // the filled box alone

    b->SetEnabled(false);
    Pump();
    // The grey is the channel average of the checked colour, (23 + 117 + 197) / 3 = 112, copied
    // into all three channels.
    const TColor grey = (0x17 + 0x75 + 0xC5) / 3;
    EXPECT_EQ(b->BoxFillColor(), grey | (grey << 8) | (grey << 16));
    EXPECT_EQ(Pixel(centre.X, centre.Y), grey | (grey << 8) | (grey << 16));
    EXPECT_EQ(b->Font()->Color(), clWhite);
}

TEST_F(CheckBoxTest, DetailedStyleDrawsACrossWhenUnchecked)
{
    CCheckBox* b = SettingsBox();
    b->SetChecked(false);
    Pump();
    // The cross runs through the middle of the box in the border's Leave colour.
    const TRect box = b->BoxRect();
    const int bw = 3;
    const int L = box.Left + bw / 2, T = box.Top + bw / 2, R = box.Right - bw / 2;
    const int B = box.Bottom - bw / 2;
    const int IW = R - L, IH = B - T;
    // The probe is the midpoint of one cross stroke, which runs from a sixth in at the top left to
    // a sixth in from the right and a quarter up from the bottom.
    const int ax = L + IW / 6, ay = T + IH / 6, bx = R - IW / 6, by = B - IH / 4;
    const TPoint mid{b->Left() + (ax + bx) / 2, b->Top() + (ay + by) / 2};
    // ColorsBorder.Leave, 9013638, is 0x898986. The tolerance of 40 per channel absorbs
    // anti-aliasing on the 3-pixel line.
    EXPECT_TRUE(ColorNear(Pixel(mid.X, mid.Y), 0x898986, 40));
}

TEST_F(CheckBoxTest, PresetReimposesItsLookAtEveryPaint)
{
    ShowForm();
    CCheckBox* b = NewBox();
    b->Presets()->Kind = ccpMetro;
    b->Options()->Roundness = 9;
    // Painting reapplies the Metro preset, so the Roundness of 9 set just before is gone.
    b->SelfRedraw();
    EXPECT_EQ(b->Options()->Roundness, 0);
    EXPECT_EQ(b->Options()->DrawStyle, cdmSharp);
    EXPECT_EQ(b->BoxSize()->Horizontal(), 20);
    EXPECT_EQ(b->Font()->Size(), 10);
    EXPECT_EQ(b->Colors()->Checked, TColor(0xC57517));
}

TEST_F(CheckBoxTest, EveryStreamedPropertyReadsFromAFormFile)
{
    LoadBody(R"(
  object C: CCheckBox
    Text = 'Autosave game when closed'
    Allignment = taCenter
    Checked = True
    State = cbGrayed
    AllowGrayed = True
    Presets.Color = clRed
    Presets.Kind = ccpNone
    Presets.PenColorAuto = False
    TrueTransparency = False
    AccentColor = Accent
    Animation.Enable = False
    Animation.Interval = 5
    Animation.Step = 10
    Options.Roundness = 2
    Options.Width = 1
    Options.DrawStyle = cdmShape
    BoxSize.Horizontal = 18
    BoxSize.Vertical = 12
    BoxSize.EnableProportional = True
    Colors.Enter = clRed
    Colors.Leave = clLime
    Colors.Down = clBlue
    Colors.Checked = clYellow
    Colors.CheckIndicator = clBlack
    Colors.AutomaticFontColor = False
    Colors.TransparentCenter = False
    ColorsBorder.Enter = clRed
    ColorsBorder.Leave = clLime
    ColorsBorder.Down = clBlue
    ColorsBorder.Checked = clYellow
    ParentColor = False
    ParentCtl3D = False
    ParentBiDiMode = False
    ParentDoubleBuffered = False
    TabStop = False
  end
)");
    auto* c = dynamic_cast<CCheckBox*>(form->FindComponent("C"));
    ASSERT_NE(c, nullptr);
    // State comes after Checked in the body, so the box ends grayed and Checked reads false.
    EXPECT_EQ(c->State(), cbGrayed);
    EXPECT_FALSE(c->Checked());
    EXPECT_TRUE(c->AllowGrayed());
    EXPECT_EQ(c->Allignment(), taCenter);
    EXPECT_FALSE(c->TrueTransparency());
    EXPECT_EQ(c->AccentColor(), CAccentColor::Accent);
    EXPECT_EQ(c->Animation()->FInverval, 5);
    EXPECT_EQ(c->Options()->DrawStyle, cdmShape);
    EXPECT_EQ(c->BoxSize()->Horizontal(), 18);
    EXPECT_EQ(c->BoxSize()->Vertical(), 18); // proportional: the larger of the two
    EXPECT_EQ(c->ColorsBorder()->Down, clBlue);
    EXPECT_FALSE(c->TabStop());
    // Version is not in the body; it and SelfRedraw are reached by name through the property
    // system.
    EXPECT_EQ(GetPropValue(c, "Version").AsString(), "1.4");
    CallMethod(c, "SelfRedraw");
}

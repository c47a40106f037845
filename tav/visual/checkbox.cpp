/*
 * Implements a self-drawn check box whose look lives in six persistent option objects: colours,
 * border colours, box size, drawing options, a preset and animation settings. The setters copy
 * values into these objects and never take them over. Clicks, Enter and explicit State sets go
 * through ChangeState, which moves the three-way state, raises OnChange and may start a timer that
 * raises FProg from 0 to 100, repainting on each tick. Paint re-applies accent and preset,
 * composes box, caption and mark off-screen with colours faded by FProg, then copies either only
 * the rounded box or the whole bitmap. DrawMark scales each mark style by FProg.
 */
#include "tav/visual/checkbox.h"

#include <algorithm>
#include <cmath>

#include "platform/core/exceptions.h"
#include "platform/gfx/color.h"
#include "platform/gfx/surface_scale.h"
#include "tav/color_utils.h"
#include "tav/graphics.h"
#include "tav/types.h"

namespace tav {

using namespace platform;

PLATFORM_DEFINE_CLASS(CCheckBoxOptions)
PLATFORM_DEFINE_CLASS(CCheckBoxAnimation)
PLATFORM_DEFINE_CLASS(CCheckBoxColor)
PLATFORM_DEFINE_CLASS(CCheckBoxSize)
PLATFORM_DEFINE_CLASS(CCheckBoxPreset)
PLATFORM_DEFINE_CLASS(CCheckBoxBorderColor)
PLATFORM_DEFINE_CLASS(CCheckBox)

namespace {

// nearbyint under the default rounding mode sends halves to the even neighbour, e.g. 2.5 gives 2.
int RoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }
// Truncates toward zero, so −1.7 gives −1.
int Trunc(double x) { return static_cast<int>(x); }

// Averages the three channels of the resolved colour into a gray; used for the disabled box.
TColor GrayscaleColor(TColor color)
{
    const TColor c = ColorToRGB(color);
    const int g = (int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF)) / 3;
    return TColor(g | (g << 8) | (g << 16));
}

// Reorders the corners so that left ≤ right and top ≤ bottom, e.g. (10,5,4,8) becomes (4,5,10,8).
// DrawMark's growing shapes can cross over while small.
TRect Normalized(int l, int t, int r, int b)
{
    return Rect(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
}

// Keeps FInPaint set for one Paint and clears it on every exit path.
struct Reentry {
    bool& flag;
    explicit Reentry(bool& f) : flag(f) { flag = true; }
    ~Reentry() { flag = false; }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Option objects

void CCheckBoxOptions::DefineProperties(TClassBuilder<CCheckBoxOptions>& c)
{
    c.Integer("Roundness", &CCheckBoxOptions::Roundness, &CCheckBoxOptions::Roundness);
    c.Integer("Width", &CCheckBoxOptions::Width, &CCheckBoxOptions::Width);
    c.Enum("DrawStyle", &CCheckBoxOptions::DrawStyle, &CCheckBoxOptions::DrawStyle);
}

void CCheckBoxAnimation::DefineProperties(TClassBuilder<CCheckBoxAnimation>& c)
{
    c.Boolean("Enable", &CCheckBoxAnimation::Enable, &CCheckBoxAnimation::Enable);
    // The streamed name Interval maps onto the FInverval field.
    c.Integer("Interval", &CCheckBoxAnimation::FInverval, &CCheckBoxAnimation::FInverval);
    c.Integer("Step", &CCheckBoxAnimation::Step, &CCheckBoxAnimation::Step);
}

void CCheckBoxColor::DefineProperties(TClassBuilder<CCheckBoxColor>& c)
{
    // Idents lets these integers stream and show as colour names.
    c.Integer("Enter", &CCheckBoxColor::Enter, &CCheckBoxColor::Enter).Idents("TColor");
    c.Integer("Leave", &CCheckBoxColor::Leave, &CCheckBoxColor::Leave).Idents("TColor");
    c.Integer("Down", &CCheckBoxColor::Down, &CCheckBoxColor::Down).Idents("TColor");
    c.Integer("Checked", &CCheckBoxColor::Checked, &CCheckBoxColor::Checked).Idents("TColor");
    c.Integer("CheckIndicator", &CCheckBoxColor::CheckIndicator, &CCheckBoxColor::CheckIndicator)
        .Idents("TColor");
    c.Boolean("AutomaticFontColor", &CCheckBoxColor::AutomaticFontColor,
              &CCheckBoxColor::AutomaticFontColor);
    c.Boolean("TransparentCenter", &CCheckBoxColor::TransparentCenter,
              &CCheckBoxColor::TransparentCenter);
}

void CCheckBoxSize::DefineProperties(TClassBuilder<CCheckBoxSize>& c)
{
    // These properties go through setters, so a streamed EnableProportional squares the box as
    // soon as it is read.
    c.Integer("Horizontal", &CCheckBoxSize::Horizontal, &CCheckBoxSize::SetHorizontal);
    c.Integer("Vertical", &CCheckBoxSize::Vertical, &CCheckBoxSize::SetVertical);
    c.Boolean("EnableProportional", &CCheckBoxSize::EnableProportional,
              &CCheckBoxSize::SetEnableProportional);
}

// Turning it on makes both sides the larger one, e.g. 16 and 20 both become 20. Turning it off
// leaves the sizes as they are.
void CCheckBoxSize::SetEnableProportional(bool v)
{
    FProportional = v;
    if (v)
        Fx = Fy = std::max(Fx, Fy);
}

void CCheckBoxPreset::DefineProperties(TClassBuilder<CCheckBoxPreset>& c)
{
    c.Integer("Color", &CCheckBoxPreset::Color, &CCheckBoxPreset::Color).Idents("TColor");
    c.Enum("Kind", &CCheckBoxPreset::Kind, &CCheckBoxPreset::Kind);
    c.Boolean("PenColorAuto", &CCheckBoxPreset::PenColorAuto, &CCheckBoxPreset::PenColorAuto);
}

void CCheckBoxBorderColor::DefineProperties(TClassBuilder<CCheckBoxBorderColor>& c)
{
    c.Integer("Enter", &CCheckBoxBorderColor::Enter, &CCheckBoxBorderColor::Enter).Idents("TColor");
    c.Integer("Leave", &CCheckBoxBorderColor::Leave, &CCheckBoxBorderColor::Leave).Idents("TColor");
    c.Integer("Down", &CCheckBoxBorderColor::Down, &CCheckBoxBorderColor::Down).Idents("TColor");
    c.Integer("Checked", &CCheckBoxBorderColor::Checked, &CCheckBoxBorderColor::Checked)
        .Idents("TColor");
}

// ---------------------------------------------------------------------------------------------
// CCheckBox: creation and properties

CCheckBox::CCheckBox(TComponent* AOwner) : TCustomTransparentControl(AOwner)
{
    FTrueTransparency = true;
    SetTabStop(true);
    SetParentColor(true);
    FOptions = std::make_unique<CCheckBoxOptions>(this);
    FPreset = std::make_unique<CCheckBoxPreset>(this);
    FColor = std::make_unique<CCheckBoxColor>(this);
    FBorderColor = std::make_unique<CCheckBoxBorderColor>(this);
    FSize = std::make_unique<CCheckBoxSize>(this);
    FAnimation = std::make_unique<CCheckBoxAnimation>(this);

    // One-millisecond timer, held off until StartAnimation turns it on.
    Anim = new TTimer(this);
    Anim->SetInterval(1);
    Anim->SetEnabled(false);
    Anim->OnTimer = [this](TObject* sender) { AnimationTimer(sender); };

    FText = "Checkbox";
    MState = csLeave;
    FAlign = taLeftJustify;
    PrevBrush = ColorToRGB(Color());
    // With FProg at 100, the first paint shows settled colours with no fade, and it records them
    // as the fade start.
    FProg = 100;
    FChecked = false;
    FState = cbUnchecked;
    FAllowGrayed = false;
    FAccent = CAccentColor::AccentAdjust;
    // Puts the accent into the checked colours before the first paint.
    ApplyAccentColor();
    // Default size 125×35, keeping the current position.
    SetBounds(Left(), Top(), 125, 35);
}

CCheckBox::~CCheckBox()
{
    // Stops the ticks so AnimationTimer stops repainting while the object is torn down.
    if (Anim)
        Anim->SetEnabled(false);
}

void CCheckBox::DefineProperties(TClassBuilder<CCheckBox>& c)
{
    // The defaults given here match the values the constructor sets.
    c.String("Text", &CCheckBox::Text, &CCheckBox::SetText).Default(std::string("Checkbox"));
    c.Enum("Allignment", &CCheckBox::Allignment, &CCheckBox::SetAllignment).Default(taLeftJustify);
    c.Boolean("Checked", &CCheckBox::Checked, &CCheckBox::SetChecked).Default(false);
    c.Enum("State", &CCheckBox::State, &CCheckBox::SetState).Default(cbUnchecked);
    c.Boolean("AllowGrayed", &CCheckBox::AllowGrayed, &CCheckBox::SetAllowGrayed).Default(false);
    c.Class("Presets", &CCheckBox::Presets, &CCheckBox::SetPresets);
    c.Boolean("TrueTransparency", &CCheckBox::TrueTransparency, &CCheckBox::SetTrueTransparency)
        .Default(true);
    c.Enum("AccentColor", &CCheckBox::AccentColor, &CCheckBox::SetAccentColor)
        .Default(CAccentColor::AccentAdjust);
    c.Class("Animation", &CCheckBox::Animation, &CCheckBox::SetAnimation);
    c.Class("Options", &CCheckBox::Options, &CCheckBox::SetOptions);
    c.Class("BoxSize", &CCheckBox::BoxSize, &CCheckBox::SetBoxSize);
    c.Class("Colors", &CCheckBox::Colors, &CCheckBox::SetColors);
    c.Class("ColorsBorder", &CCheckBox::ColorsBorder, &CCheckBox::SetColorsBorder);
    c.Event("OnChange", &CCheckBox::OnChange);
    c.String("Author", &CCheckBox::Author);
    c.String("Site", &CCheckBox::Site);
    c.String("Version", &CCheckBox::Version);
    c.Boolean("TabStop", &CCheckBox::TabStop, &CCheckBox::SetTabStop).Default(true);
    c.Boolean("ParentColor", &CCheckBox::ParentColor, &CCheckBox::SetParentColor).Default(true);
    // Streamed by the designer but without meaning on this platform.
    c.Boolean(
        "ParentCtl3D", [](CCheckBox*) { return true; }, [](CCheckBox*, bool) {});
    c.Boolean(
        "ParentBiDiMode", [](CCheckBox*) { return true; }, [](CCheckBox*, bool) {});
    c.Boolean(
        "ParentDoubleBuffered", [](CCheckBox*) { return true; }, [](CCheckBox*, bool) {});
    c.Method("SelfRedraw", &CCheckBox::SelfRedraw);
}

void CCheckBox::SetText(const std::string& v)
{
    FText = v;
    // Goes through this class's Invalidate, which also re-applies the accent and repaints.
    Invalidate();
}

void CCheckBox::SetAllignment(TAlignment v)
{
    FAlign = v;
    Invalidate();
}

void CCheckBox::SetChecked(bool v)
{
    // Sets the state directly: no OnChange, no animation, and any grayed state becomes unchecked.
    FChecked = v;
    FState = v ? cbChecked : cbUnchecked;
    Paint();
}

void CCheckBox::SetState(TCheckBoxState v)
{
    // An explicit state: OnChange fires unless the control is reading, but no animation starts.
    ChangeState(true, v, false);
    Paint();
}

void CCheckBox::SetTrueTransparency(bool v)
{
    FTrueTransparency = v;
    // Turning it off does not repaint here; the next paint draws the whole bitmap.
    if (v)
        Invalidate();
}

void CCheckBox::SetAccentColor(CAccentColor v)
{
    FAccent = v;
    // With None, the current checked colours stay as they are.
    if (v != CAccentColor::None)
        ApplyAccentColor();
    Paint();
}

// The check box keeps sole ownership of its option objects: assigning copies the values.
#define CCHECKBOX_OPTION_SETTER(Setter, Type, Field, Repaint)                                      \
    void CCheckBox::Setter(Type* v)                                                                \
    {                                                                                              \
        if (v && v != Field.get())                                                                 \
            Field->Assign(v);                                                                      \
        if (Repaint)                                                                               \
            Paint();                                                                               \
    }
// A null argument or the control's own object changes nothing. The last macro argument chooses
// whether to repaint; Presets and Animation do not.
CCHECKBOX_OPTION_SETTER(SetPresets, CCheckBoxPreset, FPreset, false)
CCHECKBOX_OPTION_SETTER(SetAnimation, CCheckBoxAnimation, FAnimation, false)
CCHECKBOX_OPTION_SETTER(SetOptions, CCheckBoxOptions, FOptions, true)
CCHECKBOX_OPTION_SETTER(SetBoxSize, CCheckBoxSize, FSize, true)
CCHECKBOX_OPTION_SETTER(SetColors, CCheckBoxColor, FColor, true)
CCHECKBOX_OPTION_SETTER(SetColorsBorder, CCheckBoxBorderColor, FBorderColor, true)
#undef CCHECKBOX_OPTION_SETTER

// ---------------------------------------------------------------------------------------------
// State and animation

void CCheckBox::ChangeState(bool Explicit, TCheckBoxState NewState, bool Animate)
{
    // With AllowGrayed, a toggle cycles unchecked → grayed → checked → unchecked. Without it,
    // checked and grayed both go to unchecked.
    if (Explicit)
        FState = NewState;
    else if (FAllowGrayed)
        FState = FState == cbUnchecked ? cbGrayed : FState == cbGrayed ? cbChecked : cbUnchecked;
    else
        FState = FState == cbUnchecked ? cbChecked : cbUnchecked;
    FChecked = FState == cbChecked;
    // No OnChange while the control is being read from a stream.
    if (!HasState(csReading) && OnChange)
        OnChange(this, FState);
    if (Animate)
        StartAnimation();
    Paint();
}

void CCheckBox::StartAnimation()
{
    // With animation off, FProg jumps to 100, so the next paint shows the new colours at once.
    if (!FAnimation->Enable) {
        FProg = 100;
        return;
    }
    FProg = 0;
    Paint();
    // Intervals below 1 are raised to 1 ms.
    Anim->SetInterval(static_cast<std::uint32_t>(std::max(FAnimation->FInverval, 1)));
    Anim->SetEnabled(true);
}

void CCheckBox::AnimationTimer(TObject*)
{
    // E.g. Step 4 from 0 reaches 100 on the 25th tick, which stops the timer and clamps FProg to
    // 100.
    FProg += FAnimation->Step;
    if (FProg >= 100) {
        Anim->SetEnabled(false);
        FProg = 100;
    }
    Paint();
}

void CCheckBox::ApplyAccentColor()
{
    // Only the checked fill and checked border take the accent; the other state colours are
    // untouched.
    if (FAccent == CAccentColor::None)
        return;
    const TColor c = GetAccentColor(FAccent);
    FColor->Checked = c;
    FBorderColor->Checked = c;
}

void CCheckBox::ApplyPreset(CCheckBoxPresets Kind)
{
    if (Kind == ccpNone)
        return;
    // With PenColorAuto, the preset colour drives checked fill and border, and fixed colours fill
    // the other states and the indicator.
    if (FPreset->PenColorAuto) {
        FColor->Checked = FPreset->Color;
        FColor->CheckIndicator = 0xFFFFFF;
        FColor->Down = 0xE5E5E1;
        FColor->Enter = 0xEEEEE9;
        FColor->Leave = 0xF7F7F2;
        FBorderColor->Checked = FPreset->Color;
        FBorderColor->Down = 0xBDBDB9;
        FBorderColor->Enter = FBorderColor->Leave = 0x898986;
    }
    struct Look {
        int box, fontSize, roundness, width;
        CCheckBoxDrawMode style;
    };
    static constexpr Look looks[] = {
        {16, 10, 5, 3, cdmFluent}, // ccpDefault
        {20, 12, 6, 3, cdmFluent}, // ccpFluent
        {20, 10, 0, 3, cdmSharp},  // ccpMetro
        {16, 8, 2, 1, cdmWin32},   // ccpWin32
    };
    // The kind is clamped to 1..4 and used as a one-based row, so value 2 picks the second row and
    // anything above 4 reuses the last row.
    const Look& l = looks[std::clamp(int(Kind), 1, 4) - 1];
    FSize->SetHorizontal(l.box);
    FSize->SetVertical(l.box);
    Font()->SetName("Segoe UI");
    Font()->SetSize(l.fontSize);
    FOptions->Roundness = l.roundness;
    FOptions->Width = l.width;
    FOptions->DrawStyle = l.style;
    FAnimation->Step = 4;
    FAnimation->Enable = true;
    FAnimation->FInverval = 1;
    // Run after the sizes are set, so the box becomes a square of the larger side.
    FSize->SetEnableProportional(true);
    FColor->TransparentCenter = true;
    FColor->AutomaticFontColor = true;
}

// ---------------------------------------------------------------------------------------------
// Input and framework hooks

void CCheckBox::Invalidate()
{
    TCustomTransparentControl::Invalidate();
    // A font or colour change made by the paint itself (a preset) must not re-apply the accent
    // over the preset's colours.
    if (HasState(csDestroying) || FInPaint)
        return;
    // Re-applying proportional sizing keeps the box square after any change made through the
    // accent or the paint.
    ApplyAccentColor();
    Paint();
    if (FSize->EnableProportional())
        FSize->SetEnableProportional(true);
}

void CCheckBox::Click()
{
    // Toggles before the base Click, so whatever that call triggers already sees the new state.
    ChangeState(false, FState, true);
    TCustomTransparentControl::Click();
}

void CCheckBox::KeyPress(char32_t& key)
{
    TCustomTransparentControl::KeyPress(key);
    // Key 13 (Enter) toggles with animation, after the base handler has had the key.
    if (key == 13)
        ChangeState(false, FState, true);
}

void CCheckBox::MouseEnter()
{
    TCustomTransparentControl::MouseEnter();
    MState = csEnter;
    Paint();
}

void CCheckBox::MouseLeave()
{
    TCustomTransparentControl::MouseLeave();
    MState = csLeave;
    Paint();
}

void CCheckBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomTransparentControl::MouseDown(button, shift, x, y);
    // A control that cannot take focus raises EOSError here, after the base handler has run and
    // before the state changes.
    if (!CanFocus())
        throw EOSError("The check box cannot take the keyboard focus");
    SetFocus();
    MState = csDown;
    Paint();
}

void CCheckBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomTransparentControl::MouseUp(button, shift, x, y);
    // Goes back to hover look; the toggle itself happens in Click.
    MState = csEnter;
    Paint();
}

void CCheckBox::DoEnter()
{
    TCustomTransparentControl::DoEnter();
    MState = csEnter;
    Paint();
}

void CCheckBox::DoExit()
{
    TCustomTransparentControl::DoExit();
    MState = csLeave;
    Paint();
}

// ---------------------------------------------------------------------------------------------
// Painting

void CCheckBox::PaintBackground()
{
    // Only the form's own paint pass comes through here: the caption is drawn then, over a
    // freshly painted parent, and not on the direct repaints of the animation.
    FFullPaint = true;
}

void CCheckBox::Paint()
{
    // Read and cleared before any early return, so the flag from PaintBackground covers only this
    // one paint.
    const bool fullPaint = FFullPaint;
    FFullPaint = false;
    if (!Parent() || FInPaint || HasState(csDestroying) || HasState(csLoading))
        return;
    const int W = Width();
    const int H = Height();
    if (W <= 0 || H <= 0)
        return;
    Reentry guard(FInPaint);

    ApplyAccentColor();
    ApplyPreset(FPreset->Kind);

    const int bw = FOptions->Width;
    const int bx = FSize->Horizontal();
    const int by = FSize->Vertical();

    // The pixels of the surface it ends on (a scaled screen's device pixels): drawn sharp there.
    TBitmap bmp;
    bmp.SetPixelFormat(TPixelFormat::pf32bit);
    SetLogicalSize(bmp, W, H, GetSurfaceScale(Canvas().Target()).scale);
    TCanvas& c = bmp.Canvas();
    c.Font().Assign(*Font());

    // Box place and caption place
    const int y0 = H / 2 - RoundEven(by / 2.0);
    const int captionWidth = FText.empty() ? 0 : c.TextWidth(FText);
    int x0 = 0, capX = 0;
    switch (FAlign) {
    case taLeftJustify:
        x0 = bw;
        // The caption starts half a font size past the box, e.g. bw = 3, bx = 20, size 12 give
        // capX = 29.
        capX = x0 + bx + RoundEven(Font()->Size() / 2.0);
        break;
    case taRightJustify:
        x0 = W - bx - bw;
        // Right alignment puts the box at the right edge and the caption from the left wall.
        capX = 0;
        break;
    case taCenter:
        // Box and caption are centred as one block, e.g. W = 125, caption 60, bx = 20 give x0 =
        // 22.
        x0 = W / 2 - (captionWidth + bx) / 2;
        capX = x0 + bx + RoundEven(Font()->Size() / 2.0);
        break;
    }
    FBoxRect = Rect(x0, y0, x0 + bx, y0 + by);

    const TColor back = ColorToRGB(Color());
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(back);
    c.FillRect(Rect(0, 0, W, H));
    c.Pen().SetWidth(bw);

    // Colours by mouse state, then by check state
    TColor pen = FBorderColor->Leave, fill = FColor->Leave;
    if (MState == csEnter) {
        pen = FBorderColor->Enter;
        fill = FColor->Enter;
    } else if (MState == csDown) {
        pen = FBorderColor->Down;
        fill = FColor->Down;
    }
    // Only the unchecked look is affected, since the checked colours below replace fill again.
    if (FColor->TransparentCenter)
        fill = back;
    if (FState != cbUnchecked) {
        pen = FBorderColor->Checked;
        fill = FColor->Checked;
        // A checked or grayed box under the mouse is darkened by 15 through ChangeColorLight.
        if (MState == csEnter) {
            pen = ChangeColorLight(pen, -15);
            fill = ChangeColorLight(fill, -15);
        }
    }
    // The box fades from the colours of the last finished state to the new ones.
    if (FProg >= 100) {
        PrevPen = pen;
        PrevBrush = fill;
    } else {
        const auto amount = static_cast<std::uint8_t>(std::clamp(FProg, 0, 100) * 255 / 100);
        pen = ColorBlend(PrevPen, pen, amount);
        fill = ColorBlend(PrevBrush, fill, amount);
    }
    // Graying happens after the blend, so a disabled box fades in gray too.
    if (!Enabled()) {
        pen = GrayscaleColor(pen);
        fill = GrayscaleColor(fill);
    }
    // Stores the colours actually drawn.
    FBoxPen = pen;
    FBoxFill = fill;

    // The box
    const int roundness = FOptions->Roundness;
    c.Pen().SetColor(pen);
    c.Brush().SetColor(fill);
    c.RoundRect(x0, y0, x0 + bx, y0 + by, roundness, roundness);

    // The caption
    if (FColor->AutomaticFontColor)
        c.Font().SetColor(ColorToRGB(c.Font().Color()));
    const int capH = FText.empty() ? 0 : c.TextHeight(FText);
    // E.g. y0 = 7, by = 20 and a caption 21 high give capY = 7 + 8 − 10 = 5.
    const int capY = y0 + RoundEven(by / 2.5) - capH / 2;
    c.Brush().SetStyle(TBrushStyle::bsClear);
    if (!FText.empty())
        c.TextOut(capX, capY, FText);

    // The mark
    const int L = x0 + bw / 2, T = y0 + bw / 2, R = x0 + bx - bw / 2, B = y0 + by - bw / 2;
    // The mark's pen grows with the box: 20 + 20 gives 40 / 16 = 2, and 24 + 24 gives 3. Anything
    // that works out to 1 or less becomes 2.
    int pw = (bx + by) / 16;
    if (pw <= 1)
        pw = 2;
    c.Brush().SetStyle(TBrushStyle::bsClear);
    c.Pen().SetWidth(pw);
    c.Pen().SetColor(FColor->CheckIndicator);
    DrawMark(c, L, T, R, B, pw);

    // Output
    TCanvas& target = Canvas();
    if (!HasCanvasTarget())
        return;
    // The true-transparency path copies only the rounded box region, so the parent shows around
    // it. The other path copies the whole bitmap with its filled background.
    if (FTrueTransparency) {
        const TRect box = FBoxRect;
        // The copied region is one pixel rounder than the drawn corners.
        CopyRoundRect(c, TRoundRect::Create(box, roundness > 0 ? roundness + 1 : 0), target, box,
                      0);
        // The caption goes straight onto the target only on a full paint, so animation ticks
        // redraw just the box.
        if (fullPaint && !FText.empty()) {
            target.Font().Assign(c.Font());
            target.Brush().SetStyle(TBrushStyle::bsClear);
            target.TextOut(capX, capY, FText);
        }
    } else {
        target.Draw(0, 0, bmp);
    }
}

void CCheckBox::DrawMark(TCanvas& c, int L, int T, int R, int B, int pw)
{
    const int IW = R - L;
    const int IH = B - T;
    const int P = FProg;
    const CCheckBoxDrawMode style = FOptions->DrawStyle;

    auto line = [&](int x1, int y1, int x2, int y2) {
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
    };
    auto filled = [&]() {
        c.Brush().SetStyle(TBrushStyle::bsSolid);
        c.Brush().SetColor(c.Pen().Color());
    };
    auto rect = [&](int l, int t, int r, int b) {
        filled();
        c.Rectangle(Normalized(l, t, r, b));
    };
    auto roundRect = [&](int l, int t, int r, int b, int corner) {
        filled();
        c.RoundRect(Normalized(l, t, r, b), corner, corner);
    };
    // Growing square (half size at P = 0, full from P = 50)
    const int Q = (R - IW / 4) - (L + IW / 3);
    const int k = Trunc(Q - std::min(P + 50, 100) / 100.0 * Q);
    const TRect square = Normalized(RoundEven(L + IW / 4.0) + k, RoundEven(T + IH / 4.0) + k,
                                    R - IW / 4 - k, B - IH / 4 - k);
    // Growing bar
    const int Q2 = (R - IW / 8) - (L + IW / 6);
    // With IW = 18 and L = 0, Q2 is 13, so the bar's right edge runs from 2 at P = 0 to 15 at P =
    // 100.
    const int barRight = L + RoundEven(IW / 8.0) + RoundEven(P / 100.0 * Q2);

    switch (FState) {
    case cbChecked: {
        // A checked box draws no mark in minimal style and a growing ellipse in shape style.
        if (style == cdmMinimal)
            return;
        if (style == cdmShape) {
            filled();
            c.Ellipse(square);
            return;
        }
        // With IW = IH = 18 at the origin, the tick runs from (2,9) to (5,12) and on to (15,3).
        const TPoint S{L + IW / 8, T + IH / 2};
        const TPoint E1{R - Trunc(IW * 2.9 / 4), B - Trunc(IH / 3.0)};
        const TPoint E2{R - IW / 6, T + IH / 6};
        // The first stroke grows during P 0–50, e.g. it reaches (3,10) at P = 25. The second
        // stroke grows during P 50–100.
        if (P <= 50) {
            line(S.X, S.Y, S.X + Trunc(P / 50.0 * (E1.X - S.X)),
                 S.Y + Trunc(P / 50.0 * (E1.Y - S.Y)));
        } else {
            line(S.X, S.Y, E1.X, E1.Y);
            line(E1.X, E1.Y, E1.X + Trunc((P - 50) / 50.0 * (E2.X - E1.X)),
                 E1.Y + Trunc((P - 50) / 50.0 * (E2.Y - E1.Y)));
        }
        return;
    }
    case cbGrayed:
        switch (style) {
        case cdmFluent:
            rect(square.Left, square.Top, square.Right, square.Bottom);
            return;
        case cdmSharp:
            rect(L + IW / 6, T + RoundEven(IH / 1.9), barRight, B - RoundEven(IH / 2.2));
            return;
        case cdmMinimal:
            // In minimal style, the grayed dash appears only once P reaches 50.
            if (P >= 50)
                line(L + IW / 4, T + IH / 2, R - IW / 3, B - IH / 2);
            return;
        case cdmShape:
            rect(RoundEven(L + IW / 4.0), RoundEven(T + IH / 4.0),
                 L + IW / 3 + Trunc(P / 100.0 * Q), B - IH / 4);
            return;
        case cdmDetalied: {
            const int corner = RoundEven(pw / 2.0);
            roundRect(L + RoundEven(IW / 6.0), T + RoundEven(IH / 2.5) - RoundEven(pw / 3.0),
                      barRight, B - RoundEven(IH / 1.3) + RoundEven(pw / 2.0), corner);
            roundRect(L + RoundEven(IW / 6.0), T + RoundEven(IH / 1.3) - RoundEven(pw / 3.0),
                      barRight, B - RoundEven(IH / 2.4) + RoundEven(pw / 2.0), corner);
            return;
        }
        case cdmWin32:
            roundRect(L + IW / 6, T + RoundEven(IH / 1.9), barRight, B - RoundEven(IH / 2.2), pw);
            return;
        }
        return;
    case cbUnchecked: {
        // Only the detailed style marks an unchecked box: an X in the leave border colour, whose
        // first diagonal grows during P 0–50 and whose second grows during P 50–100.
        if (style != cdmDetalied)
            return;
        c.Pen().SetColor(FBorderColor->Leave);
        const int ax = L + IW / 6, ay = T + IH / 6;
        const int A = RoundEven(R - IW / 6.0) - ax;
        const int V = (B - IH / 4) - ay;
        if (P <= 50) {
            const double f = std::min(P, 50) / 50.0;
            line(ax, ay, ax + Trunc(f * A), ay + Trunc(f * V));
        } else {
            line(ax, ay, R - IW / 6, B - IH / 4);
            const double f = (P - 50) / 50.0;
            line(ax, B - IH / 4, ax + Trunc(f * A), B - IH / 4 - Trunc(f * V));
        }
        return;
    }
    }
}

} // namespace tav

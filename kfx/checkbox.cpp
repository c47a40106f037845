/*
 * Implements FXCheckBox, a themed check box drawn from icon-font glyphs, with an optional icon
 * between the box and the caption. Property writes store the value, then either recompute the
 * layout through UpdateRects or only repaint through Redraw. Toggle, SetChecked and the mouse and
 * key handlers all change the state through SetState, which also fires OnChangeValue. Moving from
 * Unchecked to Checked with animation on starts a timer: AnimationTick raises FAnimationStatus
 * from 0 to 100, repainting at each step, and DrawBox uses that value to draw the tick stroke by
 * stroke. UpdateColors rebuilds the colours from the theme, optionally overridden by the custom
 * set.
 */
#include "kfx/checkbox.h"

#include <algorithm>
#include <cmath>

#include "kfx/graphics.h"
#include "kfx/paint_support.h"
#include "kfx/theme_manager.h"
#include "kfx/utilities.h"
#include "platform/ui/keys.h"

using namespace platform;

namespace kfx {

PLATFORM_DEFINE_CLASS(FXCheckBox)

namespace {

namespace gp = platform::gdiplus;

// Glyphs drawn in FIconFont. UpdateRects also measures kBoxEmpty to get the box width.
constexpr const char* kBoxEmpty = "\xEE\x80\x83";         // U+E003
constexpr const char* kBoxFilled = "\xEE\x9C\xBB";        // U+E73B
constexpr const char* kBoxIndeterminate = "\xEE\x9C\xBC"; // U+E73C
constexpr const char* kBoxChecked = "\xEE\x80\x85";       // U+E005
constexpr TColor kDisabledGrey = 0x808080;

// Centres each glyph in the box rectangle and does not clip it to that rectangle.
const FXTextFlags kGlyphFlags{FXTextFlag::Center, FXTextFlag::VerticalCenter, FXTextFlag::NoClip};

} // namespace

FXCheckBox::FXCheckBox(TComponent* owner)
    : FXWindowsControl(owner), FIconFont(std::make_unique<TStreamedFont>(this)),
      FCustomColors(std::make_unique<FXColorSets>(this, false)),
      FIconAccentColors(std::make_unique<FXSingleColorStateSet>()),
      FDrawColors(std::make_unique<FXCompleteColorSet>(this)),
      FAnimateTimer(std::make_unique<TTimer>(nullptr)), FImage(std::make_unique<FXIconSelect>(this))
{
    FAutoFocusLine = true;
    FIconFont->SetName(ThemeManager().IconFont);
    FIconFont->SetSize(16);
    // A change to the icon font re-runs the layout through FontUpdate, because the box width is
    // measured in that font.
    FIconFont->OnChange = [this] { FontUpdate(); };
    // The timer is created switched off. Only SetState switches it on, and AnimationTick switches
    // it off again.
    FAnimateTimer->SetEnabled(false);
    FAnimateTimer->SetInterval(kAnimationInterval);
    FAnimateTimer->OnTimer = [this](TObject*) { AnimationTick(); };
    // Keeps the current position and sets a default size of 180 x 30.
    SetBounds(Left(), Top(), 180, 30);
    UpdateColors();
}

// Stops the timer before the members, the timer among them, are destroyed.
FXCheckBox::~FXCheckBox() { FAnimateTimer->SetEnabled(false); }

void FXCheckBox::DefineProperties(TClassBuilder<FXCheckBox>& c)
{
    c.Class("CustomColors", &FXCheckBox::CustomColors, &FXCheckBox::SetCustomColors);
    c.Class("IconFont", &FXCheckBox::IconFont, &FXCheckBox::SetIconFont);
    c.Boolean("AllowGrayed", &FXCheckBox::AllowGrayed, &FXCheckBox::SetAllowGrayed).Default(false);
    c.Enum("State", &FXCheckBox::State, &FXCheckBox::SetState).Default(FXCheckBoxState::Unchecked);
    c.Integer("TextSpacing", &FXCheckBox::TextSpacing, &FXCheckBox::SetTextSpacing).Default(6);
    c.Boolean("Checked", &FXCheckBox::Checked, &FXCheckBox::SetChecked).Default(false);
    c.Event("OnChange", &FXCheckBox::OnChange);
    c.Event("OnChangeValue", &FXCheckBox::OnChangeValue);
    // The constructor leaves it off while the stored default says on: form files keep False.
    c.Boolean("AutomaticCursorPointer", &FXCheckBox::AutomaticCursorPointer,
              &FXCheckBox::SetAutomaticCursorPointer)
        .Default(true);
    c.String("Text", &FXCheckBox::Text, &FXCheckBox::SetText)
        .Default(std::string("Fluent Checkbox"));
    c.Boolean("WordWrap", &FXCheckBox::WordWrap, &FXCheckBox::SetWordWrap).Default(true);
    c.Class("Image", &FXCheckBox::Image, &FXCheckBox::SetImage);
    c.Float("ImageScale", &FXCheckBox::ImageScale, &FXCheckBox::SetImageScale).Default(1.5);
    c.Enum("Layout", &FXCheckBox::Layout, &FXCheckBox::SetLayout).Default(FXDrawLayout::Left);
    c.Boolean("AnimationEnabled", &FXCheckBox::AnimationEnabled, &FXCheckBox::SetAnimationEnabled)
        .Default(true);
    c.Class("Font", &FXCheckBox::TextFont, &FXCheckBox::SetTextFont);
    c.Class("PaddingFill", &FXCheckBox::PaddingFill, &FXCheckBox::SetPaddingFill);
    c.Set("FocusFlags", &FXCheckBox::FocusFlags, &FXCheckBox::SetFocusFlags);
}

// ---- Colours -----------------------------------------------------------------------------------

void FXCheckBox::UpdateTheme(bool)
{
    UpdateColors();
    UpdateRects();
    Redraw(true);
}

void FXCheckBox::UpdateColors()
{
    // Starts from the theme's system colours on each call, so custom colours apply only while both
    // the control and the custom set are enabled.
    FDrawColors->Assign(&ThemeManager().SystemColor());
    if (Enabled() && FCustomColors->Enabled())
        FDrawColors->LoadFrom(FCustomColors.get(), ThemeManager().DarkTheme());
    // A disabled box uses fixed grey as its accent. The two further state colours are the accent
    // shifted by +25 and -25 through ChangeColorLight.
    const TColor accent = Enabled() ? FDrawColors->Accent() : kDisabledGrey;
    FIconAccentColors->SetAccent(accent);
    FIconAccentColors->LoadColors(accent, ChangeColorLight(accent, 25),
                                  ChangeColorLight(accent, -25));
    if (!Enabled())
        FDrawColors->SetForeGround(kDisabledGrey);
    // Skipped while the control is being read or loaded, so Color is not set mid-stream.
    if (!HasState(csReading) && !HasState(csLoading))
        SetColor(ComposeColor(*this, FDrawColors->BackGround()));
}

// ---- Property writes ---------------------------------------------------------------------------

void FXCheckBox::SetState(FXCheckBoxState v)
{
    // Writing the current state again returns here, with no event and no redraw.
    if (v == FState)
        return;
    // Only Unchecked to Checked animates, and never at design time or while loading. For example,
    // Grayed to Checked sets FAnimationStatus to 100 and draws the full tick at once.
    const bool animate = FState == FXCheckBoxState::Unchecked && v == FXCheckBoxState::Checked &&
                         FAnimationEnabled && !HasState(csDesigning) && !HasState(csReading) &&
                         !HasState(csLoading);
    // The timer is stopped before either branch, so a running animation is cut off. A new one
    // restarts from 0.
    FAnimateTimer->SetEnabled(false);
    if (animate) {
        FAnimationStatus = 0;
        FAnimateTimer->SetEnabled(true);
    } else {
        FAnimationStatus = 100;
    }
    FState = v;
    // Fires on every effective change, including writes from code, after FState is updated and
    // before the repaint. OnChange fires only from Toggle.
    if (OnChangeValue)
        OnChangeValue(this);
    Redraw(true);
}

void FXCheckBox::SetChecked(bool v)
{
    SetState(v ? FXCheckBoxState::Checked : FXCheckBoxState::Unchecked);
}

void FXCheckBox::SetAllowGrayed(bool v)
{
    FAllowGrayed = v;
    // Turning AllowGrayed off moves a Grayed box to Unchecked directly rather than through
    // SetState, so neither event fires.
    if (!v && FState == FXCheckBoxState::Grayed) {
        FState = FXCheckBoxState::Unchecked;
        FAnimationStatus = 100;
        Redraw(true);
    }
}

void FXCheckBox::SetTextSpacing(int v)
{
    FTextSpacing = v;
    UpdateRects();
    Redraw(true);
}

void FXCheckBox::SetText(const std::string& v)
{
    // Only repaints. The text rectangle depends on the layout, spacing and image, not on the
    // caption.
    FText = v;
    Redraw(true);
}

void FXCheckBox::SetWordWrap(bool v)
{
    FWordWrap = v;
    Redraw(true);
}

void FXCheckBox::SetImage(FXIconSelect* v)
{
    // A null v leaves the current image as it is. Otherwise v is passed to Assign on the owned
    // FImage.
    if (v)
        FImage->Assign(v);
    UpdateRects();
    Redraw(true);
}

void FXCheckBox::SetImageScale(double v)
{
    FImageScale = v;
    UpdateRects();
    Redraw(true);
}

void FXCheckBox::SetLayout(FXDrawLayout v)
{
    FLayout = v;
    UpdateRects();
    Redraw(true);
}

// ---- Toggle and animation ----------------------------------------------------------------------

void FXCheckBox::Toggle()
{
    // Without AllowGrayed, the box flips between Unchecked and Checked. With it, the cycle is
    // Unchecked, Checked, Grayed, Unchecked. A Grayed box set through SetState while AllowGrayed
    // is off toggles to Checked.
    switch (FState) {
    case FXCheckBoxState::Unchecked:
        SetState(FXCheckBoxState::Checked);
        break;
    case FXCheckBoxState::Checked:
        SetState(FAllowGrayed ? FXCheckBoxState::Grayed : FXCheckBoxState::Unchecked);
        break;
    case FXCheckBoxState::Grayed:
        SetState(FAllowGrayed ? FXCheckBoxState::Unchecked : FXCheckBoxState::Checked);
        break;
    }
    if (OnChange)
        OnChange(this);
}

void FXCheckBox::AnimationTick()
{
    // Steps of 5 take 20 ticks to go from 0 to 100, one tick every kAnimationInterval.
    FAnimationStatus += 5;
    if (FAnimationStatus >= 100) {
        FAnimationStatus = 100;
        FAnimateTimer->SetEnabled(false);
    }
    Redraw(true);
}

// ---- Layout ------------------------------------------------------------------------------------

void FXCheckBox::UpdateRects()
{
    // Measuring switches the buffer's font. PaintBuffer assigns the fonts again before it draws.
    TCanvas& canvas = Buffer();
    canvas.Font().Assign(*FIconFont);
    const int w = canvas.TextWidth(kBoxEmpty);
    const int s = FTextSpacing;
    int a = 0;
    if (FImage->Enabled()) {
        canvas.Font().Assign(*TextFont());
        // The icon size is the text height times ImageScale. For example, a text height of 16 at
        // scale 1.5 gives 24.
        a = static_cast<int>(std::lround(canvas.TextHeight("ABC...") * FImageScale));
    }
    const TRect c = ClientRect();
    FDrawRect = c;
    const int L = c.Left, T = c.Top, R = c.Right, B = c.Bottom;
    const int centred = L + (c.Width() - w) / 2;
    FImageRect = Rect(0, 0, 0, 0);
    switch (FLayout) {
    case FXDrawLayout::Left:
        // With w = 16 and s = 6, the box area spans L to L + 28 and the text starts at L + 34.
        FIconRect = Rect(L, T, L + w + 2 * s, B);
        FTextRect = Rect(FIconRect.Right + s, T, R, B);
        FTextLayout = FXLayout::Beginning;
        break;
    case FXDrawLayout::Right:
        // With w = 16 and s = 6, the box area spans R - 22 to R and the text ends at R - 34.
        FIconRect = Rect(R - w - s, T, R, B);
        FTextRect = Rect(L, T, FIconRect.Left - 2 * s, B);
        FTextLayout = FXLayout::Beginning;
        break;
    case FXDrawLayout::Top:
        // The box's bottom counts from 0, not from the padding.
        FTextRect = Rect(L, w + 3 * s, R, B);
        FIconRect = Rect(centred, T, centred + w, T + w);
        FTextLayout = FXLayout::Center;
        break;
    case FXDrawLayout::Bottom:
        FIconRect = Rect(centred, B - w, centred + w, B);
        FTextRect = Rect(L, T, R, B - w + 2 * s);
        FTextLayout = FXLayout::Center;
        break;
    }
    // The icon takes the start of the text area, and the text moves s past it. For example, with
    // Left layout, text at L + 34 and a = 24, the icon spans L + 34 to L + 58 and the text starts
    // at L + 64.
    if (FImage->Enabled()) {
        if (FLayout == FXDrawLayout::Left || FLayout == FXDrawLayout::Right) {
            FImageRect = Rect(FTextRect.Left, T, FTextRect.Left + a, B);
            FTextRect.Left = FImageRect.Right + s;
        } else {
            FImageRect = Rect(L, FTextRect.Top, R, FTextRect.Top + a);
            FTextRect.Top = FImageRect.Bottom + s;
        }
    }
}

// ---- Painting ----------------------------------------------------------------------------------

void FXCheckBox::PaintBuffer()
{
    // The background is painted first. Text, icon and box are then drawn over it with a clear
    // brush.
    PaintControlBackground(*this, FDrawColors->BackGround());
    TCanvas& canvas = Buffer();
    canvas.Brush().SetStyle(TBrushStyle::bsClear);

    canvas.Font().Assign(*TextFont());
    canvas.Font().SetColor(FDrawColors->ForeGround());
    FXTextFlags flags{FXTextFlag::VerticalCenter};
    flags.Include(FTextLayout == FXLayout::Beginning ? FXTextFlag::Left
                  : FTextLayout == FXLayout::Center  ? FXTextFlag::Center
                                                     : FXTextFlag::Right);
    if (FWordWrap)
        flags.Include(FXTextFlag::WordWrap);
    DrawTextRect(canvas, FTextRect, FText, 0, flags);

    canvas.Font().Assign(*FIconFont);
    canvas.Font().SetColor(FIconAccentColors->GetColor(InteractionState()));
    if (FImage->Enabled())
        FImage->DrawIcon(canvas, FImageRect);
    DrawBox(canvas);
    // The base class paints last, over the text and the box.
    FXWindowsControl::PaintBuffer();
}

void FXCheckBox::DrawBox(TCanvas& canvas)
{
    const TColor icon = FIconAccentColors->GetColor(InteractionState());
    // The dash and the tick are drawn in the control's own colour over the filled glyph.
    const TColor back = ColorToRGB(Color());
    TRect box = FIconRect;
    switch (FState) {
    case FXCheckBoxState::Unchecked:
        canvas.Font().SetColor(FDrawColors->ForeGround());
        DrawTextRect(canvas, box, kBoxEmpty, 0, kGlyphFlags);
        return;
    case FXCheckBoxState::Grayed: {
        canvas.Font().SetColor(icon);
        DrawTextRect(canvas, box, kBoxEmpty, 0, kGlyphFlags);
        DrawTextRect(canvas, box, kBoxFilled, 0, kGlyphFlags);
        if (FAnimationEnabled) {
            // The dash is inset 30% of the box width on each side. For example, a width of 20
            // gives an inset of 6, so the dash runs from Left + 6 to Right - 7.
            const int inset = static_cast<int>(std::lround(0.3 * box.Width()));
            const int y = (box.Top + box.Bottom) / 2;
            const gp::Pen pen(MakeARGB(back, 255), 1.8f);
            DrawSmoothLine(
                canvas, FXLine::Create(Point(box.Left + inset, y), Point(box.Right - inset - 1, y)),
                &pen);
        } else {
            canvas.Font().SetColor(back);
            DrawTextRect(canvas, box, kBoxIndeterminate, 0, kGlyphFlags);
        }
        return;
    }
    case FXCheckBoxState::Checked:
        break;
    }
    canvas.Font().SetColor(icon);
    // With animation off, a single checked glyph is drawn and no strokes follow.
    if (!FAnimationEnabled) {
        DrawTextRect(canvas, box, kBoxChecked, 0, kGlyphFlags);
        return;
    }
    DrawTextRect(canvas, box, kBoxEmpty, 0, kGlyphFlags);
    // The filled glyph is drawn one point larger than the outline. The font size is reset by the
    // next PaintBuffer.
    canvas.Font().SetSize(FIconFont->Size() + 1);
    DrawTextRect(canvas, box, kBoxFilled, 0, kGlyphFlags);

    // Square around the same vertical centre.
    const int centreY = (box.Top + box.Bottom) / 2;
    // For example, a box from Top 0 to Bottom 30 that is 20 wide has its centre at 15, so Top
    // becomes 5 and Bottom becomes 25.
    box.Top = centreY - box.Width() / 2;
    box.Bottom = box.Top + box.Width();
    const int cx = (box.Left + box.Right) / 2, cy = (box.Top + box.Bottom) / 2;
    const int W = box.Width(), H = box.Height();
    // p2 is the bend of the tick. For example, with W = H = 20 and centre (10, 15), the points are
    // p1 (7, 14), p2 (9, 17) and p3 (13, 13).
    const TPoint p1 = Point(cx - W / 6, cy - H / 18);
    const TPoint p2 = Point(cx - W / 12, cy + H / 10);
    const TPoint p3 = Point(cx + W / 6, cy - H / 7);
    const gp::Pen pen(MakeARGB(back, 255), 1.8f);
    const int status = FAnimationStatus;
    // The first stroke's scale grows from 0 to 100 while status goes from 0 to 50, and the second
    // stroke covers status 50 to 100. For example, status 70 draws the first stroke at 100 and the
    // second at 40.
    DrawSmoothLine(canvas, ScaleLine(FXLine::Create(p1, p2), std::min(status, 50) * 2.0), &pen);
    if (status > 50)
        DrawSmoothLine(canvas, ScaleLine(FXLine::Create(p2, p3), (status - 50) * 2.0), &pen);
}

// ---- Input -------------------------------------------------------------------------------------

void FXCheckBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    FXWindowsControl::MouseUp(button, shift, x, y);
    // Toggles only when the left button is released inside the control's bounds, so releasing
    // outside the control does not toggle.
    if (button == mbLeft && Enabled() && x >= 0 && y >= 0 && x < Width() && y < Height())
        Toggle();
}

void FXCheckBox::MouseMove(TShiftState shift, int x, int y)
{
    FXWindowsControl::MouseMove(shift, x, y);
    if (FAutomaticMouseCursor)
        SetCursor(PtInRect(FIconRect, Point(x, y)) ? crHandPoint : crDefault);
}

void FXCheckBox::KeyPress(char32_t& key)
{
    FXWindowsControl::KeyPress(key);
    // Enter (13) or space toggles, but only while the control is enabled.
    if ((key == 13 || key == ' ') && Enabled())
        Toggle();
}

// ---- Life --------------------------------------------------------------------------------------

void FXCheckBox::Loaded()
{
    // Colours and layout are recomputed once all properties are streamed in, because UpdateColors
    // skips setting Color while loading.
    UpdateColors();
    UpdateRects();
    FXWindowsControl::Loaded();
}

void FXCheckBox::FontUpdate()
{
    UpdateRects();
    FXWindowsControl::FontUpdate();
}

void FXCheckBox::UpdateScale(double Scaling)
{
    // Height and spacing are scaled and rounded, while ImageScale is multiplied unrounded. For
    // example, a spacing of 6 at scaling 1.5 becomes 9.
    FIconFont->SetHeight(static_cast<int>(std::lround(FIconFont->Height() * Scaling)));
    // FTextSpacing is written directly rather than through SetTextSpacing, so this line itself
    // runs no UpdateRects and no Redraw.
    FTextSpacing = static_cast<int>(std::lround(FTextSpacing * Scaling));
    FImageScale *= Scaling;
    FXWindowsControl::UpdateScale(Scaling);
}

} // namespace kfx

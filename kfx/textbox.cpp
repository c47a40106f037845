/*
 * A text label control. FXCustomTextBox holds the text and its layout, wrap, ellipsis and
 * accelerator options and turns them into FXTextFlags, which are shared by drawing and measuring.
 * FXTextBox publishes these as streamed properties. With AutoSize on, UpdateAutoSize measures the
 * text in the control font and resizes the control to the text plus padding and twice the inner
 * margin. Text, wrap, padding, font and size changes, window creation and Loaded all trigger it;
 * while streaming it is skipped, and Loaded catches up. FSizing keeps the SetBounds call inside
 * UpdateAutoSize from re-entering it through BoundsChanged.
 */
#include "kfx/textbox.h"

#include "kfx/paint_support.h"
#include "kfx/theme_manager.h"

using namespace platform;

namespace kfx {

PLATFORM_DEFINE_CLASS(FXCustomTextBox)
PLATFORM_DEFINE_CLASS(FXTextBox)

FXCustomTextBox::FXCustomTextBox(TComponent* owner)
    : FXWindowsControl(owner), FCustomColors(std::make_unique<FXColorSets>(this, false)),
      FDrawColors(std::make_unique<FXCompleteColorSet>(this))
{
    SetTabStop(false);
    FAutoFocusLine = true;
    // This is the starting size; with AutoSize on, it is replaced once the text is measured.
    SetBounds(Left(), Top(), 180, 30);
    UpdateColors();
}

void FXTextBox::DefineProperties(TClassBuilder<FXTextBox>& c)
{
    // Font is published through TextFont. UpdateAutoSize is exposed as a callable method.
    c.String("Text", &FXTextBox::Text, &FXTextBox::SetText).Default(std::string("Hello World"));
    c.Enum("LayoutHorizontal", &FXTextBox::LayoutHorizontal, &FXTextBox::SetLayoutHorizontal)
        .Default(FXLayout::Beginning);
    c.Enum("LayoutVertical", &FXTextBox::LayoutVertical, &FXTextBox::SetLayoutVertical)
        .Default(FXLayout::Center);
    c.Boolean("AutoSize", &FXTextBox::AutoSize, &FXTextBox::SetAutoSize).Default(true);
    c.Boolean("WordWrap", &FXTextBox::WordWrap, &FXTextBox::SetWordWrap).Default(false);
    c.Boolean("Elipsis", &FXTextBox::Elipsis, &FXTextBox::SetElipsis).Default(false);
    c.Boolean("ShowAccelChar", &FXTextBox::ShowAccelChar, &FXTextBox::SetShowAccelChar)
        .Default(false);
    c.Integer("InnerMargin", &FXTextBox::InnerMargin, &FXTextBox::SetInnerMargin).Default(0);
    c.Class("CustomColors", &FXTextBox::CustomColors, &FXTextBox::SetCustomColors);
    c.Class("Font", &FXTextBox::TextFont, &FXTextBox::SetTextFont);
    c.Boolean("HitTest", &FXTextBox::HitTestEnabled, &FXTextBox::SetHitTestEnabled).Default(true);
    c.Class("PaddingFill", &FXTextBox::PaddingFill, &FXTextBox::SetPaddingFill);
    c.Set("FocusFlags", &FXTextBox::FocusFlags, &FXTextBox::SetFocusFlags);
    c.Boolean("TabStop", &FXTextBox::TabStop, &FXTextBox::SetTabStop).Default(false);
    c.Method("UpdateAutoSize", &FXTextBox::UpdateAutoSize);
}

void FXCustomTextBox::UpdateTheme(bool)
{
    UpdateColors();
    UpdateRects();
    Redraw(true);
}

// The custom set is loaded on top of the system colour. The enabled state does not affect the
// colours here.
void FXCustomTextBox::UpdateColors()
{
    FDrawColors->Assign(&ThemeManager().SystemColor());
    if (FCustomColors->Enabled())
        FDrawColors->LoadFrom(FCustomColors.get(), ThemeManager().DarkTheme());
    if (!HasState(csReading) && !HasState(csLoading))
        SetColor(ComposeColor(*this, FDrawColors->BackGround()));
}

// ---- Property writes ---------------------------------------------------------------------------

void FXCustomTextBox::SetText(const std::string& v)
{
    if (v == FText)
        return;
    FText = v;
    // Rects are updated even while streaming; auto size and redraw wait until Loaded.
    UpdateRects();
    if (HasState(csReading) || HasState(csLoading))
        return;
    if (FAutoSize)
        UpdateAutoSize();
    Redraw(true);
}

void FXCustomTextBox::SetAutoSize(bool v)
{
    if (v == FAutoSize)
        return;
    FAutoSize = v;
    // Turning AutoSize off only redraws, so the control keeps its current size.
    if (v && !HasState(csReading) && !HasState(csLoading))
        UpdateAutoSize();
    else
        Redraw(true);
}

void FXCustomTextBox::SetWordWrap(bool v)
{
    if (v == FWordWrap)
        return;
    FWordWrap = v;
    // Measuring with wrap uses the width of the current FTextRect.
    if (FAutoSize)
        UpdateAutoSize();
    UpdateRects();
    Redraw(true);
}

void FXCustomTextBox::SetLayoutHorizontal(FXLayout v)
{
    // These setters do not compare with the old value, so every write redraws.
    FHorzLayout = v;
    UpdateRects();
    Redraw(true);
}

void FXCustomTextBox::SetLayoutVertical(FXLayout v)
{
    FVertLayout = v;
    UpdateRects();
    Redraw(true);
}

void FXCustomTextBox::SetElipsis(bool v)
{
    // These flags change only the drawing, not the rects.
    FElipsis = v;
    Redraw(true);
}

void FXCustomTextBox::SetShowAccelChar(bool v)
{
    FShowAccelChar = v;
    Redraw(true);
}

// ---- Layout ------------------------------------------------------------------------------------

FXTextFlags FXCustomTextBox::TextFlags() const
{
    FXTextFlags flags;
    // Wrapping also turns clipping off.
    if (FWordWrap) {
        flags.Include(FXTextFlag::WordWrap);
        flags.Include(FXTextFlag::NoClip);
    }
    if (FElipsis)
        flags.Include(FXTextFlag::TrimCutoff);
    if (FShowAccelChar)
        flags.Include(FXTextFlag::ShowAccelChar);
    // Exactly one horizontal and one vertical flag is added. Any layout other than Beginning or
    // Center maps to Right or Bottom.
    flags.Include(FHorzLayout == FXLayout::Beginning ? FXTextFlag::Left
                  : FHorzLayout == FXLayout::Center  ? FXTextFlag::Center
                                                     : FXTextFlag::Right);
    flags.Include(FVertLayout == FXLayout::Beginning ? FXTextFlag::Top
                  : FVertLayout == FXLayout::Center  ? FXTextFlag::VerticalCenter
                                                     : FXTextFlag::Bottom);
    return flags;
}

// The inner margin is passed to the draw and measure calls separately rather than taken off this
// rect.
void FXCustomTextBox::UpdateRects() { FTextRect = ClientRect(); }

void FXCustomTextBox::UpdateAutoSize()
{
    // FSizing blocks re-entry through SetBounds, BoundsChanged and back here.
    if (FSizing || HasState(csReading) || HasState(csLoading))
        return;
    FSizing = true;
    TCanvas& canvas = Buffer();
    // Measuring with the same font PaintBuffer uses makes the size match the drawn text.
    canvas.Font().Assign(*TextFont());
    int width = 0, height = 0;
    if (FWordWrap) {
        TRect measured = FTextRect;
        MeasureTextRect(canvas, FTextRect, FText, measured, FInnerMargin, TextFlags());
        width = measured.Width();
        height = measured.Height();
    } else {
        const TSize extent = canvas.TextExtent(FText);
        width = extent.cx;
        height = extent.cy;
    }
    // Padding on both sides, and the inner margin the text is drawn inside of.
    const FXSideValues& padding = *PaddingFill();
    // For example, an 80×16 extent with padding of 4 on every side and a margin of 2 gives 92×28.
    width += padding.AbsoluteLeft() + padding.AbsoluteRight() + 2 * FInnerMargin;
    height += padding.AbsoluteTop() + padding.AbsoluteBottom() + 2 * FInnerMargin;
    SetBounds(Left(), Top(), width, height);
    UpdateRects();
    // FSizing is cleared before the redraw, and after the bounds and rects have settled.
    FSizing = false;
    Redraw(true);
}

void FXCustomTextBox::BoundsChanged(bool resized)
{
    FXWindowsControl::BoundsChanged(resized);
    // Only real resizes outside design mode re-fit the text. UpdateAutoSize's own resize is
    // stopped by FSizing.
    if (resized && FAutoSize && !HasState(csDesigning))
        UpdateAutoSize();
}

void FXCustomTextBox::PaddingChanged(TObject* Sender)
{
    FXWindowsControl::PaddingChanged(Sender);
    if (FAutoSize && !HasState(csReading) && !HasState(csLoading))
        UpdateAutoSize();
}

// ---- Painting ----------------------------------------------------------------------------------

void FXCustomTextBox::PaintBuffer()
{
    PaintControlBackground(*this, FDrawColors->BackGround());
    TCanvas& canvas = Buffer();
    canvas.Font().Assign(*TextFont());
    canvas.Font().SetColor(FDrawColors->ForeGround());
    // A clear brush keeps the text from painting a box over the background already drawn.
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    TRect r = FTextRect;
    // FDrawOffset shifts only the drawn text, not FTextRect.
    r.Offset(FDrawOffset.X, FDrawOffset.Y);
    DrawTextRect(canvas, r, FText, FInnerMargin, TextFlags());
    FXWindowsControl::PaintBuffer();
}

// ---- Life --------------------------------------------------------------------------------------

void FXCustomTextBox::AfterWindowCreated()
{
    UpdateRects();
    // Sizes once the window exists.
    if (FAutoSize)
        UpdateAutoSize();
}

void FXCustomTextBox::Loaded()
{
    UpdateColors();
    UpdateRects();
    FXWindowsControl::Loaded();
    // Sizing that the setters skipped during streaming happens here, after the base Loaded.
    if (FAutoSize)
        UpdateAutoSize();
}

void FXCustomTextBox::FontUpdate()
{
    // The control is re-fitted to the new font before the base handles the change.
    if (FAutoSize && !HasState(csReading) && !HasState(csLoading))
        UpdateAutoSize();
    FXWindowsControl::FontUpdate();
}

} // namespace kfx

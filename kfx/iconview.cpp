/*
 * Draws one FXIconSelect image in a square inside the control's client area. UpdateColors fills
 * the draw colours from the theme's system set, with the custom set loaded on top when it is
 * enabled. UpdateRects works out the square FIconRect from the client rect, FScale and the two
 * layouts. PaintBuffer composes the background, sets the canvas font colour and draws the icon
 * into FIconRect. Setters that change the geometry recompute the rect before they redraw, and
 * Loaded resolves colours and rect once the streamed properties are in place.
 */
#include "kfx/iconview.h"

#include <algorithm>
#include <cmath>

#include "kfx/paint_support.h"
#include "kfx/theme_manager.h"

using namespace platform;

namespace kfx {

PLATFORM_DEFINE_CLASS(FXIconView)

FXIconView::FXIconView(TComponent* owner)
    : FXWindowsControl(owner), FDrawColors(std::make_unique<FXCompleteColorSet>(this)),
      FCustomColors(std::make_unique<FXColorSets>(this, false)),
      FImage(std::make_unique<FXIconSelect>(this))
{
    // The image starts enabled, so a new view paints its icon with no further setup.
    FImage->SetEnabled(true);
    // Only the size is set here (60 x 60); the current position is kept.
    SetBounds(Left(), Top(), 60, 60);
    UpdateColors();
}

// The defaults given here, 1.0 and Center, match the member initialisers.
void FXIconView::DefineProperties(TClassBuilder<FXIconView>& c)
{
    c.Class("CustomColors", &FXIconView::CustomColors, &FXIconView::SetCustomColors);
    c.Class("Image", &FXIconView::Image, &FXIconView::SetImage);
    c.Float("Scale", &FXIconView::Scale, &FXIconView::SetScale).Default(1.0);
    c.Enum("LayoutHorizontal", &FXIconView::LayoutHorizontal, &FXIconView::SetLayoutHorizontal)
        .Default(FXLayout::Center);
    c.Enum("LayoutVertical", &FXIconView::LayoutVertical, &FXIconView::SetLayoutVertical)
        .Default(FXLayout::Center);
    c.Class("PaddingFill", &FXIconView::PaddingFill, &FXIconView::SetPaddingFill);
    c.Set("FocusFlags", &FXIconView::FocusFlags, &FXIconView::SetFocusFlags);
}

void FXIconView::UpdateTheme(bool)
{
    UpdateColors();
    UpdateRects();
    Redraw(true);
}

void FXIconView::UpdateColors()
{
    FDrawColors->Assign(&ThemeManager().SystemColor());
    if (FCustomColors->Enabled())
        FDrawColors->LoadFrom(FCustomColors.get(), ThemeManager().DarkTheme());
    // While reading or loading, the control colour is left alone; Loaded calls UpdateColors again
    // once streaming ends.
    if (!HasState(csReading) && !HasState(csLoading))
        SetColor(ComposeColor(*this, FDrawColors->BackGround()));
}

void FXIconView::SetImage(FXIconSelect* v)
{
    // A null image keeps the current one, but the view still redraws.
    if (v)
        FImage->Assign(v);
    Redraw(true);
}

void FXIconView::SetScale(double v)
{
    // An exactly equal value returns without recomputing the rect or redrawing.
    if (v == FScale)
        return;
    FScale = v;
    UpdateRects();
    Redraw(true);
}

void FXIconView::SetLayoutHorizontal(FXLayout v)
{
    if (v == FHorizLayout)
        return;
    FHorizLayout = v;
    UpdateRects();
    Redraw(true);
}

void FXIconView::SetLayoutVertical(FXLayout v)
{
    if (v == FVertLayout)
        return;
    FVertLayout = v;
    UpdateRects();
    Redraw(true);
}

void FXIconView::UpdateRects()
{
    FDrawRect = ClientRect();
    const int w = static_cast<int>(std::nearbyint(FDrawRect.Width() * FScale));
    const int h = static_cast<int>(std::nearbyint(FDrawRect.Height() * FScale));
    // The side of the square is the smaller of the scaled width and height, never below zero. For
    // example, a 60 x 40 client at Scale 0.5 gives w 30, h 20 and a side of 20.
    const int size = std::max(0, std::min(w, h));
    int left = FDrawRect.Left, top = FDrawRect.Top;
    // A layout other than Center or Ending keeps the square at the left or top edge. In the 60 x
    // 40 example, Center adds (60 - 20) / 2 = 20 to left and Ending adds 40.
    if (FHorizLayout == FXLayout::Center)
        left += (FDrawRect.Width() - size) / 2;
    else if (FHorizLayout == FXLayout::Ending)
        left += FDrawRect.Width() - size;
    if (FVertLayout == FXLayout::Center)
        top += (FDrawRect.Height() - size) / 2;
    else if (FVertLayout == FXLayout::Ending)
        top += FDrawRect.Height() - size;
    FIconRect = Rect(left, top, left + size, top + size);
}

void FXIconView::PaintBuffer()
{
    // The composed background is drawn first; a view that is not transparent then covers the whole
    // buffer with a solid fill of Color().
    PaintControlBackground(*this, FDrawColors->BackGround());
    TCanvas& canvas = Buffer();
    if (!Transparent()) {
        canvas.Brush().SetStyle(TBrushStyle::bsSolid);
        canvas.Brush().SetColor(Color());
        canvas.FillRect(Rect(0, 0, Width(), Height()));
    }
    // A disabled view uses a fixed colour instead of the theme foreground.
    canvas.Font().SetColor(Enabled() ? FDrawColors->ForeGround() : TColor(0x808080));
    if (FImage->Enabled())
        FImage->DrawIcon(canvas, FIconRect);
    // The base paint runs last, after the icon is already in the buffer.
    FXWindowsControl::PaintBuffer();
}

void FXIconView::Loaded()
{
    // Setters skipped their updates while streaming, so colours and rect are resolved here, before
    // the base Loaded runs.
    UpdateColors();
    UpdateRects();
    FXWindowsControl::Loaded();
}

} // namespace kfx

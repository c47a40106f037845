/*
 * Implements a platform panel with its caption and bevels removed, whose colours come from the
 * theme manager. UpdateColors fills FDrawColors from the system set, with an enabled custom set
 * loaded on top. It then pushes the foreground into the font and Background() into the panel
 * colour; BackgroundColor chooses between the plain and the interior background. UpdateTheme
 * refreshes this panel and, when asked, passes the call to each direct child that is an FXControl.
 * Paint draws the base panel and then the optional accent bar.
 */
#include "kfx/panel.h"

#include "kfx/theme_manager.h"

using namespace platform;

namespace kfx {

PLATFORM_DEFINE_CLASS(FXPanelBase)
PLATFORM_DEFINE_CLASS(FXPanel)

FXPanel::FXPanel(TComponent* owner)
    : FXPanelBase(owner), FCustomColors(std::make_unique<FXCompleteColorSets>(this)),
      FDrawColors(std::make_unique<FXCompleteColorSet>(this))
{
    SetFullRepaint(false);
    SetParentBackground(false);
    SetShowCaption(false);
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetBevelKind(bkNone);
    Font()->SetName(ThemeManager().FormFont);
    UpdateColors();
    // This is set after UpdateColors has given the panel its colour; a later SetBackgroundColor
    // outside streaming clears it again.
    SetParentColor(true);
}

// The defaults here (Background, false, 8, false) match the member initialisers and the
// constructor.
void FXPanel::DefineProperties(TClassBuilder<FXPanel>& c)
{
    c.Class("CustomColors", &FXPanel::CustomColors, &FXPanel::SetCustomColors);
    c.Enum("BackgroundColor", &FXPanel::BackgroundColor, &FXPanel::SetBackgroundColor)
        .Default(FXBackgroundColor::Background);
    c.Boolean("AccentLine", &FXPanel::AccentLine, &FXPanel::SetAccentLine).Default(false);
    c.Integer("AccentLineWidth", &FXPanel::AccentLineWidth, &FXPanel::SetAccentLineWidth)
        .Default(8);
    c.Boolean("ShowCaption", &FXPanel::ShowCaption, &FXPanel::SetShowCaption).Default(false);
}

void FXPanel::UpdateTheme(bool UpdateChildren)
{
    UpdateColors();
    Invalidate();
    // Without UpdateChildren only this panel is refreshed. With it, each direct fluent child gets
    // UpdateTheme(true), so nested containers pass it further down.
    if (!UpdateChildren)
        return;
    for (TControl* c : ControlList())
        if (auto* fluent = dynamic_cast<FXControl*>(c))
            fluent->UpdateTheme(UpdateChildren);
}

TColor FXPanel::Background()
{
    // Any value other than Background selects the interior shade.
    return FBackground == FXBackgroundColor::Background ? FDrawColors->BackGround()
                                                        : FDrawColors->BackGroundInterior();
}

void FXPanel::UpdateColors()
{
    // Both branches start from the system set; only an enabled custom set is loaded on top, given
    // the current DarkTheme() flag.
    if (FCustomColors->Enabled()) {
        FDrawColors->Assign(&ThemeManager().SystemColor());
        FDrawColors->LoadFrom(FCustomColors.get(), ThemeManager().DarkTheme());
    } else {
        FDrawColors->Assign(&ThemeManager().SystemColor());
    }
    Font()->SetColor(FDrawColors->ForeGround());
    // SetColor reads Background(), so FBackground must already hold the wanted kind before this
    // runs.
    SetColor(Background());
}

void FXPanel::SetBackgroundColor(FXBackgroundColor v)
{
    if (v == FBackground)
        return;
    FBackground = v;
    Invalidate();
    // While streaming, only the field is stored; Loaded resolves the colours afterwards.
    if (!HasState(csReading) && !HasState(csLoading)) {
        SetParentColor(false);
        UpdateColors();
    }
}

void FXPanel::SetAccentLine(bool v)
{
    // The value is stored at any time; only the repaint is skipped while reading or loading.
    FAccentLine = v;
    if (!HasState(csReading) && !HasState(csLoading))
        Invalidate();
}

void FXPanel::SetAccentLineWidth(int v)
{
    FLineWidth = v;
    if (!HasState(csReading) && !HasState(csLoading))
        Invalidate();
}

void FXPanel::Paint()
{
    // The accent bar is drawn over the base paint, so the panel fill never covers it.
    FXPanelBase::Paint();
    DrawAccentLine();
}

void FXPanel::DrawAccentLine()
{
    if (!FAccentLine)
        return;
    TCanvas& c = Canvas();
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(FDrawColors->Accent());
    c.Pen().SetStyle(TPenStyle::psClear);
    // The bar sits 10 px in from the left, top and bottom, is FLineWidth wide and has corners 8 px
    // across. With the pen cleared, only the brush fills it. On a panel 100 high with width 8, it
    // spans x 10 to 18 and y 10 to 90.
    c.RoundRect(10, 10, 10 + FLineWidth, Height() - 10, 8, 8);
}

void FXPanel::SetParent(TWinControl* parent)
{
    FXPanelBase::SetParent(parent);
    // A panel reparented during streaming gets its colours from Loaded instead.
    if (parent && !HasState(csReading) && !HasState(csLoading))
        UpdateColors();
}

void FXPanel::Loaded()
{
    FXPanelBase::Loaded();
    UpdateColors();
}

void FXPanel::BoundsChanged(bool resized)
{
    FXPanelBase::BoundsChanged(resized);
    // The bar's bottom follows Height(), so a resize must repaint it when the panel does not
    // repaint fully on its own.
    if (resized && FAccentLine && !FullRepaint())
        Invalidate();
}

} // namespace kfx

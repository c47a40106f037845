/*
 * Implements the fluent hint windows: a fixed font, a transparency key colour and an optional
 * shadow are set up in the constructor and in CreateParams. CalcHintRect measures the wrapped text
 * and adds the padding and border on each side, and Paint lays the text out with the same insets
 * inside a framed, rounded background. The light and dark variants differ only in where ApplyColor
 * reads the background and border from the theme's tooltip set, once at construction.
 * InstallThemeTooltip makes one of them the application's hint window.
 */
#include "kfx/tooltip.h"

#include "kfx/graphics.h"
#include "kfx/theme_manager.h"
#include "kfx/utilities.h"

using namespace platform;

namespace kfx {

PLATFORM_DEFINE_CLASS(FXCustomTooltip)
PLATFORM_DEFINE_CLASS(FXLightTooltip)
PLATFORM_DEFINE_CLASS(FXDarkTooltip)

namespace {
// Outside the frame's rounded corners the window is see-through.
constexpr TColor kKeyColor = 0xFF0083;
constexpr int kCorner = 5;
} // namespace

FXCustomTooltip::FXCustomTooltip(TComponent* aOwner) : THintWindow(aOwner)
{
    Font()->SetName("Segoe UI");
    Font()->SetSize(8);
    SetTransparentColor(true);
    SetTransparentColorValue(kKeyColor);
}

void FXCustomTooltip::CreateParams(backend::WindowParams& Params)
{
    THintWindow::CreateParams(Params);
    Params.shadow = ShowShadow;
}

TRect FXCustomTooltip::CalcHintRect(int MaxWidth, const std::string& AHint, void*)
{
    // The canvas takes the window's font so the measured size matches the painted text.
    Canvas().Font().Assign(*Font());
    // The height starts at 0; DT_CALCRECT grows the rect to fit the text wrapped within MaxWidth.
    TRect r = Rect(0, 0, MaxWidth, 0);
    DrawText(Canvas(), AHint, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // Padding and border count on both sides: text of 100 by 30 with a border of 2 gives 118 by
    // 44.
    r.Right += (kTooltipPaddingX + BorderThickness) * 2;
    r.Bottom += (kTooltipPaddingY + BorderThickness) * 2;
    return r;
}

void FXCustomTooltip::Paint()
{
    TCanvas& c = Canvas();
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(BackColor);
    c.FillRect(Rect(0, 0, Width(), Height()));
    // The brush is cleared so the frame draws only its outline over the fill.
    c.Brush().SetStyle(TBrushStyle::bsClear);
    DrawFrameBorder(c, Rect(0, 0, Width(), Height()), BorderColor, kCorner, BorderThickness);
    c.Font().Assign(*Font());
    // The text takes the contrast colour of the background: light text on a dark tooltip, dark
    // text on a light one.
    c.Font().SetColor(GetContrastBackground(BackColor));
    const int t = BorderThickness;
    // The same insets as CalcHintRect, so the text fits the rect it was measured for.
    TRect r = Rect(t + kTooltipPaddingX, t + kTooltipPaddingY, Width() - kTooltipPaddingX - t,
                   Height() - kTooltipPaddingY - t);
    DrawText(c, Hint(), r, DT_END_ELLIPSIS | DT_WORDBREAK | DT_VCENTER | DT_NOPREFIX);
    // The corners are carved last so the key colour overwrites both the fill and the frame there.
    CarveRoundCorners(c, Rect(0, 0, Width(), Height()), kCorner, kKeyColor);
}

FXLightTooltip::FXLightTooltip(TComponent* aOwner) : FXCustomTooltip(aOwner) { ApplyColor(); }

void FXLightTooltip::ApplyColor()
{
    // The colours are read once here, so a window keeps them after a later theme change.
    BackColor = ThemeManager().SystemToolTip().LightBackGround();
    BorderColor = ThemeManager().SystemToolTip().LightBackGroundInterior();
}

FXDarkTooltip::FXDarkTooltip(TComponent* aOwner) : FXCustomTooltip(aOwner) { ApplyColor(); }

void FXDarkTooltip::ApplyColor()
{
    BackColor = ThemeManager().SystemToolTip().DarkBackGround();
    BorderColor = ThemeManager().SystemToolTip().DarkBackGroundInterior();
}

void InstallThemeTooltip(bool Dark)
{
    // Each factory creates a new tooltip of the chosen variant for the given owner.
    if (Dark)
        Application().SetHintWindowClass([](TComponent* o) { return new FXDarkTooltip(o); });
    else
        Application().SetHintWindowClass([](TComponent* o) { return new FXLightTooltip(o); });
}

} // namespace kfx

/*
 * Implements the title bar panel and its extra buttons, whose properties are registered for
 * streaming with their defaults. The panel's colours come from the theme manager's set, then from
 * its custom colours when those are enabled, then a gray foreground when the panel is disabled.
 * The constructor, Loaded and EnabledChanged all run UpdateTheme without children, while the theme
 * manager's form walk passes true down to the fluent children. DrawRect follows the panel's size.
 * ApplyTitleBarColors derives every title bar role from one background and one foreground.
 */
#include "kfx/titlebar_panel.h"

#include "kfx/theme_manager.h"
#include "kfx/utilities.h"

using namespace platform;

namespace kfx {

PLATFORM_DEFINE_CLASS(FXTitleBarButton)
PLATFORM_DEFINE_CLASS(FXTitleBarPanel)

void FXTitleBarButton::DefineProperties(TClassBuilder<FXTitleBarButton>& c)
{
    // Each property pairs a member's getter and setter; the defaults of 46, true and true match
    // the fields' initial values.
    c.String("Caption", &FXTitleBarButton::Caption, &FXTitleBarButton::Caption);
    c.String("Hint", &FXTitleBarButton::Hint, &FXTitleBarButton::Hint);
    c.Integer("Width", &FXTitleBarButton::Width, &FXTitleBarButton::Width).Default(46);
    c.Boolean("Enabled", &FXTitleBarButton::Enabled, &FXTitleBarButton::Enabled).Default(true);
    c.Boolean("Visible", &FXTitleBarButton::Visible, &FXTitleBarButton::Visible).Default(true);
    c.Event("OnClick", &FXTitleBarButton::OnClick);
}

FXTitleBarPanel::FXTitleBarPanel(TComponent* owner)
    : TTitleBarPanel(owner), FDrawColors(std::make_unique<FXCompleteColorSet>(this)),
      FCustomColors(std::make_unique<FXColorSets>(this, false)),
      FCustomButtons(std::make_unique<TCollectionOf<FXTitleBarButton>>(this))
{
    DrawRect = Rect(0, 0, Width(), Height());
    // Resolves the colours at once; with false, no children are visited.
    UpdateTheme(false);
}

FXTitleBarPanel::~FXTitleBarPanel() = default;

void FXTitleBarPanel::DefineProperties(TClassBuilder<FXTitleBarPanel>& c)
{
    c.Class("CustomColors", &FXTitleBarPanel::CustomColors, &FXTitleBarPanel::SetCustomColors);
    c.Class("CustomButtons", &FXTitleBarPanel::CustomButtons, &FXTitleBarPanel::SetCustomButtons);
    c.Event("OnPaint", &FXTitleBarPanel::OnPaint);
}

void FXTitleBarPanel::UpdateTheme(bool UpdateChildren)
{
    FXThemeManager& tm = ThemeManager();
    // Later steps overwrite earlier ones: theme colours, then the custom set if enabled, then a
    // mid-gray foreground when disabled.
    tm.LoadColorSet(*FDrawColors);
    if (FCustomColors->Enabled())
        FDrawColors->LoadFrom(FCustomColors.get(), tm.DarkTheme());
    if (!Enabled())
        FDrawColors->SetForeGround(0x808080);
    DrawRect = Rect(0, 0, Width(), Height());
    Invalidate();
    if (!UpdateChildren)
        return;
    // Walks a copy of the child list so that changes made during a child's update do not disturb
    // the loop.
    for (TControl* child : std::vector<TControl*>(ControlList()))
        if (auto* fluent = dynamic_cast<FXControl*>(child))
            fluent->UpdateTheme(UpdateChildren);
}

void FXTitleBarPanel::Paint()
{
    TTitleBarPanel::Paint();
    // The handler runs after the base has painted, so anything it draws appears on top.
    if (OnPaint)
        OnPaint(this);
}

void FXTitleBarPanel::Loaded()
{
    TTitleBarPanel::Loaded();
    // Reapplies the colours after streaming, when the custom colours and the enabled state have
    // been read.
    UpdateTheme(false);
}

void FXTitleBarPanel::BoundsChanged(bool resized)
{
    TTitleBarPanel::BoundsChanged(resized);
    // Only the rect follows a resize; the colours stay as they were.
    DrawRect = Rect(0, 0, Width(), Height());
}

void FXTitleBarPanel::EnabledChanged()
{
    TTitleBarPanel::EnabledChanged();
    // The enabled state decides the gray foreground, so the colours are resolved again.
    UpdateTheme(false);
}

void ApplyTitleBarColors(TCustomForm* Form, TColor Background, TColor Foreground)
{
    TTitleBar* bar = Form->CustomTitleBar();
    // A dark colour (luminance under 100) gets shades lightened by 30, a light one darkened by 30.
    // For example, a 0x202020 background gives a = 30, and a white foreground gives b = -30 and h
    // = -15: pressed buttons are lighter by 30, while hover backgrounds and hover text are darker
    // by 15.
    const int a = GetColorLuminance(Background) < 100 ? 30 : -30;
    const int b = GetColorLuminance(Foreground) < 100 ? 30 : -30;
    const int h = b / 2;
    using R = TTitleBar::TColorRole;
    // System colours are switched off before the role colours are written.
    bar->SetSystemColors(false);
    for (R role : {R::tcBackground, R::tcInactiveBackground, R::tcButtonBackground,
                   R::tcButtonInactiveBackground})
        bar->SetRoleColor(role, Background);
    bar->SetRoleColor(R::tcButtonHoverBackground, ChangeColorLight(Background, h));
    bar->SetRoleColor(R::tcButtonPressedBackground, ChangeColorLight(Background, a));
    bar->SetRoleColor(R::tcForeground, Foreground);
    bar->SetRoleColor(R::tcButtonForeground, Foreground);
    bar->SetRoleColor(R::tcButtonHoverForeground, ChangeColorLight(Foreground, h));
    for (R role :
         {R::tcInactiveForeground, R::tcButtonInactiveForeground, R::tcButtonPressedForeground})
        bar->SetRoleColor(role, ChangeColorLight(Foreground, b));
}

} // namespace kfx

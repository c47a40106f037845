#pragma once

// The fluent hint windows: flat, framed, in the theme's tooltip colours. The fluent form makes
// the light or the dark one the application's hint window whenever the theme changes.

#include <cstdint>
#include <string>

#include "platform/ui/hint_window.h"

namespace kfx {

using platform::TColor;

class FXCustomTooltip : public platform::THintWindow {
    PLATFORM_CLASS(FXCustomTooltip, platform::THintWindow)
public:
    explicit FXCustomTooltip(platform::TComponent* aOwner);

    platform::TRect CalcHintRect(int MaxWidth, const std::string& AHint, void* AData) override;
    void Paint() override;
    void PaintBackground() override {}
    // Without ShowShadow the window asks for no drop shadow.
    void CreateParams(platform::backend::WindowParams& Params) override;

    bool ShowShadow = true;
    std::uint8_t BorderThickness = 2;
    TColor BorderColor = 0;
    TColor BackColor = 0;

    // Text padding inside the frame.
    static constexpr int kTooltipPaddingX = 7;
    static constexpr int kTooltipPaddingY = 5;
};

class FXLightTooltip : public FXCustomTooltip {
    PLATFORM_CLASS(FXLightTooltip, FXCustomTooltip)
public:
    explicit FXLightTooltip(platform::TComponent* aOwner);
    void ApplyColor();
};

class FXDarkTooltip : public FXCustomTooltip {
    PLATFORM_CLASS(FXDarkTooltip, FXCustomTooltip)
public:
    explicit FXDarkTooltip(platform::TComponent* aOwner);
    void ApplyColor();
};

// Makes the light or the dark tooltip the application's hint window.
void InstallThemeTooltip(bool Dark);

} // namespace kfx

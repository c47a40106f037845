/*
 * Declares a buffered fluent control that shows one FXIconSelect as a square, scaled by Scale and
 * aligned by the two layouts. It owns its colour sets and its image through unique_ptr. DrawColors
 * holds the resolved colours that Background() reports to children, and IconRect exposes the
 * square computed by UpdateRects.
 */
#pragma once

// FXIconView: a themed icon (usually glyphs of the icon font), scaled and placed in its bounds.

#include <memory>

#include "kfx/classes.h"
#include "kfx/colors.h"
#include "kfx/controls.h"
#include "kfx/types.h"

namespace kfx {

class FXIconView : public FXWindowsControl {
    PLATFORM_CLASS(FXIconView, FXWindowsControl)
public:
    explicit FXIconView(platform::TComponent* owner);
    static void DefineProperties(platform::TClassBuilder<FXIconView>& c);

    // ---- FXControl -------------------------------------------------------------------------
    void UpdateTheme(bool UpdateChildren) override;
    // Returns the colour resolved by the last UpdateColors, so children drawn on this view follow
    // theme changes.
    TColor Background() override { return FDrawColors->BackGround(); }

    // ---- Properties ------------------------------------------------------------------------
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* v) { FCustomColors->Assign(v); }
    FXIconSelect* Image() const { return FImage.get(); }
    void SetImage(FXIconSelect* v);
    double Scale() const { return FScale; }
    void SetScale(double v);
    FXLayout LayoutHorizontal() const { return FHorizLayout; }
    void SetLayoutHorizontal(FXLayout v);
    FXLayout LayoutVertical() const { return FVertLayout; }
    void SetLayoutVertical(FXLayout v);

    // This is the square from the last UpdateRects call, in client coordinates.
    platform::TRect IconRect() const { return FIconRect; }
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }

    void UpdateRects() override;
    void PaintBuffer() override;

protected:
    void Loaded() override;

private:
    void UpdateColors();

    // FDrawRect is the client rect at the last UpdateRects; FIconRect is the square placed inside
    // it.
    platform::TRect FDrawRect, FIconRect;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
    // Multiplies the client width and height before the smaller of the two is taken; at 1 the
    // square fills the shorter side.
    double FScale = 1;
    std::unique_ptr<FXIconSelect> FImage;
    FXLayout FVertLayout = FXLayout::Center;
    FXLayout FHorizLayout = FXLayout::Center;
};

} // namespace kfx

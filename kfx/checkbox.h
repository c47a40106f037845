#pragma once

// FXCheckBox: the fluent check box. The box is drawn with glyphs of the icon font in the accent
// colour next to a caption, with an optional image between them; checking draws the check mark
// as two growing strokes, stepped by a UI timer. Three states when AllowGrayed is set.

#include <memory>
#include <string>

#include "kfx/classes.h"
#include "kfx/colors.h"
#include "kfx/controls.h"
#include "kfx/types.h"
#include "platform/core/timer.h"

namespace kfx {

class FXCheckBox : public FXWindowsControl {
    PLATFORM_CLASS(FXCheckBox, FXWindowsControl)
public:
    explicit FXCheckBox(platform::TComponent* owner);
    ~FXCheckBox() override;
    static void DefineProperties(platform::TClassBuilder<FXCheckBox>& c);

    // Milliseconds between two steps of the check animation (20 steps of 5 %).
    static constexpr std::uint32_t kAnimationInterval = 15;

    // ---- FXControl -------------------------------------------------------------------------
    void UpdateTheme(bool UpdateChildren) override;
    TColor Background() override { return FDrawColors->BackGround(); }

    // ---- Properties ------------------------------------------------------------------------
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* v) { FCustomColors->Assign(v); }
    platform::TStreamedFont* IconFont() const { return FIconFont.get(); }
    void SetIconFont(platform::TStreamedFont* v) { FIconFont->Assign(v); }
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool v);
    FXCheckBoxState State() const { return FState; }
    void SetState(FXCheckBoxState v);
    int TextSpacing() const { return FTextSpacing; }
    void SetTextSpacing(int v);
    bool Checked() const { return FState != FXCheckBoxState::Unchecked; }
    void SetChecked(bool v);
    bool AutomaticCursorPointer() const { return FAutomaticMouseCursor; }
    void SetAutomaticCursorPointer(bool v) { FAutomaticMouseCursor = v; }
    const std::string& Text() const { return FText; }
    void SetText(const std::string& v);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    FXIconSelect* Image() const { return FImage.get(); }
    void SetImage(FXIconSelect* v);
    double ImageScale() const { return FImageScale; }
    void SetImageScale(double v);
    FXDrawLayout Layout() const { return FLayout; }
    void SetLayout(FXDrawLayout v);
    bool AnimationEnabled() const { return FAnimationEnabled; }
    void SetAnimationEnabled(bool v) { FAnimationEnabled = v; }

    // Raised after every change of the state; OnChange after a toggle by the user.
    platform::TNotifyEvent OnChange;
    platform::TNotifyEvent OnChangeValue;

    // ---- Operations and state --------------------------------------------------------------
    // Unchecked -> Checked -> (Grayed when allowed) -> Unchecked, then OnChange.
    void Toggle();
    int AnimationStatus() const { return FAnimationStatus; }
    platform::TTimer& AnimateTimer() const { return *FAnimateTimer; }
    platform::TRect IconRect() const { return FIconRect; }
    platform::TRect TextRect() const { return FTextRect; }
    platform::TRect ImageRect() const { return FImageRect; }
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }
    const FXSingleColorStateSet& IconAccentColors() const { return *FIconAccentColors; }

    void UpdateRects() override;
    void PaintBuffer() override;
    void UpdateScale(double Scaling) override;

protected:
    void Loaded() override;
    void MouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
    void MouseMove(platform::TShiftState shift, int x, int y) override;
    void KeyPress(char32_t& key) override;
    void FontUpdate() override;

private:
    void UpdateColors();
    void AnimationTick();
    void DrawBox(platform::TCanvas& canvas);

    platform::TRect FDrawRect, FIconRect, FTextRect, FImageRect;
    std::unique_ptr<platform::TStreamedFont> FIconFont;
    bool FAllowGrayed = false;
    FXCheckBoxState FState = FXCheckBoxState::Unchecked;
    int FTextSpacing = 6;
    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXSingleColorStateSet> FIconAccentColors;
    std::string FText = "Fluent Checkbox";
    bool FAutomaticMouseCursor = false;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    bool FWordWrap = true;
    bool FAnimationEnabled = true;
    int FAnimationStatus = 100;
    std::unique_ptr<platform::TTimer> FAnimateTimer;
    std::unique_ptr<FXIconSelect> FImage;
    double FImageScale = 1.5;
    FXDrawLayout FLayout = FXDrawLayout::Left;
    FXLayout FTextLayout = FXLayout::Beginning;
};

} // namespace kfx

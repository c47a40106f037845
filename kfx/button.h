/*
 * Declares the button control class FXButton: its property accessors, its events, its overridden
 * control hooks and the private state behind them. Most properties pair an inline getter with a
 * setter. The inline setters only store the value, while the setters declared out of line are
 * defined elsewhere. The colour sets, images, timers and fade worker are owned through unique_ptr
 * members, and the state accessors dereference them, so those objects must exist for the button's
 * whole life. The public state section exposes the computed rectangles, resolved colours, timers
 * and fade position, so they can be read without painting.
 */
#pragma once

// FXButton: the fluent push button. A rounded rectangle with a caption and an optional icon in
// one of seven kinds; its colours follow the theme and fade between interaction states. It can
// show a temporary state caption and icon, repeat its click while held, open a drop-down menu or
// a link, and close its modal form with a result.
//
// The fade runs on a short-lived worker (TIntAni) that the button owns: it is joined before the
// button goes, so no step ever reaches a freed button.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kfx/classes.h"
#include "kfx/colors.h"
#include "kfx/controls.h"
#include "kfx/graphics.h"
#include "kfx/types.h"
#include "platform/core/timer.h"
#include "platform/ui/forms.h"

namespace kfx {

// Only a forward declaration. FFade holds it through a unique_ptr, so the type must be complete
// wherever the out-of-line destructor is defined.
class TIntAni;

using FXBeforeModalResult = std::function<void(platform::TObject* Sender, bool& SendModal)>;

class FXButton : public FXWindowsControl {
    PLATFORM_CLASS(FXButton, FXWindowsControl)
public:
    explicit FXButton(platform::TComponent* owner);
    ~FXButton() override;
    // Registers the stored properties with the class builder, the same way
    // FXCheckBox::DefineProperties does for the check box.
    static void DefineProperties(platform::TClassBuilder<FXButton>& c);

    // ---- FXControl -------------------------------------------------------------------------
    void UpdateTheme(bool UpdateChildren) override;
    // Reports the background of the resolved draw colours, so it follows whatever was last loaded
    // into FDrawColors rather than a stored property.
    TColor Background() override { return FDrawColors->BackGround(); }

    // ---- Properties ------------------------------------------------------------------------
    FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    // Passes v to Assign on the button's own set. The pointer v itself is not stored, and the
    // unique_ptr keeps its object, so the caller keeps ownership of v.
    void SetCustomColors(FXCompleteColorSets* v) { FCustomColors->Assign(v); }
    FXColorStateSets* CustomButtonColors() const { return FCustomButtonColors.get(); }
    // Same pattern as SetCustomColors: v goes to Assign on the owned set and is not kept.
    void SetCustomButtonColors(FXColorStateSets* v) { FCustomButtonColors->Assign(v); }
    bool Checked() const { return FChecked; }
    void SetChecked(bool v);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool v);
    const std::string& Text() const { return FText; }
    void SetText(const std::string& v);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    FXIconSelect* Image() const { return FImage.get(); }
    void SetImage(FXIconSelect* v);
    double ImageScale() const { return FImageScale; }
    void SetImageScale(double v);
    FXDrawLayout ImageLayout() const { return FImageLayout; }
    void SetImageLayout(FXDrawLayout v);
    FXLayout LayoutHorizontal() const { return FHorizLayout; }
    void SetLayoutHorizontal(FXLayout v);
    FXLayout LayoutVertical() const { return FVertLayout; }
    void SetLayoutVertical(FXLayout v);
    FXButtonKind ButtonKind() const { return FButtonKind; }
    void SetButtonKind(FXButtonKind v);
    bool AutomaticCursorPointer() const { return FAutomaticMouseCursor; }
    // Inline setters such as this one only store the flag. Nothing is redrawn or recomputed at
    // this point, so the change takes effect where the value is next read.
    void SetAutomaticCursorPointer(bool v) { FAutomaticMouseCursor = v; }
    int Roundness() const { return FRoundNess; }
    void SetRoundness(int v);
    const std::string& HyperLinkURL() const { return FHyperLinkURL; }
    // Stored as given, with no check at this point.
    void SetHyperLinkURL(const std::string& v) { FHyperLinkURL = v; }
    // The menu is held as a raw pointer that the button does not own. The unique_ptr members are
    // the objects it does own.
    FXPopupMenu* DropDown() const { return FDropDown; }
    void SetDropDown(FXPopupMenu* v);
    int Margin() const { return FMargin; }
    void SetMargin(int v);
    bool RepeatWhenPressed() const { return FRepeatWhenPressed; }
    void SetRepeatWhenPressed(bool v) { FRepeatWhenPressed = v; }
    bool Animation() const { return FAnimation; }
    void SetAnimation(bool v) { FAnimation = v; }
    FXDetailType Detail() const { return FDetail; }
    void SetDetail(FXDetailType v);
    double LineWidth() const { return FLineWidth; }
    void SetLineWidth(double v);
    bool AutomaticCheck() const { return FAutomaticCheck; }
    void SetAutomaticCheck(bool v) { FAutomaticCheck = v; }
    const std::string& StateText() const { return FStateText; }
    void SetStateText(const std::string& v);
    FXIconSelect* StateImage() const { return FStateImage.get(); }
    void SetStateImage(FXIconSelect* v);
    bool StateEnabled() const { return FStateEnabled; }
    void SetStateEnabled(bool v);
    int StateDuration() const { return FStateDuration; }
    void SetStateDuration(int v);
    bool AutoStateToggle() const { return FAutoStateToggle; }
    void SetAutoStateToggle(bool v) { FAutoStateToggle = v; }
    bool Default() const { return FDefault; }
    void SetDefault(bool v) { FDefault = v; }
    bool Cancel() const { return FCancel; }
    void SetCancel(bool v) { FCancel = v; }
    platform::TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(platform::TModalResult v) { FModalResult = v; }
    // There is no public setter, so only the class itself changes FBorderWidth, which starts at 1.
    double BorderWidth() const { return FBorderWidth; }

    platform::TNotifyEvent OnCheck;
    platform::TNotifyEvent OnOpenLink;
    platform::TNotifyEvent OnDropDown;
    // SendModal is passed by reference, so a handler can change the flag that its caller reads
    // after the call returns.
    FXBeforeModalResult OnBeforeModalResult;

    // ---- Operations ------------------------------------------------------------------------
    void Click() override;
    // The Tag of the first checked FXButton among the parent's controls, else the own Tag.
    int GetCheckedTag();

    // ---- State (tests and the sheet look at it) --------------------------------------------
    bool AnimationRunning() const { return FAnimationRunning; }
    int AnimPos() const { return FAnimPos; }
    int ArrowOffset() const { return FArrowOffset; }
    // ButtonColors and DrawColors dereference owned unique_ptrs. The returned references are tied
    // to the button and must not outlive it.
    const FXColorStateSet& ButtonColors() const { return *FButtonColors; }
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }
    // These const accessors return non-const timers. The const applies to the unique_ptr member,
    // not to the timer it points to, so callers can still start or stop the timer.
    platform::TTimer& StateTimer() const { return *FAutoStopState; }
    platform::TTimer& RepeatTimer() const { return *FAutoRepeat; }
    platform::TRect CaptionRect() const { return FCaptionRect; }
    platform::TRect TextRect() const { return FTheTextRect; }
    platform::TRect ImageRect() const { return FImageRect; }
    platform::TRect IndicatorRect() const { return FIndicatorRect; }
    FXTextFlags TextDrawFlags() const { return FTextDrawFlags; }

    // These overrides are public, so layout, painting and state changes can be driven directly,
    // with the results read back through the state accessors above.
    void UpdateRects() override;
    void PaintBuffer() override;
    void InteractionStateChanged(FXControlState AState) override;
    void UpdateScale(double Scaling) override;

protected:
    void Loaded() override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;
    void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x,
                   int y) override;
    void MouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
    void KeyDown(std::uint16_t& key, platform::TShiftState shift) override;
    void KeyUp(std::uint16_t& key, platform::TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void FontUpdate() override;

private:
    void UpdateColors();
    void Relayout();
    // CurrentCaption and CurrentImage return references, so callers read members of the button
    // rather than copies.
    const std::string& CurrentCaption() const;
    FXIconSelect& CurrentImage() const;
    void StartFade();
    void FadeStep();
    void StopFade();
    void RepeatTick();
    void StateTimerTick();

    // The rectangles behind CaptionRect, TextRect, ImageRect and IndicatorRect. FDrawRect has no
    // accessor.
    platform::TRect FDrawRect, FCaptionRect, FIndicatorRect, FImageRect, FTheTextRect;
    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    std::unique_ptr<FXColorStateSets> FCustomButtonColors;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorStateSet> FButtonColors;
    // The member initializers give a new button its defaults: caption "Button", word wrap on,
    // image scale 1.25, centred layout, roundness 10, line width 3, state duration 1000 and fade
    // position 255.
    std::string FText = "Button";
    bool FChecked = false;
    bool FWordWrap = true;
    std::unique_ptr<FXIconSelect> FImage;
    double FImageScale = 1.25;
    FXDrawLayout FImageLayout = FXDrawLayout::Left;
    FXLayout FVertLayout = FXLayout::Center;
    FXLayout FHorizLayout = FXLayout::Center;
    bool FAutomaticMouseCursor = true;
    bool FCancel = false;
    bool FDefault = false;
    FXButtonKind FButtonKind = FXButtonKind::Normal;
    FXTextFlags FTextDrawFlags;
    int FRoundNess = 10;
    double FBorderWidth = 1;
    std::string FHyperLinkURL;
    FXPopupMenu* FDropDown = nullptr;
    int FMargin = 0;
    std::string FStateText;
    std::unique_ptr<FXIconSelect> FStateImage;
    bool FStateEnabled = false;
    int FStateDuration = 1000;
    // FAutoStopState and FAutoRepeat are the timers handed out by StateTimer and RepeatTimer.
    std::unique_ptr<platform::TTimer> FAutoStopState;
    bool FAutoStateToggle = false;
    bool FAnimationRunning = false;
    int FAnimPos = 255;
    std::unique_ptr<platform::TTimer> FAutoRepeat;
    bool FRepeatWhenPressed = false;
    platform::TModalResult FModalResult = platform::mrNone;
    bool FAnimation = true;
    double FLineWidth = 3;
    FXDetailType FDetail = FXDetailType::None;
    bool FShowText = true;
    int FArrowOffset = 0;
    bool FAutomaticCheck = true;

    // The running (or last) fade; joined before the next one and in the destructor.
    std::unique_ptr<TIntAni> FFade;
    FXControlState FFadeFrom = FXControlState::None;
    FXControlState FFadeTo = FXControlState::None;
    bool FDestroying = false;
};

} // namespace kfx

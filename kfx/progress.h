#pragma once

// FXProgress: the fluent progress bar, a thin track with a thicker rounded fill. A value change
// glides to the new width in 25 steps; the indeterminate kind slides a segment across, a third
// of the bar then about 45 %, in turn; paused and error kinds colour the fill.
//
// Each animation has one worker that only paces the steps: every step runs on the UI thread
// (a blocking hand-over), so the bar's fields are touched by that thread alone. A worker is
// stopped and joined before the bar goes, before Reset, and before the kind leaves
// Intermediate.

#include <atomic>
#include <memory>

#include "kfx/colors.h"
#include "kfx/controls.h"
#include "kfx/types.h"

namespace kfx {

class FXProgressWorker;

class FXProgress : public FXWindowsControl {
    PLATFORM_CLASS(FXProgress, FXWindowsControl)
public:
    explicit FXProgress(platform::TComponent* owner);
    ~FXProgress() override;
    static void DefineProperties(platform::TClassBuilder<FXProgress>& c);

    static constexpr int kGlideSteps = 25;
    static constexpr int kGlideStepMs = 10;

    // ---- FXControl -------------------------------------------------------------------------
    void UpdateTheme(bool UpdateChildren) override;
    TColor Background() override { return FDrawColors->BackGround(); }

    // ---- Properties ------------------------------------------------------------------------
    FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* v) { FCustomColors->Assign(v); }
    FXColorSets* CustomOtherColors() const { return FCustomOtherColors.get(); }
    void SetCustomOtherColors(FXColorSets* v) { FCustomOtherColors->Assign(v); }
    FXPercent Value() const { return FValue; }
    // A negative value is ignored, one above 100 counts as 100.
    void SetValue(FXPercent v);
    bool Animations() const { return FAnimations; }
    void SetAnimations(bool v) { FAnimations = v; }
    FXProgressKind ProgressKind() const { return FProgressKind; }
    void SetProgressKind(FXProgressKind v);
    int ProgressHeight() const { return FProgressHeight; }
    void SetProgressHeight(int v);
    int ProgressLineHeight() const { return FProgressLineHeight; }
    void SetProgressLineHeight(int v);

    // ---- Operations ------------------------------------------------------------------------
    // Stops the indeterminate animation and any glide; an empty bar.
    void Reset();

    // ---- State (tests, the sheet and the benchmark look at it) -----------------------------
    platform::TRect FilledRect() const { return FFilledRect; }
    platform::TRect LineRect() const { return FLineRect; }
    float ValueAdd() const { return FValueAdd; }
    bool Gliding() const { return FGliding; }
    bool IndeterminateRunning() const { return FThreadActive; }
    int SegmentOffset() const { return FOffset; }
    int SegmentSize() const { return FInterSize; }
    int LengthState() const { return FLengthState; }
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }
    // Paused in ForeGround, error in BackGround.
    const FXColorSet& OtherColors() const { return *FOtherColors; }
    // One step of each animation, as its worker runs it on the UI thread: true while the
    // animation goes on. The benchmark drives them directly.
    bool GlideStep();
    bool IndeterminateStep();

    void UpdateRects() override;
    void PaintBuffer() override;

protected:
    void Loaded() override;

private:
    void UpdateColors();
    void StartGlide(FXPercent previous);
    void StopGlide();
    void StartIndeterminate();
    void StopIndeterminate();

    platform::TRect FDrawRect, FFilledRect, FLineRect;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    std::unique_ptr<FXColorSet> FOtherColors;
    std::unique_ptr<FXColorSets> FCustomOtherColors;
    bool FAnimations = true;
    int FOffset = 0, FInterSize = 0, FLengthState = 0;
    std::unique_ptr<FXProgressWorker> FProgressThread;
    int FProgressPos = 0;
    std::unique_ptr<FXProgressWorker> FAnimateThread;
    bool FThreadActive = false;
    bool FGliding = false;
    FXPercent FValue = 0;
    FXPercent FGlideSeen = 0; // the target the glide heads for
    float FValueAdd = 0, FValueAddMax = 0;
    FXProgressKind FProgressKind = FXProgressKind::Normal;
    int FProgressHeight = 4;
    int FProgressLineHeight = 2;
};

} // namespace kfx

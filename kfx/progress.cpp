/*
 * Draws a progress bar and runs its two animations: a glide from the old value to the new one, and
 * a sliding segment for the Intermediate kind. Property writes and animation steps all go through
 * UpdateRects and then Redraw. UpdateRects turns the value plus the glide remainder FValueAdd, or
 * the segment offset and size, into FFilledRect and FLineRect, and PaintBuffer paints those two
 * rectangles. Each animation owns an FXProgressWorker that hands GlideStep or IndeterminateStep to
 * the UI thread through Synchronize and sleeps between calls. A Start must be matched by its Stop,
 * which joins the worker before its unique_ptr is reset.
 */
#include "kfx/progress.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "kfx/graphics.h"
#include "kfx/paint_support.h"
#include "kfx/theme_manager.h"
#include "kfx/utilities.h"
#include "platform/core/clock.h"
#include "platform/core/thread.h"

using namespace platform;

namespace kfx {

PLATFORM_DEFINE_CLASS(FXProgress)

// Paces one animation of a bar: runs Step on the UI thread, pauses, and again, until Step says
// it is done or the bar asks it to stop. A stop cuts the pause short.
class FXProgressWorker : public TThread {
public:
    // The pause between two steps is pieces waits of pauseMs each, and a stop can end each wait
    // early.
    FXProgressWorker(std::function<bool()> step, int pauseMs, int pieces)
        : FStep(std::move(step)), FPauseMs(pauseMs), FPieces(pieces)
    {
        // The thread only sleeps and hands steps over, so it runs at the lowest priority.
        SetPriority(tpLowest);
    }
    // Joining here ensures the step closure, which captures the bar, is never called after the
    // worker is destroyed.
    ~FXProgressWorker() override { Stop(); }

    // Joins the worker; its hand-over still pending is served but does nothing.
    void Stop()
    {
        // FStop is set first so that both the sleep predicate and the pending hand-over see it.
        // WakeSleepers then ends the wait in progress, and WaitFor is skipped for a thread that
        // never started or has already finished.
        FStop = true;
        Terminate();
        CurrentClock().WakeSleepers();
        if (Started() && !Finished())
            WaitFor();
    }

protected:
    void Execute() override
    {
        const std::shared_ptr<IClock> clock = CurrentClockShared();
        // Passed to SleepUntil so a stop request returns from the wait at once.
        const auto stopped = [this] { return FStop.load(); };
        while (!FStop) {
            bool more = false;
            // FStop is checked again inside the hand-over, so a step queued just before Stop never
            // calls FStep.
            Synchronize([&] { more = !FStop && FStep(); });
            if (!more)
                return;
            // The glide waits 10 ms in one piece; the indeterminate segment waits about 10 ms as
            // ten 1 ms pieces.
            for (int i = 0; i < FPieces && !FStop; ++i)
                clock->SleepUntil(clock->Now() + std::chrono::milliseconds(FPauseMs), stopped);
            CheckSuspended();
        }
    }

private:
    std::function<bool()> FStep;
    int FPauseMs;
    int FPieces;
    // Atomic because Stop writes it on the UI thread while Execute reads it on the worker.
    std::atomic<bool> FStop{false};
};

namespace {

namespace gp = platform::gdiplus;

} // namespace

// The colour sets are created before UpdateColors, which reads all four of them.
FXProgress::FXProgress(TComponent* owner)
    : FXWindowsControl(owner), FDrawColors(std::make_unique<FXCompleteColorSet>(this)),
      FCustomColors(std::make_unique<FXCompleteColorSets>(this)),
      FOtherColors(std::make_unique<FXColorSet>(this)),
      FCustomOtherColors(std::make_unique<FXColorSets>(this, false))
{
    FAutoFocusLine = true;
    SetTabStop(false);
    SetBounds(Left(), Top(), 200, 20);
    UpdateColors();
}

// Both workers run steps that capture this, so they are joined before any member is destroyed.
FXProgress::~FXProgress()
{
    StopGlide();
    StopIndeterminate();
}

// The defaults match the member initialisers in the header, so only changed values are stored.
void FXProgress::DefineProperties(TClassBuilder<FXProgress>& c)
{
    c.Class("CustomColors", &FXProgress::CustomColors, &FXProgress::SetCustomColors);
    c.Class("CustomOtherColors", &FXProgress::CustomOtherColors, &FXProgress::SetCustomOtherColors);
    c.Float("Value", &FXProgress::Value, &FXProgress::SetValue).Default(0.0);
    c.Boolean("Animations", &FXProgress::Animations, &FXProgress::SetAnimations).Default(true);
    c.Enum("ProgressKind", &FXProgress::ProgressKind, &FXProgress::SetProgressKind)
        .Default(FXProgressKind::Normal);
    c.Integer("ProgressHeight", &FXProgress::ProgressHeight, &FXProgress::SetProgressHeight)
        .Default(4);
    c.Integer("ProgressLineHeight", &FXProgress::ProgressLineHeight,
              &FXProgress::SetProgressLineHeight)
        .Default(2);
    c.Boolean("TabStop", &FXProgress::TabStop, &FXProgress::SetTabStop).Default(false);
    c.Class("PaddingFill", &FXProgress::PaddingFill, &FXProgress::SetPaddingFill);
    c.Set("FocusFlags", &FXProgress::FocusFlags, &FXProgress::SetFocusFlags);
    c.Method("Reset", &FXProgress::Reset);
}

// ---- Colours -----------------------------------------------------------------------------------

void FXProgress::UpdateTheme(bool)
{
    UpdateColors();
    UpdateRects();
    Redraw(true);
}

// Starts from the system colour, then either loads the custom set or loads the system set with a
// track colour chosen per theme. A disabled bar loads neither and only greys the accent.
void FXProgress::UpdateColors()
{
    const bool dark = ThemeManager().DarkTheme();
    FDrawColors->Assign(&ThemeManager().SystemColor());
    if (Enabled()) {
        if (FCustomColors->Enabled()) {
            FDrawColors->LoadFrom(FCustomColors.get(), dark);
        } else {
            FDrawColors->LoadFrom(&ThemeManager().SystemColorSet(), dark);
            // The track contrasts with the background.
            FDrawColors->SetBackGroundInterior(dark ? 0xFBFBFB : 0x2B2B2B);
        }
    } else {
        FDrawColors->SetAccent(GetColorGrayscale(FDrawColors->Accent()));
    }
    if (FCustomOtherColors->Enabled()) {
        FOtherColors->LoadFrom(FCustomOtherColors.get(), dark);
    } else {
        FOtherColors->SetBackGround(dark ? 0xA499FF : 0x1C2BC4);
        FOtherColors->SetForeGround(dark ? 0x00E1FC : 0x005D9D);
    }
    // While the control is streaming, the control colour is left alone; Loaded calls this again.
    if (!HasState(csReading) && !HasState(csLoading))
        SetColor(ComposeColor(*this, FDrawColors->BackGround()));
}

// ---- Property writes ---------------------------------------------------------------------------

void FXProgress::SetValue(FXPercent v)
{
    // Above 100 is ignored; a negative (or not-a-number) value likewise keeps the last valid one.
    if (!(v >= 0) || v > 100)
        return;
    if (v == FValue)
        return;
    // The old value is kept so the glide starts from the width that was drawn. For example, going
    // from 20 to 60 gives FValueAdd of -40, so the fill is first drawn at 20 %.
    const FXPercent previous = FValue;
    FValue = v;
    // A value that is streamed in is shown at once, with no glide.
    if (FAnimations && !HasState(csReading) && !HasState(csLoading))
        StartGlide(previous);
    UpdateRects();
    Redraw(true);
}

void FXProgress::SetProgressKind(FXProgressKind v)
{
    if (v == FProgressKind)
        return;
    FProgressKind = v;
    // Any kind other than Intermediate stops the segment worker, so that worker is joined before
    // the kind changes.
    if (v == FXProgressKind::Intermediate)
        StartIndeterminate();
    else
        StopIndeterminate();
    UpdateRects();
    Redraw(true);
}

void FXProgress::SetProgressHeight(int v)
{
    if (v == FProgressHeight)
        return;
    FProgressHeight = v;
    UpdateRects();
    Redraw(true);
}

void FXProgress::SetProgressLineHeight(int v)
{
    if (v == FProgressLineHeight)
        return;
    FProgressLineHeight = v;
    UpdateRects();
    Redraw(true);
}

// The workers are stopped first so that no step writes to the fields after they are zeroed.
// FProgressKind is left unchanged.
void FXProgress::Reset()
{
    StopIndeterminate();
    StopGlide();
    FValue = 0;
    FValueAdd = 0;
    FValueAddMax = 0;
    FOffset = 0;
    FInterSize = 0;
    UpdateRects();
    Redraw(true);
}

// ---- Glide -------------------------------------------------------------------------------------

void FXProgress::StartGlide(FXPercent previous)
{
    if (FGliding)
        return;  // the running glide notices the new value at its next step
    StopGlide(); // joins the worker of the last glide
    // FValueAddMax keeps the starting gap, and each step scales it down.
    FValueAdd = FValueAddMax = previous - FValue;
    FProgressPos = 0;
    // Recording the target lets GlideStep notice a value that changes during the glide.
    FGlideSeen = FValue;
    FGliding = true;
    // 25 steps with a 10 ms pause each last about 250 ms, plus the hand-over time.
    FProgressThread =
        std::make_unique<FXProgressWorker>([this] { return GlideStep(); }, kGlideStepMs, 1);
    FProgressThread->Start();
}

bool FXProgress::GlideStep()
{
    // For example, if the glide is heading for 60 and the value becomes 80, the new gap is -20, so
    // the fill restarts at 60 % and glides to 80.
    if (FValue != FGlideSeen) {
        // Start again from the target it was heading for.
        FValueAdd = FValueAddMax = FGlideSeen - FValue;
        FProgressPos = 0;
        FGlideSeen = FValue;
    }
    // Steps at positions 0 to 24 are drawn. At position 25 the remainder is zeroed, the exact
    // value is drawn, and returning false ends the worker. Clearing FGliding lets the next
    // SetValue start a new glide.
    if (FProgressPos >= kGlideSteps) {
        FValueAdd = 0;
        FGliding = false;
        UpdateRects();
        Redraw(true);
        return false;
    }
    // The remainder shrinks linearly. With a gap of -40, position 0 gives -40 and position 24
    // gives -1.6.
    FValueAdd = float(kGlideSteps - FProgressPos) / kGlideSteps * FValueAddMax;
    UpdateRects();
    Redraw(true);
    ++FProgressPos;
    return true;
}

// The worker is joined before reset. Zeroing FValueAdd makes the fill jump to the exact value.
void FXProgress::StopGlide()
{
    if (FProgressThread)
        FProgressThread->Stop();
    FProgressThread.reset();
    FGliding = false;
    FValueAdd = 0;
}

// ---- Indeterminate -----------------------------------------------------------------------------

void FXProgress::StartIndeterminate()
{
    if (FThreadActive)
        return;
    FOffset = 0;
    // In design mode the segment is shown at full width and no thread is started; the width comes
    // from the last UpdateRects.
    if (HasState(csDesigning)) {
        FInterSize = FDrawRect.Width();
        return;
    }
    FLengthState = 0;
    FThreadActive = true;
    // The segment waits about 10 ms per step, in 1 ms pieces.
    FAnimateThread =
        std::make_unique<FXProgressWorker>([this] { return IndeterminateStep(); }, 1, 10);
    FAnimateThread->Start();
}

bool FXProgress::IndeterminateStep()
{
    // With W at 200, the segment moves 6 pixels per step while short and 10 while long.
    const int W = FDrawRect.Width();
    // At least a pixel per step, so a narrow bar still moves.
    FOffset += std::max(1, FLengthState == 0 ? W / 30 : W / 20);
    // Once the segment passes the right edge, the length state flips and the segment restarts at
    // -FInterSize, fully off the left edge.
    const bool again = FOffset >= W;
    if (again)
        FLengthState = FLengthState == 0 ? 1 : 0;
    // With W at 200, the segment is 67 pixels when short and 91 when long.
    FInterSize = static_cast<int>(std::ceil(FLengthState == 0 ? W / 3.0 : W / 2.2));
    if (again)
        FOffset = -FInterSize;
    UpdateRects();
    Redraw(true);
    // FThreadActive stays true throughout a run, so the segment loops until StopIndeterminate
    // joins the worker.
    return FThreadActive;
}

void FXProgress::StopIndeterminate()
{
    if (FAnimateThread)
        FAnimateThread->Stop();
    FAnimateThread.reset();
    // Cleared after the join, so StartIndeterminate can start a new worker.
    FThreadActive = false;
}

// ---- Layout and painting -----------------------------------------------------------------------

void FXProgress::UpdateRects()
{
    FDrawRect = ClientRect();
    const TRect& d = FDrawRect;
    const int W = d.Width();
    // Both bars are centred vertically. With a height of 20, the fill of 4 spans 8 to 12 and the
    // line of 2 spans 9 to 11.
    const int fillTop = d.Top + (d.Height() - FProgressHeight) / 2;
    FFilledRect = Rect(d.Left, fillTop, d.Right - 1, fillTop + FProgressHeight);
    if (FProgressKind == FXProgressKind::Intermediate) {
        // The segment may stick out past either edge, because FOffset goes negative and past W.
        FFilledRect.Left = d.Left + FOffset;
        FFilledRect.Right = FFilledRect.Left + FInterSize;
    } else {
        // With W at 200 and a value of 25, the fill is nearbyint(199 × 0.25) = 50 pixels wide. The
        // clamp keeps a glide remainder from pushing the sum outside 0 to 100.
        const double part = std::clamp((FValue + FValueAdd) / 100.0, 0.0, 1.0);
        FFilledRect.Right =
            FFilledRect.Left + std::max(0, static_cast<int>(std::nearbyint((W - 1) * part)));
    }
    const int lineTop = d.Top + (d.Height() - FProgressLineHeight) / 2;
    FLineRect = Rect(d.Left, lineTop, d.Right - 1, lineTop + FProgressLineHeight);
}

void FXProgress::PaintBuffer()
{
    PaintControlBackground(*this, FDrawColors->BackGround());
    TCanvas& canvas = Buffer();
    // The track is drawn for every kind except Intermediate. A radius equal to the height makes
    // the ends fully round.
    if (FProgressKind != FXProgressKind::Intermediate && !FLineRect.IsEmpty()) {
        const gp::SolidBrush track = SolidOf(FDrawColors->BackGroundInterior());
        DrawRoundRect(canvas, FXRoundRect::Create(FLineRect, FLineRect.Height()), &track, nullptr);
    }
    // At 0 % the fill rect is empty and nothing is drawn. Paused and Error take their colours from
    // FOtherColors, and every other kind uses the accent.
    if (!FFilledRect.IsEmpty()) {
        TColor fill = FDrawColors->Accent();
        if (FProgressKind == FXProgressKind::Paused)
            fill = FOtherColors->ForeGround();
        else if (FProgressKind == FXProgressKind::Error)
            fill = FOtherColors->BackGround();
        const gp::SolidBrush brush = SolidOf(fill);
        DrawRoundRect(canvas, FXRoundRect::Create(FFilledRect, FFilledRect.Height()), &brush,
                      nullptr);
    }
    FXWindowsControl::PaintBuffer();
}

// Setters skip this work while streaming, so colours and rects are computed here once all
// properties are known.
void FXProgress::Loaded()
{
    UpdateColors();
    UpdateRects();
    FXWindowsControl::Loaded();
}

} // namespace kfx

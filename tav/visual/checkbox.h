/*
 * Declares the check box control and the persistent option groups that hold its settings. The
 * control owns one of each group through unique_ptr and exposes it by a raw-pointer getter and a
 * setter, so callers never take ownership of an option object. Check state is kept in two fields,
 * FChecked and FState, and mouse state in MState. Animation progress in FProg runs up to 100 and
 * sits at 100 when idle. Each paint records the box rectangle and the pen and fill colours it
 * used, and BoxRect, BoxPenColor and BoxFillColor read them back.
 */
#pragma once

// CCheckBox: a custom-drawn check box with three states, colours per mouse state, six drawing
// styles for the mark and an animation that draws the mark stroke by stroke after each change.
// With true transparency only the box and the caption are painted; the parent shows through
// everywhere else.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/timer.h"
#include "platform/ui/controls.h"
#include "platform/ui/std_controls.h"
#include "tav/components.h"

namespace tav {

using platform::TCheckBoxState;
using platform::TColor;

// ---------------------------------------------------------------------------------------------
// Enumerations

enum CCheckBoxState : std::uint8_t { csEnter, csLeave, csDown };
// CCheckBoxState tracks the mouse over the control and is separate from TCheckBoxState, which
// holds the check mark. The names here follow the enumerators' order, so a new value needs its
// name added at the same position.
PLATFORM_ENUM(CCheckBoxState, "csEnter", "csLeave", "csDown")

enum CCheckBoxPresets : std::uint8_t { ccpNone, ccpDefault, ccpFluent, ccpMetro, ccpWin32 };
PLATFORM_ENUM(CCheckBoxPresets, "ccpNone", "ccpDefault", "ccpFluent", "ccpMetro", "ccpWin32")

enum CCheckBoxDrawMode : std::uint8_t {
    cdmFluent,
    cdmSharp,
    cdmMinimal,
    cdmShape,
    cdmDetalied,
    cdmWin32
};
PLATFORM_ENUM(CCheckBoxDrawMode, "cdmFluent", "cdmSharp", "cdmMinimal", "cdmShape", "cdmDetalied",
              "cdmWin32")

using CCheckBoxChange = std::function<void(platform::TObject* Sender, TCheckBoxState State)>;

// ---------------------------------------------------------------------------------------------
// Option objects (always stored while they belong to a check box)

class CCheckBoxOptions : public TMPersistent {
    PLATFORM_CLASS(CCheckBoxOptions, TMPersistent)
public:
    explicit CCheckBoxOptions(platform::TPersistent* AOwner) : TMPersistent(AOwner) {}
    static void DefineProperties(platform::TClassBuilder<CCheckBoxOptions>& c);

    int Roundness = 5;
    int Width = 3; // border width
    CCheckBoxDrawMode DrawStyle = cdmFluent;
};

class CCheckBoxAnimation : public TMPersistent {
    PLATFORM_CLASS(CCheckBoxAnimation, TMPersistent)
public:
    explicit CCheckBoxAnimation(platform::TPersistent* AOwner) : TMPersistent(AOwner) {}
    static void DefineProperties(platform::TClassBuilder<CCheckBoxAnimation>& c);

    bool Enable = true;
    // At the default Step of 4, a run of progress from 0 to 100 takes 25 ticks.
    int FInverval = 1; // ms, streamed as Interval
    int Step = 4;      // percent per tick
};

class CCheckBoxColor : public TMPersistent {
    PLATFORM_CLASS(CCheckBoxColor, TMPersistent)
public:
    explicit CCheckBoxColor(platform::TPersistent* AOwner) : TMPersistent(AOwner) {}
    static void DefineProperties(platform::TClassBuilder<CCheckBoxColor>& c);

    // The Checked default is the same value as CCheckBoxPreset::Color and
    // CCheckBoxBorderColor::Checked, so changing only one of these defaults makes them disagree.
    TColor Enter = 0xEEEEE9, Leave = 0xF7F7F2, Down = 0xE5E5E1, Checked = 0xC57517;
    TColor CheckIndicator = 0xFFFFFF;
    bool AutomaticFontColor = true;
    bool TransparentCenter = true;
};

class CCheckBoxSize : public TMPersistent {
    PLATFORM_CLASS(CCheckBoxSize, TMPersistent)
public:
    explicit CCheckBoxSize(platform::TPersistent* AOwner) : TMPersistent(AOwner) {}
    static void DefineProperties(platform::TClassBuilder<CCheckBoxSize>& c);

    // These setters store the value exactly as given, even while FProportional is true; of the
    // members shown, only SetEnableProportional makes the two sizes equal.
    int Horizontal() const { return Fx; }
    void SetHorizontal(int v) { Fx = v; }
    int Vertical() const { return Fy; }
    void SetVertical(int v) { Fy = v; }
    bool EnableProportional() const { return FProportional; }
    // True also makes both sizes the larger one.
    void SetEnableProportional(bool v);

private:
    // The equal defaults match the proportional default of true.
    int Fx = 16, Fy = 16;
    bool FProportional = true;
};

class CCheckBoxPreset : public TMPersistent {
    PLATFORM_CLASS(CCheckBoxPreset, TMPersistent)
public:
    explicit CCheckBoxPreset(platform::TPersistent* AOwner) : TMPersistent(AOwner) {}
    static void DefineProperties(platform::TClassBuilder<CCheckBoxPreset>& c);

    TColor Color = 0xC57517;
    CCheckBoxPresets Kind = ccpNone;
    bool PenColorAuto = true;
};

class CCheckBoxBorderColor : public TMPersistent {
    PLATFORM_CLASS(CCheckBoxBorderColor, TMPersistent)
public:
    explicit CCheckBoxBorderColor(platform::TPersistent* AOwner) : TMPersistent(AOwner) {}
    static void DefineProperties(platform::TClassBuilder<CCheckBoxBorderColor>& c);

    TColor Enter = 0x898986, Leave = 0x898986, Down = 0xBDBDB9, Checked = 0xC57517;
};

// ---------------------------------------------------------------------------------------------
// CCheckBox

class CCheckBox : public platform::TCustomTransparentControl {
    PLATFORM_CLASS(CCheckBox, platform::TCustomTransparentControl)
public:
    explicit CCheckBox(platform::TComponent* AOwner);
    ~CCheckBox() override;
    static void DefineProperties(platform::TClassBuilder<CCheckBox>& c);

    // Caption
    const std::string& Text() const { return FText; }
    void SetText(const std::string& v);
    platform::TAlignment Allignment() const { return FAlign; }
    void SetAllignment(platform::TAlignment v);

    // Check state
    bool Checked() const { return FChecked; }
    // Sets the state without OnChange and without animation.
    void SetChecked(bool v);
    TCheckBoxState State() const { return FState; }
    // Sets the state without animation; OnChange is raised even when it does not change.
    void SetState(TCheckBoxState v);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool v) { FAllowGrayed = v; }
    void ChangeState(bool Explicit, TCheckBoxState NewState, bool Animate);

    // Look
    bool TrueTransparency() const { return FTrueTransparency; }
    void SetTrueTransparency(bool v);
    CAccentColor AccentColor() const { return FAccent; }
    void SetAccentColor(CAccentColor v);
    CCheckBoxPreset* Presets() const { return FPreset.get(); }
    void SetPresets(CCheckBoxPreset* v);
    CCheckBoxAnimation* Animation() const { return FAnimation.get(); }
    void SetAnimation(CCheckBoxAnimation* v);
    CCheckBoxOptions* Options() const { return FOptions.get(); }
    void SetOptions(CCheckBoxOptions* v);
    CCheckBoxSize* BoxSize() const { return FSize.get(); }
    void SetBoxSize(CCheckBoxSize* v);
    CCheckBoxColor* Colors() const { return FColor.get(); }
    void SetColors(CCheckBoxColor* v);
    CCheckBoxBorderColor* ColorsBorder() const { return FBorderColor.get(); }
    void SetColorsBorder(CCheckBoxBorderColor* v);

    // Mouse state and animation progress (0 ... 100; 100 at rest)
    CCheckBoxState MouseState() const { return MState; }
    int Progress() const { return FProg; }
    platform::TTimer* AnimationTimerObject() const { return Anim; }
    // The box and its colours as the last paint drew them.
    platform::TRect BoxRect() const { return FBoxRect; }
    TColor BoxPenColor() const { return FBoxPen; }
    TColor BoxFillColor() const { return FBoxFill; }

    // Credits
    std::string Author() const { return "Tavrin Software"; }
    std::string Site() const { return "https://tavrin.software"; }
    std::string Version() const { return "1.4"; }

    // An empty std::function throws std::bad_function_call if it is called, so every caller must
    // test it before raising the event.
    CCheckBoxChange OnChange;

    void ApplyAccentColor();
    void ApplyPreset(CCheckBoxPresets Kind);
    void StartAnimation();
    // Draws at once through Paint instead of queueing a repaint through Invalidate.
    void SelfRedraw() { Paint(); }

    // ---- Framework hooks ----------------------------------------------------------------
    void Paint() override;
    void PaintBackground() override;
    void Invalidate() override;
    void Click() override;
    void KeyPress(char32_t& key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x,
                   int y) override;
    void MouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
    void DoEnter() override;
    void DoExit() override;

private:
    void AnimationTimer(platform::TObject* Sender);
    void DrawMark(platform::TCanvas& c, int L, int T, int R, int B, int pw);

    // The option objects are destroyed automatically after the destructor body runs, in reverse
    // order of declaration.
    std::unique_ptr<CCheckBoxOptions> FOptions;
    std::unique_ptr<CCheckBoxPreset> FPreset;
    TCheckBoxState FState = platform::cbUnchecked;
    std::unique_ptr<CCheckBoxColor> FColor;
    std::unique_ptr<CCheckBoxBorderColor> FBorderColor;
    std::unique_ptr<CCheckBoxSize> FSize;
    platform::TAlignment FAlign = platform::taLeftJustify;
    CCheckBoxState MState = csLeave;
    bool FAllowGrayed = false;
    bool FChecked = false;
    std::unique_ptr<CCheckBoxAnimation> FAnimation;
    std::string FText;
    // Starts at rest, so a new control shows its mark fully drawn without any animation.
    int FProg = 100;
    TColor PrevPen = 0;
    TColor PrevBrush = 0;
    CAccentColor FAccent = CAccentColor::AccentAdjust;
    bool FTrueTransparency = true;
    platform::TTimer* Anim = nullptr;
    bool FInPaint = false;
    bool FFullPaint = false;
    // These hold their default values (an empty rect and colour 0) until the first paint fills
    // them.
    platform::TRect FBoxRect;
    TColor FBoxPen = 0, FBoxFill = 0;
};

} // namespace tav

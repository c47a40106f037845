#pragma once

// The base of every custom-drawn fluent control. A control paints itself into an off-screen
// picture whenever something changes (Redraw); the window's paint only copies that picture.
// A transparent control composes its background from its parent's picture and the pictures of
// the sibling controls beneath it, so rounded shapes and text sit on whatever lies below.
// Opacity is inherited down the tree of fluent controls.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "kfx/classes.h"
#include "kfx/linker.h"
#include "kfx/types.h"
#include "platform/ui/controls.h"

namespace kfx {

using FXPercent = float; // 0 to 100

enum class FXFocusFlag : std::uint8_t { CatchTab, CatchLeft, CatchUp, CatchRight, CatchDown };
PLATFORM_ENUM(FXFocusFlag, "CatchTab", "CatchLeft", "CatchUp", "CatchRight", "CatchDown")
using FXFocusFlags = platform::TSet<FXFocusFlag>;

using FXControlOnPaint = platform::TNotifyEvent;

class FXPopupMenu;

// The platform's custom control with nothing added.
class FXCustomControl : public platform::TCustomControl {
    PLATFORM_CLASS(FXCustomControl, platform::TCustomControl)
public:
    explicit FXCustomControl(platform::TComponent* owner) : platform::TCustomControl(owner) {}
};

// A control's size as a point: X is the width, Y the height.
class FXControlSize : public FXPointGeneric {
    PLATFORM_CLASS(FXControlSize, FXPointGeneric)
public:
    explicit FXControlSize(platform::TControl* control) : FXPointGeneric(control), FParent(control)
    {}
    int GetX() const override { return FParent->Width(); }
    int GetY() const override { return FParent->Height(); }
    void SetX(int value) override { FParent->SetWidth(value); }
    void SetY(int value) override { FParent->SetHeight(value); }

private:
    platform::TControl* FParent;
};

// A control's place as a point: X is Left, Y is Top.
class FXControlPosition : public FXPointGeneric {
    PLATFORM_CLASS(FXControlPosition, FXPointGeneric)
public:
    explicit FXControlPosition(platform::TControl* control)
        : FXPointGeneric(control), FParent(control)
    {}
    int GetX() const override { return FParent->Left(); }
    int GetY() const override { return FParent->Top(); }
    void SetX(int value) override { FParent->SetLeft(value); }
    void SetY(int value) override { FParent->SetTop(value); }

    static void DefineProperties(platform::TClassBuilder<FXControlPosition>& c);
    // The point as stored: X then Y, each 32-bit little-endian.
    std::vector<std::uint8_t> PointData() const;
    void SetPointData(const std::vector<std::uint8_t>& data);

private:
    platform::TControl* FParent;
};

class FXWindowsControl : public FXCustomControl, public FXControl {
    PLATFORM_CLASS(FXWindowsControl, FXCustomControl)
public:
    explicit FXWindowsControl(platform::TComponent* owner);
    ~FXWindowsControl() override;
    static void DefineProperties(platform::TClassBuilder<FXWindowsControl>& c);

    // ---- FXControl (descendants resolve their colours) ----------------------------------
    bool IsContainer() override { return false; }
    void UpdateTheme(bool) override { Redraw(); }
    TColor Background() override { return Color(); }

    // ---- Properties ---------------------------------------------------------------------
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);
    FXPercent Opacity() const { return FOpacity; }
    void SetOpacity(FXPercent v);
    bool HitTestEnabled() const { return FHitTest; }
    void SetHitTestEnabled(bool v) { FHitTest = v; }
    FXFocusFlags FocusFlags() const { return FFocusFlags; }
    void SetFocusFlags(FXFocusFlags v) { FFocusFlags = v; }
    FXSideValues* PaddingFill() const { return FPadding.get(); }
    void SetPaddingFill(FXSideValues* v) { FPadding->Assign(v); }
    FXSideValues* MarginsFill() const { return FMargins.get(); }
    void SetMarginsFill(FXSideValues* v) { FMargins->Assign(v); }
    FXControlSize* Size() const { return FSize.get(); }
    void SetSize(FXControlSize* v) { FSize->SetPoint(v->GetPoint()); }
    FXControlPosition* Position() const { return FPosition.get(); }
    void SetPosition(FXControlPosition* v) { FPosition->SetPoint(v->GetPoint()); }
    platform::TStreamedFont* TextFont() const { return FTextFont.get(); }
    void SetTextFont(platform::TStreamedFont* v) { FTextFont->Assign(v); }
    FXPopupMenu* PopupMenu() const { return FPopupMenu; }
    // Forgotten when the menu is freed first.
    void SetPopupMenu(FXPopupMenu* v);
    void Notification(platform::TComponent* component, platform::TOperation operation) override;
    bool AutoFocusLine() const { return FAutoFocusLine; }
    bool HasEnteredTab() const { return FHasEnteredTab; }
    bool Created() const { return FCreated; }
    // A right-click release opens PopupMenu at the pointer; without one this is raised (the
    // point is in client coordinates).
    std::function<void(FXWindowsControl* Sender, int X, int Y)> OnPopupRequest;

    FXControlState InteractionState() const { return FInteraction; }
    FXControlState PreviousInteractionState() const { return FPreviousInteraction; }
    void SetInteractionState(FXControlState state);

    // The canvas of the drawing buffer.
    platform::TCanvas& Buffer();
    // The picture on the screen.
    const platform::TBitmap& DisplayBuffer() const;
    const platform::TBitmap& BackgroundBitmap() const { return *FBackground; }
    // The own opacity times the inherited one, 0 to 100.
    FXPercent EffectiveOpacity() const;
    std::chrono::steady_clock::time_point LastDraw() const { return FLastDraw; }
    int RedrawCount() const { return FRedrawCount; }

    // ---- Painting -----------------------------------------------------------------------
    // Rebuilds the picture now, puts it on the screen, then rebuilds the transparent children
    // and (RedrawAbove) the transparent controls lying above. A request made while the picture
    // is being painted runs once that paint ends, not inside it; one made while the control
    // is hidden on its form runs when it is next painted or composed.
    void Redraw(bool RedrawAbove = true);
    void RedrawChildren();
    void RedrawControlsAbove();
    void Invalidate() override;
    // Blends the picture (Client part) onto ACanvas at Destination, then its fluent children.
    void DrawTo(platform::TCanvas& ACanvas, platform::TRect Destination);
    void DrawTo(platform::TRect Client, platform::TCanvas& ACanvas, platform::TRect Destination);
    std::vector<FXWindowsControl*> GetControlsAbove();
    std::vector<platform::TControl*> GetChildControls();
    TColor GetParentBackgroundColor(TColor Default);

    void SetParent(platform::TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    platform::TRect ClientRect() const override;
    bool HitTest(platform::TPoint p) const override;
    void PaintBackground() override {}
    void Paint() override;

    // ---- Virtual operations -------------------------------------------------------------
    virtual void UpdateRects();
    virtual void DrawBuffer();
    virtual void PaintBuffer();
    virtual void DrawBackground(platform::TBitmap& Background, bool OnlyFill);
    virtual void AfterWindowCreated() {}
    virtual void UpdateFocusRect();
    virtual void FontUpdate();
    virtual void OpenPopupMenu(int X, int Y);
    virtual void UpdateScale(double Scaling);
    virtual void HandleKeyDown(bool& CanHandle, std::uint16_t& Key, platform::TShiftState Shift);
    virtual void InteractionStateChanged(FXControlState AState);

    FXControlOnPaint OnPaint;
    FXControlOnPaint OnPaintBuffer;

protected:
    void Loaded() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x,
                   int y) override;
    void MouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
    void KeyDown(std::uint16_t& key, platform::TShiftState shift) override;
    void DoEnter() override;
    void DoExit() override;
    void EnabledChanged() override;
    void VisibleChanged() override;
    void BoundsChanged(bool resized) override;
    void WndProc(platform::TMessage& message) override;
    // PaddingFill changed: realign the children, relayout, redraw.
    virtual void PaddingChanged(platform::TObject* Sender);

    // Changes the state without recording the previous one (the keyboard's press and release).
    void ChangeInteractionState(FXControlState state);

    // Whether the focus line is due (keyboard entry of a focused control that draws it).
    bool FocusLineDue() const;

    platform::TRect FFocusRect;
    bool FBufferedComponent = true;
    bool FAutoFocusLine = false;
    bool FHasEnteredTab = false;
    bool FCreated = false;

private:
    void MarginsChanged(platform::TObject*);
    bool SkipsPainting() const;
    bool HiddenOnForm() const;
    void RedrawIfPending();

    FXPopupMenu* FPopupMenu = nullptr;
    FXControlState FInteraction = FXControlState::None;
    FXControlState FPreviousInteraction = FXControlState::None;
    FXPercent FOpacity = 100;
    std::unique_ptr<platform::TBitmap> FBackground;
    std::unique_ptr<platform::TStreamedFont> FTextFont;
    FXFocusFlags FFocusFlags;
    bool FHitTest = true;
    bool FTransparent = true;
    std::unique_ptr<FXSideValues> FPadding;
    std::unique_ptr<FXSideValues> FMargins;
    std::unique_ptr<FXControlSize> FSize;
    std::unique_ptr<FXControlPosition> FPosition;
    std::chrono::steady_clock::time_point FLastDraw{};
    std::unique_ptr<platform::TBitmap> FBuffer1, FBuffer2;
    bool BufferSecondary = false;
    bool FInRedraw = false;
    bool FRedrawQueued = false;
    bool FRedrawQueuedAbove = false;
    bool FRedrawPending = false;
    bool FRedrawPendingAbove = false;
    int FRedrawCount = 0;
};

} // namespace kfx

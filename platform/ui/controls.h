#pragma once

// Controls: the visual component tree of a form. A TControl has bounds in its parent's client
// coordinates and paints on the form's backing surface; a TWinControl also holds children,
// takes the keyboard focus and aligns its children (Align, Anchors, Margins, Padding,
// Constraints). The form (forms.h) owns the window, routes input to the control under the
// pointer and paints the invalid part of the tree once per loop turn.
//
// Painting: every control paints in its own coordinates through its Canvas, which during a
// paint targets the form's backing surface at the control's place, clipped to what is being
// repainted. A control that does not declare itself opaque lets its parent's drawing show
// through (that is how transparent controls paint over their parent).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/events.h"
#include "platform/core/messages.h"
#include "platform/core/reflection.h"
#include "platform/core/types.h"
#include "platform/gfx/graphics.h"
#include "platform/ui/streamed_graphics.h"

namespace platform {

class TControl;
class TWinControl;
class TCustomForm;
class TControlCanvas;
class TCanvas;

// What a control asks of the window it lies on. The form implements it, so controls know
// nothing else of forms.
class IControlHost {
public:
    virtual TCustomForm* HostForm() = 0;
    virtual bool WindowVisible() const = 0;
    virtual void InvalidateRect(const TRect& r) = 0;
    virtual void PaintNow() = 0;
    virtual void TargetCanvas(TControl* control, TCanvas& canvas) = 0;
    virtual TControl* CaptureControl() const = 0;
    virtual void SetCaptureControl(TControl* control) = 0;
    virtual void CursorChanged(TControl* control) = 0;
    virtual void ControlRemoved(TControl* control) = 0;
    virtual TWinControl* ActiveControl() const = 0;
    virtual void SetActiveControl(TWinControl* control) = 0;

protected:
    ~IControlHost() = default;
};

// ---------------------------------------------------------------------------------------------
// Enumerations

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
PLATFORM_ENUM(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom")

enum TAnchorKind : std::uint8_t { akLeft, akTop, akRight, akBottom };
PLATFORM_ENUM(TAnchorKind, "akLeft", "akTop", "akRight", "akBottom")
using TAnchors = TSet<TAnchorKind>;

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
PLATFORM_ENUM(TMouseButton, "mbLeft", "mbRight", "mbMiddle")

enum TShiftStateFlag : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
PLATFORM_ENUM(TShiftStateFlag, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle",
              "ssDouble")
using TShiftState = TSet<TShiftStateFlag>;

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
PLATFORM_ENUM(TAlignment, "taLeftJustify", "taRightJustify", "taCenter")

enum TVerticalAlignment : std::uint8_t { taAlignTop, taAlignBottom, taVerticalCenter };
PLATFORM_ENUM(TVerticalAlignment, "taAlignTop", "taAlignBottom", "taVerticalCenter")

enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
PLATFORM_ENUM(TTextLayout, "tlTop", "tlCenter", "tlBottom")

enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
PLATFORM_ENUM(TBevelCut, "bvNone", "bvLowered", "bvRaised", "bvSpace")

enum TBevelKind : std::uint8_t { bkNone, bkTile, bkSoft, bkFlat };
PLATFORM_ENUM(TBevelKind, "bkNone", "bkTile", "bkSoft", "bkFlat")

// Cursor numbers as the form files write them (crHandPoint = -21).
using TCursor = std::int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNo = -18;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// ControlStyle bits
enum TControlStyleFlag : std::uint8_t {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage,
    csReflector,
    csActionClient,
    csMenuEvents,
    csNeedsBorderPaint,
    csParentBackground,
    csPannable,
    csAlignWithMargins,
    csGestures,
    csPaintBlackOpaqueOnGlass,
    csOverrideStylePaint
};
PLATFORM_ENUM(TControlStyleFlag, "csAcceptsControls", "csCaptureMouse", "csDesignInteractive",
              "csClickEvents", "csFramed", "csSetCaption", "csOpaque", "csDoubleClicks",
              "csFixedWidth", "csFixedHeight", "csNoDesignVisible", "csReplicatable",
              "csNoStdEvents", "csDisplayDragImage", "csReflector", "csActionClient",
              "csMenuEvents", "csNeedsBorderPaint", "csParentBackground", "csPannable",
              "csAlignWithMargins", "csGestures", "csPaintBlackOpaqueOnGlass",
              "csOverrideStylePaint")
using TControlStyle = TSet<TControlStyleFlag>;

// ---------------------------------------------------------------------------------------------
// Events

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta,
                                            TPoint MousePos, bool& Handled)>;

// ---------------------------------------------------------------------------------------------
// Option objects

// Margins and Padding: four distances with change notification.
class TMargins : public TPersistent {
    PLATFORM_CLASS(TMargins, TPersistent)
public:
    explicit TMargins(TControl* control, int defaultValue = 3);
    static void DefineProperties(TClassBuilder<TMargins>& c);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Right() const { return FRight; }
    int Bottom() const { return FBottom; }
    void SetLeft(int v) { Set(FLeft, v); }
    void SetTop(int v) { Set(FTop, v); }
    void SetRight(int v) { Set(FRight, v); }
    void SetBottom(int v) { Set(FBottom, v); }
    void SetBounds(int left, int top, int right, int bottom);
    void Assign(const TPersistent* source) override;
    TPersistent* GetOwner() const override;

    TNotifyEvent OnChange;

private:
    void Set(int& field, int value);
    TControl* FControl;
    int FLeft, FTop, FRight, FBottom;
};

class TPadding : public TMargins {
    PLATFORM_CLASS(TPadding, TMargins)
public:
    explicit TPadding(TControl* control) : TMargins(control, 0) {}
};

class TSizeConstraints : public TPersistent {
    PLATFORM_CLASS(TSizeConstraints, TPersistent)
public:
    explicit TSizeConstraints(TControl* control) : FControl(control) {}
    static void DefineProperties(TClassBuilder<TSizeConstraints>& c);

    int MinWidth() const { return FMinWidth; }
    int MinHeight() const { return FMinHeight; }
    int MaxWidth() const { return FMaxWidth; }
    int MaxHeight() const { return FMaxHeight; }
    void SetMinWidth(int v);
    void SetMinHeight(int v);
    void SetMaxWidth(int v);
    void SetMaxHeight(int v);
    // Applies the limits (0 = none) to a proposed size.
    void Constrain(int& width, int& height) const;
    TPersistent* GetOwner() const override;

private:
    void Changed();
    TControl* FControl;
    int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

// A TFont that streams and tells its control when it changes.
class TControlFont;

// ---------------------------------------------------------------------------------------------
// TControl

class TControl : public TComponent {
    PLATFORM_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    static void DefineProperties(TClassBuilder<TControl>& c);

    // Parent and placement
    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    virtual TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
    virtual int ClientWidth() const { return FWidth; }
    virtual int ClientHeight() const { return FHeight; }
    virtual void SetClientWidth(int v) { SetWidth(v); }
    virtual void SetClientHeight(int v) { SetHeight(v); }
    TPoint ClientOrigin() const; // screen position of the client area's top-left corner
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;
    TPoint ClientToParent(TPoint p, const TWinControl* parent = nullptr) const;
    TPoint ParentToClient(TPoint p, const TWinControl* parent = nullptr) const;

    // Layout
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign v);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors v);
    bool AlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool v);
    TMargins* Margins() const { return FMargins.get(); }
    void SetMargins(TMargins* v) { FMargins->Assign(v); }
    TSizeConstraints* Constraints() const { return FConstraints.get(); }
    void SetConstraints(TSizeConstraints* v) { FConstraints->Assign(v); }
    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool v);

    // State
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool v);
    // Visible with every parent up to a shown form.
    bool Showing() const;
    bool EffectivelyEnabled() const;

    // Look
    TStreamedFont* Font() const;
    void SetFont(TStreamedFont* v);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool v);
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v);
    const std::string& Text() const { return FCaption; }
    void SetText(const std::string& v) { SetCaption(v); }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor v);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& v) { FHint = v; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool v) { FShowHint = v; }
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool v) { FParentShowHint = v; }
    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle v) { FControlStyle = v; }
    bool IsOpaque() const { return FControlStyle.Contains(csOpaque); }

    // Painting
    virtual void Invalidate();
    // Paints what is invalid in the control's form now and shows it.
    void Update();
    void Repaint();
    void Refresh() { Repaint(); }
    // The canvas the control paints on (its place on the form's surface); for window-less
    // controls and custom controls alike.
    TCanvas& Canvas();
    bool HasCanvasTarget() const;

    // Z-order among the parent's children
    void BringToFront();
    void SendToBack();

    // Mouse
    bool MouseCapture() const;
    void SetMouseCapture(bool capture);
    bool MouseInClient() const { return FMouseInClient; }

    // The form that holds the control (nullptr when it has none).
    TCustomForm* GetParentForm() const;

    // The parent's client rectangle a child is placed in.
    TComponent* GetParentComponent() const override;
    bool HasParent() const override { return true; }
    void SetParentComponent(TComponent* parent) override;

    // Events
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnResize;

    // ---- What the form's input routing calls (override to react) -----------------------
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void Click();
    virtual void DblClick();
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    // Whether the point (client coordinates) belongs to this control for hit testing.
    virtual bool HitTest(TPoint p) const;

    // ---- Painting hooks ------------------------------------------------------------------
    // Paints the control on Canvas (client coordinates). Children are painted afterwards.
    virtual void Paint() {}
    // The background under Paint: opaque controls fill their Color here.
    virtual void PaintBackground();

protected:
    virtual void Resize();
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void TextChanged() { Invalidate(); }
    virtual void EnabledChanged() { Invalidate(); }
    virtual void VisibleChanged();
    virtual void ParentFontChanged();
    virtual void ParentColorChanged();
    // Lets a control with AutoSize pick its size; returns false to keep the proposal.
    virtual bool CanAutoSize(int& width, int& height);
    void AdjustSize();
    // Called after SetBounds changed the size or position.
    virtual void BoundsChanged(bool resized);
    void Loaded() override;
    void SetVisibleSilently(bool v) { FVisible = v; }
    // Rectangle of this control in the coordinates of its form's client area.
    TRect FormRect() const;
    // The window this control is the top of (a form), or nullptr.
    virtual IControlHost* ControlHost() const { return nullptr; }
    // The host of the nearest window up the parent chain.
    IControlHost* Host() const;

    // Paint support for the form
    friend class TCustomForm;
    friend class TWinControl;
    friend class TControlCanvas;
    friend class TControlFont;

    TControlStyle FControlStyle;
    bool FMouseInClient = false;

private:
    void SetParentSilently(TWinControl* parent) { FParent = parent; }
    void RequestAlign();

    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    bool FAlignWithMargins = false;
    std::unique_ptr<TMargins> FMargins;
    std::unique_ptr<TSizeConstraints> FConstraints;
    bool FAutoSize = false;
    bool FVisible = true;
    bool FEnabled = true;
    mutable std::unique_ptr<TControlFont> FFont;
    bool FParentFont = true;
    TColor FColor = clBtnFace;
    bool FParentColor = false;
    std::string FCaption;
    TCursor FCursor = crDefault;
    std::string FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    std::unique_ptr<TControlCanvas> FCanvas;

public:
    // Anchor distances captured when the control was placed, for anchored resizing.
    struct AnchorRules {
        int right = 0;  // parent client width - right edge
        int bottom = 0; // parent client height - bottom edge
        bool valid = false;
    } FAnchorRules;
    void UpdateAnchorRules();
};

// ---------------------------------------------------------------------------------------------
// TWinControl

class TWinControl : public TControl {
    PLATFORM_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    static void DefineProperties(TClassBuilder<TWinControl>& c);

    // Children in z-order, bottom first.
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(index); }
    const std::vector<TControl*>& ControlList() const { return FControls; }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(const TControl* control) const;
    // The topmost visible child under the point (client coordinates), or nullptr.
    TControl* ControlAtPos(TPoint p, bool allowDisabled = false) const;
    // Deepest control under the point, this control when no child is.
    TControl* FindControlAt(TPoint p, bool allowDisabled = false);

    // Alignment of the children
    TPadding* Padding() const { return FPadding.get(); }
    void SetPadding(TPadding* v) { FPadding->Assign(v); }
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();
    void Realign();
    virtual void AlignControls(TControl* control, TRect& rect);
    bool AlignDisabled() const { return FAlignLevel > 0; }

    // Focus and keyboard
    int TabOrder() const;
    void SetTabOrder(int v);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool v) { FTabStop = v; }
    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool Focused() const;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    virtual void KeyDown(std::uint16_t& key, TShiftState shift);
    virtual void KeyUp(std::uint16_t& key, TShiftState shift);
    virtual void KeyPress(char32_t& key);
    virtual void DoEnter();
    virtual void DoExit();
    // Children in Tab order.
    std::vector<TWinControl*> TabList() const;

    bool ParentBackground() const { return FControlStyle.Contains(csParentBackground); }
    void SetParentBackground(bool v);
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool v) { FDoubleBuffered = v; }

    // Sends the message to every child (and their children) until one answers with a non-zero
    // Result (dialog keys: the first button that takes the key ends the search).
    void Broadcast(TMessage& message);
    // Sends the message to every direct child, whatever they answer. Messages of the relayed
    // range travel on from there: each window control passes them to its own children.
    void NotifyControls(TMessage& message);
    void WndProc(TMessage& message) override;

    void PaintBackground() override;
    bool CanHaveChild(const TComponent* child) const override;

protected:
    void BoundsChanged(bool resized) override;
    void Loaded() override;
    void ColorChanged() override;
    void FontChanged() override;
    void SetChildOrder(TComponent* child, int order) override;

private:
    friend class TControl;
    std::vector<TControl*> FControls;
    std::unique_ptr<TPadding> FPadding;
    int FAlignLevel = 0;
    bool FAlignPending = false;
    int FTabOrder = -1;
    bool FTabStop = false;
    bool FDoubleBuffered = false;
};

// A window-less control painted on its parent's surface.
class TGraphicControl : public TControl {
    PLATFORM_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
};

// A control with children that paints itself.
class TCustomControl : public TWinControl {
    PLATFORM_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* owner) : TWinControl(owner) {}
};

// A control that paints only what it draws; its parent shows through everywhere else.
class TCustomTransparentControl : public TCustomControl {
    PLATFORM_CLASS(TCustomTransparentControl, TCustomControl)
public:
    explicit TCustomTransparentControl(TComponent* owner);
    void PaintBackground() override {}
};

// The canvas of a control: during painting it targets the form's surface at the control.
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* control) : FControl(control) {}
    TControl* Control() const { return FControl; }

private:
    TControl* FControl;
};

// Conversions between the backend's and the VCL's input vocabulary.
TShiftState ShiftFromBits(std::uint16_t bits);

} // namespace platform

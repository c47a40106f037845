/*
 * The base behaviour of every control. SetBounds clamps and constrains a size, stores it, then
 * BoundsChanged recaptures anchor distances, realigns an aligned control's parent, fires Resize
 * and repaints. Painting, capture and cursor requests walk up the parent chain to the nearest
 * window host, and coordinates are converted by summing Left/Top up that chain. Font and colour
 * may follow the parent's, and while the control is loading, constraints, realigning, resizing,
 * autosizing and invalidation wait.
 */
#include "platform/ui/controls.h"

#include <algorithm>

#include "platform/core/exceptions.h"

namespace platform {

// ---------------------------------------------------------------------------------------------
// Fonts that notify their control

class TControlFont : public TStreamedFont {
public:
    // A change made through the font object itself reports to the control, but not while FSilent
    // is set.
    explicit TControlFont(TControl* control) : TStreamedFont(control), FControl(control)
    {
        OnChange = [this] {
            if (!FSilent)
                Notify();
        };
    }
    // Copies a font without the change counting as the user's, so ParentFont stays on.
    void AssignSilently(const TFont& source)
    {
        FSilent = true;
        TFont::Assign(source);
        FSilent = false;
    }

private:
    void Notify();
    TControl* FControl;
    bool FSilent = false;
};

// ---------------------------------------------------------------------------------------------
// TControl

PLATFORM_DEFINE_CLASS(TControl)
PLATFORM_DEFINE_CLASS(TGraphicControl)

TShiftState ShiftFromBits(std::uint16_t bits)
{
    // The backend's bits are laid out in TShiftStateFlag order.
    return TShiftState::FromBits(bits);
}

// Clearing ParentFont first keeps a later parent font change from overwriting this edit.
void TControlFont::Notify()
{
    // A font changed by its user stops following the parent's font.
    FControl->SetParentFont(false);
    FControl->FontChanged();
}

// Margin changes only move the control when it is aligned and aligns with its margins.
TControl::TControl(TComponent* owner)
    : TComponent(owner), FMargins(std::make_unique<TMargins>(this)),
      FConstraints(std::make_unique<TSizeConstraints>(this))
{
    FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FMargins->OnChange = [this](TObject*) {
        if (FAlignWithMargins && FAlign != alNone)
            RequestAlign();
    };
}

// Leaves the parent's child list, so the parent keeps no pointer to a destroyed control.
TControl::~TControl()
{
    if (FParent)
        FParent->RemoveControl(this);
}

void TControl::DefineProperties(TClassBuilder<TControl>& c)
{
    c.Integer("Left", &TControl::Left, &TControl::SetLeft);
    c.Integer("Top", &TControl::Top, &TControl::SetTop);
    c.Integer("Width", &TControl::Width, &TControl::SetWidth);
    c.Integer("Height", &TControl::Height, &TControl::SetHeight);
    // Client size follows from Width and Height here, so it is not written to form files.
    c.Integer("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth).Stored(false);
    c.Integer("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight).Stored(false);
    c.Enum("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    c.Set("Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop});
    c.Boolean("AlignWithMargins", &TControl::AlignWithMargins, &TControl::SetAlignWithMargins)
        .Default(false);
    c.Class("Margins", &TControl::Margins, &TControl::SetMargins);
    c.Class("Constraints", &TControl::Constraints, &TControl::SetConstraints);
    c.Boolean("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize).Default(false);
    c.Boolean("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    c.Boolean("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    c.Class("Font", &TControl::Font, &TControl::SetFont);
    c.Boolean("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    c.Integer("Color", &TControl::Color, &TControl::SetColor).Idents("TColor");
    c.Boolean("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
    c.String("Caption", &TControl::Caption, &TControl::SetCaption);
    c.Integer("Cursor", &TControl::Cursor, &TControl::SetCursor).Idents("TCursor").Default(0);
    c.String("Hint", &TControl::Hint, &TControl::SetHint);
    c.Boolean("ShowHint", &TControl::ShowHint, &TControl::SetShowHint);
    c.Boolean("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
        .Default(true);
    c.Event("OnClick", &TControl::OnClick);
    c.Event("OnDblClick", &TControl::OnDblClick);
    c.Event("OnMouseDown", &TControl::OnMouseDown);
    c.Event("OnMouseMove", &TControl::OnMouseMove);
    c.Event("OnMouseUp", &TControl::OnMouseUp);
    c.Event("OnMouseEnter", &TControl::OnMouseEnter);
    c.Event("OnMouseLeave", &TControl::OnMouseLeave);
    c.Event("OnMouseWheel", &TControl::OnMouseWheel);
    c.Event("OnResize", &TControl::OnResize);
}

namespace {
// Runs once at static initialisation so form files can name cursors, such as crHandPoint, instead
// of writing the numbers; the bool only holds the result.
const bool kCursorIdents = [] {
    RegisterIntegerIdents("TCursor", {{"crDefault", crDefault},
                                      {"crNone", crNone},
                                      {"crArrow", crArrow},
                                      {"crCross", crCross},
                                      {"crIBeam", crIBeam},
                                      {"crSizeNESW", crSizeNESW},
                                      {"crSizeNS", crSizeNS},
                                      {"crSizeNWSE", crSizeNWSE},
                                      {"crSizeWE", crSizeWE},
                                      {"crHourGlass", crHourGlass},
                                      {"crDrag", crDrag},
                                      {"crNo", crNo},
                                      {"crHandPoint", crHandPoint},
                                      {"crSizeAll", crSizeAll}});
    return true;
}();
} // namespace

// The old parent lets go before the new one takes the control; this method does not assign FParent
// itself.
void TControl::SetParent(TWinControl* parent)
{
    if (parent == FParent)
        return;
    if (parent == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
}

// A parent that is not a TWinControl is ignored.
void TControl::SetParentComponent(TComponent* parent)
{
    if (auto* win = dynamic_cast<TWinControl*>(parent))
        SetParent(win);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// Sizes below 0 become 0 (width -5 gives 0), then constraints apply unless loading; identical
// bounds return with no notification.
void TControl::SetBounds(int left, int top, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (!HasState(csLoading))
        FConstraints->Constrain(width, height);
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight)
        return;
    const bool resized = width != FWidth || height != FHeight;
    // The parent is invalidated before the fields change, while the old place is still known.
    if (FParent && FVisible)
        FParent->Invalidate(); // the old place needs repainting
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    BoundsChanged(resized);
}

// Anchor rules and realigning wait while loading; Resize fires only when the width or height
// actually changed.
void TControl::BoundsChanged(bool resized)
{
    if (!HasState(csLoading)) {
        UpdateAnchorRules();
        if (FParent && FAlign != alNone)
            FParent->Realign();
    }
    if (resized && !HasState(csLoading))
        Resize();
    Invalidate();
}

// With parent client width 400, Left 10 and Width 100, right becomes 400 - 110 = 290.
void TControl::UpdateAnchorRules()
{
    if (!FParent) {
        FAnchorRules.valid = false;
        return;
    }
    FAnchorRules.right = FParent->ClientWidth() - (FLeft + FWidth);
    FAnchorRules.bottom = FParent->ClientHeight() - (FTop + FHeight);
    FAnchorRules.valid = true;
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

// The top of the chain contributes its own Left/Top, so for a form that is its place on the
// screen.
TPoint TControl::ClientOrigin() const
{
    TPoint origin{FLeft, FTop};
    if (FParent) {
        const TPoint p = FParent->ClientOrigin();
        origin.X += p.X;
        origin.Y += p.Y;
    }
    return origin;
}

TPoint TControl::ClientToScreen(TPoint p) const
{
    const TPoint o = ClientOrigin();
    return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    const TPoint o = ClientOrigin();
    return {p.X - o.X, p.Y - o.Y};
}

// With no parent given, the point moves one level only, to this control's parent, or stays as it
// is when this control is a window host. With a parent given, offsets are summed until that
// parent: a control at (5, 7) in a panel at (10, 20) on the form maps (1, 1) to (16, 28).
TPoint TControl::ClientToParent(TPoint p, const TWinControl* parent) const
{
    const TControl* c = this;
    while (c && c != parent) {
        if (c->ControlHost() && !parent)
            break;
        p.X += c->FLeft;
        p.Y += c->FTop;
        c = c->FParent;
        if (!parent)
            break;
    }
    return p;
}

// The mapping is a pure translation, so subtracting the image of (0, 0) reverses it.
TPoint TControl::ParentToClient(TPoint p, const TWinControl* parent) const
{
    const TPoint zero = ClientToParent({0, 0}, parent);
    return {p.X - zero.X, p.Y - zero.Y};
}

// The host's own Left/Top are left out, so the rectangle is in its client coordinates.
TRect TControl::FormRect() const
{
    int x = 0, y = 0;
    for (const TControl* c = this; c; c = c->FParent) {
        if (c->ControlHost())
            break;
        x += c->FLeft;
        y += c->FTop;
    }
    return Bounds(x, y, FWidth, FHeight);
}

void TControl::RequestAlign()
{
    if (FParent && !HasState(csLoading))
        FParent->Realign();
}

// alNone and alCustom keep whatever anchors the control already had.
void TControl::SetAlign(TAlign v)
{
    if (v == FAlign)
        return;
    FAlign = v;
    // Aligned controls keep the anchors their side implies.
    switch (v) {
    case alTop:
        FAnchors = {akLeft, akTop, akRight};
        break;
    case alBottom:
        FAnchors = {akLeft, akRight, akBottom};
        break;
    case alLeft:
        FAnchors = {akLeft, akTop, akBottom};
        break;
    case alRight:
        FAnchors = {akRight, akTop, akBottom};
        break;
    case alClient:
        FAnchors = {akLeft, akTop, akRight, akBottom};
        break;
    default:
        break;
    }
    RequestAlign();
}

// Stores even an unchanged value and always recaptures the distances to the parent's edges.
void TControl::SetAnchors(TAnchors v)
{
    FAnchors = v;
    UpdateAnchorRules();
}

void TControl::SetAlignWithMargins(bool v)
{
    if (v == FAlignWithMargins)
        return;
    FAlignWithMargins = v;
    RequestAlign();
}

// Switching AutoSize off keeps the current size.
void TControl::SetAutoSize(bool v)
{
    if (v == FAutoSize)
        return;
    FAutoSize = v;
    if (v)
        AdjustSize();
}

// The base control has no natural size, so AdjustSize leaves it alone.
bool TControl::CanAutoSize(int&, int&) { return false; }

// Starts from the current size and goes through SetBounds, so constraints still bound the chosen
// size.
void TControl::AdjustSize()
{
    if (!FAutoSize || HasState(csLoading))
        return;
    int w = FWidth, h = FHeight;
    if (CanAutoSize(w, h))
        SetBounds(FLeft, FTop, w, h);
}

void TControl::SetVisible(bool v)
{
    if (v == FVisible)
        return;
    FVisible = v;
    VisibleChanged();
}

// Aligned siblings may take or give up this control's space; the whole parent is repainted.
void TControl::VisibleChanged()
{
    if (FParent) {
        if (FAlign != alNone)
            FParent->Realign();
        FParent->Invalidate();
    }
}

void TControl::SetEnabled(bool v)
{
    if (v == FEnabled)
        return;
    FEnabled = v;
    EnabledChanged();
}

// A hidden control or ancestor decides at once; otherwise the first window host answers with its
// window's visibility, and a chain with no host is never showing.
bool TControl::Showing() const
{
    for (const TControl* c = this; c; c = c->FParent) {
        if (!c->FVisible)
            return false;
        if (const IControlHost* host = c->ControlHost())
            return host->WindowVisible();
    }
    return false;
}

// Unlike Showing, this walks every ancestor and does not stop at a window host.
bool TControl::EffectivelyEnabled() const
{
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FEnabled)
            return false;
    return true;
}

// Created on first access, even from a const control; a control that follows its parent starts as
// a silent copy of the parent's font.
TStreamedFont* TControl::Font() const
{
    if (!FFont) {
        FFont = std::make_unique<TControlFont>(const_cast<TControl*>(this));
        if (FParent && FParentFont)
            FFont->AssignSilently(*FParent->Font());
    }
    return FFont.get();
}

// A null font is ignored.
void TControl::SetFont(TStreamedFont* v)
{
    if (v)
        Font()->Assign(v);
}

// Turning the flag on copies the parent's font at once; turning it off keeps the current font.
void TControl::SetParentFont(bool v)
{
    if (v == FParentFont)
        return;
    FParentFont = v;
    if (v && FParent)
        ParentFontChanged();
}

void TControl::ParentFontChanged()
{
    if (FParentFont && FParent) {
        static_cast<TControlFont*>(Font())->AssignSilently(*FParent->Font());
        FontChanged();
        FParentFont = true;
    }
}

void TControl::FontChanged() { Invalidate(); }

// Even an unchanged colour clears ParentColor, so any explicit colour stops the inheritance.
void TControl::SetColor(TColor v)
{
    if (v == FColor) {
        FParentColor = false;
        return;
    }
    FColor = v;
    FParentColor = false;
    ColorChanged();
}

void TControl::SetParentColor(bool v)
{
    if (v == FParentColor)
        return;
    FParentColor = v;
    if (v && FParent)
        ParentColorChanged();
}

// FColor is written directly because SetColor would clear ParentColor.
void TControl::ParentColorChanged()
{
    if (FParentColor && FParent) {
        FColor = FParent->Color();
        ColorChanged();
    }
}

void TControl::ColorChanged() { Invalidate(); }

// AdjustSize runs after the change so an autosizing control can fit the new text.
void TControl::SetCaption(const std::string& v)
{
    if (v == FCaption)
        return;
    FCaption = v;
    TextChanged();
    AdjustSize();
}

void TControl::SetCursor(TCursor v)
{
    if (v == FCursor)
        return;
    FCursor = v;
    if (IControlHost* host = Host())
        host->CursorChanged(this);
}

// Nothing is queued while loading, while destroying or when the control is hidden.
void TControl::Invalidate()
{
    if (HasState(csLoading) || HasState(csDestroying))
        return;
    if (IControlHost* host = Host())
        if (FVisible)
            host->InvalidateRect(FormRect());
}

void TControl::Update()
{
    if (IControlHost* host = Host())
        host->PaintNow();
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

// The canvas object is kept, but every call lets the host retarget it, so it must be fetched anew
// at each use.
TCanvas& TControl::Canvas()
{
    if (!FCanvas)
        FCanvas = std::make_unique<TControlCanvas>(this);
    if (IControlHost* host = Host())
        host->TargetCanvas(this, *FCanvas);
    return *FCanvas;
}

// False before Canvas was ever called.
bool TControl::HasCanvasTarget() const { return FCanvas && FCanvas->Target(); }

// Controls that are not opaque leave the parent's drawing showing through.
void TControl::PaintBackground()
{
    if (IsOpaque()) {
        TCanvas& c = Canvas();
        c.Brush().SetColor(FColor);
        c.Brush().SetStyle(TBrushStyle::bsSolid);
        c.FillRect(ClientRect());
    }
}

// The end of the parent's list is the top of the z-order.
void TControl::BringToFront()
{
    if (!FParent)
        return;
    auto& list = FParent->FControls;
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
    Invalidate();
}

// The front of the list is the bottom, and the whole parent is repainted.
void TControl::SendToBack()
{
    if (!FParent)
        return;
    auto& list = FParent->FControls;
    list.erase(std::find(list.begin(), list.end(), this));
    list.insert(list.begin(), this);
    FParent->Invalidate();
}

bool TControl::MouseCapture() const
{
    IControlHost* host = Host();
    return host && host->CaptureControl() == this;
}

void TControl::SetMouseCapture(bool capture)
{
    if (IControlHost* host = Host())
        host->SetCaptureControl(capture ? this : nullptr);
}

// The control itself counts, so a form finds its own host.
IControlHost* TControl::Host() const
{
    for (const TControl* c = this; c; c = c->FParent)
        if (IControlHost* host = c->ControlHost())
            return host;
    return nullptr;
}

TCustomForm* TControl::GetParentForm() const
{
    IControlHost* host = Host();
    return host ? host->HostForm() : nullptr;
}

// Receives client coordinates, so the test is against the rectangle from (0, 0).
bool TControl::HitTest(TPoint p) const { return ClientRect().Contains(p); }

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

// The flag changes before the handler runs, so the handler sees the new state.
void TControl::MouseEnter()
{
    FMouseInClient = true;
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::MouseLeave()
{
    FMouseInClient = false;
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// Returns false when no handler is set or the handler leaves Handled false.
bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    return handled;
}

// Calls the base class first; then the parent's font and colour are taken once streaming has
// finished, followed by the anchor distances and autosizing that waited during loading.
void TControl::Loaded()
{
    TComponent::Loaded();
    if (FParent) {
        if (FParentFont)
            ParentFontChanged();
        if (FParentColor)
            ParentColorChanged();
    }
    UpdateAnchorRules();
    AdjustSize();
}

} // namespace platform

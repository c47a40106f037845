#include "platform/ui/controls.h"

#include <algorithm>
#include <cairo.h>

#include "platform/core/exceptions.h"
#include "platform/ui/forms.h"

namespace platform {

// ---------------------------------------------------------------------------------------------
// Fonts that notify their control

class TControlFont : public TStreamedFont {
public:
    explicit TControlFont(TControl* control) : TStreamedFont(control), FControl(control)
    {
        OnChange = [this] {
            if (!FSilent)
                Notify();
        };
    }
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
// TMargins, TSizeConstraints

PLATFORM_DEFINE_CLASS(TMargins)
PLATFORM_DEFINE_CLASS(TPadding)
PLATFORM_DEFINE_CLASS(TSizeConstraints)

TMargins::TMargins(TControl* control, int defaultValue)
    : FControl(control), FLeft(defaultValue), FTop(defaultValue), FRight(defaultValue),
      FBottom(defaultValue)
{}

void TMargins::DefineProperties(TClassBuilder<TMargins>& c)
{
    c.Integer("Left", &TMargins::Left, &TMargins::SetLeft);
    c.Integer("Top", &TMargins::Top, &TMargins::SetTop);
    c.Integer("Right", &TMargins::Right, &TMargins::SetRight);
    c.Integer("Bottom", &TMargins::Bottom, &TMargins::SetBottom);
}

void TMargins::Set(int& field, int value)
{
    if (field == value)
        return;
    field = value;
    if (OnChange)
        OnChange(this);
}

void TMargins::SetBounds(int left, int top, int right, int bottom)
{
    FLeft = left;
    FTop = top;
    FRight = right;
    FBottom = bottom;
    if (OnChange)
        OnChange(this);
}

void TMargins::Assign(const TPersistent* source)
{
    if (auto* m = dynamic_cast<const TMargins*>(source)) {
        SetBounds(m->FLeft, m->FTop, m->FRight, m->FBottom);
        return;
    }
    TPersistent::Assign(source);
}

TPersistent* TMargins::GetOwner() const { return FControl; }

void TSizeConstraints::DefineProperties(TClassBuilder<TSizeConstraints>& c)
{
    c.Integer("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight)
        .Default(0);
    c.Integer("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    c.Integer("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight)
        .Default(0);
    c.Integer("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

void TSizeConstraints::SetMinWidth(int v)
{
    FMinWidth = std::max(0, v);
    Changed();
}
void TSizeConstraints::SetMinHeight(int v)
{
    FMinHeight = std::max(0, v);
    Changed();
}
void TSizeConstraints::SetMaxWidth(int v)
{
    FMaxWidth = std::max(0, v);
    Changed();
}
void TSizeConstraints::SetMaxHeight(int v)
{
    FMaxHeight = std::max(0, v);
    Changed();
}

void TSizeConstraints::Constrain(int& width, int& height) const
{
    if (FMaxWidth > 0)
        width = std::min(width, FMaxWidth);
    if (FMaxHeight > 0)
        height = std::min(height, FMaxHeight);
    width = std::max(width, FMinWidth);
    height = std::max(height, FMinHeight);
}

TPersistent* TSizeConstraints::GetOwner() const { return FControl; }

void TSizeConstraints::Changed()
{
    if (FControl && !FControl->HasState(csLoading))
        FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(),
                            FControl->Height());
}

// ---------------------------------------------------------------------------------------------
// TControl

PLATFORM_DEFINE_CLASS(TControl)
PLATFORM_DEFINE_CLASS(TWinControl)
PLATFORM_DEFINE_CLASS(TGraphicControl)
PLATFORM_DEFINE_CLASS(TCustomControl)
PLATFORM_DEFINE_CLASS(TCustomTransparentControl)

TShiftState ShiftFromBits(std::uint16_t bits)
{
    // The backend's bits are laid out in TShiftStateFlag order.
    return TShiftState::FromBits(bits);
}

void TControlFont::Notify()
{
    // A font changed by its user stops following the parent's font.
    FControl->SetParentFont(false);
    FControl->FontChanged();
}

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

void TControl::SetParentComponent(TComponent* parent)
{
    if (auto* win = dynamic_cast<TWinControl*>(parent))
        SetParent(win);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetBounds(int left, int top, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (!HasState(csLoading))
        FConstraints->Constrain(width, height);
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight)
        return;
    const bool resized = width != FWidth || height != FHeight;
    if (FParent && FVisible)
        FParent->Invalidate(); // the old place needs repainting
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    BoundsChanged(resized);
}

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

TPoint TControl::ClientToParent(TPoint p, const TWinControl* parent) const
{
    const TControl* c = this;
    while (c && c != parent) {
        if (dynamic_cast<const TCustomForm*>(c) && !parent)
            break;
        p.X += c->FLeft;
        p.Y += c->FTop;
        c = c->FParent;
        if (!parent)
            break;
    }
    return p;
}

TPoint TControl::ParentToClient(TPoint p, const TWinControl* parent) const
{
    const TPoint zero = ClientToParent({0, 0}, parent);
    return {p.X - zero.X, p.Y - zero.Y};
}

TRect TControl::FormRect() const
{
    int x = 0, y = 0;
    for (const TControl* c = this; c; c = c->FParent) {
        if (dynamic_cast<const TCustomForm*>(c))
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

void TControl::SetAutoSize(bool v)
{
    if (v == FAutoSize)
        return;
    FAutoSize = v;
    if (v)
        AdjustSize();
}

bool TControl::CanAutoSize(int&, int&) { return false; }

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

bool TControl::Showing() const
{
    for (const TControl* c = this; c; c = c->FParent) {
        if (!c->FVisible)
            return false;
        if (auto* form = dynamic_cast<const TCustomForm*>(c))
            return form->WindowVisible();
    }
    return false;
}

bool TControl::EffectivelyEnabled() const
{
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FEnabled)
            return false;
    return true;
}

TStreamedFont* TControl::Font() const
{
    if (!FFont) {
        FFont = std::make_unique<TControlFont>(const_cast<TControl*>(this));
        if (FParent && FParentFont)
            FFont->AssignSilently(*FParent->Font());
    }
    return FFont.get();
}

void TControl::SetFont(TStreamedFont* v)
{
    if (v)
        Font()->Assign(v);
}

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

void TControl::ParentColorChanged()
{
    if (FParentColor && FParent) {
        FColor = FParent->Color();
        ColorChanged();
    }
}

void TControl::ColorChanged() { Invalidate(); }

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
    if (TCustomForm* form = GetParentForm())
        form->CursorChanged(this);
}

void TControl::Invalidate()
{
    if (HasState(csLoading) || HasState(csDestroying))
        return;
    if (TCustomForm* form = GetParentForm())
        if (FVisible)
            form->InvalidateRect(FormRect());
}

void TControl::Update()
{
    if (TCustomForm* form = GetParentForm())
        form->PaintNow();
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

TCanvas& TControl::Canvas()
{
    if (!FCanvas)
        FCanvas = std::make_unique<TControlCanvas>(this);
    if (TCustomForm* form = GetParentForm())
        form->TargetCanvas(this, *FCanvas);
    return *FCanvas;
}

bool TControl::HasCanvasTarget() const { return FCanvas && FCanvas->Target(); }

void TControl::PaintBackground()
{
    if (IsOpaque()) {
        TCanvas& c = Canvas();
        c.Brush().SetColor(FColor);
        c.Brush().SetStyle(TBrushStyle::bsSolid);
        c.FillRect(ClientRect());
    }
}

void TControl::BringToFront()
{
    if (!FParent)
        return;
    auto& list = FParent->FControls;
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
    Invalidate();
}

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
    TCustomForm* form = GetParentForm();
    return form && form->CaptureControl() == this;
}

void TControl::SetMouseCapture(bool capture)
{
    if (TCustomForm* form = GetParentForm())
        form->SetCaptureControl(capture ? this : nullptr);
}

TCustomForm* TControl::GetParentForm() const
{
    const TControl* c = this;
    while (c) {
        if (auto* form = dynamic_cast<const TCustomForm*>(c))
            return const_cast<TCustomForm*>(form);
        c = c->FParent;
    }
    return nullptr;
}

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

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    return handled;
}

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

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* owner)
    : TControl(owner), FPadding(std::make_unique<TPadding>(this))
{
    FControlStyle.Include(csAcceptsControls);
    FPadding->OnChange = [this](TObject*) { Realign(); };
}

TWinControl::~TWinControl()
{
    // Children that are not owned by this control lose their parent, not their life.
    while (!FControls.empty()) {
        TControl* child = FControls.back();
        FControls.pop_back();
        child->SetParentSilently(nullptr);
    }
}

void TWinControl::DefineProperties(TClassBuilder<TWinControl>& c)
{
    c.Class("Padding", &TWinControl::Padding, &TWinControl::SetPadding);
    c.Integer("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    c.Boolean("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
    c.Boolean("ParentBackground", &TWinControl::ParentBackground,
              &TWinControl::SetParentBackground);
    c.Boolean("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered);
    c.Event("OnKeyDown", &TWinControl::OnKeyDown);
    c.Event("OnKeyUp", &TWinControl::OnKeyUp);
    c.Event("OnKeyPress", &TWinControl::OnKeyPress);
    c.Event("OnEnter", &TWinControl::OnEnter);
    c.Event("OnExit", &TWinControl::OnExit);
}

void TWinControl::InsertControl(TControl* control)
{
    if (!control || ContainsControl(control))
        return;
    FControls.push_back(control);
    control->SetParentSilently(this);
    if (control->ParentFont())
        control->ParentFontChanged();
    if (control->ParentColor())
        control->ParentColorChanged();
    if (!control->HasState(csLoading)) {
        control->UpdateAnchorRules();
        if (control->Align() != alNone)
            Realign();
    }
    control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control)
{
    auto it = std::find(FControls.begin(), FControls.end(), control);
    if (it == FControls.end())
        return;
    if (TCustomForm* form = GetParentForm())
        form->ControlRemoved(control);
    Invalidate();
    FControls.erase(it);
    control->SetParentSilently(nullptr);
    if (control->Align() != alNone && !HasState(csDestroying))
        Realign();
}

bool TWinControl::ContainsControl(const TControl* control) const
{
    return std::find(FControls.begin(), FControls.end(), control) != FControls.end();
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const
{
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (!c->Visible() || (!allowDisabled && !c->Enabled()))
            continue;
        const TPoint local{p.X - c->Left(), p.Y - c->Top()};
        if (c->BoundsRect().Contains(p) && c->HitTest(local))
            return c;
    }
    return nullptr;
}

TControl* TWinControl::FindControlAt(TPoint p, bool allowDisabled)
{
    TControl* child = ControlAtPos(p, allowDisabled);
    if (!child)
        return this;
    if (auto* win = dynamic_cast<TWinControl*>(child))
        return win->FindControlAt({p.X - child->Left(), p.Y - child->Top()}, allowDisabled);
    return child;
}

void TWinControl::EnableAlign()
{
    if (FAlignLevel > 0 && --FAlignLevel == 0 && FAlignPending)
        Realign();
}

void TWinControl::Realign()
{
    if (FAlignLevel > 0 || HasState(csLoading) || HasState(csDestroying)) {
        FAlignPending = true;
        return;
    }
    FAlignPending = false;
    TRect rect = ClientRect();
    AlignControls(nullptr, rect);
}

void TWinControl::AlignControls(TControl*, TRect& rect)
{
    rect.Left += FPadding->Left();
    rect.Top += FPadding->Top();
    rect.Right -= FPadding->Right();
    rect.Bottom -= FPadding->Bottom();

    ++FAlignLevel; // children that move must not realign us again
    // Anchored children follow the client size.
    for (TControl* c : FControls) {
        if (c->Align() != alNone || !c->FAnchorRules.valid)
            continue;
        const TAnchors a = c->Anchors();
        int left = c->Left(), top = c->Top(), width = c->Width(), height = c->Height();
        if (a.Contains(akRight)) {
            const int right = ClientWidth() - c->FAnchorRules.right;
            if (a.Contains(akLeft))
                width = right - left;
            else
                left = right - width;
        }
        if (a.Contains(akBottom)) {
            const int bottom = ClientHeight() - c->FAnchorRules.bottom;
            if (a.Contains(akTop))
                height = bottom - top;
            else
                top = bottom - height;
        }
        const auto rules = c->FAnchorRules;
        c->SetBounds(left, top, width, height);
        c->FAnchorRules = rules;
    }

    // Aligned children, in the order VCL uses: top, bottom, left, right, client.
    auto place = [&](TAlign align) {
        for (TControl* c : FControls) {
            if (c->Align() != align || !c->Visible())
                continue;
            const bool m = c->AlignWithMargins();
            const int ml = m ? c->Margins()->Left() : 0, mt = m ? c->Margins()->Top() : 0;
            const int mr = m ? c->Margins()->Right() : 0, mb = m ? c->Margins()->Bottom() : 0;
            const int availW = std::max(0, rect.Width() - ml - mr);
            const int availH = std::max(0, rect.Height() - mt - mb);
            switch (align) {
            case alTop:
                c->SetBounds(rect.Left + ml, rect.Top + mt, availW, c->Height());
                rect.Top += c->Height() + mt + mb;
                break;
            case alBottom:
                c->SetBounds(rect.Left + ml, rect.Bottom - mb - c->Height(), availW, c->Height());
                rect.Bottom -= c->Height() + mt + mb;
                break;
            case alLeft:
                c->SetBounds(rect.Left + ml, rect.Top + mt, c->Width(), availH);
                rect.Left += c->Width() + ml + mr;
                break;
            case alRight:
                c->SetBounds(rect.Right - mr - c->Width(), rect.Top + mt, c->Width(), availH);
                rect.Right -= c->Width() + ml + mr;
                break;
            case alClient:
                c->SetBounds(rect.Left + ml, rect.Top + mt, availW, availH);
                break;
            default:
                break;
            }
            c->UpdateAnchorRules();
        }
    };
    place(alTop);
    place(alBottom);
    place(alLeft);
    place(alRight);
    place(alClient);
    --FAlignLevel;
}

void TWinControl::BoundsChanged(bool resized)
{
    if (resized && !HasState(csLoading))
        Realign();
    TControl::BoundsChanged(resized);
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    Realign();
}

void TWinControl::ColorChanged()
{
    TControl::ColorChanged();
    for (TControl* c : FControls)
        if (c->ParentColor())
            c->ParentColorChanged();
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    for (TControl* c : FControls)
        if (c->ParentFont())
            c->ParentFontChanged();
}

int TWinControl::TabOrder() const
{
    if (!Parent())
        return FTabOrder;
    const auto list = Parent()->TabList();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int v) { FTabOrder = v; }

std::vector<TWinControl*> TWinControl::TabList() const
{
    std::vector<TWinControl*> list;
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c))
            list.push_back(w);
    std::stable_sort(list.begin(), list.end(), [](TWinControl* a, TWinControl* b) {
        const int ta = a->FTabOrder < 0 ? 1 << 20 : a->FTabOrder;
        const int tb = b->FTabOrder < 0 ? 1 << 20 : b->FTabOrder;
        return ta < tb;
    });
    return list;
}

bool TWinControl::CanFocus() const
{
    if (!Visible() || !EffectivelyEnabled())
        return false;
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible())
            return false;
    return true;
}

void TWinControl::SetFocus()
{
    if (TCustomForm* form = GetParentForm())
        form->SetActiveControl(this);
}

bool TWinControl::Focused() const
{
    TCustomForm* form = GetParentForm();
    return form && form->ActiveControl() == this;
}

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char32_t& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TWinControl::SetParentBackground(bool v)
{
    if (v)
        FControlStyle.Include(csParentBackground);
    else
        FControlStyle.Exclude(csParentBackground);
    Invalidate();
}

void TWinControl::Broadcast(TMessage& message)
{
    for (TControl* c : std::vector<TControl*>(FControls)) {
        c->WndProc(message);
        if (message.Result != 0)
            return;
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            w->Broadcast(message);
            if (message.Result != 0)
                return;
        }
    }
}

void TWinControl::PaintBackground()
{
    // A control with its parent's background lets the parent show through.
    if (ParentBackground())
        return;
    TCanvas& c = Canvas();
    c.Brush().SetColor(Color());
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.FillRect(ClientRect());
}

bool TWinControl::CanHaveChild(const TComponent* child) const
{
    return dynamic_cast<const TControl*>(child) != nullptr;
}

void TWinControl::SetChildOrder(TComponent* child, int order)
{
    auto* control = dynamic_cast<TControl*>(child);
    auto it = std::find(FControls.begin(), FControls.end(), control);
    if (it == FControls.end())
        return;
    FControls.erase(it);
    order = std::clamp(order, 0, static_cast<int>(FControls.size()));
    FControls.insert(FControls.begin() + order, control);
}

TCustomTransparentControl::TCustomTransparentControl(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle.Exclude(csOpaque);
    FControlStyle.Include(csParentBackground);
}

} // namespace platform

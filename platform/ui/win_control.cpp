/*
 * Implements the windowed control that holds child controls, kept in FControls with later entries
 * on top for hit testing. Insert and remove keep each child's parent link in step with the list
 * and tell the host before a child leaves. Layout goes through Realign, which is held back while
 * alignment is disabled, loading or destroying; AlignControls first moves anchored children, then
 * packs aligned ones into the padded client rect. Font, colour and padding changes flow down to
 * children, and messages are broadcast or relayed to them over a copy of the list.
 */
#include "platform/ui/controls.h"

#include <algorithm>

namespace platform {

// ---------------------------------------------------------------------------------------------
// TWinControl

PLATFORM_DEFINE_CLASS(TWinControl)
PLATFORM_DEFINE_CLASS(TCustomControl)
PLATFORM_DEFINE_CLASS(TCustomTransparentControl)

TWinControl::TWinControl(TComponent* owner)
    : TControl(owner), FPadding(std::make_unique<TPadding>(this))
{
    FControlStyle.Include(csAcceptsControls);
    // Any padding change lays the children out again.
    FPadding->OnChange = [this](TObject*) { Realign(); };
}

TWinControl::~TWinControl()
{
    // The form forgets the children (hover, focus, capture) while they still lead up to this
    // control: once detached they would no longer be found inside it.
    if (IControlHost* host = Host())
        host->ControlRemoved(this);
    // Children that are not owned by this control lose their parent, not their life.
    while (!FControls.empty()) {
        // Children are detached directly instead of through RemoveControl, so no host notice,
        // repaint or realign is made per child.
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
    // The parent link says it without a scan of the list: reading a big form stays linear.
    if (!control || control->Parent() == this)
        return;
    FControls.push_back(control);
    control->SetParentSilently(this);
    // A child that follows its parent's font or colour takes them now that it has a parent.
    if (control->ParentFont())
        control->ParentFontChanged();
    if (control->ParentColor())
        control->ParentColorChanged();
    // While the child is loading, anchor rules and alignment wait; Loaded realigns once.
    if (!control->HasState(csLoading)) {
        control->UpdateAnchorRules();
        if (control->Align() != alNone)
            Realign();
    }
    control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control)
{
    // From the back: owners free their controls last created first.
    auto it = std::find(FControls.rbegin(), FControls.rend(), control);
    if (it == FControls.rend())
        return;
    // The host is told before the child leaves the list, while it still resolves up through this
    // control.
    if (IControlHost* host = Host())
        host->ControlRemoved(control);
    Invalidate();
    // std::next(it).base() turns the reverse iterator into the forward iterator of the same
    // element.
    FControls.erase(std::next(it).base());
    control->SetParentSilently(nullptr);
    // No realign while this control is being destroyed.
    if (control->Align() != alNone && !HasState(csDestroying))
        Realign();
}

bool TWinControl::ContainsControl(const TControl* control) const
{
    return std::find(FControls.begin(), FControls.end(), control) != FControls.end();
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const
{
    // Searching from the end of the list lets the topmost child win where children overlap.
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (!c->Visible() || (!allowDisabled && !c->Enabled()))
            continue;
        // p is in this control's client coordinates and HitTest gets it relative to the child: p
        // (50,30) on a child at (40,20) gives (10,10).
        const TPoint local{p.X - c->Left(), p.Y - c->Top()};
        if (c->BoundsRect().Contains(p) && c->HitTest(local))
            return c;
    }
    return nullptr;
}

TControl* TWinControl::FindControlAt(TPoint p, bool allowDisabled)
{
    // Descends through nested windowed children, shifting the point at each level; the result is
    // this control when no child is there, so it is never null.
    TControl* child = ControlAtPos(p, allowDisabled);
    if (!child)
        return this;
    if (auto* win = dynamic_cast<TWinControl*>(child))
        return win->FindControlAt({p.X - child->Left(), p.Y - child->Top()}, allowDisabled);
    return child;
}

void TWinControl::EnableAlign()
{
    // Disables nest: each call undoes one level, and only the last runs the realign held back, and
    // only if one was asked for. A call at level 0 does nothing.
    if (FAlignLevel > 0 && --FAlignLevel == 0 && FAlignPending)
        Realign();
}

void TWinControl::Realign()
{
    if (FAlignLevel > 0 || HasState(csLoading) || HasState(csDestroying)) {
        // The pending flag lets EnableAlign or a later Realign catch up with the request.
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
        // FAnchorRules.right and .bottom hold the distance kept to the client's right and bottom
        // edges. With ClientWidth 400 and right rule 20, a child anchored left and right at left
        // 10 gets width 370; anchored right only with width 100, it moves to left 280.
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
        // Restoring the rules after SetBounds keeps the distances measured when anchoring, not
        // ones taken from the new bounds.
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
            // Margins come off the span the child may fill, which is clamped at 0.
            const int availW = std::max(0, rect.Width() - ml - mr);
            const int availH = std::max(0, rect.Height() - mt - mb);
            switch (align) {
            case alTop:
                // Each aligned child takes its place at an edge and shrinks rect by its size plus
                // margins: a 30-high top bar with top and bottom margins of 2 moves rect.Top from
                // 0 to 34.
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
            // Client children all fill the same remaining rect without shrinking it, so several of
            // them overlap.
            case alClient:
                c->SetBounds(rect.Left + ml, rect.Top + mt, availW, availH);
                break;
            default:
                break;
            }
            // Refreshes the child's anchor rules from where alignment put it.
            c->UpdateAnchorRules();
        }
    };
    // Top and bottom bars take the full width first; left and right ones get only the height left
    // between them.
    place(alTop);
    place(alBottom);
    place(alLeft);
    place(alRight);
    place(alClient);
    --FAlignLevel;
}

void TWinControl::BoundsChanged(bool resized)
{
    // Only a size change realigns children; a move alone does not, and a loading control waits for
    // Loaded.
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
    // Without a parent the stored value comes back; with one, the position in the parent's sorted
    // tab list.
    if (!Parent())
        return FTabOrder;
    const auto list = Parent()->TabList();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Only the value is stored; siblings are not renumbered, so equal orders are allowed and keep list
// order.
void TWinControl::SetTabOrder(int v) { FTabOrder = v; }

std::vector<TWinControl*> TWinControl::TabList() const
{
    std::vector<TWinControl*> list;
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c))
            list.push_back(w);
    std::stable_sort(list.begin(), list.end(), [](TWinControl* a, TWinControl* b) {
        // A negative order sorts after every set one; stable_sort keeps list order among equal
        // keys, so orders 2, -1, 0 come out as 0, 2, -1.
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
    // The walk starts at this control and covers every ancestor; any hidden one blocks focus.
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible())
            return false;
    return true;
}

void TWinControl::SetFocus()
{
    // Focus lives in the host; with no host, nothing happens.
    if (IControlHost* host = Host())
        host->SetActiveControl(this);
}

bool TWinControl::Focused() const
{
    IControlHost* host = Host();
    return host && host->ActiveControl() == this;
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
    // Iterates over a copy so handlers may change the list; goes depth first through windowed
    // children and stops at the first nonzero Result.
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

void TWinControl::NotifyControls(TMessage& message)
{
    for (TControl* c : std::vector<TControl*>(FControls))
        if (ContainsControl(c)) // an earlier handler may have removed it
            c->WndProc(message);
}

void TWinControl::WndProc(TMessage& message)
{
    TControl::WndProc(message);
    // Relayed messages reach the children after this control has handled them.
    if (IsRelayedMessage(message.Msg))
        NotifyControls(message);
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
    // The order is clamped to the list after removal: -5 puts the child first, a huge value puts
    // it last.
    order = std::clamp(order, 0, static_cast<int>(FControls.size()));
    FControls.insert(FControls.begin() + order, control);
}

TCustomTransparentControl::TCustomTransparentControl(TComponent* owner) : TCustomControl(owner)
{
    // A transparent control shows its parent's background, so PaintBackground fills nothing for
    // it.
    FControlStyle.Exclude(csOpaque);
    FControlStyle.Include(csParentBackground);
}

} // namespace platform

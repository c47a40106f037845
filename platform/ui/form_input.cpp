/*
 * Turns backend input events into control events for a form: pointer events go to the control
 * under the pointer, or to the capture control; key and character events go to the form and its
 * active control. Hover, capture, the pressed control and the active control are all kept as form
 * fields. UpdateHover, the capture setter and ControlRemoved keep those fields consistent with one
 * another. Tab, Enter and Escape go through DialogKey before they become characters, and the
 * overlay blocks pointer and character input before any dispatch.
 */
#include "platform/ui/forms.h"

#include "platform/core/handler_scope.h"
#include "platform/core/utf8.h"
#include "platform/ui/keys.h"

namespace platform {

// Every cursor without a match here, crDefault included, maps to the backend's default kind.
backend::CursorKind CursorKindOf(TCursor cursor)
{
    using K = backend::CursorKind;
    switch (cursor) {
    case crHandPoint:
        return K::Hand;
    case crDrag:
        return K::Drag;
    case crSizeAll:
        return K::SizeAll;
    case crIBeam:
        return K::IBeam;
    case crHourGlass:
        return K::Wait;
    case crSizeWE:
        return K::SizeWE;
    case crSizeNS:
        return K::SizeNS;
    case crSizeNWSE:
        return K::SizeNWSE;
    case crSizeNESW:
        return K::SizeNESW;
    case crNo:
        return K::No;
    case crCross:
        return K::Cross;
    case crArrow:
        return K::Arrow;
    default:
        return K::Default;
    }
}

// ---- Focus ------------------------------------------------------------------------------------

void TCustomForm::SetActiveControl(TWinControl* control)
{
    // Returning early on the same control means re-focusing the focused control fires no
    // Exit/Enter pair.
    if (control == FActiveControl)
        return;
    TWinControl* old = FActiveControl;
    // The field changes before either handler runs, so DoExit and DoEnter both see the new active
    // control.
    FActiveControl = control;
    if (old) {
        old->DoExit();
        old->Invalidate();
    }
    if (control) {
        control->DoEnter();
        control->Invalidate();
    }
}

// Cycles focus through the visible, enabled tab stops, wrapping at both ends.
void TCustomForm::SelectNext(bool forward)
{
    // Tab stops in Tab order, depth first.
    std::vector<TWinControl*> stops;
    std::function<void(TWinControl*)> collect = [&](TWinControl* parent) {
        for (TWinControl* w : parent->TabList()) {
            // Skipping here also skips the whole subtree, so controls inside a hidden or disabled
            // container are never stops.
            if (!w->Visible() || !w->EffectivelyEnabled())
                continue;
            if (w->TabStop())
                stops.push_back(w);
            // Containers are descended whether or not they are tab stops, so a panel without
            // TabStop still contributes its children.
            collect(w);
        }
    };
    collect(this);
    if (stops.empty())
        return;
    auto it = std::find(stops.begin(), stops.end(), FActiveControl);
    std::size_t index = 0;
    if (it != stops.end()) {
        const std::size_t at = static_cast<std::size_t>(it - stops.begin());
        // Example with three stops and the active control at 0: forward gives 1, backward gives (0
        // + 3 - 1) % 3 = 2, the last stop.
        index = forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
    } else if (!forward) {
        index = stops.size() - 1;
    }
    SetActiveControl(stops[index]);
}

// ---- Input ------------------------------------------------------------------------------------

void TCustomForm::SetCaptureControl(TControl* control)
{
    FCapture = control;
    if (FWindow)
        FWindow->CaptureMouse(control != nullptr);
}

void TCustomForm::CursorChanged(TControl* control)
{
    if (control == FHover)
        ApplyCursor(control);
}

// Screen's cursor overrides everything; otherwise the first non-default cursor up the parent chain
// is used.
void TCustomForm::ApplyCursor(TControl* control)
{
    if (!FWindow)
        return;
    TCursor cursor = Screen().Cursor();
    for (TControl* c = control; cursor == crDefault && c; c = c->Parent())
        cursor = c->Cursor();
    FWindow->SetCursor(CursorKindOf(cursor));
}

// Clears every form reference to the removed control or to any control inside it, so no field
// keeps pointing into a subtree that is leaving the form.
void TCustomForm::ControlRemoved(TControl* control)
{
    // Walks up from c, so a reference to a descendant of the removed control also counts as
    // inside.
    auto inside = [control](TControl* c) {
        for (; c; c = c->Parent())
            if (c == control)
                return true;
        return false;
    };
    if (inside(FHover))
        FHover = nullptr;
    if (inside(FCapture))
        SetCaptureControl(nullptr);
    if (inside(FPressed))
        FPressed = nullptr;
    if (inside(FActiveControl))
        FActiveControl = nullptr;
    if (inside(Application().HintControl()))
        Application().CancelHint();
    FreeBackBufferView(control);
}

void TCustomForm::BeginWindowMove()
{
    if (!FWindow)
        return;
    // The window system has the pointer until the button is up: the press that began the move
    // is no control's click any more, and no control holds the pointer.
    FPressed = nullptr;
    if (FCapture)
        SetCaptureControl(nullptr);
    FWindow->BeginMove();
}

TControl* TCustomForm::TargetAt(TPoint p)
{
    TControl* target = FindControlAt(p);
    // A disabled control's clicks belong to nobody (they do not fall through to the parent).
    return target;
}

// Fires MouseLeave on the controls that lost the pointer and MouseEnter on those that gained it,
// comparing the ancestor chains of the old and new targets.
void TCustomForm::UpdateHover(TControl* target)
{
    if (target == FHover)
        return;
    // Leave every control that no longer contains the pointer, enter the new chain.
    std::vector<TControl*> oldChain, newChain;
    for (TControl* c = FHover; c; c = c->Parent())
        oldChain.push_back(c);
    for (TControl* c = target; c; c = c->Parent())
        newChain.push_back(c);
    // FHover changes before any handler runs, so a handler that moves the pointer target sees the
    // new hover.
    FHover = target;
    Application().HintMouseMoved(target);
    // Leaves go innermost first; controls common to both chains, such as a shared parent, get
    // neither event.
    for (TControl* c : oldChain)
        if (std::find(newChain.begin(), newChain.end(), c) == newChain.end())
            AppCore().RunHandler([&] { c->MouseLeave(); });
    // Walking the chain backwards makes enters go outermost first, the parent before its child.
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
        if (std::find(oldChain.begin(), oldChain.end(), *it) == oldChain.end())
            AppCore().RunHandler([&] { (*it)->MouseEnter(); });
    ApplyCursor(target);
}

void TCustomForm::HandleEvent(const backend::Event& e)
{
    // Declared first, so it ends last: a form freed by its own handler goes only then.
    THandlerScope busy(this);
    using K = backend::Event::Kind;
    const TShiftState shift = ShiftFromBits(e.shift);
    // Any button that is neither right nor middle is treated as the left button.
    const TMouseButton button = e.button == backend::MouseButton::Right    ? mbRight
                                : e.button == backend::MouseButton::Middle ? mbMiddle
                                                                           : mbLeft;
    auto local = [&](TControl* c) {
        // The form's own coordinates are measured from its client rect; any other control's are
        // measured from its rect within the form.
        const TRect r = c == this ? ClientRect() : c->FormRect();
        return TPoint{e.x - r.Left, e.y - r.Top};
    };
    const bool pointer = e.kind == K::MouseMove || e.kind == K::MouseDown || e.kind == K::MouseUp ||
                         e.kind == K::MouseWheel;
    // Only pointer and character events are dropped here; key events reach DispatchKeyDown and
    // DispatchKeyUp, which test the overlay themselves.
    if (FOverlayVisible && (pointer || e.kind == K::Char))
        return; // the overlay takes the input meant for the controls beneath it
    switch (e.kind) {
    case K::MouseMove: {
        // Hover follows the pointer even during capture, while the move itself goes to the
        // capturing control.
        TControl* under = TargetAt({e.x, e.y});
        UpdateHover(under);
        TControl* target = FCapture ? FCapture : under;
        if (target && target->EffectivelyEnabled()) {
            const TPoint p = local(target);
            target->MouseMove(shift, p.X, p.Y);
        }
        break;
    }
    case K::MouseDown: {
        TControl* target = TargetAt({e.x, e.y});
        UpdateHover(target);
        if (!target || !target->EffectivelyEnabled())
            break;
        THandlerScope held(target);
        if (auto* win = dynamic_cast<TWinControl*>(target);
            win && win->TabStop() && win->CanFocus())
            SetActiveControl(win);
        if (target->ControlStyle().Contains(csCaptureMouse))
            SetCaptureControl(target);
        // A double-click press is not remembered, so its release cannot also produce a Click.
        FPressed = shift.Contains(ssDouble) ? nullptr : target;
        FPressedButton = button;
        const TPoint p = local(target);
        target->MouseDown(button, shift, p.X, p.Y);
        if (shift.Contains(ssDouble) && button == mbLeft &&
            target->ControlStyle().Contains(csDoubleClicks))
            target->DblClick();
        break;
    }
    case K::MouseUp: {
        TControl* under = TargetAt({e.x, e.y});
        // Capture is read before it is released, so the release still reaches the control that
        // held the pointer.
        TControl* target = FCapture ? FCapture : under;
        TControl* pressed = FPressed;
        FPressed = nullptr;
        if (FCapture)
            SetCaptureControl(nullptr);
        THandlerScope held(target);
        if (target && target->EffectivelyEnabled()) {
            const TPoint p = local(target);
            // Click needs a left press and a left release on the same control, with the release
            // inside its client rect; dragging out and releasing cancels the click.
            if (pressed == target && button == mbLeft && FPressedButton == mbLeft &&
                target->ControlStyle().Contains(csClickEvents) && target->ClientRect().Contains(p))
                target->Click();
            target->MouseUp(button, shift, p.X, p.Y);
        }
        // Hover is worked out again after the handlers, since Click or MouseUp may have changed
        // what lies under the pointer.
        UpdateHover(TargetAt({e.x, e.y}));
        break;
    }
    case K::MouseWheel: {
        // Wheel events bubble from the control under the pointer through its parents until one
        // reports them handled.
        for (TControl* c = TargetAt({e.x, e.y}); c; c = c->Parent())
            if (c->DoMouseWheel(shift, e.wheel, {e.x, e.y}))
                break;
        break;
    }
    case K::MouseLeave:
        // While a control holds the pointer, leaving the window keeps the hover so the drag can
        // continue outside.
        if (!FCapture)
            UpdateHover(nullptr);
        break;
    case K::KeyDown:
        DispatchKeyDown(e.key, shift);
        break;
    case K::KeyUp:
        DispatchKeyUp(e.key, shift);
        break;
    case K::Char: {
        // One KeyPress per character of the text.
        const std::string& t = e.text;
        // The loop has no step of its own, so it relies on DecodeUtf8 moving i past each character
        // it decodes.
        for (std::size_t i = 0; i < t.size();) {
            DispatchChar(DecodeUtf8(t, i));
        }
        break;
    }
    case K::CloseRequest:
        Close();
        break;
    case K::Resized:
        WindowResized(e.x, e.y);
        break;
    case K::Moved:
        // The base SetBounds is called directly so that a move reported by the window system is
        // not sent back to the window.
        TWinControl::SetBounds(e.x, e.y, Width(), Height());
        NoteNormalBounds();
        break;
    case K::StateChanged:
        FWindowState = WindowState();
        Invalidate();
        break;
    case K::FocusIn:
        Perform(WM_ACTIVATE, WA_ACTIVE);
        break;
    case K::FocusOut:
        Perform(WM_ACTIVATE, WA_INACTIVE);
        break;
    case K::Expose:
        Invalidate();
        break;
    case K::Wake:
    case K::Quit:
        break;
    }
}

void TCustomForm::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
}

// Runs the form first (always with KeyPreview, or when it is itself the target), then the active
// control. Either one can set key to 0 to stop the key going further.
void TCustomForm::DispatchKeyDown(std::uint16_t key, TShiftState shift)
{
    if (FOverlayVisible)
        return;
    THandlerScope held(FActiveControl);
    if (FKeyPreview || !FActiveControl || FActiveControl == this)
        KeyDown(key, shift);
    if (key && FActiveControl && FActiveControl != this)
        FActiveControl->KeyDown(key, shift);
    if (!key || DialogKey(key, shift))
        return;
    // Enter and Escape that no default or cancel button took arrive as characters too, as the
    // window system's key translation gives them (text input sends no character for them).
    if ((key == VK_RETURN || key == VK_ESCAPE) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt))
        DispatchChar(key == VK_RETURN ? 13 : 27);
}

// With KeyPreview the form sees each character before the active control; without it, the form
// gets characters only when there is no other active control.
void TCustomForm::DispatchChar(char32_t ch)
{
    if (FKeyPreview)
        KeyPress(ch);
    if (ch && FActiveControl && FActiveControl != this)
        FActiveControl->KeyPress(ch);
    else if (ch && !FKeyPreview)
        KeyPress(ch);
}

void TCustomForm::DispatchKeyUp(std::uint16_t key, TShiftState shift)
{
    if (FOverlayVisible)
        return;
    THandlerScope held(FActiveControl);
    if (FKeyPreview || !FActiveControl || FActiveControl == this)
        KeyUp(key, shift);
    if (key && FActiveControl && FActiveControl != this)
        FActiveControl->KeyUp(key, shift);
}

bool TCustomForm::DialogKey(std::uint16_t key, TShiftState shift)
{
    // Shift+Tab moves backwards; with Ctrl or Alt held, Tab is left for the controls.
    if (key == VK_TAB && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
        SelectNext(!shift.Contains(ssShift));
        return true;
    }
    if (key != VK_RETURN && key != VK_ESCAPE)
        return false;
    // The focused control may take the key itself (a focused button clicks on Enter). The
    // shift state travels in LParam so that buttons can refuse modified keys.
    TMessage m{CM_DIALOGKEY, key, static_cast<std::intptr_t>(shift.Bits()), 0};
    if (FActiveControl && FActiveControl != this) {
        FActiveControl->WndProc(m);
        if (m.Result)
            return true;
    }
    // When the focused control does not take the key, it is broadcast so that a default or cancel
    // button elsewhere can take it.
    Broadcast(m);
    return m.Result != 0;
}

void TCustomForm::WndProc(TMessage& message)
{
    if (message.Msg == WM_NCLBUTTONDOWN && message.WParam == HTCAPTION) {
        BeginWindowMove();
        return;
    }
    if (message.Msg == WM_CLOSE) {
        Close();
        return;
    }
    TWinControl::WndProc(message);
    // The base WndProc runs before the activation state is stored and the handlers are fired.
    if (message.Msg == WM_ACTIVATE) {
        FActive = message.WParam != WA_INACTIVE;
        if (FTitleBar->Control())
            FTitleBar->Control()->Invalidate();
        TNotifyEvent& handler = message.WParam == WA_INACTIVE ? OnDeactivate : OnActivate;
        if (handler)
            handler(this);
    }
}

} // namespace platform

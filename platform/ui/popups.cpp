// Popup windows and hints. A popup window never takes the focus (X11 menus are
// override-redirect windows), so the keys of the program reach it through here, and it closes
// the way a menu does: at a press anywhere else in the program or when the program loses the
// focus. Hints are popups too, shown after the pointer has rested on a control.

#include <algorithm>

#include "platform/core/timer.h"
#include "platform/ui/forms.h"
#include "platform/ui/hint_window.h"

namespace platform {

namespace {

bool IsKeyEvent(backend::Event::Kind k)
{
    using K = backend::Event::Kind;
    return k == K::KeyDown || k == K::KeyUp || k == K::Char;
}

bool ShowsHint(const TControl* c)
{
    // Setting ShowHint on a control shows its hints whatever its parent says.
    for (; c; c = c->Parent()) {
        if (c->ShowHint())
            return true;
        if (!c->ParentShowHint())
            return false;
    }
    return false;
}

} // namespace

void TApplication::PopupShown(TCustomForm* form)
{
    FPopups.erase(std::remove(FPopups.begin(), FPopups.end(), form), FPopups.end());
    FPopups.push_back(form);
}

void TApplication::PopupHidden(TCustomForm* form)
{
    FPopups.erase(std::remove(FPopups.begin(), FPopups.end(), form), FPopups.end());
}

void TApplication::ClosePopups()
{
    // Closing one may close others (a menu takes its sub-menus along).
    while (!FPopups.empty()) {
        TCustomForm* top = FPopups.back();
        const std::size_t before = FPopups.size();
        AppCore().RunHandler([&] { top->Close(); });
        if (FPopups.size() == before && FPopups.back() == top)
            PopupHidden(top); // it refused to close; stop routing to it anyway
    }
}

void TApplication::RouteEvent(const backend::Event& e)
{
    using K = backend::Event::Kind;
    TCustomForm* form = FindForm(e.window);
    const bool toPopup = form && form->PopupWindow();
    if (e.kind == K::MouseDown || IsKeyEvent(e.kind))
        CancelHint();
    if (!FPopups.empty()) {
        // Keys go to the newest popup, whichever window the window system gave them to.
        if (IsKeyEvent(e.kind)) {
            TCustomForm* top = FPopups.back();
            AppCore().RunHandler([&] { top->HandleEvent(e); });
            return;
        }
        if (e.kind == K::MouseDown && !toPopup)
            ClosePopups();
    }
    if (e.kind == K::FocusIn)
        FFocusWindow = e.window;
    else if (e.kind == K::FocusOut && FFocusWindow == e.window)
        FFocusWindow = 0;
    if (form)
        AppCore().RunHandler([&] { form->HandleEvent(e); });
    if (e.kind == K::FocusOut && FFocusWindow == 0 && !FPopups.empty()) {
        // The focus may be moving to another window of ours; decide once that has arrived.
        AppCore().Post([this] {
            if (FFocusWindow == 0)
                ClosePopups();
        });
    }
}

// ---- Hints ----------------------------------------------------------------------------------

void TApplication::SetHintWindowClass(std::function<THintWindow*(TComponent*)> make)
{
    CancelHint();
    FHintWindowClass = std::move(make);
    if (FHintWindow) {
        THintWindow* old = FHintWindow;
        FHintWindow = nullptr;
        old->Free();
    }
}

void TApplication::CancelHint()
{
    FHintControl = nullptr;
    FHintShown = false;
    if (FHintTimer)
        FHintTimer->SetEnabled(false);
    if (FHintWindow && FHintWindow->WindowVisible())
        FHintWindow->Hide();
}

void TApplication::HintMouseMoved(TControl* control)
{
    if (control == FHintControl)
        return;
    if (FHintWindow && control && control->GetParentForm() == FHintWindow)
        return;
    CancelHint();
    if (!ShowHint || !control || control->Hint().empty() || !ShowsHint(control))
        return;
    FHintControl = control;
    if (!FHintTimer) {
        FHintTimer = std::make_unique<TTimer>(nullptr);
        FHintTimer->OnTimer = [this](TObject*) { HintTimerFired(); };
    }
    FHintTimer->SetEnabled(false);
    FHintTimer->SetInterval(HintPause);
    FHintTimer->SetEnabled(true);
}

void TApplication::HintTimerFired()
{
    if (!FHintControl) {
        FHintTimer->SetEnabled(false);
        return;
    }
    if (FHintShown) {
        CancelHint(); // shown long enough
        return;
    }
    ShowHintNow();
    FHintTimer->SetEnabled(false);
    if (FHintShown && HintHidePause > 0) {
        FHintTimer->SetInterval(HintHidePause);
        FHintTimer->SetEnabled(true);
    }
}

void TApplication::ShowHintNow()
{
    if (!FHintWindow) {
        FHintWindow = FHintWindowClass ? FHintWindowClass(Root()) : new THintWindow(Root());
        if (!FHintWindow)
            return;
    }
    const std::string hint = FHintControl->Hint();
    TRect r = FHintWindow->CalcHintRect(HintMaxWidth, hint, nullptr);
    const TPoint cursor = Screen().CursorPos();
    const TRect work = Screen().WorkAreaRect();
    // Below the pointer, kept on the work area.
    int left = cursor.X, top = cursor.Y + 20;
    left = std::max(work.Left, std::min(left, work.Right - r.Width()));
    if (top + r.Height() > work.Bottom)
        top = cursor.Y - r.Height() - 4;
    top = std::max(work.Top, top);
    FHintWindow->ActivateHint(Rect(left, top, left + r.Width(), top + r.Height()), hint);
    FHintShown = true;
}

} // namespace platform

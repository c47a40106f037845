/*
 * Ties the forms to the window backend and the event loop. UiEventSource waits for backend events
 * and hands each one to TApplication. TApplication keeps the live forms, popups, main form and
 * hint window, and drops its references to a form when that form is removed. Message boxes ask an
 * optional hook first, then either print a line or show a real form. TScreen reads screen and
 * monitor geometry from the current backend.
 */
#include "platform/ui/forms.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/timer.h"
#include "platform/sys/desktop_settings.h"
#include "platform/ui/backends/headless/headless_backend.h"
#include "platform/ui/hint_window.h"

namespace platform {

namespace {

// A function-local static, so the hook exists on first use; it stays empty until SetMessageBoxHook
// sets one.
TMessageBoxHook& MessageBoxHook()
{
    static TMessageBoxHook hook;
    return hook;
}

// Routes the backend's input to the forms; the loop waits in the backend.
class UiEventSource final : public IEventSource {
public:
    bool WaitAndDispatch(std::optional<std::chrono::milliseconds> timeout) override
    {
        std::vector<backend::Event> events;
        // The timeout is capped at 2^30 ms so it fits an int; no timeout becomes -1, a wait
        // without limit.
        const int ms =
            timeout
                ? static_cast<int>(std::min<std::int64_t>(timeout->count(), std::int64_t(1) << 30))
                : -1;
        backend::Current().WaitEvents(ms, events);
        return Dispatch(events);
    }
    bool DispatchPending() override
    {
        std::vector<backend::Event> events;
        backend::Current().WaitEvents(0, events);
        return Dispatch(events);
    }
    void Wake() override { backend::Current().Wake(); }

private:
    static bool Dispatch(const std::vector<backend::Event>& events)
    {
        // Returns true when at least one event other than Wake came, so a wake alone counts as
        // nothing dispatched.
        bool any = false;
        for (const auto& e : events) {
            if (e.kind == backend::Event::Kind::Wake)
                continue;
            any = true;
            if (e.kind == backend::Event::Kind::Quit) {
                // Ending the session closes the main form, so its closing steps still run.
                if (TCustomForm* main = Application().MainForm(); main && main->WindowVisible())
                    AppCore().RunHandler([&] { main->Close(); });
                else
                    Application().Terminate();
                continue;
            }
            Application().RouteEvent(e);
        }
        return any;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication() : FRoot(std::make_unique<TComponent>(nullptr))
{
    // A desktop that changed its colours tells every form, the way the system broadcasts the
    // colourisation change. Delivered from the loop, to the forms that exist by then.
    SetDesktopChangeListener([] {
        // The listener only posts, so the forms are told later from the loop.
        TApplicationCore::Post([] {
            TApplication& app = Application();
            // The list is copied because handling the message may create or free forms; each form
            // is checked against the live list before Perform, so one freed meanwhile is skipped.
            const std::vector<TCustomForm*> forms = app.Forms();
            for (TCustomForm* form : forms) {
                const auto& live = app.Forms();
                if (std::find(live.begin(), live.end(), form) != live.end())
                    form->Perform(WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
            }
        });
    });
}

TApplication::~TApplication()
{
    // The listener is cleared first so no change is posted to an application that is going away.
    SetDesktopChangeListener(nullptr);
    // Forms go while the backend still exists.
    FRoot.reset();
    // The loop ends only if deleting a form takes it out of FForms, as RemoveForm does.
    while (!FForms.empty())
        delete FForms.back();
}

TApplication& Application()
{
    // Never destroyed: forms may outlive static destruction order otherwise.
    static TApplication* app = new TApplication();
    return *app;
}

void TApplication::Initialize() {}

void TApplication::AfterCreateForm(TCustomForm* form) { form->DoCreate(); }

void TApplication::AddForm(TCustomForm* form) { FForms.push_back(form); }

void TApplication::RemoveForm(TCustomForm* form)
{
    // Every occurrence is removed; a form that is not listed is ignored.
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    FPopups.erase(std::remove(FPopups.begin(), FPopups.end(), form), FPopups.end());
    // A hint shown for this form or one of its controls is cancelled, so it does not point at a
    // freed form.
    if (FHintControl && (FHintControl == form || FHintControl->GetParentForm() == form))
        CancelHint();
    if (static_cast<TCustomForm*>(FHintWindow) == form)
        FHintWindow = nullptr;
    if (FMainForm == form)
        FMainForm = nullptr;
}

TCustomForm* TApplication::FindForm(std::uint32_t windowId) const
{
    for (TCustomForm* f : FForms)
        if (f->FWindow && f->FWindow->Id() == windowId)
            return f;
    return nullptr;
}

void TApplication::Run()
{
    // A program that ended while it was starting (its main form gave up in OnCreate) never
    // shows the window it gave up on.
    if (Terminated())
        return;
    // The main form is shown only if it is not visible yet.
    if (FMainForm && !FMainForm->WindowVisible())
        FMainForm->Show();
    TApplicationCore::Run();
}

void TApplication::Minimize()
{
    if (FMainForm)
        FMainForm->SetWindowState(wsMinimized);
}

void TApplication::Restore()
{
    if (FMainForm)
        FMainForm->SetWindowState(wsNormal);
}

void TApplication::Idle()
{
    // A copy, because painting may create or close forms.
    for (TCustomForm* f : std::vector<TCustomForm*>(FForms))
        f->PaintDirty();
}

void SetMessageBoxHook(TMessageBoxHook hook) { MessageBoxHook() = std::move(hook); }

std::optional<int> MessageBoxHookAnswer(const std::string& text, const std::string& caption)
{
    // With no hook set, nullopt lets the caller choose the answer.
    if (!MessageBoxHook())
        return std::nullopt;
    return MessageBoxHook()(text, caption);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    if (const auto answer = MessageBoxHookAnswer(text, caption))
        return *answer;
    // Without a screen to show it on, a message box answers OK (the text stays readable).
    if (backend::Headless() || !backend::Started()) {
        // The line is printed only when no backend has started and none was asked for by name; an
        // explicit headless run stays silent.
        if (!backend::Started() && !std::getenv("PLATFORM_UI_BACKEND"))
            std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return IDOK;
    }
    return ShowMessageForm(text, caption, flags);
}

void TApplication::ShowException(const std::exception& E)
{
    // An Exception shows its Message() and any other std::exception its what(); FLastError keeps
    // what() either way, and FErrorBoxes counts the boxes.
    const auto* ex = dynamic_cast<const Exception*>(&E);
    FLastError = E.what();
    ++FErrorBoxes;
    std::string caption = Title.empty() ? "Error" : Title;
    MessageBox(ex ? ex->Message() : std::string(E.what()), caption, MB_OK | MB_ICONERROR);
}

void TApplication::ConnectEventSource()
{
    // The event source is made once and reused on later calls.
    if (!FSource)
        FSource = std::make_shared<UiEventSource>();
    TApplicationCore::SetEventSource(FSource);
}

// ---------------------------------------------------------------------------------------------
// Screen

TScreen& Screen()
{
    static TScreen screen;
    return screen;
}

int TScreen::Width() const { return backend::Current().ScreenRect().Width(); }
int TScreen::Height() const { return backend::Current().ScreenRect().Height(); }
TRect TScreen::DesktopRect() const
{
    TRect all{};
    // Folds every monitor into one rectangle that covers them all.
    for (const TRect& m : backend::Current().Monitors())
        all = Union(all, m);
    return all;
}
// The work area is the backend's primary screen rectangle; nothing is taken away for panels.
TRect TScreen::WorkAreaRect() const { return backend::Current().ScreenRect(); }
int TScreen::MonitorCount() const { return static_cast<int>(backend::Current().Monitors().size()); }
TRect TScreen::MonitorRect(int index) const
{
    const auto all = backend::Current().Monitors();
    // An index out of range gives an empty rectangle instead of failing.
    return index >= 0 && index < static_cast<int>(all.size()) ? all[index] : TRect{};
}
TPoint TScreen::CursorPos() const { return backend::Current().CursorPos(); }

} // namespace platform

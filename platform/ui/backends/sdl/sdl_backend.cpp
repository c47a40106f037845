#include "platform/ui/backends/sdl/sdl_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include <malloc.h>

#include "platform/core/exceptions.h"
#include "platform/ui/backends/sdl/x11_frames.h"
#include "platform/ui/backends/sdl/x11_popup_shape.h"
#include "platform/ui/backends/sdl/x11_resources.h"
#include "platform/ui/backends/sdl/x11_window_manager.h"
#include "platform/ui/display_scale.h"
#include "platform/ui/keys.h"
#include "platform/ui/x11_capture.h"

namespace platform::backend {

namespace {

// Everything above this backend is in logical pixels; SDL and X11 work in device pixels.
int ToDevice(int v, double s) { return s == 1.0 ? v : int(std::lround(v * s)); }
int ToLogical(int v, double s) { return s == 1.0 ? v : int(std::lround(v / s)); }
// A pointer's device pixel lies inside one logical pixel.
int PointToLogical(int v, double s) { return s == 1.0 ? v : int(std::floor(v / s)); }
TRect RectToLogical(const SDL_Rect& r, double s)
{
    return {ToLogical(r.x, s), ToLogical(r.y, s), ToLogical(r.x + r.w, s), ToLogical(r.y + r.h, s)};
}

} // namespace

class SdlWindow final : public Window {
public:
    SdlWindow(SdlBackend& owner, const WindowParams& params) : owner_(owner)
    {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (params.borderless)
            flags |= SDL_WINDOW_BORDERLESS;
        if (params.resizable)
            flags |= SDL_WINDOW_RESIZABLE;
        if (params.popup)
            flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_POPUP_MENU;
        const TRect& b = params.bounds;
        {
            x11::TranslucentVisualScope translucent(params.shaped);
            window_ =
                SDL_CreateWindow(params.title.c_str(), Dev(b.Left), Dev(b.Top),
                                 std::max(1, Dev(b.Width())), std::max(1, Dev(b.Height())), flags);
        }
        if (!window_)
            throw Exception(std::string("Cannot create a window: ") + SDL_GetError());
        shape_ = x11::PopupShape::ForWindow(window_, params.shaped, params.shadow);
        id_ = SDL_GetWindowID(window_);
        bounds_ = b;
        resizable_ = params.resizable;
        borderless_ = wantBorderless_ = params.borderless || params.popup;
        owner_.windows_[id_] = this;
        if (!WindowClass().empty())
            x11::SetWindowClass(window_, WindowClass());
    }

    ~SdlWindow() override
    {
        if (owner_.moving_ == this)
            owner_.moving_ = nullptr;
        owner_.windows_.erase(id_);
        // A window closed by a press (a dialog's button) may have that press's release still
        // unread on the display connection. SDL drops the events of a window it no longer
        // knows and would then hold the button down, swallowing the next press; so the queue is
        // read first (nothing else of ours runs: the events are only queued).
        if (SDL_GetMouseState(nullptr, nullptr) != 0) {
            SDL_SetWindowHitTest(window_, nullptr, nullptr);
            SDL_PumpEvents();
        }
        frames_.reset();
        SDL_DestroyWindow(window_);
    }

    std::uint32_t Id() const override { return id_; }
    void SetTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
    void Show(bool visible) override
    {
        if (visible) {
            ApplyBorder();
            SDL_ShowWindow(window_);
            // Window managers may place a window themselves; the form's bounds win.
            SDL_SetWindowPosition(window_, Dev(bounds_.Left), Dev(bounds_.Top));
        } else {
            SDL_HideWindow(window_);
        }
    }
    bool Visible() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0; }
    void SetBounds(const TRect& bounds) override
    {
        bounds_ = bounds;
        SDL_SetWindowPosition(window_, Dev(bounds.Left), Dev(bounds.Top));
        SDL_SetWindowSize(window_, std::max(1, Dev(bounds.Width())),
                          std::max(1, Dev(bounds.Height())));
    }
    TRect Bounds() const override { return bounds_; }
    // Taken when the program next waits for input: a form that switches its border and its
    // custom title bar one after the other (full screen and back) would otherwise be framed for
    // a moment, and the window manager would move it by its frame on each round trip.
    void SetBorderless(bool borderless) override { wantBorderless_ = borderless; }
    void ApplyBorder()
    {
        if (wantBorderless_ == borderless_)
            return;
        borderless_ = wantBorderless_;
        SDL_SetWindowBordered(window_, borderless_ ? SDL_FALSE : SDL_TRUE);
        // A manager keeps the frame where it was: the client moves by the frame's size.
        SDL_SetWindowPosition(window_, Dev(bounds_.Left), Dev(bounds_.Top));
    }
    void SetResizable(bool resizable) override
    {
        resizable_ = resizable;
        SDL_SetWindowResizable(window_, resizable ? SDL_TRUE : SDL_FALSE);
    }
    void SetMinimumSize(std::int32_t width, std::int32_t height) override
    {
        SDL_SetWindowMinimumSize(window_, std::max(1, Dev(width)), std::max(1, Dev(height)));
    }
    void SetOpacity(std::uint8_t alpha) override { SDL_SetWindowOpacity(window_, alpha / 255.0f); }
    void SetState(WindowState state) override
    {
        if (!owner_.WindowManagerPresent()) {
            KeepStateAlone(state);
            return;
        }
        switch (state) {
        case WindowState::Minimized:
            SDL_MinimizeWindow(window_);
            break;
        case WindowState::Maximized:
            SDL_MaximizeWindow(window_);
            break;
        case WindowState::Normal:
            SDL_RestoreWindow(window_);
            break;
        }
        state_ = state;
    }
    WindowState State() const override { return state_; }
    void SetCursor(CursorKind cursor) override
    {
        if (SDL_Cursor* c = owner_.Cursor(cursor))
            SDL_SetCursor(c);
    }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    void Raise() override { SDL_RaiseWindow(window_); }
    void Activate() override
    {
        SDL_RaiseWindow(window_);
        // A manager gives the focus on the raise request; without one it would stay with the
        // window that had it, or nobody once that window is gone.
        if (!owner_.WindowManagerPresent())
            SDL_SetWindowInputFocus(window_);
    }
    void SetOwner(Window* owner) override
    {
        auto* o = dynamic_cast<SdlWindow*>(owner);
        x11::SetDialogOwner(window_, o ? o->window_ : nullptr);
    }
    void BeginMove() override
    {
        int gx = 0, gy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        // Where a manager runs it moves the window, as it does for a hit-tested caption; a
        // move of our own would fight its idea of where the window is.
        if (owner_.WindowManagerPresent() && x11::HandMoveToManager(window_, gx, gy)) {
            movedByManager_ = true;
            return;
        }
        owner_.moving_ = this;
        owner_.moveGrab_ = {PointToLogical(gx, owner_.Scale()) - bounds_.Left,
                            PointToLogical(gy, owner_.Scale()) - bounds_.Top};
        SDL_CaptureMouse(SDL_TRUE);
    }
    void CaptureMouse(bool capture) override { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }
    void SetHitTest(std::function<HitArea(TPoint)> test) override
    {
        hitTest_ = std::move(test);
        SDL_SetWindowHitTest(window_, hitTest_ ? &SdlWindow::HitTestThunk : nullptr, this);
    }
    void Present(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                 std::int32_t stride, const TRect& changed) override
    {
        if (shape_)
            shape_->FrameShown(pixels, width, height, stride);
        if (!framesTried_) {
            framesTried_ = true;
            frames_ = x11::FramePresenter::ForWindow(window_);
        }
        if (frames_) {
            frames_->Present(pixels, width, height, stride, changed);
            owner_.NoteFramePresented();
            return;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface)
            return;
        const int w = std::min(width, surface->w);
        const int h = std::min(height, surface->h);
        SDL_LockSurface(surface);
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, pixels, stride, surface->format->format,
                          surface->pixels, surface->pitch);
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(window_);
        owner_.NoteFramePresented();
    }

    void NoteBounds(const TRect& bounds) { bounds_ = bounds; }
    // A window manager has been moving the window with the pointer; until the user acts again
    // we cannot know where it left it.
    void NoteMovedByManager() { movedByManager_ = true; }
    // Once the move is over: where the server has the window, when that is not where we
    // think it is.
    std::optional<TPoint> PlaceAfterManagerMove()
    {
        if (!movedByManager_)
            return std::nullopt;
        movedByManager_ = false;
        int x = 0, y = 0;
        if (!x11::RootPosition(window_, x, y))
            return std::nullopt;
        x = ToLogical(x, owner_.Scale());
        y = ToLogical(y, owner_.Scale());
        if (x == bounds_.Left && y == bounds_.Top)
            return std::nullopt;
        bounds_.Offset(x - bounds_.Left, y - bounds_.Top);
        return TPoint{x, y};
    }
    // Without a window manager nobody maximises or restores a window on request: the window
    // takes the screen and gives it back itself, and says so as a manager's would.
    void KeepStateAlone(WindowState state)
    {
        if (state == WindowState::Minimized) {
            SDL_MinimizeWindow(window_);
            state_ = state;
            return;
        }
        if (state == state_)
            return;
        if (state_ == WindowState::Normal)
            normalBounds_ = bounds_;
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        SDL_Rect screen{0, 0, 0, 0};
        SDL_GetDisplayBounds(display, &screen);
        const TRect target =
            state == WindowState::Maximized ? RectToLogical(screen, owner_.Scale()) : normalBounds_;
        state_ = state;
        if (target != bounds_)
            SetBounds(target);
        Event e;
        e.kind = Event::Kind::StateChanged;
        e.window = id_;
        owner_.injected_.push_back(std::move(e));
    }
    void NoteState(WindowState state) { state_ = state; }
    bool Enabled() const { return enabled_; }
    SDL_Window* Handle() const { return window_; }

private:
    int Dev(int v) const { return ToDevice(v, owner_.Scale()); }

    static SDL_HitTestResult HitTestThunk(SDL_Window*, const SDL_Point* p, void* data)
    {
        auto* self = static_cast<SdlWindow*>(data);
        // The owner of a modal dialog is neither dragged nor resized.
        if (!self->enabled_)
            return SDL_HITTEST_NORMAL;
        const double s = self->owner_.Scale();
        const HitArea area = self->hitTest_({PointToLogical(p->x, s), PointToLogical(p->y, s)});
        // Without a window manager nobody acts on a drag or resize request: the press goes to
        // the form instead, which moves the window itself.
        if (area != HitArea::Client && !self->owner_.WindowManagerPresent())
            return SDL_HITTEST_NORMAL;
        switch (area) {
        case HitArea::Caption:
            return SDL_HITTEST_DRAGGABLE;
        case HitArea::Left:
            return SDL_HITTEST_RESIZE_LEFT;
        case HitArea::Right:
            return SDL_HITTEST_RESIZE_RIGHT;
        case HitArea::Top:
            return SDL_HITTEST_RESIZE_TOP;
        case HitArea::Bottom:
            return SDL_HITTEST_RESIZE_BOTTOM;
        case HitArea::TopLeft:
            return SDL_HITTEST_RESIZE_TOPLEFT;
        case HitArea::TopRight:
            return SDL_HITTEST_RESIZE_TOPRIGHT;
        case HitArea::BottomLeft:
            return SDL_HITTEST_RESIZE_BOTTOMLEFT;
        case HitArea::BottomRight:
            return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
        case HitArea::Client:
            break;
        }
        return SDL_HITTEST_NORMAL;
    }

    SdlBackend& owner_;
    SDL_Window* window_ = nullptr;
    std::uint32_t id_ = 0;
    TRect bounds_;
    TRect normalBounds_;
    bool borderless_ = false;
    bool wantBorderless_ = false;
    bool movedByManager_ = false;
    bool resizable_ = true;
    bool enabled_ = true;
    WindowState state_ = WindowState::Normal;
    std::function<HitArea(TPoint)> hitTest_;
    std::unique_ptr<x11::FramePresenter> frames_;
    bool framesTried_ = false;
    std::unique_ptr<x11::PopupShape> shape_;
};

namespace {

std::uint16_t ShiftFromSdl(Uint16 mod, Uint32 buttons)
{
    std::uint16_t s = 0;
    if (mod & KMOD_SHIFT)
        s |= kShift;
    if (mod & KMOD_ALT)
        s |= kAlt;
    if (mod & KMOD_CTRL)
        s |= kCtrl;
    if (buttons & SDL_BUTTON_LMASK)
        s |= kLeft;
    if (buttons & SDL_BUTTON_RMASK)
        s |= kRight;
    if (buttons & SDL_BUTTON_MMASK)
        s |= kMiddle;
    return s;
}

std::uint16_t VirtualKey(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<std::uint16_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<std::uint16_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<std::uint16_t>(VK_F1 + (key - SDLK_F1));
    switch (key) {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    default:
        return 0;
    }
}

MouseButton ButtonFromSdl(Uint8 b)
{
    if (b == SDL_BUTTON_RIGHT)
        return MouseButton::Right;
    if (b == SDL_BUTTON_MIDDLE)
        return MouseButton::Middle;
    return MouseButton::Left;
}

} // namespace

SdlBackend::SdlBackend()
{
    // Every frame is drawn in memory by cairo; a GL texture behind the window surface would only
    // load a GL driver (on X11 often the software one, tens of MB and hundreds of ms) to copy it.
    // A plain hint: SDL_FRAMEBUFFER_ACCELERATION in the environment still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Closing windows is the forms' business; SDL_QUIT then only means a signal or logout.
    SDL_SetHint("SDL_QUIT_ON_LAST_WINDOW_CLOSE", "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw Exception(std::string("Cannot open a display (") + SDL_GetError() +
                        "); set PLATFORM_UI_BACKEND=headless to run without one");
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
        x11::EndProgramWhenDisplayIsLost();
    wakeEvent_ = SDL_RegisterEvents(1);
    SDL_StartTextInput();
}

SdlBackend::~SdlBackend()
{
    if (x11::DisplayLost())
        return;
    for (auto& [kind, cursor] : cursors_)
        SDL_FreeCursor(cursor);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlBackend::WindowManagerPresent()
{
    const std::uint64_t now = SDL_GetTicks64();
    if (wmCheckedAt_ == 0 || now - wmCheckedAt_ >= 2000) {
        wmCheckedAt_ = now;
        const char* driver = SDL_GetCurrentVideoDriver();
        wmPresent_ =
            !driver || std::strcmp(driver, "x11") != 0 || x11::WindowManagerRunning(std::string());
    }
    return wmPresent_;
}

void SdlBackend::NoteFramePresented()
{
    if (firstFrameReported_)
        return;
    firstFrameReported_ = true;
    if (std::getenv("PLATFORM_REPORT_FIRST_FRAME")) {
        // For start-up measurements: the wall clock, comparable with a time taken before exec.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(stderr, "first-frame-ns %lld\n",
                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stderr);
    }
    // Start-up is over: hand back what its decoders and worker threads freed; glibc keeps it
    // in per-thread arenas otherwise, megabytes the program never reuses.
    malloc_trim(0);
}

std::unique_ptr<Window> SdlBackend::CreateWindow(const WindowParams& params)
{
    return std::make_unique<SdlWindow>(*this, params);
}

double SdlBackend::Scale() const
{
    if (scale_ == 0.0)
        scale_ = DisplayScale();
    return scale_;
}

std::optional<double> SdlBackend::ResourceDpi() const { return x11::DisplayXftDpi(); }

TRect SdlBackend::ScreenRect() const
{
    SDL_Rect r{0, 0, 1024, 768};
    SDL_GetDisplayBounds(0, &r);
    return RectToLogical(r, Scale());
}

std::vector<TRect> SdlBackend::Monitors() const
{
    std::vector<TRect> all;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0)
            all.push_back(RectToLogical(r, Scale()));
    }
    if (all.empty())
        all.push_back(ScreenRect());
    return all;
}

TPoint SdlBackend::CursorPos() const
{
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return {PointToLogical(x, Scale()), PointToLogical(y, Scale())};
}

bool SdlBackend::WaitEvents(std::int32_t timeoutMs, std::vector<Event>& out)
{
    for (auto& [id, w] : windows_)
        w->ApplyBorder();
    const std::size_t before = out.size();
    if (!injected_.empty()) {
        out.insert(out.end(), std::make_move_iterator(injected_.begin()),
                   std::make_move_iterator(injected_.end()));
        injected_.clear();
        timeoutMs = 0;
    }
    const bool injected = out.size() > before;
    SDL_Event e;
    const int got = timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs);
    if (!got)
        return injected;
    Translate(e, out);
    while (SDL_PollEvent(&e))
        Translate(e, out);
    NoteManagerMoves(out, before);
    NoteSilentMoves(out);
    return true;
}

void SdlBackend::NoteManagerMoves(std::vector<Event>& out, std::size_t first)
{
    // The manager holds the pointer while it moves a window, so a press, a motion or a key
    // that reaches us comes after the move; it is handled where the window now is. (A release
    // may be the one queued when a move was handed over.)
    using K = Event::Kind;
    const bool acted = std::any_of(out.begin() + first, out.end(), [](const Event& e) {
        return e.kind == K::MouseDown || e.kind == K::MouseMove || e.kind == K::KeyDown ||
               e.kind == K::KeyUp || e.kind == K::MouseWheel;
    });
    if (!acted)
        return;
    std::vector<Event> moves;
    for (auto& [id, w] : windows_)
        if (const std::optional<TPoint> at = w->PlaceAfterManagerMove()) {
            Event ev;
            ev.kind = K::Moved;
            ev.window = id;
            ev.x = at->X;
            ev.y = at->Y;
            moves.push_back(std::move(ev));
        }
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(first),
               std::make_move_iterator(moves.begin()), std::make_move_iterator(moves.end()));
}

void SdlBackend::NoteSilentMoves(std::vector<Event>& out)
{
    // SDL waits for a window to settle after showing or moving it, and a move the window system
    // makes meanwhile (a window manager placing it, a user's drag) is taken in without an event.
    for (auto& [id, w] : windows_) {
        if (!w->Visible() || w == moving_)
            continue;
        int x = 0, y = 0;
        SDL_GetWindowPosition(w->Handle(), &x, &y);
        x = ToLogical(x, Scale());
        y = ToLogical(y, Scale());
        const TRect b = w->Bounds();
        if (x == b.Left && y == b.Top)
            continue;
        w->NoteBounds({x, y, x + b.Width(), y + b.Height()});
        Event ev;
        ev.kind = Event::Kind::Moved;
        ev.window = id;
        ev.x = x;
        ev.y = y;
        out.push_back(std::move(ev));
    }
}

void SdlBackend::Wake()
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
}

void SdlBackend::SetClipboardText(const std::string& text)
{
    // SDL keeps the selection and answers other programs' requests from its event loop.
    if (SDL_SetClipboardText(text.c_str()) != 0)
        Backend::SetClipboardText(text);
}

std::string SdlBackend::ClipboardText()
{
    if (!SDL_HasClipboardText())
        return {};
    char* text = SDL_GetClipboardText();
    if (!text)
        return {};
    std::string result(text);
    SDL_free(text);
    return result;
}

SDL_Cursor* SdlBackend::Cursor(CursorKind kind)
{
    auto it = cursors_.find(kind);
    if (it != cursors_.end())
        return it->second;
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (kind) {
    case CursorKind::Hand:
        id = SDL_SYSTEM_CURSOR_HAND;
        break;
    case CursorKind::Drag:
    case CursorKind::SizeAll:
        id = SDL_SYSTEM_CURSOR_SIZEALL;
        break;
    case CursorKind::IBeam:
        id = SDL_SYSTEM_CURSOR_IBEAM;
        break;
    case CursorKind::Wait:
        id = SDL_SYSTEM_CURSOR_WAIT;
        break;
    case CursorKind::SizeWE:
        id = SDL_SYSTEM_CURSOR_SIZEWE;
        break;
    case CursorKind::SizeNS:
        id = SDL_SYSTEM_CURSOR_SIZENS;
        break;
    case CursorKind::SizeNWSE:
        id = SDL_SYSTEM_CURSOR_SIZENWSE;
        break;
    case CursorKind::SizeNESW:
        id = SDL_SYSTEM_CURSOR_SIZENESW;
        break;
    case CursorKind::No:
        id = SDL_SYSTEM_CURSOR_NO;
        break;
    case CursorKind::Cross:
        id = SDL_SYSTEM_CURSOR_CROSSHAIR;
        break;
    default:
        break;
    }
    SDL_Cursor* cursor = SDL_CreateSystemCursor(id);
    cursors_[kind] = cursor;
    return cursor;
}

void SdlBackend::Translate(const SDL_Event& e, std::vector<Event>& out)
{
    Event ev;
    if (e.type == wakeEvent_) {
        ev.kind = Event::Kind::Wake;
        out.push_back(ev);
        return;
    }
    auto enabled = [&](std::uint32_t id) {
        auto it = windows_.find(id);
        return it != windows_.end() && it->second->Enabled();
    };
    switch (e.type) {
    case SDL_MOUSEMOTION: {
        if (moving_) {
            int gx = 0, gy = 0;
            TRect b = moving_->Bounds();
            auto under = windows_.find(e.motion.windowID);
            if (under != windows_.end() && !WindowManagerPresent()) {
                // Nobody sits between us and the server, so windows are where we put them; the
                // global pointer state is not kept current for synthetic input there.
                const TRect at = under->second->Bounds();
                gx = at.Left + PointToLogical(e.motion.x, Scale());
                gy = at.Top + PointToLogical(e.motion.y, Scale());
            } else {
                SDL_GetGlobalMouseState(&gx, &gy);
                gx = PointToLogical(gx, Scale());
                gy = PointToLogical(gy, Scale());
            }
            const TPoint origin{gx - moveGrab_.X, gy - moveGrab_.Y};
            if (origin.X == b.Left && origin.Y == b.Top)
                return;
            b.Offset(origin.X - b.Left, origin.Y - b.Top);
            moving_->SetBounds(b);
            // The form hears of it as of any move (its place is stored and restored from it).
            ev.kind = Event::Kind::Moved;
            ev.window = moving_->Id();
            ev.x = b.Left;
            ev.y = b.Top;
            break;
        }
        if (!enabled(e.motion.windowID))
            return;
        ev.kind = Event::Kind::MouseMove;
        ev.window = e.motion.windowID;
        ev.x = PointToLogical(e.motion.x, Scale());
        ev.y = PointToLogical(e.motion.y, Scale());
        ev.shift = ShiftFromSdl(SDL_GetModState(), e.motion.state);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (moving_ && e.type == SDL_MOUSEBUTTONUP) {
            moving_ = nullptr;
            SDL_CaptureMouse(SDL_FALSE);
            return;
        }
        if (!enabled(e.button.windowID))
            return;
        ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? Event::Kind::MouseDown : Event::Kind::MouseUp;
        ev.window = e.button.windowID;
        ev.x = PointToLogical(e.button.x, Scale());
        ev.y = PointToLogical(e.button.y, Scale());
        ev.button = ButtonFromSdl(e.button.button);
        ev.shift = ShiftFromSdl(SDL_GetModState(), SDL_GetMouseState(nullptr, nullptr));
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.clicks >= 2)
            ev.shift |= kDouble;
        break;
    }
    case SDL_MOUSEWHEEL:
        if (!enabled(e.wheel.windowID))
            return;
        ev.kind = Event::Kind::MouseWheel;
        ev.window = e.wheel.windowID;
        ev.wheel = e.wheel.y * 120;
        SDL_GetMouseState(&ev.x, &ev.y);
        ev.x = PointToLogical(ev.x, Scale());
        ev.y = PointToLogical(ev.y, Scale());
        ev.shift = ShiftFromSdl(SDL_GetModState(), 0);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!enabled(e.key.windowID))
            return;
        ev.kind = e.type == SDL_KEYDOWN ? Event::Kind::KeyDown : Event::Kind::KeyUp;
        ev.window = e.key.windowID;
        ev.key = VirtualKey(e.key.keysym.sym);
        ev.shift = ShiftFromSdl(e.key.keysym.mod, 0);
        if (ev.key == 0)
            return;
        break;
    case SDL_TEXTINPUT:
        if (!enabled(e.text.windowID))
            return;
        ev.kind = Event::Kind::Char;
        ev.window = e.text.windowID;
        ev.text = e.text.text;
        break;
    case SDL_WINDOWEVENT: {
        ev.window = e.window.windowID;
        auto it = windows_.find(ev.window);
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            ev.kind = Event::Kind::CloseRequest;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            ev.kind = Event::Kind::Resized;
            ev.x = ToLogical(e.window.data1, Scale());
            ev.y = ToLogical(e.window.data2, Scale());
            if (it != windows_.end()) {
                TRect b = it->second->Bounds();
                b.Right = b.Left + ev.x;
                b.Bottom = b.Top + ev.y;
                it->second->NoteBounds(b);
            }
            break;
        }
        case SDL_WINDOWEVENT_MOVED: {
            ev.kind = Event::Kind::Moved;
            ev.x = ToLogical(e.window.data1, Scale());
            ev.y = ToLogical(e.window.data2, Scale());
            if (it != windows_.end()) {
                TRect b = it->second->Bounds();
                b.Offset(ev.x - b.Left, ev.y - b.Top);
                it->second->NoteBounds(b);
            }
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            ev.kind = Event::Kind::StateChanged;
            if (it != windows_.end())
                it->second->NoteState(
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED   ? WindowState::Minimized
                    : e.window.event == SDL_WINDOWEVENT_MAXIMIZED ? WindowState::Maximized
                                                                  : WindowState::Normal);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            ev.kind = Event::Kind::MouseLeave;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            ev.kind = Event::Kind::FocusIn;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            ev.kind = Event::Kind::FocusOut;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            ev.kind = Event::Kind::Expose;
            break;
        case SDL_WINDOWEVENT_HIT_TEST:
            // The press went to the window manager as a caption drag or border resize.
            if (it != windows_.end())
                it->second->NoteMovedByManager();
            return;
        default:
            return;
        }
        break;
    }
    case SDL_QUIT:
        // Sent for SIGTERM/SIGINT too; closing the last window also raises it, but each
        // window's own close request has been handled by then.
        ev.kind = Event::Kind::Quit;
        break;
    default:
        return;
    }
    out.push_back(std::move(ev));
}

} // namespace platform::backend

#pragma once

// The window system as the control layer sees it. One interface, two backends: SDL2 for real
// windows, and an in-memory one for tests whose input is injected and whose pixels can be read.
// Controls and forms never include SDL; everything they need from a window system is here.
//
// Geometry: everything here is in logical pixels (display_scale.h): a backend on a scaled
// desktop converts window bounds, pointer positions and monitor rectangles at its edge. Only the
// frames a window is given are in device pixels, the display scale times the window's size.
// A window's bounds are its client area in screen pixels. Forms that draw their own
// title bar are borderless, and dialogs of this project have no system frame, so the outer and
// inner sizes agree; for framed windows the window manager adds its frame outside.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/types.h"

namespace platform::backend {

enum class MouseButton : std::uint8_t { Left, Right, Middle };

// Bit values of the VCL shift state, so TShiftState converts by a cast.
enum ShiftBits : std::uint16_t {
    kShift = 1 << 0,
    kAlt = 1 << 1,
    kCtrl = 1 << 2,
    kLeft = 1 << 3,
    kRight = 1 << 4,
    kMiddle = 1 << 5,
    kDouble = 1 << 6,
};

enum class CursorKind : std::uint8_t {
    Default,
    Arrow,
    Hand,
    Drag,
    IBeam,
    Wait,
    SizeAll,
    SizeWE,
    SizeNS,
    SizeNWSE,
    SizeNESW,
    No,
    Cross
};

enum class WindowState : std::uint8_t { Normal, Minimized, Maximized };

// What a point of a borderless window means to the window manager.
enum class HitArea : std::uint8_t {
    Client,
    Caption,
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

struct Event {
    enum class Kind : std::uint8_t {
        MouseDown,
        MouseUp,
        MouseMove,
        MouseWheel,
        MouseLeave,
        KeyDown,
        KeyUp,
        Char,
        CloseRequest,
        Resized,
        Moved,
        StateChanged,
        FocusIn,
        FocusOut,
        Expose,
        Quit, // the session or a signal asks the program to end
        Wake
    };
    Kind kind = Kind::Wake;
    std::uint32_t window = 0;
    std::int32_t x = 0; // client coordinates for pointer events, new size for Resized
    std::int32_t y = 0;
    MouseButton button = MouseButton::Left;
    std::uint16_t shift = 0; // ShiftBits
    std::uint16_t key = 0;   // virtual key code (VK_*) for key events
    std::int32_t wheel = 0;  // wheel delta, 120 per notch
    std::string text;        // UTF-8 text of a Char event
};

struct WindowParams {
    std::string title;
    TRect bounds{0, 0, 640, 480};
    bool borderless = false;
    bool resizable = true;
    bool popup = false; // stays on top, not on the taskbar (menus, tooltips)
    // The frame's alpha shapes the window: it is see-through where the alpha is 0 (per-pixel
    // alpha where the window system offers it, else a cut-out shape, else square).
    bool shaped = false;
    bool shadow = true; // the window system's drop shadow, where it draws one
    std::uint32_t owner = 0;
};

class Window {
public:
    virtual ~Window() = default;

    virtual std::uint32_t Id() const = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void Show(bool visible) = 0;
    virtual bool Visible() const = 0;
    virtual void SetBounds(const TRect& bounds) = 0;
    virtual TRect Bounds() const = 0;
    virtual void SetBorderless(bool borderless) = 0;
    virtual void SetResizable(bool resizable) = 0;
    virtual void SetMinimumSize(std::int32_t width, std::int32_t height) = 0;
    virtual void SetOpacity(std::uint8_t alpha) = 0;
    virtual void SetState(WindowState state) = 0;
    virtual WindowState State() const = 0;
    virtual void SetCursor(CursorKind cursor) = 0;
    virtual void SetEnabled(bool enabled) = 0; // a disabled window gets no input (modal owners)
    virtual void Raise() = 0;
    // Raises the window and gives it the keyboard focus (an owner once its dialog has closed:
    // without a window manager nobody else does).
    virtual void Activate() { Raise(); }
    // Before the window is shown: a dialog of `owner`, which a window manager keeps above it and
    // leaves off the task bar; nullptr makes it a window of its own again.
    virtual void SetOwner(Window* owner) { (void)owner; }
    // Starts moving the window with the pointer until the button is released (caption drag):
    // the window manager moves it where one runs, the backend itself elsewhere.
    virtual void BeginMove() = 0;
    virtual void CaptureMouse(bool capture) = 0;
    // For borderless windows: which parts drag or resize the window.
    virtual void SetHitTest(std::function<HitArea(TPoint)> test) = 0;
    // Shows a frame: premultiplied ARGB32 rows (cairo's layout), width x height, stride in bytes.
    // Only `changed` differs from the frame before (a backend may send just that part).
    virtual void Present(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                         std::int32_t stride, const TRect& changed) = 0;
};

// A picture of part of the desktop: opaque pixels 0x00RRGGBB (cairo's RGB24), row after row.
// Empty (0 x 0) when there is nothing to show.
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
    bool Empty() const { return width <= 0 || height <= 0; }
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual const char* Name() const = 0;
    virtual std::unique_ptr<Window> CreateWindow(const WindowParams& params) = 0;
    // The primary screen and every monitor, in screen pixels.
    virtual TRect ScreenRect() const = 0;
    virtual std::vector<TRect> Monitors() const { return {ScreenRect()}; }
    // The bounds of all monitors together; its top-left may lie left of or above 0.
    TRect VirtualScreenRect() const;

    // ---- The desktop as a picture (frosted-glass backdrops) ---------------------------------
    // By default these read the X11 server the program runs on; under Wayland (no way to read
    // other programs' pixels) they give empty pictures.

    // A copy of `area` of the screen, in screen pixels.
    virtual Picture CaptureScreen(const TRect& area);
    // The top-level window whose title is `title`, as shown; empty when there is none.
    virtual Picture CaptureWindow(const std::string& title);
    // The wallpaper laid over the virtual desktop, and in *stamp a value that changes whenever
    // the wallpaper does.
    virtual Picture Wallpaper(std::uint64_t* stamp);
    // The stamp alone, without reading the picture.
    virtual std::uint64_t WallpaperStamp();
    virtual TPoint CursorPos() const = 0;
    // The display's Xft.dpi resource, where it has one (a source of the display scale).
    virtual std::optional<double> ResourceDpi() const { return std::nullopt; }

    // ---- The clipboard (UTF-8 text) -----------------------------------------------------------
    // The system clipboard where the backend has one; otherwise a clipboard of this process.
    virtual void SetClipboardText(const std::string& text) { clipboard_ = text; }
    virtual std::string ClipboardText() { return clipboard_; }

    // Blocks until events arrive, Wake is called, or timeoutMs passes (-1: no limit). Appends
    // the events to out; returns false on timeout.
    virtual bool WaitEvents(std::int32_t timeoutMs, std::vector<Event>& out) = 0;
    // Thread-safe: makes a blocked WaitEvents return.
    virtual void Wake() = 0;

private:
    std::string clipboard_;
};

// The name that docks and task bars group the program's windows by, and that its desktop
// entry's StartupWMClass gives (X11 WM_CLASS); the executable's name when never set. Set it
// before the first window is made.
void SetWindowClass(const std::string& name);
const std::string& WindowClass();

// The backend chosen by PLATFORM_UI_BACKEND ("sdl" by default, "headless" on request).
// Throws platform::Exception with one clear line when no backend can start (no display).
Backend& Current();
// True once Current() has created a backend.
bool Started();
// Starts opening the display on a worker thread, for a program that knows it will show a
// window: connecting, the input method and the rest of the window system's start-up then
// overlap the program's own (fonts, forms, pictures). Current() takes the result and raises
// its error, if any, as it would have. Nothing for the headless backend, nor once started.
// Call it before other threads run, and after the last change to the environment.
void StartEarly();

} // namespace platform::backend

/*
 * Prepares X11 popups to show see-through parts. TranslucentVisualScope sets SDL's visual hint, so
 * a window SDL creates while the scope lives gets the 32-bit ARGB visual when a compositor runs.
 * PopupShape::ForWindow then may refuse the compositor's shadow and picks a method from the
 * window's real depth and the Shape extension. FrameShown turns each frame's alpha into a bounding
 * shape, but only for the Shape method.
 */
#include "platform/ui/backends/sdl/x11_popup_shape.h"

#include "platform/ui/backends/sdl/x11_handle.h"

#include <cstring>
#include <mutex>
#include <string>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace platform::x11 {

namespace {

// Any driver other than "x11", or no driver yet, counts as not X11.
bool OnX11()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

// A compositing manager owns _NET_WM_CM_S<screen>; without one a 32-bit window shows its
// see-through pixels as whatever the server leaves there.
unsigned long FindTranslucentVisual()
{
    // A separate short-lived connection is opened on DISPLAY, as no SDL window is at hand to
    // borrow one from.
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 0;
    const int screen = DefaultScreen(d);
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    unsigned long id = 0;
    XVisualInfo info{};
    // Zero unless a compositor owns the selection and the 32-bit TrueColor visual has the standard
    // ARGB masks.
    if (XGetSelectionOwner(d, XInternAtom(d, name.c_str(), False)) != None &&
        XMatchVisualInfo(d, screen, 32, TrueColor, &info) && info.red_mask == 0xFF0000 &&
        info.green_mask == 0x00FF00 && info.blue_mask == 0x0000FF)
        id = info.visualid;
    XCloseDisplay(d);
    return id;
}

unsigned long TranslucentVisualId()
{
    // call_once runs the server query once per process, even across threads. A zero result is
    // cached too, so a compositor started later is not seen.
    static std::once_flag once;
    static unsigned long id = 0;
    std::call_once(once, [] { id = FindTranslucentVisual(); });
    return id;
}

} // namespace

TranslucentVisualScope::TranslucentVisualScope(bool wanted)
{
    if (!wanted || !OnX11())
        return;
    if (const unsigned long id = TranslucentVisualId()) {
        // SDL reads this hint as a decimal visual id when it creates an X11 window; set_ tells the
        // destructor to clear it.
        SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(id).c_str());
        set_ = true;
    }
}

TranslucentVisualScope::~TranslucentVisualScope()
{
    if (set_)
        SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
}

std::unique_ptr<PopupShape> PopupShape::ForWindow(SDL_Window* sdlWindow, bool shaped, bool shadow)
{
    // A square popup that keeps its shadow needs nothing done.
    if (!shaped && shadow)
        return nullptr;
    const Handle handle = HandleOf(sdlWindow);
    if (!handle)
        return nullptr;
    Display* d = handle.display;
    const Window window = handle.window;
    if (!shadow) {
        const long none = 0;
        // Writes _COMPTON_SHADOW as a single 32-bit CARDINAL of 0 on the window.
        XChangeProperty(d, window, XInternAtom(d, "_COMPTON_SHADOW", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&none), 1);
    }
    Method method = Method::Square;
    XWindowAttributes attributes{};
    int event = 0, error = 0;
    // Depth is checked on the window as actually created, because the visual hint may not have
    // applied. PerPixelAlpha needs no work per frame.
    if (shaped && XGetWindowAttributes(d, window, &attributes) && attributes.depth == 32)
        method = Method::PerPixelAlpha;
    else if (shaped && XShapeQueryExtension(d, &event, &error))
        method = Method::Shape;
    return std::unique_ptr<PopupShape>(new PopupShape(d, window, method));
}

PopupShape::PopupShape(void* display, unsigned long window, Method method)
    : display_(display), window_(window), method_(method)
{}

PopupShape::~PopupShape() = default;

void PopupShape::FrameShown(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                            std::int32_t stride)
{
    // Only the Shape method tracks alpha; the others return at once, as do empty frames.
    if (method_ != Method::Shape || !pixels || width <= 0 || height <= 0)
        return;
    // Runs of visible pixels, row by row: a row is "y, count, then count pairs".
    std::vector<std::int32_t> runs;
    for (std::int32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + std::size_t(y) * stride);
        // head keeps the slot of this row's count so it can be raised as runs are found. A fully
        // transparent row still stores y and 0.
        const std::size_t head = runs.size();
        runs.push_back(y);
        runs.push_back(0);
        // Each pass skips pixels whose top byte (alpha) is zero, then takes one visible run. For
        // example, alphas 0,255,255,0,9 give runs [1,3) and [4,5), so the row reads y,2,1,3,4,5.
        for (std::int32_t x = 0; x < width;) {
            while (x < width && (row[x] >> 24) == 0)
                ++x;
            const std::int32_t start = x;
            while (x < width && (row[x] >> 24) != 0)
                ++x;
            if (x > start) {
                runs.push_back(start);
                runs.push_back(x);
                ++runs[head + 1];
            }
        }
    }
    // The same size and the same runs as the last shape sent mean no request.
    if (width == width_ && height == height_ && runs == runs_)
        return;
    width_ = width;
    height_ = height;
    runs_ = std::move(runs);
    std::vector<XRectangle> rects;
    // Each run becomes a one-pixel-high rectangle. Rows ascend and runs go left to right without
    // overlap, which is the YXBanded order the request declares. A fully transparent frame gives
    // zero rectangles, an empty shape.
    for (std::size_t i = 0; i < runs_.size();) {
        const std::int32_t y = runs_[i], count = runs_[i + 1];
        i += 2;
        for (std::int32_t k = 0; k < count; ++k, i += 2)
            rects.push_back({static_cast<short>(runs_[i]), static_cast<short>(y),
                             static_cast<unsigned short>(runs_[i + 1] - runs_[i]), 1});
    }
    XShapeCombineRectangles(static_cast<Display*>(display_), window_, ShapeBounding, 0, 0,
                            rects.data(), static_cast<int>(rects.size()), ShapeSet, YXBanded);
}

} // namespace platform::x11

#pragma once

// A test's own connection to an X server, to read what the server really shows: top-level
// windows found by title, where they are and their pixels; nothing from the program's own
// bookkeeping. Include it after other headers: Xlib's macros (None, Success, ...) clash.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace test_support {

struct WindowGeometry {
    int x, y, width, height;
};

struct Rgb {
    int r, g, b;
};

// A window's pixels as the X server has them.
struct Capture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    bool operator==(const Capture&) const = default;
    Rgb At(int x, int y) const
    {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
    }
};

class XServer {
public:
    explicit XServer(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~XServer()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool Open() const { return display_ != nullptr; }

    // The shown top-level window with this title, or 0.
    ::Window Find(const std::string& title) const
    {
        ::Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr, found = 0;
        unsigned count = 0;
        if (!XQueryTree(display_, root, &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            char* name = nullptr;
            if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable ||
                !XFetchName(display_, children[i], &name) || !name)
                continue;
            if (title == name)
                found = children[i];
            XFree(name);
        }
        if (children)
            XFree(children);
        return found;
    }

    ::Window Root() const { return DefaultRootWindow(display_); }

    // Where a window is on the screen, and its size.
    std::optional<WindowGeometry> Geometry(::Window window) const
    {
        XWindowAttributes a;
        if (!window || !XGetWindowAttributes(display_, window, &a))
            return std::nullopt;
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return WindowGeometry{x, y, a.width, a.height};
    }

    // Moves a window as a window manager (or the user's drag) would.
    void Move(::Window window, int x, int y) const
    {
        if (!window)
            return;
        XMoveWindow(display_, window, x, y);
        XSync(display_, False);
    }

    std::optional<Capture> Grab(::Window window) const
    {
        XWindowAttributes a;
        if (!window || !XGetWindowAttributes(display_, window, &a))
            return std::nullopt;
        XImage* image = XGetImage(display_, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!image)
            return std::nullopt;
        Capture capture{a.width, a.height, {}};
        capture.pixels.reserve(static_cast<std::size_t>(a.width) * a.height);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                capture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
        XDestroyImage(image);
        return capture;
    }

private:
    Display* display_;
};

} // namespace test_support

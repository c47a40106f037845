#pragma once

// A test's own connection to an X server, to read what the server really shows: top-level
// windows found by title, where they are and their pixels; nothing from the program's own
// bookkeeping. Include it after other headers: Xlib's macros (None, Success, ...) clash.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace test_support {

struct WindowGeometry {
    int x, y, width, height;
    bool operator==(const WindowGeometry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const WindowGeometry& g)
{
    return out << g.x << "," << g.y << " " << g.width << "x" << g.height;
}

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

    // The shown top-level window with this title, or 0. Under a window manager it sits inside
    // the manager's frame, which is searched too.
    ::Window Find(const std::string& title) const
    {
        return FindBelow(DefaultRootWindow(display_), title, 3);
    }

    // ---- What a window manager reads ------------------------------------------------------
    // WM_TRANSIENT_FOR (0 when not set).
    ::Window TransientFor(::Window window) const
    {
        ::Window owner = 0;
        return window && XGetTransientForHint(display_, window, &owner) ? owner : 0;
    }
    // The names of the atoms in an atom-list property (_NET_WM_WINDOW_TYPE, _NET_WM_STATE).
    std::vector<std::string> Atoms(::Window window, const char* property) const
    {
        std::vector<std::string> names;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (window &&
            XGetWindowProperty(display_, window, XInternAtom(display_, property, False), 0, 64,
                               False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
            type == XA_ATOM && format == 32)
            for (unsigned long i = 0; i < count; ++i)
                if (char* name = XGetAtomName(display_, reinterpret_cast<Atom*>(data)[i])) {
                    names.push_back(name);
                    XFree(name);
                }
        if (data)
            XFree(data);
        return names;
    }
    // WM_CLASS as "instance/class".
    std::string Class(::Window window) const
    {
        XClassHint hint{};
        if (!window || !XGetClassHint(display_, window, &hint))
            return {};
        std::string text = std::string(hint.res_name ? hint.res_name : "") + "/" +
                           (hint.res_class ? hint.res_class : "");
        XFree(hint.res_name);
        XFree(hint.res_class);
        return text;
    }
    // The window with the keyboard focus.
    ::Window Focus() const
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus;
    }
    // A window manager has announced itself on the root window.
    bool ManagerRunning() const
    {
        const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == 0)
            return false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found =
            XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            type == XA_WINDOW && count == 1;
        if (data)
            XFree(data);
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
    ::Window FindBelow(::Window under, const std::string& title, int depth) const
    {
        ::Window root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned count = 0;
        if (!XQueryTree(display_, under, &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable)
                continue;
            char* name = nullptr;
            if (XFetchName(display_, children[i], &name) && name) {
                if (title == name)
                    found = children[i];
                XFree(name);
            } else if (depth > 1) {
                found = FindBelow(children[i], title, depth - 1);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    Display* display_;
};

} // namespace test_support

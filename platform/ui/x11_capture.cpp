#include "platform/ui/x11_capture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace platform::x11 {

using backend::Picture;

namespace {

// Xlib's error handler is process-wide: a failed request (a window unmapped meanwhile, an
// area off the screen) must not end the program, so errors are counted instead while a
// capture runs.
std::mutex gErrorLock;
int gErrors = 0;
int CountError(Display*, XErrorEvent*)
{
    ++gErrors;
    return 0;
}

class Connection {
public:
    explicit Connection(const std::string& name)
        : lock_(gErrorLock), display_(XOpenDisplay(name.empty() ? nullptr : name.c_str()))
    {
        gErrors = 0;
        previous_ = XSetErrorHandler(CountError);
    }
    ~Connection()
    {
        if (display_) {
            XCloseDisplay(display_);
        }
        XSetErrorHandler(previous_);
    }
    Display* Get() const { return display_; }
    bool Failed()
    {
        XSync(display_, False);
        return gErrors > 0;
    }

private:
    std::lock_guard<std::mutex> lock_;
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// The usual TrueColor layout (depth 24 or 32 in 32-bit pixels, red in bits 16-23) is already
// cairo's RGB24 and is copied row by row; anything else goes pixel by pixel through the masks.
Picture ToPicture(XImage* image)
{
    Picture p;
    if (!image || image->width <= 0 || image->height <= 0) {
        return p;
    }
    p.width = image->width;
    p.height = image->height;
    p.pixels.resize(std::size_t(p.width) * p.height);
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                        image->byte_order == LSBFirst;
    for (int y = 0; y < p.height; ++y) {
        std::uint32_t* out = &p.pixels[std::size_t(y) * p.width];
        if (direct) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(
                image->data + std::size_t(y) * image->bytes_per_line);
            for (int x = 0; x < p.width; ++x) {
                out[x] = in[x] & 0xFFFFFF;
            }
            continue;
        }
        auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint32_t {
            if (!mask) {
                return 0;
            }
            int shift = 0;
            while (!((mask >> shift) & 1)) {
                ++shift;
            }
            const unsigned long max = mask >> shift;
            return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / max);
        };
        for (int x = 0; x < p.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            out[x] = channel(pixel, image->red_mask) << 16 |
                     channel(pixel, image->green_mask) << 8 | channel(pixel, image->blue_mask);
        }
    }
    return p;
}

Picture Grab(Connection& c, Drawable drawable, int x, int y, unsigned w, unsigned h)
{
    if (w == 0 || h == 0) {
        return {};
    }
    std::unique_ptr<XImage, ImageDeleter> image(
        XGetImage(c.Get(), drawable, x, y, w, h, AllPlanes, ZPixmap));
    if (c.Failed() || !image) {
        return {};
    }
    if (!image->red_mask && !image->green_mask && !image->blue_mask) {
        // A pixmap has no visual of its own: its pixels are those of the screen's visual.
        const Visual* visual = DefaultVisual(c.Get(), DefaultScreen(c.Get()));
        image->red_mask = visual->red_mask;
        image->green_mask = visual->green_mask;
        image->blue_mask = visual->blue_mask;
    }
    return ToPicture(image.get());
}

std::string WindowTitle(Display* d, Window w)
{
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == utf8 && format == 8) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) {
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// Depth-first over the tree below `root` (window managers put the client window one or two
// levels down inside their frame).
Window FindByTitle(Display* d, Window parent, const std::string& title, int depth)
{
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) {
        return 0;
    }
    Window found = 0;
    // Topmost first: the list is bottom to top.
    for (unsigned i = count; i-- > 0 && !found;) {
        if (WindowTitle(d, children[i]) == title) {
            found = children[i];
        } else if (depth < 3) {
            found = FindByTitle(d, children[i], title, depth + 1);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

} // namespace

Picture CaptureRoot(const std::string& display, const TRect& area)
{
    Connection c(display);
    if (!c.Get()) {
        return {};
    }
    Window root = DefaultRootWindow(c.Get());
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(c.Get(), root, &attrs)) {
        return {};
    }
    // Only the part that lies on the root window can be read; the rest of the picture stays
    // black.
    const int left = std::max(area.Left, 0), top = std::max(area.Top, 0);
    const int right = std::min(area.Right, attrs.width),
              bottom = std::min(area.Bottom, attrs.height);
    if (area.Width() <= 0 || area.Height() <= 0) {
        return {};
    }
    Picture result;
    result.width = area.Width();
    result.height = area.Height();
    result.pixels.assign(std::size_t(result.width) * result.height, 0);
    if (right <= left || bottom <= top) {
        return result;
    }
    const Picture part = Grab(c, root, left, top, unsigned(right - left), unsigned(bottom - top));
    if (part.Empty()) {
        return {};
    }
    for (int y = 0; y < part.height; ++y) {
        std::copy_n(
            &part.pixels[std::size_t(y) * part.width], part.width,
            &result.pixels[std::size_t(y + top - area.Top) * result.width + (left - area.Left)]);
    }
    return result;
}

Picture CaptureWindow(const std::string& display, const std::string& title)
{
    Connection c(display);
    if (!c.Get() || title.empty()) {
        return {};
    }
    const Window w = FindByTitle(c.Get(), DefaultRootWindow(c.Get()), title, 0);
    XWindowAttributes attrs{};
    if (!w || !XGetWindowAttributes(c.Get(), w, &attrs) || attrs.map_state != IsViewable) {
        return {};
    }
    return Grab(c, w, 0, 0, unsigned(attrs.width), unsigned(attrs.height));
}

Picture RootWallpaper(const std::string& display, std::uint64_t* stamp, bool readPixels)
{
    if (stamp) {
        *stamp = 0;
    }
    Connection c(display);
    if (!c.Get()) {
        return {};
    }
    Display* d = c.Get();
    const Atom prop = XInternAtom(d, "_XROOTPMAP_ID", True);
    if (prop == None) {
        return {};
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Pixmap pixmap = 0;
    if (XGetWindowProperty(d, DefaultRootWindow(d), prop, 0, 1, False, XA_PIXMAP, &type, &format,
                           &count, &after, &data) == Success &&
        data && type == XA_PIXMAP && format == 32 && count == 1) {
        pixmap = *reinterpret_cast<Pixmap*>(data);
    }
    if (data) {
        XFree(data);
    }
    if (!pixmap) {
        return {};
    }
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(d, pixmap, &root, &x, &y, &w, &h, &border, &depth) || c.Failed()) {
        return {};
    }
    if (w == 0 || h == 0) {
        return {};
    }
    Picture p;
    if (readPixels) {
        p = Grab(c, pixmap, 0, 0, w, h);
        if (p.Empty()) {
            return p;
        }
    }
    if (stamp) {
        *stamp = std::uint64_t(pixmap) << 32 ^ std::uint64_t(w) << 16 ^ h;
    }
    return p;
}

bool WindowManagerRunning(const std::string& display)
{
    Connection c(display);
    Display* d = c.Get();
    if (!d)
        return false;
    // A compliant manager names its check window on the root and on that window itself.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    auto child = [&](Window on) -> Window {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window found = None;
        if (XGetWindowProperty(d, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success &&
            type == XA_WINDOW && format == 32 && count == 1)
            found = *reinterpret_cast<Window*>(data);
        if (data)
            XFree(data);
        return found;
    };
    const Window w = child(DefaultRootWindow(d));
    return w != None && child(w) == w;
}

namespace {

std::atomic<bool> displayLost{false};

int EndOnLostDisplay(Display*)
{
    displayLost = true;
    std::fputs("The connection to the display was lost.\n", stderr);
    std::exit(1);
}

// Xlib's own handler ends the program on any protocol error. SDL wakes its waiting loop by
// sending an event, over a second connection, to a window it picks; when that window is
// destroyed at the same moment the server answers BadWindow. Such an error is harmless, and no
// error of a request the program makes in passing is worth ending it (and losing a game) for.
int ReportProtocolError(Display* d, XErrorEvent* e)
{
    const bool staleWindow = (e->error_code == BadWindow || e->error_code == BadDrawable) &&
                             e->request_code == X_SendEvent;
    if (!staleWindow) {
        char text[160] = {};
        XGetErrorText(d, e->error_code, text, sizeof text);
        std::fprintf(stderr, "X error ignored: %s (request %d)\n", text, e->request_code);
    }
    return 0;
}

} // namespace

void EndProgramWhenDisplayIsLost()
{
    XSetIOErrorHandler(EndOnLostDisplay);
    XSetErrorHandler(ReportProtocolError);
}

bool DisplayLost() { return displayLost; }

} // namespace platform::x11

/*
 * Sends the changed parts of software-drawn frames straight to an X11 window with XPutImage.
 * ForWindow checks once that the window takes the caller's 32-bit rows unconverted (depth, channel
 * masks, byte order, bits per pixel) and makes a GC. Present then wraps each frame in a stack
 * XImage over the caller's buffer and copies only the clipped rectangle. The presenter keeps the
 * display, window, visual and GC for its life, and frees only the GC.
 */
#include "platform/ui/backends/sdl/x11_frames.h"

#include "platform/ui/backends/sdl/x11_handle.h"

#include <algorithm>
#include <bit>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::x11 {

std::unique_ptr<FramePresenter> FramePresenter::ForWindow(SDL_Window* sdlWindow)
{
    const Handle handle = HandleOf(sdlWindow);
    if (!handle)
        return nullptr;
    Display* d = handle.display;
    const Window window = handle.window;
    XWindowAttributes attributes{};
    // Depth 32 is an ARGB window (a popup with see-through corners): the same words, alpha
    // included, which is what the compositor expects (premultiplied).
    if (!XGetWindowAttributes(d, window, &attributes) ||
        (attributes.depth != 24 && attributes.depth != 32) || !attributes.visual)
        return nullptr;
    const Visual* v = attributes.visual;
    // The visual's masks must match the caller's word layout (red above green above blue), so the
    // words need no channel shuffling.
    if (v->red_mask != 0xFF0000 || v->green_mask != 0x00FF00 || v->blue_mask != 0x0000FF)
        return nullptr;
    // The caller's words are in host byte order, so they go out unswapped only when the server's
    // image byte order matches it.
    const int order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    if (ImageByteOrder(d) != order)
        return nullptr;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(d, &count);
    bool words = false;
    // The pixmap format for this depth decides how many bits a pixel takes on the server, and only
    // 32 lets rows go out as they are. If several entries share the depth, the last one decides;
    // with no entry, words stays false.
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == attributes.depth)
            words = formats[i].bits_per_pixel == 32;
    if (formats)
        XFree(formats);
    if (!words)
        return nullptr;
    // One GC with default values serves every Present, and the destructor frees it.
    GC gc = XCreateGC(d, window, 0, nullptr);
    if (!gc)
        return nullptr;
    return std::unique_ptr<FramePresenter>(
        new FramePresenter(d, window, attributes.visual, gc, attributes.depth));
}

FramePresenter::FramePresenter(void* display, unsigned long window, void* visual, void* gc,
                               int depth)
    : display_(display), window_(window), visual_(visual), gc_(gc), depth_(depth)
{}

FramePresenter::~FramePresenter()
{
    XFreeGC(static_cast<Display*>(display_), static_cast<GC>(gc_));
}

void FramePresenter::Present(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                             std::int32_t stride, const TRect& changed)
{
    // Clips changed to the frame. For example, {-5, 10, 900, 50} on an 800x600 frame gives left 0,
    // top 10, right 800, bottom 50; an empty or inverted result sends nothing.
    const int left = std::max(0, changed.Left), top = std::max(0, changed.Top);
    const int right = std::min(width, changed.Right), bottom = std::min(height, changed.Bottom);
    if (!pixels || right <= left || bottom <= top)
        return;
    auto* d = static_cast<Display*>(display_);
    // The image only describes the caller's rows: Xlib reads them and never frees them here.
    XImage image{};
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(const_cast<std::uint8_t*>(pixels));
    image.byte_order = ImageByteOrder(d);
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = depth_;
    image.bytes_per_line = stride;
    image.bits_per_pixel = 32;
    auto* v = static_cast<Visual*>(visual_);
    image.red_mask = v->red_mask;
    image.green_mask = v->green_mask;
    image.blue_mask = v->blue_mask;
    // XInitImage fills in the image's access functions and fails on inconsistent field values, in
    // which case nothing is sent.
    if (!XInitImage(&image))
        return;
    // Source and destination offsets are the same, so the rectangle lands where it sits in the
    // frame.
    XPutImage(d, window_, static_cast<GC>(gc_), &image, left, top, left, top,
              static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
    // XSync waits until the server has handled the request, so the caller may change the pixels
    // right after return.
    XSync(d, False);
}

} // namespace platform::x11

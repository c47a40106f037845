#pragma once

// Frames put on an X11 window with plain XPutImage, only the part that changed.
//
// SDL's window surface puts frames through a shared-memory segment that it makes with the
// window; the server attaches and reads that whole segment on the first frame, which made the
// first frame of a fresh window tens of milliseconds slower than the same pixels sent over the
// connection (the more, the larger the window). A frame also needs no conversion here: the
// server takes the ARGB32 rows as they are.

#include <cstdint>
#include <memory>

#include "platform/core/types.h"

struct SDL_Window;

namespace platform::x11 {

class FramePresenter {
public:
    // Null unless the window is an X11 one with a 24-bit (or 32-bit ARGB) true-colour visual
    // whose pixels are 32-bit words in the machine's byte order; the caller then keeps to its
    // own way.
    static std::unique_ptr<FramePresenter> ForWindow(SDL_Window* window);
    ~FramePresenter();

    // Puts `changed` (clipped to the frame) of a width x height frame; returns once the server
    // has drawn it.
    void Present(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                 std::int32_t stride, const TRect& changed);

private:
    FramePresenter(void* display, unsigned long window, void* visual, void* gc, int depth);

    void* display_;
    unsigned long window_;
    void* visual_;
    void* gc_;
    int depth_;
};

} // namespace platform::x11

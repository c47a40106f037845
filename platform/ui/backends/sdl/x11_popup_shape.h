#pragma once

// Popup windows with see-through parts (menus and tooltips with round corners) on X11. The
// frame's alpha says what is see-through, and the window shows it the best way the server
// offers:
// - a compositing manager runs and the server has a 32-bit true-colour visual: the window is
//   made with that visual and the compositor blends the frame's (premultiplied) alpha;
// - else, with the X Shape extension: the window's shape leaves out the pixels whose alpha is
//   0, so the corners are cut with hard edges;
// - with neither: a square window, as before.
// A popup may also refuse the compositor's drop shadow (the compton/picom family reads
// _COMPTON_SHADOW; other window managers draw no shadow for popups anyway).

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;

namespace platform::x11 {

// While alive, windows that SDL creates get the 32-bit visual, when `wanted` and the server
// offers per-pixel alpha (asked once per process).
class TranslucentVisualScope {
public:
    explicit TranslucentVisualScope(bool wanted);
    ~TranslucentVisualScope();
    TranslucentVisualScope(const TranslucentVisualScope&) = delete;
    TranslucentVisualScope& operator=(const TranslucentVisualScope&) = delete;

private:
    bool set_ = false;
};

class PopupShape {
public:
    // Null when there is nothing to do: not an X11 window, or neither shaped nor shadowless.
    static std::unique_ptr<PopupShape> ForWindow(SDL_Window* window, bool shaped, bool shadow);
    ~PopupShape();

    // Each frame before it is put on the window: with the Shape method the window's shape
    // follows the frame's alpha (the server hears only of changes).
    void FrameShown(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                    std::int32_t stride);

    // Which way this window shows its see-through parts.
    enum class Method : std::uint8_t { Square, Shape, PerPixelAlpha };
    Method Using() const { return method_; }

private:
    PopupShape(void* display, unsigned long window, Method method);

    void* display_;
    unsigned long window_;
    Method method_;
    // The last shape sent: per row, pairs of [left, right) runs of visible pixels.
    std::vector<std::int32_t> runs_;
    std::int32_t width_ = -1, height_ = -1;
};

} // namespace platform::x11

#pragma once

// The X display and window under an SDL window, for the X11 units of this backend.

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform::x11 {

struct Handle {
    Display* display = nullptr;
    Window window = 0;
    explicit operator bool() const { return display && window; }
};

// Empty for a window that is not an X11 one.
inline Handle HandleOf(SDL_Window* window)
{
    if (!window)
        return {};
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return {info.info.x11.display, info.info.x11.window};
}

} // namespace platform::x11

/*
 * Finds Xft.dpi in resource text, and fetches that text from a fresh connection to the display
 * when SDL runs on X11.
 */
#include "platform/ui/backends/sdl/x11_resources.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace platform::x11 {

std::optional<double> XftDpiOf(const std::string& resources)
{
    std::istringstream in(resources);
    std::string line;
    std::optional<double> found;
    while (std::getline(in, line)) {
        // The name is the text before the first colon with trailing blanks cut off. So "Xft.dpi
        // :96" matches, while a name with leading blanks or a wildcard does not.
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        if (name != "Xft.dpi")
            continue;
        const char* value = line.c_str() + colon + 1;
        char* end = nullptr;
        // strtod skips leading blanks itself. After trailing blanks and \r the line must end, so
        // "96" and "96\r" pass. "96dpi", "0" or "-1" give nothing and also clear an earlier value.
        const double v = std::strtod(value, &end);
        while (end && (*end == ' ' || *end == '\t' || *end == '\r'))
            ++end;
        // The last line wins, as in Xrm.
        found = end != value && end && *end == '\0' && std::isfinite(v) && v > 0.0
                    ? std::optional<double>(v)
                    : std::nullopt;
    }
    return found;
}

std::optional<double> DisplayXftDpi()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return std::nullopt;
    // A connection of our own for one property read: SDL shares its display only per window.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    std::optional<double> dpi;
    // XResourceManagerString gives null when no resources are published, leaving dpi empty. The
    // text belongs to the display, so it is parsed before the close.
    if (const char* resources = XResourceManagerString(display))
        dpi = XftDpiOf(resources);
    XCloseDisplay(display);
    return dpi;
}

} // namespace platform::x11

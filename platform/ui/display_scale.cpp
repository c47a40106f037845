#include "platform/ui/display_scale.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/sys/desktop_settings.h"
#include "platform/ui/backend.h"

namespace platform {

namespace {

double cachedScale = 0.0;

// A positive finite number and nothing after it, else nothing.
std::optional<double> Number(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text->c_str(), &end);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(v) || v <= 0.0)
        return std::nullopt;
    return v;
}

std::optional<double> Usable(std::optional<double> v)
{
    if (!v || !std::isfinite(*v) || *v <= 0.0)
        return std::nullopt;
    return v;
}

// GNOME keeps text-scaling-factor; elsewhere the schema may be installed but nobody sets it, and
// opening GSettings costs the process more than a megabyte for good.
bool GnomeSession()
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    if (!desktop)
        return false;
    std::string upper(desktop);
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("GNOME") != std::string::npos;
}

double Steps(double v) { return std::clamp(std::round(v * 4.0) / 4.0, 1.0, 4.0); }

std::optional<std::string> Env(const char* name)
{
    const char* v = std::getenv(name);
    if (!v)
        return std::nullopt;
    return std::string(v);
}

} // namespace

double ResolveDisplayScale(const DisplayScaleSources& s)
{
    if (const auto v = Number(s.platformScale))
        return Steps(*v);
    if (const auto gdk = Number(s.gdkScale))
        return Steps(*gdk * Number(s.gdkDpiScale).value_or(1.0));
    if (const auto dpi = Usable(s.xftDpi))
        return Steps(*dpi / 96.0);
    if (const auto text = Usable(s.textScaling))
        return Steps(*text);
    return 1.0;
}

double DisplayScale()
{
    if (cachedScale > 0.0)
        return cachedScale;
    DisplayScaleSources sources;
    sources.platformScale = Env("PLATFORM_SCALE");
    if (Number(sources.platformScale)) {
        cachedScale = ResolveDisplayScale(sources);
        return cachedScale;
    }
    // Nothing is drawn on a screen yet (a form painted off-screen, a program without windows):
    // the desktop is asked once a backend runs.
    if (!backend::Started())
        return 1.0;
    backend::Backend& ui = backend::Current();
    if (std::strcmp(ui.Name(), "headless") != 0) {
        sources.gdkScale = Env("GDK_SCALE");
        sources.gdkDpiScale = Env("GDK_DPI_SCALE");
        // Later sources are asked only when needed: each costs a round trip.
        if (!Number(sources.gdkScale)) {
            sources.xftDpi = ui.ResourceDpi();
            const char* desktop = std::getenv("PLATFORM_DESKTOP_SETTINGS");
            if (!Usable(sources.xftDpi) && !(desktop && std::strcmp(desktop, "none") == 0) &&
                GnomeSession())
                sources.textScaling = ReadGnomeTextScaling();
        }
    }
    cachedScale = ResolveDisplayScale(sources);
    return cachedScale;
}

void SetDisplayScaleForTesting(double scale) { cachedScale = scale > 0.0 ? Steps(scale) : 0.0; }

} // namespace platform

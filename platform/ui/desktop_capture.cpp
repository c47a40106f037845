/*
 * Supplies the desktop's picture to the backend: screen and window captures from the X server,
 * brought from device pixels to logical size, and a wallpaper picture with a 64-bit stamp that
 * changes whenever the picture would. The wallpaper comes from the X root pixmap when one is set,
 * else from the file named by the installed WallpaperSource and laid out with cairo, else from a
 * generated gradient. Each stamp is an FNV-1a hash seeded with 1, 2 or 3 by its origin. Under
 * Wayland the Backend capture and wallpaper methods give an empty picture and stamp 0.
 */
#include "platform/ui/desktop_capture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/gfx/picture.h"
#include "platform/ui/display_scale.h"
#include "platform/ui/x11_capture.h"

namespace platform::backend {

namespace {

// Guards gSource, which SetWallpaperSource replaces and CurrentWallpaperSetting copies, so the two
// can run on different threads.
std::mutex gSourceLock;
WallpaperSource gSource;

// Folds all eight bytes of v, lowest first, into h; callers seed h with a small tag so stamps of
// different origins differ.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v)
{
    // FNV-1a over the value's bytes.
    for (int i = 0; i < 8; ++i) {
        h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
    }
    return h;
}

// Same fold over the string's bytes; an empty string leaves h unchanged.
std::uint64_t Mix(std::uint64_t h, const std::string& s)
{
    for (unsigned char c : s) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

// Unset and empty variables both come back as an empty string.
std::string Getenv(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

} // namespace

// ---- Backend defaults: the X11 server ------------------------------------------------------

TRect Backend::VirtualScreenRect() const
{
    // The bounding box of all monitors, which also covers any gaps between them; with no monitor
    // list the plain screen rect is used.
    const std::vector<TRect> monitors = Monitors();
    if (monitors.empty()) {
        return ScreenRect();
    }
    TRect all = monitors.front();
    for (const TRect& m : monitors) {
        all.Left = std::min(all.Left, m.Left);
        all.Top = std::min(all.Top, m.Top);
        all.Right = std::max(all.Right, m.Right);
        all.Bottom = std::max(all.Bottom, m.Bottom);
    }
    return all;
}

namespace {

// A device-pixel capture brought to logical size: each logical pixel averages the device pixels
// it covers (the backdrops that use captures are blurred anyway).
Picture ToLogicalSize(const Picture& device, double scale)
{
    // Scale 1 or an empty picture needs no resampling and is returned as it is.
    if (scale == 1.0 || device.Empty())
        return device;
    Picture out;
    // Rounded and kept at least 1, so a tiny capture never yields a zero-size picture.
    out.width = std::max(1, int(std::lround(device.width / scale)));
    out.height = std::max(1, int(std::lround(device.height / scale)));
    out.pixels.resize(std::size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const int y0 = std::min(device.height - 1, int(y * scale));
        // Logical row y covers device rows [y*scale, (y+1)*scale), never fewer than one, so n
        // below is never zero; with scale 1.5 and a 300-wide capture the output is 200 wide and
        // logical column 1 averages device columns 1 and 2.
        const int y1 = std::clamp(int((y + 1) * scale), y0 + 1, device.height);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = std::min(device.width - 1, int(x * scale));
            const int x1 = std::clamp(int((x + 1) * scale), x0 + 1, device.width);
            std::uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    const std::uint32_t p = device.pixels[std::size_t(yy) * device.width + xx];
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                    ++n;
                }
            // Each channel is averaged on its own; the top byte is left zero.
            out.pixels[std::size_t(y) * out.width + x] = ((r / n) << 16) | ((g / n) << 8) | (b / n);
        }
    }
    return out;
}

// Logical to device coordinates, each edge rounded separately.
TRect ToDeviceRect(const TRect& r, double s)
{
    return {int(std::lround(r.Left * s)), int(std::lround(r.Top * s)),
            int(std::lround(r.Right * s)), int(std::lround(r.Bottom * s))};
}

} // namespace

Picture Backend::CaptureScreen(const TRect& area)
{
    // No program may read the screen in a Wayland session, so nothing is captured.
    if (WaylandSession()) {
        return {};
    }
    const double s = DisplayScale();
    // The area is asked for in device pixels and the result scaled back, so callers only deal in
    // logical units.
    return ToLogicalSize(x11::CaptureRoot("", ToDeviceRect(area, s)), s);
}

Picture Backend::CaptureWindow(const std::string& title)
{
    if (WaylandSession()) {
        return {};
    }
    return ToLogicalSize(x11::CaptureWindow("", title), DisplayScale());
}

namespace {

// Prefers the X root pixmap: a nonzero pixmap stamp means one is set, and it is rehashed with tag
// 1. Otherwise the file or generated picture is used. Under Wayland the picture is empty and the
// stamp 0.
Picture DesktopWallpaper(const TRect& desktop, std::uint64_t* stamp, bool readPixels)
{
    std::uint64_t found = 0;
    Picture p;
    if (!WaylandSession()) {
        std::uint64_t pixmapStamp = 0;
        p = x11::RootWallpaper("", &pixmapStamp, readPixels);
        if (pixmapStamp != 0) {
            found = Mix(1, pixmapStamp);
        } else {
            p = WallpaperOrGenerated(desktop, &found, readPixels);
        }
    }
    if (stamp) {
        *stamp = found;
    }
    return p;
}

} // namespace

Picture Backend::Wallpaper(std::uint64_t* stamp)
{
    return DesktopWallpaper(VirtualScreenRect(), stamp, true);
}

std::uint64_t Backend::WallpaperStamp()
{
    std::uint64_t stamp = 0;
    // The same path with readPixels false, so only the stamp is worked out and no pixels are read.
    DesktopWallpaper(VirtualScreenRect(), &stamp, false);
    return stamp;
}

// ---- Wallpaper sources ---------------------------------------------------------------------

bool WaylandSession()
{
    // A session counts as Wayland when it says so, or when it has a Wayland display and no X
    // display to fall back on.
    return Getenv("XDG_SESSION_TYPE") == "wayland" ||
           (!Getenv("WAYLAND_DISPLAY").empty() && Getenv("DISPLAY").empty());
}

void SetWallpaperSource(WallpaperSource source)
{
    std::lock_guard lock(gSourceLock);
    gSource = std::move(source);
}

WallpaperSetting CurrentWallpaperSetting()
{
    WallpaperSource source;
    {
        std::lock_guard lock(gSourceLock);
        // The source is copied under the lock and called outside it, so a slow source blocks no
        // setter and a source that calls SetWallpaperSource does not deadlock on the non-recursive
        // mutex.
        source = gSource;
    }
    // With no source installed the default setting has an empty path, which WallpaperFromFile
    // turns into no picture.
    return source ? source() : WallpaperSetting{};
}

Picture WallpaperFromFile(const WallpaperSetting& setting, const TRect& area, std::uint64_t* stamp,
                          bool readPixels)
{
    // Cleared first so every early return leaves stamp 0.
    if (stamp) {
        *stamp = 0;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    if (setting.path.empty() || setting.options == "none" || area.Width() <= 0 ||
        area.Height() <= 0 || !fs::is_regular_file(setting.path, ec)) {
        return {};
    }
    // The stamp covers path, layout, file size, write time and target size, so rewriting the file
    // or resizing the desktop changes it even when the path stays the same.
    const auto size = fs::file_size(setting.path, ec);
    const auto time = fs::last_write_time(setting.path, ec).time_since_epoch().count();
    auto makeStamp = [&] {
        const std::uint64_t h = Mix(Mix(2, setting.path), setting.options);
        return Mix(Mix(Mix(h, size), std::uint64_t(time)),
                   std::uint64_t(area.Width()) << 32 | std::uint32_t(area.Height()));
    };
    // Stamp-only mode never decodes the file; the stamp rests on the file's metadata alone.
    if (!readPixels) {
        if (stamp) {
            *stamp = makeStamp();
        }
        return {};
    }
    TPicture picture;
    // Any exception from loading counts as an unreadable file.
    try {
        picture.LoadFromFile(setting.path);
    } catch (...) {
        return {};
    }
    const TGraphic* graphic = picture.Graphic();
    if (!graphic || graphic->Empty()) {
        return {};
    }
    SurfacePtr source = graphic->Render();
    if (!source) {
        return {};
    }
    Picture p;
    p.width = area.Width();
    p.height = area.Height();
    // Zero-filled so parts the layout leaves uncovered, such as the side bars of "scaled", come
    // out black.
    p.pixels.assign(std::size_t(p.width) * p.height, 0);
    // Cairo draws straight into the picture's pixels as 32-bit RGB with a row stride of width
    // times four.
    cairo_surface_t* target =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(p.pixels.data()),
                                            CAIRO_FORMAT_RGB24, p.width, p.height, p.width * 4);
    cairo_t* cr = cairo_create(target);
    const double gw = graphic->Width(), gh = graphic->Height();
    // For a 1000x1000 image on a 1920x1080 area, sx is 1.92 and sy 1.08; zoom scales both by 1.92
    // and the translate below shifts y by (1080 - 1920) / 2 = -420, cropping top and bottom
    // equally, while "scaled" uses 1.08 and leaves bars at the sides.
    const double sx = p.width / gw, sy = p.height / gh;
    const std::string& o = setting.options;
    double scaleX = 1, scaleY = 1;
    if (o == "stretched" || o == "spanned") {
        scaleX = sx;
        scaleY = sy;
    } else if (o == "scaled") {
        scaleX = scaleY = std::min(sx, sy);
    } else if (o == "centered" || o == "wallpaper") {
        scaleX = scaleY = 1;
    } else { // zoom and anything unknown
        scaleX = scaleY = std::max(sx, sy);
    }
    // Tiling repeats the image at its own size from the top left corner.
    if (o == "wallpaper") {
        cairo_set_source_surface(cr, source.get(), 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
    } else {
        // Centres the scaled image; pad extension keeps the filter from fading its edges, and the
        // clip to the image's own rectangle keeps that padding from filling the rest of the area.
        cairo_translate(cr, (p.width - gw * scaleX) / 2, (p.height - gh * scaleY) / 2);
        cairo_scale(cr, scaleX, scaleY);
        cairo_set_source_surface(cr, source.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, 0, 0, gw, gh);
        cairo_clip(cr);
    }
    cairo_paint(cr);
    cairo_destroy(cr);
    // Flushed before the surface is destroyed so all drawing has reached the pixels.
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    // The top byte of RGB24 is unused by cairo, so it is cleared to match the other pictures'
    // 0x00RRGGBB form.
    for (auto& px : p.pixels) {
        px &= 0xFFFFFF;
    }
    // Set only on success, so WallpaperOrGenerated sees 0 after any failure and falls back.
    if (stamp) {
        *stamp = makeStamp();
    }
    return p;
}

Picture GeneratedDesktop(const TRect& area)
{
    Picture p;
    if (area.Width() <= 0 || area.Height() <= 0) {
        return p;
    }
    p.width = area.Width();
    p.height = area.Height();
    p.pixels.resize(std::size_t(p.width) * p.height);
    // Deep blue at the top left to teal at the bottom right, with a soft light band.
    const double span = double(p.width) + p.height;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // t runs from 0 at the top left to just under 1 at the bottom right; band is 1 at t =
            // 0.55 and 0 once t is 0.25 away from it. The channel maxima are 88, 192 and 206, so
            // none overflows its byte.
            const double t = (x + y) / span;
            const double band = 1 - std::min(1.0, std::abs(t - 0.55) * 4);
            const auto r = static_cast<std::uint32_t>(18 + 30 * t + 40 * band);
            const auto g = static_cast<std::uint32_t>(32 + 110 * t + 50 * band);
            const auto b = static_cast<std::uint32_t>(86 + 70 * t + 50 * band);
            p.pixels[std::size_t(y) * p.width + x] = r << 16 | g << 8 | b;
        }
    }
    return p;
}

Picture WallpaperOrGenerated(const TRect& area, std::uint64_t* stamp, bool readPixels)
{
    std::uint64_t fileStamp = 0;
    Picture p = WallpaperFromFile(CurrentWallpaperSetting(), area, &fileStamp, readPixels);
    // A nonzero file stamp means the file's picture was made, or without readPixels that the file
    // exists.
    if (fileStamp != 0) {
        if (stamp) {
            *stamp = fileStamp;
        }
        return p;
    }
    if (stamp) {
        *stamp = Mix(3, std::uint64_t(area.Width()) << 32 | std::uint32_t(area.Height()));
    }
    return readPixels ? GeneratedDesktop(area) : Picture{};
}

} // namespace platform::backend

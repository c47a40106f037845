// The board texture and the window background.

#include "tools/asset_gen/common.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace asset_gen {
namespace {

// The board is laid out on a 940-unit square: 25 margin, then eight 100-unit cells framed and
// separated by 10-unit gaps. The game maps its hit-test grid onto the same numbers.
constexpr int kBoard = 940;
constexpr int kMargin = 25;
constexpr int kGap = 10;
constexpr int kCell = 100;

struct WoodTone {
    Rgb light, dark;
    double ringFrequency; // growth rings per pixel across the grain
    double contrast;
};

const WoodTone kMaple{Hex(0xF0DDB8), Hex(0xD2AF7C), 0.045, 0.75};
const WoodTone kWalnut{Hex(0xA86F43), Hex(0x6E4123), 0.05, 0.8};
const WoodTone kFrame{Hex(0x5A3720), Hex(0x2C180C), 0.035, 0.9};

// Wood colour at (u along the grain, v across it).
Rgb Wood(double u, double v, const WoodTone& tone, std::uint32_t seed)
{
    const double warp = Fbm(u * 0.006, v * 0.018, seed, 3);
    const double rings = v * tone.ringFrequency + warp * 4.0;
    double band = 0.5 + 0.5 * std::sin(rings * 2.0 * M_PI);
    band = band * band * band;
    const double fibre = Fbm(u * 0.012, v * 0.45, seed + 17, 3);
    const double figure = Fbm(u * 0.002, v * 0.004, seed + 29, 2);
    const double t =
        std::clamp((0.45 * band + 0.4 * fibre + 0.3 * figure - 0.1) * tone.contrast, 0.0, 1.0);
    return Mix(tone.light, tone.dark, t);
}

std::uint32_t Pack(Rgb c)
{
    auto ch = [](double v) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(v * 255.0), 0l, 255l));
    };
    return 0xFF000000u | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

// Distance-based bevel: a lit top-left edge and a shaded bottom-right edge of Width pixels.
double Bevel(double dx0, double dy0, double dx1, double dy1, double width, double light,
             double shade)
{
    double f = 1.0;
    if (dy0 < width)
        f += light * (1.0 - dy0 / width);
    if (dx0 < width)
        f += light * 0.7 * (1.0 - dx0 / width);
    if (dy1 < width)
        f -= shade * (1.0 - dy1 / width);
    if (dx1 < width)
        f -= shade * 0.7 * (1.0 - dx1 / width);
    return f;
}

// Cell index along one axis for device pixel P at Scale pixels a unit, or -1 in a gap or the
// margin; Offset receives the position inside, in device pixels.
int CellAt(int p, int scale, int& offset)
{
    const int q = p - (kMargin + kGap) * scale;
    const int pitch = (kCell + kGap) * scale;
    if (q < 0 || q >= 8 * pitch)
        return -1;
    offset = q % pitch;
    return offset < kCell * scale ? q / pitch : -1;
}

// Every pixel from its position in board units, so a 2x board is the same wood at twice the
// pixels: distances are in units (device pixels / s), exact at scale 1.
void PaintWood(cairo_surface_t* surface)
{
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int scale = DeviceScale(surface);
    const double s = scale;
    const int size = kBoard * scale;
    const double inner0 = kMargin * s, inner1 = (kBoard - kMargin) * s;
    for (int y = 0; y < size; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < size; ++x) {
            int ox = 0, oy = 0;
            const int cx = CellAt(x, scale, ox), cy = CellAt(y, scale, oy);
            Rgb c;
            if (cx >= 0 && cy >= 0) {
                // Texture rows run top-down; the bottom-left square (a1) is dark.
                const int rank = 7 - cy;
                const bool dark = (cx + rank) % 2 == 0;
                const auto seed = static_cast<std::uint32_t>(1000 + cy * 8 + cx);
                // Alternate the grain direction like a parquet of inlaid tiles.
                const bool across = (cx + cy) % 2 == 0;
                const double u = across ? ox / s + cx * 131.0 : oy / s + cy * 131.0;
                const double v = across ? oy / s + cy * 97.0 : ox / s + cx * 97.0;
                c = Wood(u, v, dark ? kWalnut : kMaple, seed);
                const double far = kCell * s - 1;
                c = Scale(c,
                          Bevel(ox / s, oy / s, (far - ox) / s, (far - oy) / s, 4.0, 0.16, 0.22));
            } else if (x >= inner0 && x < inner1 && y >= inner0 && y < inner1) {
                // The groove the tiles sit in: dark, with soft shade next to each tile.
                c = Mix(Hex(0x24150B), Hex(0x1A0F08), Fbm(x / s * 0.05, y / s * 0.05, 77, 2));
                c = Scale(c, Bevel((x - inner0) / s, (y - inner0) / s, (inner1 - 1 - x) / s,
                                   (inner1 - 1 - y) / s, 3.0, -0.35, -0.1));
            } else {
                // Mitred frame: grain runs along each side.
                const double last = size - 1;
                const double d[4] = {y / s, x / s, (last - y) / s, (last - x) / s};
                const int side = static_cast<int>(std::min_element(d, d + 4) - d);
                const bool horizontal = side % 2 == 0;
                const double u = horizontal ? x / s : y / s;
                const double v = (horizontal ? y / s : x / s) + side * 53.0;
                c = Wood(u, v, kFrame, 500u + static_cast<std::uint32_t>(side));
                c = Scale(c, Bevel(x / s, y / s, (last - x) / s, (last - y) / s, 5.0, 0.35, 0.35));
                // Inner lip of the frame catches light from above.
                const double lip =
                    std::min({x - inner0 + 1, y - inner0 + 1, inner1 - x, inner1 - y}) / s;
                if (lip > -3 && lip <= 0)
                    c = Scale(c, 1.25);
            }
            // Light falls from the top of the board.
            c = Scale(c, 1.04 - 0.08 * (y / s) / kBoard);
            row[x] = Pack(c);
        }
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace

void WriteBoard(const fs::path& dir, int scale)
{
    Surface surface = NewSurface(kBoard, kBoard, scale);
    PaintWood(surface.get());
    // No letters or digits: the game draws the coordinates for the side at the bottom.
    AddGrain(surface.get(), 2.0, 940);
    SavePng(surface.get(), ScaledFile(dir, "game_board.png", scale));
}

void WriteBackground(const fs::path& dir, int scale)
{
    constexpr int w = 1920, h = 1080;
    Surface surface = NewSurface(w, h, scale);
    Context ctx = NewContext(surface);
    cairo_t* cr = ctx.get();

    // A deep slate-teal glow behind the board, falling off into near black.
    cairo_pattern_t* base =
        cairo_pattern_create_radial(w * 0.5, h * 0.45, 0, w * 0.5, h * 0.45, w * 0.62);
    AddStop(base, 0.0, Hex(0x1E2E38));
    AddStop(base, 0.45, Hex(0x121C24));
    AddStop(base, 1.0, Hex(0x06080B));
    cairo_set_source(cr, base);
    cairo_paint(cr);
    cairo_pattern_destroy(base);

    // Faint, large light blooms for depth; warm ones echo the board's wood.
    struct Bloom {
        double x, y, r;
        std::uint32_t color;
        double alpha;
    };
    const Bloom blooms[] = {{0.18, 0.25, 0.35, 0x3A6A7A, 0.10},
                            {0.82, 0.72, 0.40, 0x6A3A22, 0.09},
                            {0.70, 0.18, 0.25, 0x2F5560, 0.07},
                            {0.30, 0.85, 0.30, 0x4A2A1E, 0.07}};
    for (const Bloom& b : blooms) {
        cairo_pattern_t* p =
            cairo_pattern_create_radial(b.x * w, b.y * h, 0, b.x * w, b.y * h, b.r * w);
        AddStop(p, 0.0, Hex(b.color), b.alpha);
        AddStop(p, 1.0, Hex(b.color), 0.0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    }

    // A very faint oversized chequer, rotated, fading out towards the edges: texture without
    // noise for the eye.
    {
        Surface pattern = NewSurface(w, h, scale);
        Context pc = NewContext(pattern);
        cairo_translate(pc.get(), w * 0.5, h * 0.45);
        cairo_rotate(pc.get(), -M_PI / 7);
        const double cell = 150;
        for (int y = -10; y < 10; ++y)
            for (int x = -10; x < 10; ++x)
                if ((x + y) % 2 == 0)
                    cairo_rectangle(pc.get(), x * cell, y * cell, cell, cell);
        cairo_set_source_rgba(pc.get(), 0.75, 0.9, 1.0, 1.0);
        cairo_fill(pc.get());
        Blur(pattern.get(), 2);
        cairo_pattern_t* mask =
            cairo_pattern_create_radial(w * 0.5, h * 0.45, 0, w * 0.5, h * 0.45, w * 0.55);
        cairo_pattern_add_color_stop_rgba(mask, 0.0, 0, 0, 0, 0.03);
        cairo_pattern_add_color_stop_rgba(mask, 1.0, 0, 0, 0, 0.0);
        cairo_set_source_surface(cr, pattern.get(), 0, 0);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
    }

    // Soft vignette.
    cairo_pattern_t* vignette =
        cairo_pattern_create_radial(w * 0.5, h * 0.5, h * 0.45, w * 0.5, h * 0.5, w * 0.72);
    cairo_pattern_add_color_stop_rgba(vignette, 0.0, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(vignette, 1.0, 0, 0, 0, 0.55);
    cairo_set_source(cr, vignette);
    cairo_paint(cr);
    cairo_pattern_destroy(vignette);

    AddGrain(surface.get(), 3.0, 1080);
    SavePng(surface.get(), ScaledFile(dir, "background.png", scale));
}

} // namespace asset_gen

/*
 * Provides the generator's shared helpers. A seeded 64-bit generator and hash-based value noise
 * give repeatable randomness. Colour helpers convert and blend Rgb values. Surface helpers create,
 * load, blur, grain and save cairo image surfaces whose device scale lets callers draw in units
 * while the pixel passes work in device pixels. Blur and AddGrain edit raw pixel memory, so each
 * flushes the surface first and marks it dirty afterwards. The shape helpers only append to the
 * current path and leave filling or stroking to the caller.
 */
#include "tools/asset_gen/common.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace asset_gen {

// Advances the state by a fixed constant, then mixes it with xor-shifts and multiplies. The
// sequence therefore depends only on the seed and the number of calls.
std::uint64_t Rng::Next()
{
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits and divides by 2^53, so the largest result is (2^53-1)/2^53 and 1.0 is
// never returned.
double Rng::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

namespace {

// Hashes one grid point and the seed into [0, 1] by keeping the low 24 bits over their maximum.
// Negative coordinates wrap through the unsigned cast, and equal inputs always give equal values.
double Lattice(std::int64_t x, std::int64_t y, std::uint32_t seed)
{
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x8DA6B343ull ^
                      static_cast<std::uint64_t>(y) * 0xD8163841ull ^ seed * 0xCB1AB31Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<double>(h & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}

// Cubic ease with zero slope at 0 and 1, so noise shows no creases at cell borders; for example
// 0.5 maps to 0.5.
double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

} // namespace

double ValueNoise(double x, double y, std::uint32_t seed)
{
    // Uses floor rather than truncation, so a negative x picks the cell to its left: x = -0.5
    // gives fx = -1 and a fraction of 0.5.
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    // Bilinear blend of the four corners with the eased weights. Being a convex combination of
    // values in [0, 1], the result stays in [0, 1].
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Each octave halves the amplitude, multiplies the frequency by 2.03 and offsets the seed by 101
// so octaves differ. Dividing by the summed amplitudes (0.875 for three octaves) keeps the result
// in [0, 1]. Octaves must be at least 1.
double Fbm(double x, double y, std::uint32_t seed, int octaves)
{
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * ValueNoise(x, y, seed + 101u * static_cast<std::uint32_t>(i));
        norm += amp;
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    return sum / norm;
}

// Reads 0xRRGGBB and ignores the top byte; 0xFF8000 gives (1, about 0.502, 0).
Rgb Hex(std::uint32_t rgb)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// The factor t is not clamped; t = 0 gives a and t = 1 gives b.
Rgb Mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb c, double f)
{
    return {std::clamp(c.r * f, 0.0, 1.0), std::clamp(c.g * f, 0.0, 1.0),
            std::clamp(c.b * f, 0.0, 1.0)};
}

void SetColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void AddStop(cairo_pattern_t* p, double offset, Rgb c, double alpha)
{
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

Surface NewSurface(int width, int height, int scale)
{
    // Allocates width*scale by height*scale device pixels, while the device scale keeps cairo
    // coordinates in units.
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale));
    // A failed create still returns a surface, which the unique_ptr destroys as the exception
    // unwinds.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a drawing surface");
    if (scale != 1)
        cairo_surface_set_device_scale(s.get(), scale, scale);
    return s;
}

int DeviceScale(cairo_surface_t* surface)
{
    double x = 1, y = 1;
    cairo_surface_get_device_scale(surface, &x, &y);
    // Reads only the x scale, rounds it and never returns less than 1.
    return std::max(1, static_cast<int>(std::lround(x)));
}

int DeviceScale(cairo_t* cr) { return DeviceScale(cairo_get_target(cr)); }

fs::path ScaledFile(const fs::path& dir, const std::string& name, int scale)
{
    if (scale == 1)
        return dir / name;
    const fs::path file(name);
    return dir /
           (file.stem().string() + "@" + std::to_string(scale) + "x" + file.extension().string());
}

Context NewContext(const Surface& surface) { return Context(cairo_create(surface.get())); }

Surface LoadPng(const fs::path& path)
{
    // Cairo reports failure through the surface status rather than by returning null.
    Surface s(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot read " + path.string());
    return s;
}

namespace {

// One horizontal box pass over every row of a 4-byte-per-pixel buffer (or a vertical pass when
// step is the row stride), with the edges clamped.
void BoxPass(std::uint8_t* data, int count, int lines, int step, int lineStep, int radius)
{
    // The pass writes back into the same pixels it reads, so the line is copied first; otherwise
    // the running sum would pick up already blurred values.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(count) * 4);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        std::uint8_t* base = data + static_cast<std::ptrdiff_t>(l) * lineStep;
        for (int i = 0; i < count; ++i)
            std::copy_n(base + static_cast<std::ptrdiff_t>(i) * step, 4, &line[i * 4]);
        for (int ch = 0; ch < 4; ++ch) {
            int sum = 0;
            // Seeds the window for i = 0 with clamped edges; radius 2 reads indices 0, 0, 0, 1, 2.
            for (int k = -radius; k <= radius; ++k)
                sum += line[std::clamp(k, 0, count - 1) * 4 + ch];
            for (int i = 0; i < count; ++i) {
                base[static_cast<std::ptrdiff_t>(i) * step + ch] =
                    static_cast<std::uint8_t>((sum + window / 2) / window);
                // Slides the window by adding the entering sample and dropping the leaving one.
                sum += line[std::clamp(i + radius + 1, 0, count - 1) * 4 + ch];
                sum -= line[std::clamp(i - radius, 0, count - 1) * 4 + ch];
            }
        }
    }
}

} // namespace

void Blur(cairo_surface_t* surface, int radius)
{
    // Converts units to device pixels: radius 3 at scale 2 blurs by 6.
    radius *= DeviceScale(surface);
    if (radius <= 0)
        return;
    cairo_surface_flush(surface);
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int pass = 0; pass < 3; ++pass) {
        BoxPass(data, w, h, 4, stride, radius);
        // With the stride as step and 4 as line step, each line is a column.
        BoxPass(data, h, w, stride, 4, radius);
    }
    cairo_surface_mark_dirty(surface);
}

void AddGrain(cairo_surface_t* surface, double amplitude, std::uint64_t seed)
{
    cairo_surface_flush(surface);
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    Rng rng(seed);
    for (int y = 0; y < h; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            // Triangular noise, one value for all channels so the grain stays colourless.
            const double n = (rng.Uniform() - rng.Uniform()) * amplitude;
            std::uint32_t p = row[x];
            // Alpha is kept; shifts 0, 8 and 16 cover the three colour bytes of a native-endian
            // ARGB32 word.
            std::uint32_t out = p & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const double v = static_cast<double>((p >> shift) & 0xFF) + n;
                out |= static_cast<std::uint32_t>(std::clamp(std::lround(v), 0l, 255l)) << shift;
            }
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(surface);
}

void SavePng(cairo_surface_t* surface, const fs::path& path)
{
    cairo_surface_flush(surface);
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path.string());
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    const double pi = M_PI;
    // Starts a new subpath so no line joins it to the previous current point; the arcs then run
    // clockwise from the top-right corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void GlyphPath(cairo_t* cr, const std::string& text, const char* family, double pixelSize,
               double centerX, double bottom)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family);
    pango_font_description_set_absolute_size(desc, pixelSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    // Place by the outline's own extents: the font's reported ink box can be off for symbols.
    cairo_path_t* previous = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    pango_cairo_layout_path(cr, layout);
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    cairo_path_t* glyph = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, previous);
    cairo_save(cr);
    // Moves the ink box centre to centerX and its bottom to the baseline: extents 10..50 with
    // centerX 128 shift x by 98. The translation affects only this append.
    cairo_translate(cr, centerX - (x0 + x1) / 2, bottom - y1);
    cairo_append_path(cr, glyph);
    cairo_restore(cr);
    cairo_path_destroy(glyph);
    cairo_path_destroy(previous);
    pango_font_description_free(desc);
    g_object_unref(layout);
}

} // namespace asset_gen

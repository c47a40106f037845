#pragma once

// Shared helpers of the default-assets generator: a seeded random source and smooth noise so
// that every build writes byte-identical files, cairo surface handling, blurs and PNG output.

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace asset_gen {

namespace fs = std::filesystem;

// --- Randomness -----------------------------------------------------------------------------

// SplitMix64: small, fast and the same on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    double Uniform(); // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

private:
    std::uint64_t state_;
};

// Smooth value noise in [0, 1] on an integer lattice, and its fractal sum.
double ValueNoise(double x, double y, std::uint32_t seed);
double Fbm(double x, double y, std::uint32_t seed, int octaves);

// --- Colours --------------------------------------------------------------------------------

struct Rgb {
    double r, g, b;
};
Rgb Hex(std::uint32_t rgb);
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Scale(Rgb c, double f);
void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void AddStop(cairo_pattern_t* p, double offset, Rgb c, double alpha = 1.0);

// --- Surfaces -------------------------------------------------------------------------------

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// A surface of Width x Height units, Scale device pixels to a unit: everything drawn through
// cairo on it is laid out in units and rendered at the device resolution.
Surface NewSurface(int width, int height, int scale = 1);
// The device pixels per unit of a surface (1 for one made without a scale).
int DeviceScale(cairo_surface_t* surface);
int DeviceScale(cairo_t* cr);
// Name, or its 2x variant beside it ("board.png" -> "board@2x.png") at Scale 2.
fs::path ScaledFile(const fs::path& dir, const std::string& name, int scale);
Context NewContext(const Surface& surface);
Surface LoadPng(const fs::path& path); // throws std::runtime_error when unreadable

// Three box-blur passes over all four (premultiplied) channels: close to a Gaussian. Radius is
// in units of the surface (device pixels times its scale).
void Blur(cairo_surface_t* surface, int radius);

// Adds +-amplitude levels of per-pixel noise to the colour channels of an opaque surface; it
// also breaks up the banding of wide, dark gradients.
void AddGrain(cairo_surface_t* surface, double amplitude, std::uint64_t seed);

void SavePng(cairo_surface_t* surface, const fs::path& path);

// --- Shapes ---------------------------------------------------------------------------------

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Appends the outline of Text (UTF-8), set in Family at PixelSize, to the current path of cr
// with its ink box centred horizontally on CenterX and its ink bottom on Bottom.
void GlyphPath(cairo_t* cr, const std::string& text, const char* family, double pixelSize,
               double centerX, double bottom);

// --- The asset families ---------------------------------------------------------------------

// Each picture family at Scale 1 (name.png) or 2 (name@2x.png, the same drawing at twice the
// pixels, for scaled desktops).
void WriteBoard(const fs::path& dir, int scale);
void WriteBackground(const fs::path& dir, int scale);
void WritePieces(const fs::path& dir, int scale);
void WriteMarkers(const fs::path& dir, int scale);
void WriteButtons(const fs::path& dir, int scale);
void WriteDialogPictures(const fs::path& dir, int scale);
void WriteSounds(const fs::path& dir);

// The program icon on Size pixels (the tile is laid out on 256).
void DrawProgramIcon(cairo_t* cr, int size);

// The sizes of the icon theme's PNG folders ("16x16" ...); the SVG goes to "scalable".
inline constexpr int kProgramIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Writes Dir/hicolor/<size>/apps/Name.png for each size and Dir/hicolor/scalable/apps/Name.svg.
void WriteIconTheme(const fs::path& dir, const std::string& name);

// Composes every generated picture of AssetsDir into one overview PNG.
void WriteContactSheet(const fs::path& assetsDir, const fs::path& out);

} // namespace asset_gen

// Draws the uninstaller window's pictures and writes them as PNG files and as one C++ source
// that holds their bytes:
//   uninstaller_art <folder for the PNG files> <source file>
// Every run writes byte-identical output (seeded noise, no clock), so the build only redoes
// what depends on it when the drawing changes.

#include "tools/asset_gen/common.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace ag = asset_gen;

// A calm tall cover: a deep blue-to-teal wash, soft light blobs, a few thin arcs and grain.
ag::Surface Cover(int scale)
{
    const int w = 225, h = 433;
    ag::Surface surface = ag::NewSurface(w, h, scale);
    {
        ag::Context cr = ag::NewContext(surface);
        cairo_pattern_t* wash = cairo_pattern_create_linear(0, 0, w * 0.4, h);
        ag::AddStop(wash, 0.0, ag::Hex(0x1b2a4a));
        ag::AddStop(wash, 0.55, ag::Hex(0x1f4f6b));
        ag::AddStop(wash, 1.0, ag::Hex(0x2a7d7b));
        cairo_set_source(cr.get(), wash);
        cairo_paint(cr.get());
        cairo_pattern_destroy(wash);
    }
    // Soft blobs on their own layer, blurred so that no edge shows.
    ag::Surface glow = ag::NewSurface(w, h, scale);
    {
        ag::Context cr = ag::NewContext(glow);
        ag::Rng rng(0x5eed2a11);
        const ag::Rgb tints[] = {ag::Hex(0x7fd1c7), ag::Hex(0x9bb8ff), ag::Hex(0xc6e7ff)};
        for (int i = 0; i < 7; ++i) {
            const double x = rng.Range(-20, w + 20), y = rng.Range(20, h - 20);
            const double r = rng.Range(35, 90);
            ag::SetColor(cr.get(), tints[i % 3], rng.Range(0.10, 0.22));
            cairo_arc(cr.get(), x, y, r, 0, 2 * M_PI);
            cairo_fill(cr.get());
        }
    }
    ag::Blur(glow.get(), 18);
    {
        ag::Context cr = ag::NewContext(surface);
        cairo_set_source_surface(cr.get(), glow.get(), 0, 0);
        cairo_paint(cr.get());
        // Concentric arcs from below the lower left corner, fading out upwards.
        cairo_set_line_width(cr.get(), 1.2);
        for (int i = 0; i < 9; ++i) {
            const double r = 140 + i * 26;
            ag::SetColor(cr.get(), ag::Hex(0xe8f4ff), 0.16 - i * 0.014);
            cairo_arc(cr.get(), -30, h + 40, r, -M_PI / 2, 0);
            cairo_stroke(cr.get());
        }
        // A faint horizon line of light.
        cairo_pattern_t* line = cairo_pattern_create_linear(0, 0, w, 0);
        ag::AddStop(line, 0.0, ag::Hex(0xffffff), 0.0);
        ag::AddStop(line, 0.5, ag::Hex(0xffffff), 0.25);
        ag::AddStop(line, 1.0, ag::Hex(0xffffff), 0.0);
        cairo_set_source(cr.get(), line);
        cairo_rectangle(cr.get(), 0, h * 0.38, w, 1);
        cairo_fill(cr.get());
        cairo_pattern_destroy(line);
    }
    ag::AddGrain(surface.get(), 2.0, 0x6a11);
    return surface;
}

// The welcome page: a program tile lifting out of a soft tray, on a transparent ground.
ag::Surface WelcomePicture(int scale)
{
    const int w = 80, h = 75;
    ag::Surface surface = ag::NewSurface(w, h, scale);
    ag::Context cr = ag::NewContext(surface);
    cairo_t* c = cr.get();
    // Tray.
    ag::RoundedRect(c, 8, 46, 64, 22, 8);
    ag::SetColor(c, ag::Hex(0x6f8fb5), 0.35);
    cairo_fill(c);
    // Tile with a gradient and a light rim.
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 6, 0, 54);
    ag::AddStop(fill, 0.0, ag::Hex(0x4fb3c9));
    ag::AddStop(fill, 1.0, ag::Hex(0x2b5f9e));
    ag::RoundedRect(c, 20, 8, 40, 40, 9);
    cairo_set_source(c, fill);
    cairo_fill_preserve(c);
    cairo_pattern_destroy(fill);
    ag::SetColor(c, ag::Hex(0xffffff), 0.45);
    cairo_set_line_width(c, 1.5);
    cairo_stroke(c);
    // Upward arrow on the tile.
    ag::SetColor(c, ag::Hex(0xffffff), 0.92);
    cairo_set_line_width(c, 4);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(c, 40, 38);
    cairo_line_to(c, 40, 19);
    cairo_move_to(c, 32, 27);
    cairo_line_to(c, 40, 19);
    cairo_line_to(c, 48, 27);
    cairo_stroke(c);
    return surface;
}

// The success page: a green disc with a tick.
ag::Surface SuccessPicture(int scale)
{
    const int size = 45;
    ag::Surface surface = ag::NewSurface(size, size, scale);
    ag::Context cr = ag::NewContext(surface);
    cairo_t* c = cr.get();
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, size);
    ag::AddStop(fill, 0.0, ag::Hex(0x4cc38a));
    ag::AddStop(fill, 1.0, ag::Hex(0x23875a));
    cairo_arc(c, size / 2.0, size / 2.0, size / 2.0 - 1.5, 0, 2 * M_PI);
    cairo_set_source(c, fill);
    cairo_fill(c);
    cairo_pattern_destroy(fill);
    ag::SetColor(c, ag::Hex(0xffffff));
    cairo_set_line_width(c, 4);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(c, 13, 23.5);
    cairo_line_to(c, 19.5, 30);
    cairo_line_to(c, 32.5, 16);
    cairo_stroke(c);
    return surface;
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string PngBytes(cairo_surface_t* surface)
{
    std::string bytes;
    cairo_surface_flush(surface);
    if (cairo_surface_write_to_png_stream(surface, Append, &bytes) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot encode a picture");
    return bytes;
}

struct Picture {
    std::string function; // the accessor in uninstaller/pictures.h
    std::string file;
    ag::Surface surface;
};

// Writes Path only when its content changes, so dependants are not rebuilt for nothing.
void WriteIfChanged(const ag::fs::path& path, const std::string& content)
{
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream old;
        old << in.rdbuf();
        if (in && old.str() == content)
            return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

int Run(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: uninstaller_art <png folder> <source file>\n";
        return 2;
    }
    // Each picture at 1x and, for scaled desktops, drawn again at twice the pixels.
    std::vector<Picture> pictures;
    for (int scale : {1, 2}) {
        const std::string suffix = scale == 1 ? "" : "2x";
        const std::string file = scale == 1 ? ".png" : "@2x.png";
        pictures.push_back({"CoverPicture" + suffix, "uninstaller_cover" + file, Cover(scale)});
        pictures.push_back(
            {"WelcomePicture" + suffix, "uninstaller_welcome" + file, WelcomePicture(scale)});
        pictures.push_back(
            {"SuccessPicture" + suffix, "uninstaller_success" + file, SuccessPicture(scale)});
    }

    const ag::fs::path dir = argv[1];
    ag::fs::create_directories(dir);
    std::string source = "// Generated by tools/uninstaller_art; do not edit.\n"
                         "#include \"uninstaller/pictures.h\"\n\n"
                         "namespace uninstaller {\n\n";
    for (const Picture& picture : pictures) {
        const std::string png = PngBytes(picture.surface.get());
        WriteIfChanged(dir / picture.file, png);
        source += "std::string_view " + picture.function + "()\n{\n";
        source += "    static const unsigned char data[] = {";
        for (std::size_t i = 0; i < png.size(); ++i) {
            if (i % 20 == 0)
                source += "\n        ";
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x,", static_cast<unsigned char>(png[i]));
            source += hex;
        }
        source += "\n    };\n    return {reinterpret_cast<const char*>(data), " +
                  std::to_string(png.size()) + "};\n}\n\n";
    }
    source += "} // namespace uninstaller\n";
    WriteIfChanged(argv[2], source);
    return 0;
}

} // namespace

// Pango sets fontconfig up on a thread of its own; fontconfig's internal locking is beyond what
// the thread checker can see, so its reports there are not ours to act on.
extern "C" const char* __tsan_default_suppressions() { return "race:libfontconfig.so\n"; }

int main(int argc, char** argv)
{
    int result = 1;
    try {
        result = Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "uninstaller_art: " << e.what() << "\n";
    }
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
    return result;
}

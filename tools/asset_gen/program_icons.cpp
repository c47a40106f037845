// The program icon for the desktop's icon theme: a PNG for each of the sizes menus, docks and
// file managers ask for, drawn at that size (not scaled from one picture), and a scalable SVG
// drawn by the same code.

#include "tools/asset_gen/common.h"

#include <cairo-svg.h>

#include <stdexcept>
#include <string>

namespace asset_gen {

void WriteIconTheme(const fs::path& dir, const std::string& name)
{
    for (const int size : kProgramIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path apps = dir / "hicolor" / folder / "apps";
        fs::create_directories(apps);
        Surface surface = NewSurface(size, size);
        Context cr = NewContext(surface);
        DrawProgramIcon(cr.get(), size);
        SavePng(surface.get(), apps / (name + ".png"));
    }
    const fs::path apps = dir / "hicolor" / "scalable" / "apps";
    fs::create_directories(apps);
    const fs::path svg = apps / (name + ".svg");
    Surface surface(cairo_svg_surface_create(svg.c_str(), 256, 256));
    cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
    {
        Context cr = NewContext(surface);
        DrawProgramIcon(cr.get(), 256);
    }
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + svg.string());
}

} // namespace asset_gen

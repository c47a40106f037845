// An overview of every generated picture on one sheet, for looking at the set as a whole.

#include "tools/asset_gen/common.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <vector>

namespace asset_gen {
namespace {

void Label(cairo_t* cr, const std::string& text, double x, double y, double size, bool bold = false)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc =
        pango_font_description_from_string(bold ? "DejaVu Sans Bold" : "DejaVu Sans");
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    cairo_move_to(cr, x, y);
    cairo_set_source_rgba(cr, 0.92, 0.9, 0.86, 1);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(desc);
    g_object_unref(layout);
}

// Draws Image stretched into the rectangle, as the game does.
void Stretch(cairo_t* cr, cairo_surface_t* image, double x, double y, double w, double h,
             double alpha = 1.0)
{
    const double iw = cairo_image_surface_get_width(image);
    const double ih = cairo_image_surface_get_height(image);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / iw, h / ih);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// One cell of the board texture (X from the left, Y from the bottom) drawn into a tile.
void BoardCell(cairo_t* cr, cairo_surface_t* board, int cellX, int cellY, double x, double y,
               double size)
{
    const double k = size / 100.0;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, size, size);
    cairo_clip(cr);
    cairo_translate(cr, x - (35 + cellX * 110) * k, y - (35 + (7 - cellY) * 110) * k);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, board, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace

void WriteContactSheet(const fs::path& assets, const fs::path& out)
{
    constexpr int width = 1800, height = 1120;
    Surface sheet = NewSurface(width, height);
    Context ctx = NewContext(sheet);
    cairo_t* cr = ctx.get();
    auto load = [&](const std::string& name) { return LoadPng(assets / name); };

    // A plain backdrop: the grain of the real background only bloats this overview file.
    cairo_pattern_t* backdrop = cairo_pattern_create_linear(0, 0, 0, height);
    AddStop(backdrop, 0.0, Hex(0x18232B));
    AddStop(backdrop, 1.0, Hex(0x0B1014));
    cairo_set_source(cr, backdrop);
    cairo_paint(cr);
    cairo_pattern_destroy(backdrop);
    Surface background = load("background.png");
    Label(cr, "Default assets", 40, 18, 30, true);

    // The board at 800 pixels, laid out as the game does, in the start position with a few
    // markers in use: e2 selected with its two targets, the hint on g1, the pointer over d2.
    Surface board = load("game_board.png");
    const double bx = 40, by = 70, bs = 800, scale = bs / 940;
    Stretch(cr, board.get(), bx, by, bs, bs);
    const double margin = std::nearbyint(25 * scale), gap = std::nearbyint(10 * scale);
    const double cell = std::nearbyint(100 * scale);
    auto cellX = [&](int x) { return bx + margin + gap + x * (cell + gap); };
    auto cellY = [&](int y) { return by + margin + gap + (7 - y) * (cell + gap); };
    const char* backRow[] = {"rook", "knight", "bishop", "queen",
                             "king", "bishop", "knight", "rook"};
    for (int x = 0; x < 8; ++x) {
        Surface wp = load(std::string("white_") + backRow[x] + ".png");
        Surface bp = load(std::string("black_") + backRow[x] + ".png");
        Surface wpawn = load("white_pawn.png");
        Surface bpawn = load("black_pawn.png");
        Stretch(cr, wp.get(), cellX(x), cellY(0), cell, cell);
        Stretch(cr, wpawn.get(), cellX(x), cellY(1), cell, cell);
        Stretch(cr, bpawn.get(), cellX(x), cellY(6), cell, cell);
        Stretch(cr, bp.get(), cellX(x), cellY(7), cell, cell);
    }
    Surface hover = load("holo_sphere.png"), active = load("holo_sphere_active.png");
    Surface move = load("holo_sphere_move.png"), hint = load("holo_sphere_hint.png");
    Stretch(cr, active.get(), cellX(4), cellY(1), cell, cell);
    Stretch(cr, move.get(), cellX(4), cellY(2), cell, cell);
    Stretch(cr, move.get(), cellX(4), cellY(3), cell, cell);
    Stretch(cr, hint.get(), cellX(6), cellY(0), cell, cell);
    Stretch(cr, hover.get(), cellX(3), cellY(1), cell, cell);
    // A piece dragged at the game's reduced opacity.
    Surface dragged = load("white_knight.png");
    Stretch(cr, dragged.get(), cellX(5) + cell * 0.3, cellY(2) - cell * 0.2, cell, cell,
            200.0 / 255);

    // Each marker on a light and a dark square, empty and over a piece.
    const double rx = 890, tile = 96;
    Label(cr, "Markers (light / dark square, empty and over a piece)", rx, 70, 17, true);
    const char* markerNames[] = {"hover", "selected", "move", "hint"};
    cairo_surface_t* markers[] = {hover.get(), active.get(), move.get(), hint.get()};
    Surface samplePiece[] = {load("white_queen.png"), load("black_knight.png")};
    for (int m = 0; m < 4; ++m) {
        const double y = 104 + m * (tile + 12);
        Label(cr, markerNames[m], rx, y + tile / 2 - 11, 18);
        for (int t = 0; t < 4; ++t) {
            const double x = rx + 110 + t * (tile + 10);
            const bool light = t % 2 == 0;
            BoardCell(cr, board.get(), light ? 1 : 0, 0, x, y, tile);
            if (t >= 2)
                Stretch(cr, samplePiece[m % 2].get(), x, y, tile, tile);
            Stretch(cr, markers[m], x, y, tile, tile);
        }
    }

    // The pieces at a larger size on both square colours.
    const double py = 560;
    Label(cr, "Pieces", rx, py - 30, 17, true);
    const char* kinds[] = {"king", "queen", "rook", "bishop", "knight", "pawn"};
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < 6; ++k) {
            const double x = rx + k * (tile + 10), y = py + c * (tile + 10);
            BoardCell(cr, board.get(), (k + c) % 2, 0, x, y, tile);
            Surface p = load(std::string(c == 0 ? "white_" : "black_") + kinds[k] + ".png");
            Stretch(cr, p.get(), x, y, tile, tile);
        }
    }

    // Dialog pictures on the dialogs' maroon.
    const double dy = 800;
    Label(cr, "Dialog pictures", rx, dy - 30, 17, true);
    cairo_set_source_rgb(cr, 0.5, 0, 0);
    RoundedRect(cr, rx - 6, dy - 6, 6 * (tile + 10) + 2, tile + 12, 6);
    cairo_fill(cr);
    const char* dialogPictures[] = {"crown.png",          "promote_queen.png",  "promote_rook.png",
                                    "promote_bishop.png", "promote_knight.png", "program_icon.png"};
    for (int i = 0; i < 6; ++i) {
        Surface p = load(dialogPictures[i]);
        Stretch(cr, p.get(), rx + i * (tile + 10), dy, tile, tile);
    }

    // The button bar: every button in a row at the game's size, plus one hovered.
    const double barY = 960, button = 72;
    Label(cr, "Buttons", 40, barY - 34, 17, true);
    const char* buttons[] = {"more", "less", "reload", "hint", "save", "load", "settings", "about"};
    for (int i = 0; i < 8; ++i) {
        const double x = 40 + i * (button + 22);
        Surface b = load(std::string("button_") + buttons[i] + ".png");
        Stretch(cr, b.get(), x, barY, button, button);
        Label(cr, buttons[i], x, barY + button + 6, 13);
    }
    {
        const double x = 40 + 8 * (button + 22) + 20;
        Surface b = load("button_hint.png");
        Stretch(cr, b.get(), x, barY, button, button);
        cairo_rectangle(cr, x, barY, button, button);
        cairo_set_source_rgba(cr, 127 / 255.0, 1, 212 / 255.0, 75 / 255.0);
        cairo_fill(cr);
        Label(cr, "hovered", x, barY + button + 6, 13);
    }

    // Background thumbnail.
    Label(cr, "Background", rx + 260, barY - 34, 17, true);
    Stretch(cr, background.get(), rx + 260, barY - 6, 192 * 1.4, 108 * 1.4);
    cairo_rectangle(cr, rx + 260, barY - 6, 192 * 1.4, 108 * 1.4);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    SavePng(sheet.get(), out);
}

} // namespace asset_gen

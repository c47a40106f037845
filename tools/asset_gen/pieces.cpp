// The twelve piece images and the dialogs' pictures (crown, promotion pieces, program icon).

#include "platform/core/utf8.h"
#include "tools/asset_gen/common.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace asset_gen {
namespace {

constexpr int kPieceSize = 256;
constexpr const char* kChessFont = "Noto Sans Symbols2";

struct PieceKind {
    const char* word;
    char32_t solid; // U+265A..: the filled glyph, whose cut-outs draw the inner lines
};

// Order of the game's piece enumeration: rook, knight, bishop, queen, king, pawn.
const std::array<PieceKind, 6> kKinds{{{"rook", 0x265C},
                                       {"knight", 0x265E},
                                       {"bishop", 0x265D},
                                       {"queen", 0x265B},
                                       {"king", 0x265A},
                                       {"pawn", 0x265F}}};

struct PieceStyle {
    Rgb top, bottom; // body gradient
    Rgb edge;        // outer outline
    Rgb detail;      // inner lines
    double edgeWidth;
    double gloss;
};

const PieceStyle kWhiteStyle{Hex(0xFFFCF2), Hex(0xD8CBB4), Hex(0x1B1511), Hex(0x2A211A), 7.0, 0.55};
const PieceStyle kBlackStyle{Hex(0x4A4440), Hex(0x121010), Hex(0xE6DCCB), Hex(0xCFC3AE), 6.0, 0.28};

// Replaces the current path by its outer contours only: the subpaths that turn the same way as
// the largest one. Filling the result gives the glyph's silhouette with its inner lines closed.
void KeepOuterContours(cairo_t* cr)
{
    cairo_path_t* path = cairo_copy_path_flat(cr);
    struct Sub {
        std::vector<std::pair<double, double>> points;
        double area = 0;
    };
    std::vector<Sub> subs;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& d = path->data[i];
        if (d.header.type == CAIRO_PATH_MOVE_TO)
            subs.emplace_back();
        if ((d.header.type == CAIRO_PATH_MOVE_TO || d.header.type == CAIRO_PATH_LINE_TO) &&
            !subs.empty())
            subs.back().points.emplace_back(path->data[i + 1].point.x, path->data[i + 1].point.y);
    }
    cairo_path_destroy(path);
    double largest = 0;
    for (Sub& sub : subs) {
        const auto& p = sub.points;
        for (std::size_t k = 0; k < p.size(); ++k) {
            const auto& a = p[k];
            const auto& b = p[(k + 1) % p.size()];
            sub.area += a.first * b.second - b.first * a.second;
        }
        if (std::abs(sub.area) > std::abs(largest))
            largest = sub.area;
    }
    cairo_new_path(cr);
    for (const Sub& sub : subs) {
        if (sub.points.empty() || (sub.area > 0) != (largest > 0))
            continue;
        cairo_move_to(cr, sub.points[0].first, sub.points[0].second);
        for (std::size_t k = 1; k < sub.points.size(); ++k)
            cairo_line_to(cr, sub.points[k].first, sub.points[k].second);
        cairo_close_path(cr);
    }
}

// Renders one piece centred in a Size square: soft drop shadow, outline, gradient body with
// the glyph's own inner lines, and a gloss on the upper left. Both colours are cut from the
// solid glyph (the outline glyphs of some fonts overlap their strokes and fill up when drawn).
void PaintPiece(cairo_t* cr, const PieceKind& kind, const PieceStyle& style, double size)
{
    const double fontSize = size * 0.9;
    const double cx = size / 2, bottom = size * 0.91;
    const std::string solid = platform::Utf8(kind.solid);
    const double edge = style.edgeWidth * size / 256;

    cairo_new_path(cr);
    GlyphPath(cr, solid, kChessFont, fontSize, cx, bottom);
    KeepOuterContours(cr);
    cairo_path_t* silhouette = cairo_copy_path(cr);
    double x0, y0, x1, y1;
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    cairo_new_path(cr);

    // Shadow: the outlined silhouette, blurred, offset down and to the right.
    {
        Surface shadow =
            NewSurface(static_cast<int>(size), static_cast<int>(size), DeviceScale(cr));
        Context sc = NewContext(shadow);
        cairo_translate(sc.get(), size * 0.018, size * 0.03);
        cairo_append_path(sc.get(), silhouette);
        cairo_set_line_width(sc.get(), edge * 2);
        cairo_set_line_join(sc.get(), CAIRO_LINE_JOIN_ROUND);
        cairo_set_source_rgba(sc.get(), 0, 0, 0, 0.6);
        cairo_fill_preserve(sc.get());
        cairo_stroke(sc.get());
        Blur(shadow.get(), static_cast<int>(size / 56));
        cairo_set_source_surface(cr, shadow.get(), 0, 0);
        cairo_paint(cr);
    }

    // Outline first, twice the width, so that half of it shows outside the body.
    cairo_append_path(cr, silhouette);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, edge * 2);
    SetColor(cr, style.edge);
    cairo_stroke_preserve(cr);

    cairo_pattern_t* body = cairo_pattern_create_linear(0, y0, 0, y1);
    AddStop(body, 0.0, style.top);
    AddStop(body, 1.0, style.bottom);
    // The silhouette in the line colour, then the solid glyph over it: the glyph's cut-outs
    // become the carved lines of the piece.
    SetColor(cr, style.detail);
    cairo_fill(cr);
    GlyphPath(cr, solid, kChessFont, fontSize, cx, bottom);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // Gloss, clipped to the body.
    cairo_save(cr);
    cairo_append_path(cr, silhouette);
    cairo_clip(cr);
    const double gx = x0 + (x1 - x0) * 0.32, gy = y0 + (y1 - y0) * 0.22;
    cairo_pattern_t* gloss = cairo_pattern_create_radial(gx, gy, 0, gx, gy, (x1 - x0) * 0.6);
    cairo_pattern_add_color_stop_rgba(gloss, 0.0, 1, 1, 1, style.gloss);
    cairo_pattern_add_color_stop_rgba(gloss, 1.0, 1, 1, 1, 0.0);
    cairo_set_source(cr, gloss);
    cairo_paint(cr);
    cairo_pattern_destroy(gloss);
    cairo_restore(cr);

    cairo_path_destroy(silhouette);
}

void WritePiece(const fs::path& path, const PieceKind& kind, const PieceStyle& style, int scale)
{
    Surface s = NewSurface(kPieceSize, kPieceSize, scale);
    Context cr = NewContext(s);
    PaintPiece(cr.get(), kind, style, kPieceSize);
    SavePng(s.get(), path);
}

void CrownPath(cairo_t* cr, double s)
{
    // A five-pointed crown on a 100-unit square, scaled by s/100.
    const double k = s / 100.0;
    cairo_move_to(cr, 14 * k, 74 * k);
    cairo_line_to(cr, 8 * k, 32 * k);
    cairo_line_to(cr, 30 * k, 52 * k);
    cairo_line_to(cr, 40 * k, 26 * k);
    cairo_line_to(cr, 50 * k, 50 * k);
    cairo_line_to(cr, 60 * k, 26 * k);
    cairo_line_to(cr, 70 * k, 52 * k);
    cairo_line_to(cr, 92 * k, 32 * k);
    cairo_line_to(cr, 86 * k, 74 * k);
    cairo_close_path(cr);
    RoundedRect(cr, 13 * k, 77 * k, 74 * k, 11 * k, 3 * k);
}

void WriteCrown(const fs::path& path, int scale)
{
    const double s = 256;
    Surface surface = NewSurface(256, 256, scale);
    Context ctx = NewContext(surface);
    cairo_t* cr = ctx.get();
    const double k = s / 100.0;
    const Rgb goldLight = Hex(0xFFE58A), gold = Hex(0xF5C431), goldDark = Hex(0xB07D12);
    const Rgb edge = Hex(0x5A3B05);

    // Shadow.
    {
        Surface shadow = NewSurface(256, 256, scale);
        Context sc = NewContext(shadow);
        cairo_translate(sc.get(), 2 * k, 3 * k);
        CrownPath(sc.get(), s);
        for (double x : {8.0, 40.0, 60.0, 92.0}) {
            cairo_new_sub_path(sc.get());
            cairo_arc(sc.get(), x * k, (x == 8 || x == 92 ? 28 : 22) * k, 6 * k, 0, 2 * M_PI);
        }
        cairo_set_source_rgba(sc.get(), 0, 0, 0, 0.5);
        cairo_fill(sc.get());
        Blur(shadow.get(), 5);
        cairo_set_source_surface(cr, shadow.get(), 0, 0);
        cairo_paint(cr);
    }

    CrownPath(cr, s);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 26 * k, 0, 88 * k);
    AddStop(body, 0.0, goldLight);
    AddStop(body, 0.55, gold);
    AddStop(body, 1.0, goldDark);
    cairo_set_source(cr, body);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.2 * k);
    SetColor(cr, edge);
    cairo_stroke(cr);

    // Pearls on the tips and gems on the band.
    const double tips[][2] = {{8, 28}, {40, 22}, {60, 22}, {92, 28}};
    for (const auto& t : tips) {
        cairo_arc(cr, t[0] * k, t[1] * k, 5.5 * k, 0, 2 * M_PI);
        cairo_pattern_t* pearl = cairo_pattern_create_radial((t[0] - 2) * k, (t[1] - 2) * k, 0,
                                                             t[0] * k, t[1] * k, 6 * k);
        AddStop(pearl, 0.0, Hex(0xFFFFFF));
        AddStop(pearl, 1.0, Hex(0xE0B93A));
        cairo_set_source(cr, pearl);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(pearl);
        cairo_set_line_width(cr, 1.8 * k);
        SetColor(cr, edge);
        cairo_stroke(cr);
    }
    const double gems[][2] = {{30, 82.5}, {50, 82.5}, {70, 82.5}};
    const Rgb gemColors[] = {Hex(0xC0283A), Hex(0x2A7BD6), Hex(0xC0283A)};
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, gems[i][0] * k, gems[i][1] * k, 3.4 * k, 0, 2 * M_PI);
        SetColor(cr, gemColors[i]);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.2 * k);
        SetColor(cr, edge);
        cairo_stroke(cr);
        cairo_arc(cr, (gems[i][0] - 1) * k, (gems[i][1] - 1.2) * k, 1.1 * k, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_fill(cr);
    }
    cairo_pattern_destroy(body);
    SavePng(surface.get(), path);
}

} // namespace

void DrawProgramIcon(cairo_t* cr, int size)
{
    // The tile is laid out on 256 units; the knight is painted at the real size, so that its
    // outline and shadow keep their widths in pixels.
    constexpr int s = 256;
    cairo_save(cr);
    cairo_scale(cr, size / 256.0, size / 256.0);

    // Rounded tile with a 4 x 4 board of the game's woods.
    RoundedRect(cr, 8, 8, s - 16, s - 16, 40);
    cairo_path_t* tile = cairo_copy_path(cr);
    SetColor(cr, Hex(0x2C180C));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_append_path(cr, tile);
    cairo_clip(cr);
    const double cell = (s - 48) / 4.0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            SetColor(cr, (x + y) % 2 ? Hex(0x9A6440) : Hex(0xEAD5AE));
            cairo_rectangle(cr, 24 + x * cell, 24 + y * cell, cell, cell);
            cairo_fill(cr);
        }
    }
    cairo_pattern_t* shine = cairo_pattern_create_linear(0, 0, 0, s);
    cairo_pattern_add_color_stop_rgba(shine, 0.0, 1, 1, 1, 0.18);
    cairo_pattern_add_color_stop_rgba(shine, 0.5, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(shine, 1.0, 0, 0, 0, 0.25);
    cairo_set_source(cr, shine);
    cairo_paint(cr);
    cairo_pattern_destroy(shine);
    cairo_restore(cr);
    cairo_append_path(cr, tile);
    cairo_set_line_width(cr, 6);
    SetColor(cr, Hex(0x1A0F08));
    cairo_stroke(cr);
    cairo_path_destroy(tile);
    cairo_restore(cr);

    // A white knight standing on it.
    cairo_save(cr);
    cairo_translate(cr, 0, -4.0 * size / 256);
    PaintPiece(cr, kKinds[1], kWhiteStyle, size);
    cairo_restore(cr);
}

namespace {

void WriteProgramIcon(const fs::path& path, int scale)
{
    Surface surface = NewSurface(256, 256, scale);
    Context ctx = NewContext(surface);
    DrawProgramIcon(ctx.get(), 256);
    SavePng(surface.get(), path);
}

} // namespace

void WritePieces(const fs::path& dir, int scale)
{
    for (const PieceKind& kind : kKinds) {
        const std::string word = kind.word;
        WritePiece(ScaledFile(dir, "black_" + word + ".png", scale), kind, kBlackStyle, scale);
        WritePiece(ScaledFile(dir, "white_" + word + ".png", scale), kind, kWhiteStyle, scale);
    }
}

void WriteDialogPictures(const fs::path& dir, int scale)
{
    WriteCrown(ScaledFile(dir, "crown.png", scale), scale);
    WriteProgramIcon(ScaledFile(dir, "program_icon.png", scale), scale);
    // The promotion dialog's buttons are dark red, so the light pieces read best there.
    for (const PieceKind& kind : kKinds) {
        const std::string word = kind.word;
        if (word == "queen" || word == "rook" || word == "bishop" || word == "knight")
            WritePiece(ScaledFile(dir, "promote_" + word + ".png", scale), kind, kWhiteStyle,
                       scale);
    }
}

} // namespace asset_gen

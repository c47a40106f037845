// The four cell markers and the round buttons of the button bar.

#include "tools/asset_gen/common.h"

#include <cmath>
#include <functional>
#include <string>

namespace asset_gen {
namespace {

// All marker geometry is computed from this 256-unit square, so its centre is 128 and the largest
// marker radius, 0.40 × 256 = 102.4, still leaves room for the rim and glow.
constexpr int kMarkerSize = 256;
constexpr int kButtonSize = 128;

// A translucent glass sphere: nearly clear in the middle so a piece shows through, denser and
// brighter towards the rim (like a soap bubble), with a dark hairline so it also reads on the
// light squares, an outer glow, and a specular highlight.
void WriteMarker(const fs::path& path, Rgb hue, double radiusFactor, int scale)
{
    // Worked example: the hover marker's factor 0.36 gives r = 92.16 units around the centre c =
    // 128.
    const double s = kMarkerSize, c = s / 2, r = s * radiusFactor;
    Surface surface = NewSurface(kMarkerSize, kMarkerSize, scale);
    Context ctx = NewContext(surface);
    cairo_t* cr = ctx.get();

    // Outer glow.
    {
        // The glow ring is drawn on its own surface so that only it is blurred before being
        // painted under the body. The stroke at r + 2 with width 14 reaches r + 9 before blurring.
        Surface glow = NewSurface(kMarkerSize, kMarkerSize, scale);
        Context gc = NewContext(glow);
        cairo_arc(gc.get(), c, c, r + 2, 0, 2 * M_PI);
        cairo_set_line_width(gc.get(), 14);
        SetColor(gc.get(), hue, 0.8);
        cairo_stroke(gc.get());
        Blur(glow.get(), 8);
        cairo_set_source_surface(cr, glow.get(), 0, 0);
        cairo_paint(cr);
    }

    // Body: clear centre, coloured fresnel rim.
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    // The inner circle has radius 0 and sits 0.1 r below the centre, so the gradient starts
    // slightly low. Alpha rises from 0.10 in the middle to 0.75 at the edge, which keeps a piece
    // visible through the centre.
    cairo_pattern_t* body = cairo_pattern_create_radial(c, c + r * 0.1, 0, c, c, r);
    AddStop(body, 0.0, hue, 0.10);
    AddStop(body, 0.62, hue, 0.16);
    AddStop(body, 0.88, hue, 0.42);
    AddStop(body, 1.0, Mix(hue, Hex(0xFFFFFF), 0.35), 0.75);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // Lower inner reflection, as light bends through the glass.
    cairo_save(cr);
    // Clipping to the body keeps the reflection, which is centred near the bottom edge at c + 0.95
    // r, from spilling outside the sphere.
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_pattern_t* under =
        cairo_pattern_create_radial(c, c + r * 0.95, 0, c, c + r * 0.95, r * 0.75);
    AddStop(under, 0.0, Mix(hue, Hex(0xFFFFFF), 0.5), 0.3);
    AddStop(under, 1.0, hue, 0.0);
    cairo_set_source(cr, under);
    cairo_paint(cr);
    cairo_pattern_destroy(under);
    cairo_restore(cr);

    // Rim: dark hairline outside, bright hue inside.
    cairo_arc(cr, c, c, r + 2.5, 0, 2 * M_PI);
    // Width 3 centred on r + 2.5 covers r + 1 to r + 4, just outside the body. The bright ring
    // after it, width 4 on r − 1.5, covers r − 3.5 to r + 0.5, just inside.
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 0.05, 0.05, 0.08, 0.55);
    cairo_stroke(cr);
    cairo_arc(cr, c, c, r - 1.5, 0, 2 * M_PI);
    cairo_set_line_width(cr, 4);
    SetColor(cr, Mix(hue, Hex(0xFFFFFF), 0.25), 0.95);
    cairo_stroke(cr);

    // Specular highlight, upper left.
    cairo_save(cr);
    // The unit circle is turned into an ellipse of 0.42 r by 0.22 r, tilted up-left. Cairo keeps
    // the path in device space, so it survives cairo_restore and is filled in untransformed
    // coordinates.
    cairo_translate(cr, c - r * 0.38, c - r * 0.5);
    cairo_rotate(cr, -M_PI / 5);
    cairo_scale(cr, r * 0.42, r * 0.22);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    // The gradient's focus is shifted slightly up-left of the ellipse centre, so the brightest
    // spot is off-centre.
    cairo_pattern_t* highlight = cairo_pattern_create_radial(c - r * 0.42, c - r * 0.55, 0,
                                                             c - r * 0.38, c - r * 0.5, r * 0.42);
    cairo_pattern_add_color_stop_rgba(highlight, 0.0, 1, 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgba(highlight, 1.0, 1, 1, 1, 0.0);
    cairo_set_source(cr, highlight);
    cairo_fill(cr);
    cairo_pattern_destroy(highlight);

    SavePng(surface.get(), path);
}

// --- Button icons, drawn on a 100-unit square centred on the origin ---------------------------

using Icon = std::function<void(cairo_t*)>;

// Round caps extend each end by width / 2. For example, IconMore's bars from −22 to 22 at width 11
// actually reach ±27.5.
void Bar(cairo_t* cr, double x0, double y0, double x1, double y1, double width)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// Each icon only builds and fills or strokes paths, with no source colour of its own. WriteButton
// sets the colour and the transform before every call.
void IconMore(cairo_t* cr)
{
    Bar(cr, -22, 0, 22, 0, 11);
    Bar(cr, 0, -22, 0, 22, 11);
}

void IconLess(cairo_t* cr) { Bar(cr, -22, 0, 22, 0, 11); }

// The dot sits above a stem from y −3 to 24, and a short bar to the left of the stem's top forms
// the serif.
void IconAbout(cairo_t* cr)
{
    cairo_arc(cr, 0, -21, 7, 0, 2 * M_PI);
    cairo_fill(cr);
    Bar(cr, 0, -3, 0, 24, 12);
    Bar(cr, -7, -3, 0, -3, 8);
}

// The outline takes 32 equal angular steps. Steps whose index mod 4 is 0 or 1 lie on the outer
// radius and the rest on the inner one, which gives 8 teeth, each two steps wide.
void IconSettings(cairo_t* cr)
{
    const int teeth = 8;
    const double outer = 31, inner = 24;
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = (i - 0.5) * 2 * M_PI / (teeth * 4);
        const double rr = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const double a2 = a + 2 * M_PI / (teeth * 4);
        if (i == 0)
            cairo_move_to(cr, rr * std::cos(a), rr * std::sin(a));
        cairo_line_to(cr, rr * std::cos(a), rr * std::sin(a));
        cairo_line_to(cr, rr * std::cos(a2), rr * std::sin(a2));
    }
    cairo_close_path(cr);
    // Starting a new sub-path avoids a line from the gear outline to the hole. The even-odd rule
    // then punches out the radius-10 hole.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 10, 0, 2 * M_PI);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
}

void IconReload(cairo_t* cr)
{
    // The arc runs from −0.35π to 1.35π, 1.7π in all. With y pointing down, this leaves a 0.3π gap
    // centred on the top.
    const double r = 23, start = -M_PI * 0.35, end = M_PI * 1.35;
    cairo_set_line_width(cr, 10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, 0, 0, r, start, end);
    cairo_stroke(cr);
    // Arrow head at the start of the arc, pointing along the turn.
    const double ax = r * std::cos(start), ay = r * std::sin(start);
    cairo_save(cr);
    cairo_translate(cr, ax, ay);
    cairo_rotate(cr, start); // tip points against the turn, into the gap
    cairo_move_to(cr, 0, -15);
    cairo_line_to(cr, 14, 4);
    cairo_line_to(cr, -14, 4);
    cairo_close_path(cr);
    cairo_restore(cr);
    // The triangle path survives the restore. Stroking it with a width-3 round join after filling
    // rounds its corners.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 3);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void IconSave(cairo_t* cr)
{
    // Floppy disk with its shutter and label cut out.
    cairo_move_to(cr, -28, -24);
    // The outline goes around the disk with rounded corners, except for the bevelled top-right
    // corner between (18, −28) and (28, −18).
    cairo_arc(cr, -24, -24, 4, M_PI, 1.5 * M_PI);
    cairo_line_to(cr, 18, -28);
    cairo_line_to(cr, 28, -18);
    cairo_arc(cr, 24, 24, 4, 0, 0.5 * M_PI);
    cairo_arc(cr, -24, 24, 4, 0.5 * M_PI, M_PI);
    cairo_close_path(cr);
    // Under the even-odd rule these two rectangles, which touch the top and bottom edges, are cut
    // out as the shutter and the label. The small rectangle filled afterwards sits inside the
    // shutter hole as its slot.
    cairo_rectangle(cr, -16, -28, 26, 17);
    cairo_rectangle(cr, -18, 4, 36, 24);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_rectangle(cr, 2, -25, 5, 11);
    cairo_fill(cr);
}

void IconLoad(cairo_t* cr)
{
    // Open folder.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // This first polygon is the back of the folder with its tab. The front flap is a separate
    // slanted quadrilateral, and the 5-unit gap between y −6 and −1 lets the face show between
    // them.
    cairo_move_to(cr, -30, -22);
    cairo_line_to(cr, -10, -22);
    cairo_line_to(cr, -4, -15);
    cairo_line_to(cr, 24, -15);
    cairo_line_to(cr, 24, -6);
    cairo_line_to(cr, -18, -6);
    cairo_line_to(cr, -30, 22);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, -14, -1);
    cairo_line_to(cr, 33, -1);
    cairo_line_to(cr, 21, 25);
    cairo_line_to(cr, -26, 25);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void IconHint(cairo_t* cr)
{
    // Light bulb with a few rays.
    cairo_arc(cr, 0, -8, 18, M_PI * 0.78, M_PI * 2.22);
    cairo_line_to(cr, 8, 16);
    cairo_line_to(cr, -8, 16);
    cairo_close_path(cr);
    cairo_fill(cr);
    Bar(cr, -8, 22, 8, 22, 5);
    Bar(cr, -5, 28, 5, 28, 5);
    // Rays run from 26 to 32 units out from the bulb centre (0, −8). With y pointing down, −90 is
    // straight up, and 0 and 180 are right and left.
    for (double a : {-90.0, -45.0, -135.0, 0.0, 180.0}) {
        const double rad = a * M_PI / 180;
        Bar(cr, 26 * std::cos(rad), -8 + 26 * std::sin(rad), 32 * std::cos(rad),
            -8 + 32 * std::sin(rad), 4);
    }
}

// Round walnut button with a brass ring and an ivory icon.
void WriteButton(const fs::path& path, const Icon& icon, int scale)
{
    // For a 128-unit button, r = 58. The 6-unit margin leaves room for the shadow, which is
    // shifted by (1, 3) and blurred.
    const double s = kButtonSize, c = s / 2, r = s / 2 - 6;
    Surface surface = NewSurface(kButtonSize, kButtonSize, scale);
    Context ctx = NewContext(surface);
    cairo_t* cr = ctx.get();

    {
        Surface shadow = NewSurface(kButtonSize, kButtonSize, scale);
        Context sc = NewContext(shadow);
        cairo_arc(sc.get(), c + 1, c + 3, r, 0, 2 * M_PI);
        cairo_set_source_rgba(sc.get(), 0, 0, 0, 0.6);
        cairo_fill(sc.get());
        Blur(shadow.get(), 2);
        cairo_set_source_surface(cr, shadow.get(), 0, 0);
        cairo_paint(cr);
    }

    // Brass ring.
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    // A vertical gradient across the ring's height makes it light at the top and dark at the
    // bottom.
    cairo_pattern_t* ring = cairo_pattern_create_linear(0, c - r, 0, c + r);
    AddStop(ring, 0.0, Hex(0xF2D9A0));
    AddStop(ring, 0.5, Hex(0xB8904F));
    AddStop(ring, 1.0, Hex(0x6E5026));
    cairo_set_source(cr, ring);
    cairo_fill(cr);
    cairo_pattern_destroy(ring);

    // Walnut face.
    const double face = r - 4.5;
    cairo_arc(cr, c, c, face, 0, 2 * M_PI);
    cairo_pattern_t* body =
        cairo_pattern_create_radial(c, c - face * 0.6, face * 0.1, c, c, face * 1.2);
    AddStop(body, 0.0, Hex(0x6B4529));
    AddStop(body, 1.0, Hex(0x24150C));
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // Icon with a small drop shadow.
    // Inner shadow where the face meets the ring.
    cairo_save(cr);
    cairo_arc(cr, c, c, face, 0, 2 * M_PI);
    cairo_clip(cr);
    // This dark band, between 0.82 face and face, is centred 2 units low. With the clip it is
    // thickest along the top edge of the face.
    cairo_pattern_t* inner = cairo_pattern_create_radial(c, c + 2, face * 0.82, c, c + 2, face);
    cairo_pattern_add_color_stop_rgba(inner, 0.0, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(inner, 1.0, 0, 0, 0, 0.45);
    cairo_set_source(cr, inner);
    cairo_paint(cr);
    cairo_pattern_destroy(inner);
    cairo_restore(cr);

    // For example, face = 58 − 4.5 = 53.5 gives k ≈ 0.776, so an icon reaching ±31 units spans
    // about ±24 px.
    const double k = face * 1.45 / 100.0;
    // The first pass draws the icon in translucent black, offset by (0.8, 1.8), as its shadow. The
    // second pass draws it in ivory on top, so this order matters. Each save/restore also undoes
    // the line widths, caps, joins and fill rules that an icon sets.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_save(cr);
        cairo_translate(cr, c + (pass == 0 ? 0.8 : 0), c + (pass == 0 ? 1.8 : 0));
        cairo_scale(cr, k, k);
        if (pass == 0)
            cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
        else
            SetColor(cr, Hex(0xF6EBD3));
        icon(cr);
        cairo_restore(cr);
    }

    // Glass gloss over the upper half.
    cairo_save(cr);
    cairo_arc(cr, c, c, face, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_translate(cr, c, c - face * 0.42);
    cairo_scale(cr, face * 0.85, face * 0.55);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    // The gloss fades from 22% white at the top of the face to nothing at its centre line.
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, c - face, 0, c);
    cairo_pattern_add_color_stop_rgba(gloss, 0.0, 1, 1, 1, 0.22);
    cairo_pattern_add_color_stop_rgba(gloss, 1.0, 1, 1, 1, 0.0);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);

    SavePng(surface.get(), path);
}

} // namespace

void WriteMarkers(const fs::path& dir, int scale)
{
    // Hover cyan, selected amber, move target green, hint violet.
    WriteMarker(ScaledFile(dir, "holo_sphere.png", scale), Hex(0x3FD8FF), 0.36, scale);
    WriteMarker(ScaledFile(dir, "holo_sphere_active.png", scale), Hex(0xFFB62E), 0.40, scale);
    WriteMarker(ScaledFile(dir, "holo_sphere_move.png", scale), Hex(0x3DF07A), 0.30, scale);
    WriteMarker(ScaledFile(dir, "holo_sphere_hint.png", scale), Hex(0xC46BFF), 0.40, scale);
}

void WriteButtons(const fs::path& dir, int scale)
{
    // Each plain drawing function converts to Icon, and all buttons share the same scale.
    WriteButton(ScaledFile(dir, "button_more.png", scale), IconMore, scale);
    WriteButton(ScaledFile(dir, "button_less.png", scale), IconLess, scale);
    WriteButton(ScaledFile(dir, "button_about.png", scale), IconAbout, scale);
    WriteButton(ScaledFile(dir, "button_settings.png", scale), IconSettings, scale);
    WriteButton(ScaledFile(dir, "button_reload.png", scale), IconReload, scale);
    WriteButton(ScaledFile(dir, "button_save.png", scale), IconSave, scale);
    WriteButton(ScaledFile(dir, "button_load.png", scale), IconLoad, scale);
    WriteButton(ScaledFile(dir, "button_hint.png", scale), IconHint, scale);
}

} // namespace asset_gen

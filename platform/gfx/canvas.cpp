/*
 * A drawing surface over a cairo image surface it is given but never destroys. The cairo context
 * is created lazily in Handle, the stored clip is re-applied to it, and it is discarded whenever
 * the target changes. One-pixel pens are drawn by a Bresenham rasteriser that writes pixels
 * directly, with GDI-style raster modes and dash patterns. A dash counter kept on the canvas
 * carries each pattern across segments. Wider pens, fills, text and pictures go through cairo,
 * mostly with antialiasing off. Targets may carry a surface scale, so coordinates are logical and
 * one logical pixel covers a block of device pixels. Each drawing call brackets its work with
 * Changing and Changed, which fire OnChanging and OnChange.
 */
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/graphics.h"
#include "platform/gfx/pixel_memory.h"
#include "platform/gfx/scale_filter.h"
#include "platform/gfx/surface_scale.h"
#include "platform/gfx/text_layout.h"

namespace platform {
namespace {

void SetSourceColor(cairo_t* cr, TColor color)
{
    // ColorToRGB resolves system colours first, and each 0–255 channel is mapped to cairo's 0–1
    // range.
    const TColor c = ColorToRGB(color);
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Cosmetic pen patterns (on, off, on, off, ...) in pixels, as GDI draws them.
const std::vector<int>& PenPattern(TPenStyle style)
{
    // The empty solid pattern makes PatternOn answer true for every pixel.
    static const std::vector<int> solid;
    static const std::vector<int> dash = {18, 6};
    static const std::vector<int> dot = {3, 3};
    static const std::vector<int> dashDot = {9, 6, 3, 6};
    static const std::vector<int> dashDotDot = {9, 3, 3, 3, 3, 3};
    static const std::vector<int> alternate = {1, 1};
    switch (style) {
    case TPenStyle::psDash:
        return dash;
    case TPenStyle::psDot:
        return dot;
    case TPenStyle::psDashDot:
        return dashDot;
    case TPenStyle::psDashDotDot:
        return dashDotDot;
    case TPenStyle::psAlternate:
        return alternate;
    default:
        return solid;
    }
}

bool PatternOn(const std::vector<int>& pattern, unsigned counter)
{
    // An empty pattern means a solid pen.
    if (pattern.empty())
        return true;
    int total = 0;
    for (int v : pattern)
        total += v;
    // The counter wraps at the pattern's length, and even entries are "on". For example, with dash
    // {18, 6}, counter 20 gives pos 20. That is past 18, so pos becomes 2 in entry 1, which is
    // off.
    int pos = static_cast<int>(counter % static_cast<unsigned>(total));
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pos < pattern[i])
            return i % 2 == 0;
        pos -= pattern[i];
    }
    return true;
}

} // namespace

std::uint32_t OpaquePixel(TColor color)
{
    // Packs the colour as 0xAARRGGBB with full alpha, the layout of cairo's ARGB32 pixels.
    const TColor c = ColorToRGB(color);
    return 0xFF000000u | std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 |
           GetBValue(c);
}

TCanvas::TCanvas(cairo_surface_t* target) { SetTarget(target); }

TCanvas::~TCanvas()
{
    // Only the context is destroyed here. The target belongs to whoever supplied it.
    if (FContext)
        cairo_destroy(FContext);
}

void TCanvas::SetTarget(cairo_surface_t* target)
{
    // The old context is bound to the old surface. The next Handle call builds a new one and
    // re-applies the clip, which is kept across targets.
    if (FContext) {
        cairo_destroy(FContext);
        FContext = nullptr;
    }
    FTarget = target;
}

cairo_t* TCanvas::Handle()
{
    // Returns null until a target exists, and every drawing method bails out on that.
    if (!FTarget)
        return nullptr;
    if (!FContext) {
        FContext = cairo_create(FTarget);
        ApplyClip();
    }
    return FContext;
}

void TCanvas::ApplyClip()
{
    // Without a context the clip is only stored. Handle applies it when it creates one.
    if (!FContext)
        return;
    cairo_reset_clip(FContext);
    if (FClip) {
        cairo_rectangle(FContext, FClip->Left, FClip->Top, FClip->Width(), FClip->Height());
        cairo_clip(FContext);
    }
}

// Logical size: a target drawn at device resolution stands for fewer, larger pixels.
int TCanvas::Width() const { return FTarget ? GetSurfaceScale(FTarget).width : 0; }
// Both sizes are 0 when there is no target.
int TCanvas::Height() const { return FTarget ? GetSurfaceScale(FTarget).height : 0; }

TRect TCanvas::ClipRect() const
{
    TRect r{0, 0, Width(), Height()};
    if (FClip) {
        r.Left = std::max(r.Left, FClip->Left);
        r.Top = std::max(r.Top, FClip->Top);
        r.Right = std::min(r.Right, FClip->Right);
        r.Bottom = std::min(r.Bottom, FClip->Bottom);
        // Clamping keeps a clip that lies outside the canvas empty rather than negative. For
        // example, a 100×100 canvas with clip {90,-5,120,50} gives {90,0,100,50}.
        if (r.Right < r.Left)
            r.Right = r.Left;
        if (r.Bottom < r.Top)
            r.Bottom = r.Top;
    }
    return r;
}

void TCanvas::SetClipRect(const TRect& r)
{
    // The rectangle is stored as given. Only ClipRect intersects it with the canvas bounds.
    FClip = r;
    ApplyClip();
}

void TCanvas::IntersectClipRect(const TRect& r)
{
    // The first call has nothing to intersect with, so the rectangle is taken as the whole clip.
    if (!FClip) {
        FClip = r;
    } else {
        FClip->Left = std::max(FClip->Left, r.Left);
        FClip->Top = std::max(FClip->Top, r.Top);
        FClip->Right = std::min(FClip->Right, r.Right);
        FClip->Bottom = std::min(FClip->Bottom, r.Bottom);
    }
    ApplyClip();
}

void TCanvas::ResetClip()
{
    FClip.reset();
    ApplyClip();
}

void TCanvas::Changing()
{
    if (OnChanging)
        OnChanging(this);
}

void TCanvas::Changed()
{
    if (OnChange)
        OnChange(this);
}

// ---- pixels and lines ---------------------------------------------------------------------

void TCanvas::PlotPenPixel(std::uint8_t* data, int stride, int x, int y, std::uint32_t color,
                           const TRect& clip)
{
    // Coordinates and clip are in target pixels. The raster modes combine only the low 24 bits and
    // always leave alpha opaque.
    if (x < clip.Left || x >= clip.Right || y < clip.Top || y >= clip.Bottom)
        return;
    auto* p = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride) + x;
    const std::uint32_t d = *p;
    const std::uint32_t rgb = color & 0xFFFFFF;
    // For example, pmXor with destination 0xFF102030 and pen 0x00FFFFFF writes 0xFFEFDFCF. Modes
    // that are not listed copy the pen colour.
    switch (FPen.Mode()) {
    case TPenMode::pmBlack:
        *p = 0xFF000000u;
        break;
    case TPenMode::pmWhite:
        *p = 0xFFFFFFFFu;
        break;
    case TPenMode::pmNop:
        break;
    case TPenMode::pmNot:
        *p = 0xFF000000u | (~d & 0xFFFFFF);
        break;
    case TPenMode::pmNotCopy:
        *p = 0xFF000000u | (~rgb & 0xFFFFFF);
        break;
    case TPenMode::pmMerge:
        *p = 0xFF000000u | ((d | rgb) & 0xFFFFFF);
        break;
    case TPenMode::pmMask:
        *p = 0xFF000000u | (d & rgb & 0xFFFFFF);
        break;
    case TPenMode::pmXor:
        *p = 0xFF000000u | ((d ^ rgb) & 0xFFFFFF);
        break;
    case TPenMode::pmNotXor:
        *p = 0xFF000000u | (~(d ^ rgb) & 0xFFFFFF);
        break;
    default:
        *p = color;
        break;
    }
}

void TCanvas::DrawLinePixels(int x0, int y0, int x1, int y1, bool lastPixel)
{
    if (!FTarget || FPen.Style() == TPenStyle::psClear)
        return;
    // Pixels are written into surface memory directly, so pending cairo drawing is flushed first
    // and the surface is marked dirty at the end.
    cairo_surface_flush(FTarget);
    auto* data = cairo_image_surface_get_data(FTarget);
    const int stride = cairo_image_surface_get_stride(FTarget);
    const std::uint32_t color = OpaquePixel(FPen.Color());
    const auto& pattern = PenPattern(FPen.Style());
    const TRect clip = ClipRect();
    const SurfaceScale g = GetSurfaceScale(FTarget);
    // Any scale or offset counts as scaled, including a 1.0 scale with an offset.
    const bool scaled = g.scale != 1.0 || g.offsetX != 0.0 || g.offsetY != 0.0;
    // Device pixels are bounded only by the surface, because the logical clip has already been
    // checked by the time a block is filled.
    const TRect device{0, 0, cairo_image_surface_get_width(FTarget),
                       cairo_image_surface_get_height(FTarget)};
    // A logical pixel of a scaled target is the block of device pixels it covers.
    auto plot = [&](int px, int py) {
        if (!scaled) {
            PlotPenPixel(data, stride, px, py, color, clip);
            return;
        }
        // A logical pixel covers device columns from DeviceX(px) up to but not including
        // DeviceX(px+1), and likewise for rows.
        if (px < clip.Left || px >= clip.Right || py < clip.Top || py >= clip.Bottom)
            return;
        for (int dy = g.DeviceY(py); dy < g.DeviceY(py + 1); ++dy)
            for (int dx = g.DeviceX(px); dx < g.DeviceX(px + 1); ++dx)
                PlotPenPixel(data, stride, dx, dy, color, device);
    };
    // Bresenham; the end point is drawn only when asked for.
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    // err combines the x step with the negated y step. For (0,0) to (3,1): dx=3, dy=-1 and err
    // starts at 2. The pixels plotted are (0,0), (1,0) and (2,1), and (3,1) is skipped unless
    // lastPixel is set.
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    while (true) {
        const bool atEnd = x == x1 && y == y1;
        if (atEnd && !lastPixel)
            break;
        // The counter advances for every candidate pixel, clipped or not, and is not reset here,
        // so a dash continues into the next segment.
        if (PatternOn(pattern, FDashCounter++))
            plot(x, y);
        if (atEnd)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    cairo_surface_mark_dirty(FTarget);
}

void TCanvas::StrokeWideLine(int x0, int y0, int x1, int y1)
{
    cairo_t* cr = Handle();
    if (!cr || FPen.Style() == TPenStyle::psClear)
        return;
    cairo_save(cr);
    // Wide pens are solid cairo strokes through pixel centres (+0.5) with round caps, in the pen
    // colour.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetSourceColor(cr, FPen.Color());
    cairo_set_line_width(cr, FPen.Width());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
    cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void TCanvas::LineTo(int x, int y)
{
    Changing();
    // Like GDI, the end pixel is left out and the pen then moves to the end point.
    if (FPen.Width() <= 1)
        DrawLinePixels(FPenPos.X, FPenPos.Y, x, y, false);
    else
        StrokeWideLine(FPenPos.X, FPenPos.Y, x, y);
    FPenPos = {x, y};
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points)
{
    // An empty list does nothing. A single point fires both events but draws nothing.
    if (points.empty())
        return;
    Changing();
    // Each segment leaves out its end pixel, which the next segment starts on, so shared points
    // are drawn once and the final point is not drawn at all. The pen position does not move.
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (FPen.Width() <= 1)
            DrawLinePixels(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y, false);
        else
            StrokeWideLine(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y);
    }
    Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    cairo_t* cr = Handle();
    if (!cr || points.empty())
        return;
    Changing();
    if (FBrush.Style() != TBrushStyle::bsClear) {
        cairo_save(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        // Even-odd leaves overlapping regions of a self-crossing outline unfilled, such as a
        // pentagram's centre.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_move_to(cr, points[0].X, points[0].Y);
        for (std::size_t i = 1; i < points.size(); ++i)
            cairo_line_to(cr, points[i].X, points[i].Y);
        cairo_close_path(cr);
        SetSourceColor(cr, FBrush.Color());
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // The modulo closes the outline back to the first point. A one-point polygon draws an edge
    // from the point to itself with lastPixel set, so that single pixel is plotted.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TPoint a = points[i], b = points[(i + 1) % points.size()];
        if (FPen.Width() <= 1)
            DrawLinePixels(a.X, a.Y, b.X, b.Y, points.size() == 1);
        else
            StrokeWideLine(a.X, a.Y, b.X, b.Y);
    }
    Changed();
}

TColor TCanvas::Pixel(int x, int y)
{
    // The coordinates are logical. -1 means there is no target or the point lies outside it.
    if (!FTarget || x < 0 || y < 0 || x >= Width() || y >= Height())
        return -1;
    cairo_surface_flush(FTarget);
    const SurfaceScale g = GetSurfaceScale(FTarget);
    // The device position is clamped so that offsets cannot push the read outside the surface.
    const int dx = std::clamp(g.DeviceX(x), 0, cairo_image_surface_get_width(FTarget) - 1);
    const int dy = std::clamp(g.DeviceY(y), 0, cairo_image_surface_get_height(FTarget) - 1);
    const auto* row = cairo_image_surface_get_data(FTarget) +
                      std::size_t(dy) * cairo_image_surface_get_stride(FTarget);
    const std::uint8_t* p = row + std::size_t(dx) * 4;
    return RGB(p[2], p[1], p[0]);
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (!FTarget || x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    Changing();
    cairo_surface_flush(FTarget);
    const SurfaceScale g = GetSurfaceScale(FTarget);
    // The whole device block is filled opaque, and it is at least one device pixel even when the
    // scale maps x and x+1 to the same column.
    const int x0 = std::max(0, g.DeviceX(x)), y0 = std::max(0, g.DeviceY(y));
    const int x1 =
        std::min(cairo_image_surface_get_width(FTarget), std::max(x0 + 1, g.DeviceX(x + 1)));
    const int y1 =
        std::min(cairo_image_surface_get_height(FTarget), std::max(y0 + 1, g.DeviceY(y + 1)));
    for (int dy = y0; dy < y1; ++dy) {
        auto* row = cairo_image_surface_get_data(FTarget) +
                    std::size_t(dy) * cairo_image_surface_get_stride(FTarget);
        std::fill(reinterpret_cast<std::uint32_t*>(row) + x0,
                  reinterpret_cast<std::uint32_t*>(row) + x1, OpaquePixel(color));
    }
    cairo_surface_mark_dirty(FTarget);
    Changed();
}

// ---- shapes -------------------------------------------------------------------------------

void TCanvas::FillRect(const TRect& r)
{
    // Reversed corners are normalised, so they fill the same area. SOURCE replaces alpha instead
    // of blending.
    cairo_t* cr = Handle();
    if (!cr || FBrush.Style() == TBrushStyle::bsClear)
        return;
    Changing();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::abs(r.Width()),
                    std::abs(r.Height()));
    SetSourceColor(cr, FBrush.Color());
    cairo_fill(cr);
    cairo_restore(cr);
    Changed();
}

void TCanvas::FrameRect(const TRect& r)
{
    cairo_t* cr = Handle();
    if (!cr || r.IsEmpty() || FBrush.Style() == TBrushStyle::bsClear)
        return;
    Changing();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Even-odd fill of the outer rectangle and the rectangle inset by one leaves a one-pixel frame
    // in the brush colour. Sides of 2 or less are filled solid. For example, 10×10 gives 100−64 =
    // 36 pixels.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
    if (r.Width() > 2 && r.Height() > 2)
        cairo_rectangle(cr, r.Left + 1, r.Top + 1, r.Width() - 2, r.Height() - 2);
    SetSourceColor(cr, FBrush.Color());
    cairo_fill(cr);
    cairo_restore(cr);
    Changed();
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    cairo_t* cr = Handle();
    if (!cr)
        return;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    Changing();
    const bool pen = FPen.Style() != TPenStyle::psClear && FPen.Width() > 0;
    const int pw = pen ? std::max(1, FPen.Width()) : 0;
    // The brush fills only what lies inside the pen band, and only if something is left. For
    // example, (0,0,10,10) with pen width 3 fills the 4×4 square from 3 to 7.
    if (FBrush.Style() != TBrushStyle::bsClear && right - left > 2 * pw && bottom - top > 2 * pw) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(cr, left + pw, top + pw, right - left - 2 * pw, bottom - top - 2 * pw);
        SetSourceColor(cr, FBrush.Color());
        cairo_fill(cr);
        cairo_restore(cr);
    }
    if (pen && right > left && bottom > top) {
        if (pw == 1) {
            // Right and bottom are exclusive. Each side starts where the last one ended and leaves
            // out its end, so every corner is plotted once and the dash pattern runs on around the
            // rectangle.
            DrawLinePixels(left, top, right - 1, top, false);
            DrawLinePixels(right - 1, top, right - 1, bottom - 1, false);
            DrawLinePixels(right - 1, bottom - 1, left, bottom - 1, false);
            DrawLinePixels(left, bottom - 1, left, top, false);
        } else {
            cairo_save(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            // Wide pens fill a band pw pixels wide inside the rectangle, and the band becomes
            // solid when the sides are too short for an inner hole.
            cairo_rectangle(cr, left, top, right - left, bottom - top);
            if (right - left > 2 * pw && bottom - top > 2 * pw)
                cairo_rectangle(cr, left + pw, top + pw, right - left - 2 * pw,
                                bottom - top - 2 * pw);
            SetSourceColor(cr, FPen.Color());
            cairo_fill(cr);
            cairo_restore(cr);
        }
    }
    Changed();
}

// kind 0 = ellipse, 1 = rounded rectangle
void TCanvas::ShapePath(int kind, int left, int top, int right, int bottom, int cw, int ch)
{
    // After normalising, an empty box returns before Changing, so no events fire.
    cairo_t* cr = Handle();
    if (!cr)
        return;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (right - left <= 0 || bottom - top <= 0)
        return;
    Changing();
    const bool pen = FPen.Style() != TPenStyle::psClear && FPen.Width() > 0;
    const double pw = pen ? std::max(1, FPen.Width()) : 0;
    auto path = [&](double inset) {
        const double l = left + inset, t = top + inset, r = right - inset, b = bottom - inset;
        // False when the inset swallows the box, and then that pass is skipped.
        if (r <= l || b <= t)
            return false;
        if (kind == 0) {
            cairo_save(cr);
            // The unit circle is scaled inside save/restore. The path keeps its ellipse shape
            // while a later stroke uses the unscaled line width.
            cairo_translate(cr, (l + r) / 2, (t + b) / 2);
            cairo_scale(cr, (r - l) / 2, (b - t) / 2);
            cairo_new_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
        } else {
            // The radii are half the corner size, capped at half the box. For example, a 100×40
            // box with corners 20×60 gives rx=10 and ry=20.
            const double rx = std::min(std::abs(cw) / 2.0, (r - l) / 2);
            const double ry = std::min(std::abs(ch) / 2.0, (b - t) / 2);
            cairo_new_path(cr);
            auto corner = [&](double cx, double cy, double a0) {
                if (rx <= 0 || ry <= 0) {
                    cairo_line_to(cr, cx + (a0 < M_PI ? (a0 < M_PI / 2 ? rx : -rx) : 0), cy);
                    return;
                }
                cairo_save(cr);
                cairo_translate(cr, cx, cy);
                cairo_scale(cr, rx, ry);
                cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
                cairo_restore(cr);
            };
            if (rx <= 0 || ry <= 0) {
                cairo_rectangle(cr, l, t, r - l, b - t);
            } else {
                // Quarter arcs run clockwise from the top-right corner. Each cairo_arc adds the
                // straight edge from the previous arc's end.
                corner(r - rx, t + ry, -M_PI / 2);
                corner(r - rx, b - ry, 0);
                corner(l + rx, b - ry, M_PI / 2);
                corner(l + rx, t + ry, M_PI);
                cairo_close_path(cr);
            }
        }
        return true;
    };
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Filling consumes the path, so the stroke pass rebuilds it.
    if (FBrush.Style() != TBrushStyle::bsClear && path(0)) {
        SetSourceColor(cr, FBrush.Color());
        cairo_fill(cr);
    }
    // Inset by half the pen width, the stroke stays inside the box. For example, pen 4 on 0..20
    // strokes a path at 2..18, which covers 0..20.
    if (pen && path(pw / 2)) {
        SetSourceColor(cr, FPen.Color());
        cairo_set_line_width(cr, pw);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    Changed();
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    ShapePath(1, left, top, right, bottom, cornerWidth, cornerHeight);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    ShapePath(0, left, top, right, bottom, 0, 0);
}

// ---- text ---------------------------------------------------------------------------------

TSize TCanvas::TextExtent(const std::string& text)
{
    if (text.empty())
        return {0, 0};
    // Measured without prefix handling, matching how TextOut draws.
    text::Layout layout(FFont, text, text::Prefix::None);
    return layout.Extent();
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    cairo_t* cr = Handle();
    if (!cr)
        return;
    Changing();
    text::Layout layout(FFont, text, text::Prefix::None);
    const TSize size = layout.Extent();
    // An opaque brush fills the text's extent box before the glyphs are drawn.
    if (FBrush.Style() != TBrushStyle::bsClear) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(cr, x, y, size.cx, size.cy);
        SetSourceColor(cr, FBrush.Color());
        cairo_fill(cr);
        cairo_restore(cr);
    }
    layout.Draw(cr, x, y, FFont.Color());
    // As with LineTo, the pen moves to the right end of the text.
    FPenPos = {x + size.cx, y};
    Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text)
{
    cairo_t* cr = Handle();
    if (!cr)
        return;
    Changing();
    cairo_save(cr);
    cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
    cairo_clip(cr);
    // The brush paints all of r through the clip. OVER is then restored, so the glyphs blend on
    // top. Text placed at x,y is cut to r.
    if (FBrush.Style() != TBrushStyle::bsClear) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        SetSourceColor(cr, FBrush.Color());
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    text::Layout layout(FFont, text, text::Prefix::None);
    layout.Draw(cr, x, y, FFont.Color());
    cairo_restore(cr);
    Changed();
}

int TCanvas::TextRect(TRect& r, const std::string& text, unsigned format)
{
    return DrawText(*this, text, r, format);
}

// ---- pictures -----------------------------------------------------------------------------

void TCanvas::DrawGraphic(const TRect& r, const TGraphic& graphic, double opacity)
{
    cairo_t* cr = Handle();
    // A reversed rectangle still has a non-zero width, so it passes here. The negative scale then
    // draws the picture mirrored inside the normalised clip.
    if (!cr || graphic.Empty() || r.Width() == 0 || r.Height() == 0 || opacity <= 0)
        return;
    int gw = graphic.Width(), gh = graphic.Height();
    // The size the picture covers on the screen: on a scaled target, its logical size times the
    // scale, so that it is scaled once and drawn pixel for pixel.
    const double deviceScale = GetSurfaceScale(FTarget).scale;
    const int dw = DeviceLength(r.Width(), deviceScale);
    const int dh = DeviceLength(r.Height(), deviceScale);
    // A stretched picture first asks for a copy prescaled to the device size. If none comes back,
    // the full-size render is used and cairo scales it.
    const bool stretched = dw != gw || dh != gh;
    // Pictures drawn at one size again and again (textures) keep their scaled copy.
    SurfacePtr source;
    if (stretched && dw > 0 && dh > 0)
        source = graphic.RenderScaled(dw, dh);
    if (source) {
        // The prescaled copy's size replaces the picture's size in the scale factors below.
        gw = dw;
        gh = dh;
    } else {
        source = graphic.Render();
    }
    if (!source)
        return;
    Changing();
    // A source with a device scale of its own (a bitmap sized with SetLogicalSize) spans its
    // logical size in cairo's eyes; the ratio of its pixels to the screen's is what matters.
    double ssx = 1.0, ssy = 1.0;
    cairo_surface_get_device_scale(source.get(), &ssx, &ssy);
    // For example, r 100 wide over a 200-pixel picture gives sx = 0.5. A 200-pixel source with
    // device scale 2 spans 100 units, so sx = 100·2/200 = 1.
    const double sx = double(r.Width()) * ssx / gw, sy = double(r.Height()) * ssy / gh;
    cairo_save(cr);
    cairo_rectangle(cr, std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::abs(r.Width()),
                    std::abs(r.Height()));
    cairo_clip(cr);
    cairo_translate(cr, r.Left, r.Top);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, source.get(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // The filter is chosen from source pixels per device pixel. For example, sx 1 on a target with
    // scale 2 is a 2× enlargement.
    const cairo_filter_t filter = ScaleFilter(sx * deviceScale / ssx, sy * deviceScale / ssy);
    // Pictures blown up to a scaled screen are smoothed, never blocky.
    cairo_pattern_set_filter(pattern, deviceScale != 1.0 && filter == CAIRO_FILTER_BILINEAR
                                          ? CAIRO_FILTER_GOOD
                                          : filter);
    // PAD repeats edge pixels, so filtering at the border does not fade into transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    if (opacity >= 1.0)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
    Changed();
}

namespace {

// The logical area a picture covers when drawn at its own size: a bitmap sized with
// SetLogicalSize covers its logical size, not its pixels.
TRect DrawnRect(int x, int y, const TGraphic& graphic)
{
    if (auto* bitmap = dynamic_cast<const TBitmap*>(&graphic); bitmap && bitmap->Surface()) {
        const SurfaceScale g = GetSurfaceScale(bitmap->Surface());
        return {x, y, x + g.width, y + g.height};
    }
    // Pictures other than surface-backed bitmaps cover their pixel size.
    return {x, y, x + graphic.Width(), y + graphic.Height()};
}

} // namespace

void TCanvas::Draw(int x, int y, const TGraphic& graphic)
{
    DrawGraphic(DrawnRect(x, y, graphic), graphic, 1.0);
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic, std::uint8_t opacity)
{
    // The byte maps to 0–1, so 255 is fully opaque and 128 is about 0.5.
    DrawGraphic(DrawnRect(x, y, graphic), graphic, opacity / 255.0);
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic& graphic) { DrawGraphic(r, graphic, 1.0); }

void TCanvas::StretchDraw(const TRect& r, const TGraphic& graphic, std::uint8_t opacity)
{
    DrawGraphic(r, graphic, opacity / 255.0);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect)
{
    cairo_t* cr = Handle();
    // Sizes can differ, in which case the copy is stretched. Pixels land via SOURCE, replacing
    // alpha, with nearest sampling.
    if (!cr || !source.Target() || sourceRect.Width() == 0 || sourceRect.Height() == 0 ||
        dest.Width() == 0 || dest.Height() == 0)
        return;
    Changing();
    cairo_surface_t* src = source.Target();
    SurfacePtr copy;
    if (src == FTarget) {
        // Overlapping copy within one surface: read from a snapshot.
        cairo_surface_flush(src);
        copy.reset(CreateImageSurface(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(src),
                                      cairo_image_surface_get_height(src)));
        const SurfaceScale g = GetSurfaceScale(src);
        // The snapshot carries the source's scale and logical size with the offsets zeroed, so
        // source coordinates keep their logical meaning.
        SetSurfaceScale(copy.get(), {g.scale, 0.0, 0.0, g.width, g.height});
        cairo_t* c = cairo_create(copy.get());
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(c, src, 0, 0);
        cairo_paint(c);
        cairo_destroy(c);
        src = copy.get();
    }
    cairo_save(cr);
    cairo_rectangle(cr, std::min(dest.Left, dest.Right), std::min(dest.Top, dest.Bottom),
                    std::abs(dest.Width()), std::abs(dest.Height()));
    cairo_clip(cr);
    cairo_translate(cr, dest.Left, dest.Top);
    cairo_scale(cr, double(dest.Width()) / sourceRect.Width(),
                double(dest.Height()) / sourceRect.Height());
    // The negative offset puts sourceRect's top-left at the destination origin before scaling. For
    // example, a 100-wide source into a 50-wide destination scales by 0.5.
    cairo_set_source_surface(cr, src, -sourceRect.Left, -sourceRect.Top);
    // Nearest sampling keeps copied pixels crisp, without blending neighbours.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    Changed();
}

} // namespace platform

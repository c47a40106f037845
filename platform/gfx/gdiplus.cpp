/*
 * Draws through cairo behind the facade's calls. GraphicsPath records moves, lines, cubic béziers
 * and closes as plain operations and replays them into a context only in Emit, so a path can be
 * built before any context exists. Graphics holds one cairo context, saved on construction and
 * restored on destruction, so transforms and clips set through it last across draw calls. Each
 * shape call runs inside GP_DRAW, which saves the context, applies the half-pixel shift and
 * Begin's modes, builds the path and ends in Stroke or Fill. Image gives DrawImage a bitmap's or
 * graphic's surface with its logical size.
 */
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/scale_filter.h"
#include "platform/gfx/surface_scale.h"

#include <cairo.h>

#include <cmath>

namespace platform::gdiplus {
namespace {

// Converts degrees to the radians cairo's arc and rotate calls take; 90 degrees becomes about
// 1.5708.
constexpr double kDegree = M_PI / 180.0;

// Splits 0xAARRGGBB into cairo's 0..1 channels: 0x80FF0000 gives red 1, green 0, blue 0 and alpha
// 128/255, about 0.502. cairo takes these unpremultiplied and premultiplies them itself.
void SetColor(cairo_t* cr, ARGB c)
{
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                          (c & 0xFF) / 255.0, (c >> 24) / 255.0);
}

// cairo has one cap setting for a whole stroke; Flat, and any value not listed, maps to the butt
// cap, which ends the line flush at its end point.
cairo_line_cap_t Cap(LineCap cap)
{
    switch (cap) {
    case LineCap::Round:
        return CAIRO_LINE_CAP_ROUND;
    case LineCap::Square:
        return CAIRO_LINE_CAP_SQUARE;
    default:
        return CAIRO_LINE_CAP_BUTT;
    }
}

// Adds an arc of the ellipse inscribed in r by drawing a unit-circle arc under a translate and
// scale. cairo keeps the path in device space, so restoring the matrix leaves the arc in place
// while the later stroke's line width is not stretched by rx and ry.
void EllipseArc(cairo_t* cr, const RectF& r, double start, double sweep, bool connect)
{
    const double cx = r.X + r.Width / 2.0, cy = r.Y + r.Height / 2.0;
    const double rx = r.Width / 2.0, ry = r.Height / 2.0;
    // Scaling by zero would leave cairo with a non-invertible matrix, so a flat or inverted
    // rectangle adds nothing.
    if (rx <= 0 || ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Without connect a new sub-path begins, so no line joins the previous point to the arc;
    // FillPie passes true to draw the radius from the centre.
    if (!connect)
        cairo_new_sub_path(cr);
    const double a0 = start * kDegree, a1 = (start + sweep) * kDegree;
    // cairo_arc always runs towards increasing angles, so a negative sweep needs
    // cairo_arc_negative; start 0 with sweep -90 draws the upper right quarter, since y grows
    // downwards.
    if (sweep >= 0)
        cairo_arc(cr, 0, 0, 1, a0, a1);
    else
        cairo_arc_negative(cr, 0, 0, 1, a0, a1);
    cairo_restore(cr);
}

} // namespace

// ---- GraphicsPath --------------------------------------------------------------------------

void GraphicsPath::LineOrMove(PointF p)
{
    // The first point after StartFigure or CloseFigure becomes a move and each later one a line
    // from the previous point, so consecutive Add calls join into one figure.
    FOps.push_back({FNewFigure ? OpKind::Move : OpKind::Line, {p, {}, {}}});
    FNewFigure = false;
}

void GraphicsPath::AddLine(float x1, float y1, float x2, float y2)
{
    // The start point joins an open figure with a line or starts a new one; the end point is
    // always a line.
    LineOrMove({x1, y1});
    FOps.push_back({OpKind::Line, {{x2, y2}, {}, {}}});
}

void GraphicsPath::AddLines(const std::vector<PointF>& points)
{
    // An empty vector adds nothing and leaves a pending new figure pending.
    for (const PointF& p : points)
        LineOrMove(p);
}

void GraphicsPath::AddArc(const RectF& r, float startAngle, float sweepAngle)
{
    if (r.Width <= 0 || r.Height <= 0)
        return;
    const double cx = r.X + r.Width / 2.0, cy = r.Y + r.Height / 2.0;
    const double rx = r.Width / 2.0, ry = r.Height / 2.0;
    // Split into béziers of at most 90 degrees each.
    const int segments = std::max(1, int(std::ceil(std::abs(sweepAngle) / 90.0)));
    // Every segment covers the same angle: a sweep of 360 gives four steps of 90 degrees, a sweep
    // of 100 two steps of 50, and a sweep of 0 one degenerate curve.
    const double step = sweepAngle * kDegree / segments;
    double a = startAngle * kDegree;
    auto point = [&](double angle) {
        return PointF{float(cx + rx * std::cos(angle)), float(cy + ry * std::sin(angle))};
    };
    // The arc's start point joins an open figure with a line, which is how AddRoundRect links its
    // corners.
    LineOrMove(point(a));
    // k is the control-point distance of a cubic approximating a unit-circle arc of angle step:
    // for 90 degrees, 4/3 x tan(22.5 degrees) is about 0.5523. Stretching those control points by
    // rx and ry gives the ellipse's curve.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < segments; ++i, a += step) {
        const double b = a + step;
        // p1 leaves a along its tangent (-sin a, cos a); p2 comes into b along the opposite
        // direction of b's tangent.
        const PointF p1{float(cx + rx * (std::cos(a) - k * std::sin(a))),
                        float(cy + ry * (std::sin(a) + k * std::cos(a)))};
        const PointF p2{float(cx + rx * (std::cos(b) + k * std::sin(b))),
                        float(cy + ry * (std::sin(b) - k * std::cos(b)))};
        FOps.push_back({OpKind::Curve, {p1, p2, point(b)}});
    }
}

void GraphicsPath::AddBezier(PointF p1, PointF p2, PointF p3, PointF p4)
{
    LineOrMove(p1);
    FOps.push_back({OpKind::Curve, {p2, p3, p4}});
}

void GraphicsPath::AddRectangle(const RectF& r)
{
    // StartFigure keeps the rectangle from joining an open figure; corners go top-left, top-right,
    // bottom-right, bottom-left and CloseFigure adds the fourth side.
    StartFigure();
    AddLines(
        {{r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X + r.Width, r.Y + r.Height}, {r.X, r.Y + r.Height}});
    CloseFigure();
}

void GraphicsPath::AddEllipse(const RectF& r)
{
    StartFigure();
    // A 360 degree sweep makes four quarter curves beginning at the right-most point.
    AddArc(r, 0, 360);
    CloseFigure();
}

void GraphicsPath::AddPolygon(const std::vector<PointF>& points)
{
    StartFigure();
    AddLines(points);
    CloseFigure();
}

void GraphicsPath::AddRoundRect(const RectF& r, float cornerWidth, float cornerHeight)
{
    // Corners larger than the rectangle are cut to its size, and a zero or negative corner falls
    // back to a plain rectangle. For r 0,0,100,50 with 20 x 20 corners the top-left arc ends at
    // 10,0 and the top-right one starts at 90,0; AddArc's joining line makes the top edge.
    const float w = std::min(cornerWidth, r.Width), h = std::min(cornerHeight, r.Height);
    if (w <= 0 || h <= 0) {
        AddRectangle(r);
        return;
    }
    StartFigure();
    // The quarter arcs run clockwise from the left end of the top-left corner, each starting where
    // the straight side from the previous one ends.
    AddArc({r.X, r.Y, w, h}, 180, 90);
    AddArc({r.X + r.Width - w, r.Y, w, h}, 270, 90);
    AddArc({r.X + r.Width - w, r.Y + r.Height - h, w, h}, 0, 90);
    AddArc({r.X, r.Y + r.Height - h, w, h}, 90, 90);
    CloseFigure();
}

void GraphicsPath::CloseFigure()
{
    // An empty path or one already closed gets no extra Close, so repeated calls add nothing; the
    // next point still starts a new figure.
    if (!FOps.empty() && FOps.back().kind != OpKind::Close)
        FOps.push_back({OpKind::Close, {}});
    FNewFigure = true;
}

void GraphicsPath::Reset()
{
    // Clears the operations but keeps the fill mode.
    FOps.clear();
    FNewFigure = true;
}

void GraphicsPath::Emit(cairo_t* cr) const
{
    // Drops whatever path the context held, so only this path's operations are filled or stroked.
    cairo_new_path(cr);
    for (const Op& op : FOps) {
        switch (op.kind) {
        case OpKind::Move:
            cairo_move_to(cr, op.p[0].X, op.p[0].Y);
            break;
        case OpKind::Line:
            cairo_line_to(cr, op.p[0].X, op.p[0].Y);
            break;
        case OpKind::Curve:
            cairo_curve_to(cr, op.p[0].X, op.p[0].Y, op.p[1].X, op.p[1].Y, op.p[2].X, op.p[2].Y);
            break;
        case OpKind::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

// ---- Image ---------------------------------------------------------------------------------

Image Image::FromPremultiplied(const TBitmap& bitmap)
{
    Image image;
    // An empty bitmap gives an image with no surface and zero size, which DrawImage skips.
    if (bitmap.Empty())
        return image;
    // Pushes pending drawing on the bitmap's surface into its memory before another context reads
    // it.
    cairo_surface_flush(bitmap.Surface());
    // Takes a new reference to the bitmap's own surface instead of copying pixels, so later
    // changes to the bitmap show through.
    image.FSurface.reset(cairo_surface_reference(bitmap.Surface()));
    // A bitmap at a display scale is its logical size; cairo maps it onto its device pixels.
    const SurfaceScale g = GetSurfaceScale(bitmap.Surface());
    image.FWidth = g.width;
    image.FHeight = g.height;
    return image;
}

Image Image::FromRGB(const TBitmap& bitmap)
{
    Image image;
    if (bitmap.Empty())
        return image;
    cairo_surface_flush(bitmap.Surface());
    // A second surface over the same memory in RGB24 format, so the alpha byte is ignored and
    // every pixel reads as opaque; cairo does not own this memory, so the view relies on the
    // bitmap's buffer staying allocated.
    image.FSurface.reset(cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(bitmap.Surface()), CAIRO_FORMAT_RGB24, bitmap.Width(),
        bitmap.Height(), bitmap.RowStride()));
    // Like the premultiplied view: a scaled bitmap is its logical size.
    const SurfaceScale g = GetSurfaceScale(bitmap.Surface());
    // The new surface starts unscaled; copying the bitmap's device scale makes DrawImage place it
    // at its logical size.
    cairo_surface_set_device_scale(image.FSurface.get(), g.scale, g.scale);
    image.FWidth = g.width;
    image.FHeight = g.height;
    return image;
}

Image Image::FromGraphic(const TGraphic& graphic)
{
    Image image;
    // Render may return null, which leaves the image empty with zero size.
    image.FSurface = graphic.Render();
    if (image.FSurface) {
        image.FWidth = graphic.Width();
        image.FHeight = graphic.Height();
        // A scaled bitmap's pixels stand for its logical size.
        if (auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) {
            const SurfaceScale g = GetSurfaceScale(bitmap->Surface());
            cairo_surface_set_device_scale(image.FSurface.get(), g.scale, g.scale);
            image.FWidth = g.width;
            image.FHeight = g.height;
        }
    }
    return image;
}

// ---- Graphics ------------------------------------------------------------------------------

Graphics::Graphics(TCanvas& canvas)
{
    // A reference of its own keeps the context alive for this object; without a canvas handle
    // FContext stays null and every drawing, transform and clip call does nothing.
    if (cairo_t* cr = canvas.Handle())
        FContext = cairo_reference(cr);
    // Undone in the destructor, so transforms and clips set through this object end with it.
    if (FContext)
        cairo_save(FContext);
}

Graphics::Graphics(TBitmap& bitmap) : Graphics(bitmap.Canvas()) {}

Graphics::Graphics(cairo_surface_t* surface)
{
    // A context created here belongs to this object alone; a null surface leaves the object inert.
    if (surface)
        FContext = cairo_create(surface);
    if (FContext)
        cairo_save(FContext);
}

Graphics::~Graphics()
{
    if (FContext) {
        // Restores the constructor's save, marks the target surface dirty so cairo rereads any
        // cached view of its pixels, then releases this object's reference.
        cairo_restore(FContext);
        cairo_surface_mark_dirty(cairo_get_target(FContext));
        cairo_destroy(FContext);
    }
}

// Applies the per-object modes and empties any path left behind. AntiAlias and HighQuality draw
// with grey antialiasing; all other smoothing modes draw aliased. SourceCopy replaces destination
// pixels, alpha included, inside the shape; SourceOver blends.
void Graphics::Begin()
{
    cairo_t* cr = FContext;
    cairo_new_path(cr);
    const bool smooth =
        FSmoothing == SmoothingMode::AntiAlias || FSmoothing == SmoothingMode::HighQuality;
    cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, FCompositing == CompositingMode::SourceCopy ? CAIRO_OPERATOR_SOURCE
                                                                       : CAIRO_OPERATOR_OVER);
}

// Coordinates name pixel centres unless the pixel offset is Half (or HighQuality): then they
// name pixel edges, which is cairo's own convention.
#define GP_DRAW(body)                                                                              \
    do {                                                                                           \
        if (!FContext)                                                                             \
            return;                                                                                \
        cairo_save(FContext);                                                                      \
        if (FPixelOffset != PixelOffsetMode::Half && FPixelOffset != PixelOffsetMode::HighQuality) \
            cairo_translate(FContext, 0.5, 0.5);                                                   \
        Begin();                                                                                   \
        body;                                                                                      \
        cairo_restore(FContext);                                                                   \
    } while (0)

// Runs inside GP_DRAW, whose restore undoes every setting made here, so a pen's width, caps and
// dashes never carry over to the next draw.
void Graphics::Stroke(const Pen& pen)
{
    cairo_t* cr = FContext;
    SetColor(cr, pen.Color());
    cairo_set_line_width(cr, std::max(pen.Width(), 1.0f / 64));
    // When the pen's caps differ the end cap is used for both ends.
    cairo_set_line_cap(cr, Cap(pen.StartCap() == pen.EndCap() ? pen.StartCap() : pen.EndCap()));
    cairo_set_line_join(cr, pen.Join() == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : pen.Join() == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                            : CAIRO_LINE_JOIN_MITER);
    // Dash lengths follow the pen width but never drop below one unit: Dash at width 2 draws 6 on,
    // 2 off; DashDot at width 0.5 uses 3, 1, 1, 1.
    const double w = std::max(1.0f, pen.Width());
    switch (pen.Dash()) {
    case DashStyle::Dash: {
        const double d[] = {3 * w, w};
        cairo_set_dash(cr, d, 2, 0);
        break;
    }
    case DashStyle::Dot: {
        const double d[] = {w, w};
        cairo_set_dash(cr, d, 2, 0);
        break;
    }
    case DashStyle::DashDot: {
        const double d[] = {3 * w, w, w, w};
        cairo_set_dash(cr, d, 4, 0);
        break;
    }
    case DashStyle::DashDotDot: {
        const double d[] = {3 * w, w, w, w, w, w};
        cairo_set_dash(cr, d, 6, 0);
        break;
    }
    // Solid sets no dash; since dashes are set inside GP_DRAW's save, none survives into a later
    // solid stroke.
    default:
        break;
    }
    cairo_stroke(cr);
}

void Graphics::Fill(const SolidBrush& brush, FillMode mode)
{
    // Alternate maps to even-odd, so a ring made of two ellipses leaves its hole; Winding fills
    // wherever the path winds around a point a nonzero number of times.
    cairo_set_fill_rule(FContext, mode == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                            : CAIRO_FILL_RULE_EVEN_ODD);
    SetColor(FContext, brush.Color());
    cairo_fill(FContext);
}

// Transforms and clips are set outside GP_DRAW's save, so they hold for all later draws until
// reset; each one composes with the current matrix, so translate then scale scales about the
// translated origin.
void Graphics::TranslateTransform(float dx, float dy)
{
    if (FContext)
        cairo_translate(FContext, dx, dy);
}

void Graphics::ScaleTransform(float sx, float sy)
{
    if (FContext)
        cairo_scale(FContext, sx, sy);
}

// Positive degrees turn clockwise on screen because y grows downwards.
void Graphics::RotateTransform(float degrees)
{
    if (FContext)
        cairo_rotate(FContext, degrees * kDegree);
}

void Graphics::ResetTransform()
{
    // The identity also drops any transform the context already had when it was wrapped, not only
    // those set through this object.
    if (FContext)
        cairo_identity_matrix(FContext);
}

void Graphics::SetClip(const RectF& r)
{
    if (!FContext)
        return;
    // Replaces the clip rather than narrowing it, and also drops any clip the context had when
    // wrapped; the rectangle is taken in the current user space, so an earlier transform moves it.
    cairo_reset_clip(FContext);
    cairo_rectangle(FContext, r.X, r.Y, r.Width, r.Height);
    cairo_clip(FContext);
}

void Graphics::ResetClip()
{
    if (FContext)
        cairo_reset_clip(FContext);
}

// Sets every pixel inside the current clip to the colour, alpha included, regardless of the
// compositing mode and without the half-pixel shift; Clear(0) leaves the area transparent.
void Graphics::Clear(ARGB color)
{
    if (!FContext)
        return;
    cairo_save(FContext);
    cairo_set_operator(FContext, CAIRO_OPERATOR_SOURCE);
    SetColor(FContext, color);
    cairo_paint(FContext);
    cairo_restore(FContext);
}

void Graphics::DrawLine(const Pen& pen, float x1, float y1, float x2, float y2)
{
    // GP_DRAW saves, shifts by half a pixel unless the offset mode is Half or HighQuality, calls
    // Begin and restores afterwards. With the shift a one-wide line from 0,0 to 10,0 lies at y 0.5
    // and covers pixel row 0 exactly instead of half of rows -1 and 0.
    GP_DRAW({
        cairo_move_to(FContext, x1, y1);
        cairo_line_to(FContext, x2, y2);
        Stroke(pen);
    });
}

void Graphics::DrawLines(const Pen& pen, const std::vector<PointF>& points)
{
    // Fewer than two points make no segment, so nothing is drawn.
    if (points.size() < 2)
        return;
    GP_DRAW({
        cairo_move_to(FContext, points[0].X, points[0].Y);
        for (std::size_t i = 1; i < points.size(); ++i)
            cairo_line_to(FContext, points[i].X, points[i].Y);
        Stroke(pen);
    });
}

void Graphics::DrawRectangle(const Pen& pen, const RectF& r)
{
    GP_DRAW({
        cairo_rectangle(FContext, r.X, r.Y, r.Width, r.Height);
        Stroke(pen);
    });
}

// The shift moves fills too: r 0,0,10,10 then spans 0.5 to 10.5, so its edge pixels are only
// partly covered unless the offset mode is Half or HighQuality.
void Graphics::FillRectangle(const SolidBrush& brush, const RectF& r)
{
    GP_DRAW({
        cairo_rectangle(FContext, r.X, r.Y, r.Width, r.Height);
        Fill(brush, FillMode::Alternate);
    });
}

void Graphics::DrawEllipse(const Pen& pen, const RectF& r)
{
    // The close makes the stroke join at its start instead of ending in two caps.
    GP_DRAW({
        EllipseArc(FContext, r, 0, 360, false);
        cairo_close_path(FContext);
        Stroke(pen);
    });
}

void Graphics::FillEllipse(const SolidBrush& brush, const RectF& r)
{
    GP_DRAW({
        EllipseArc(FContext, r, 0, 360, false);
        cairo_close_path(FContext);
        Fill(brush, FillMode::Alternate);
    });
}

void Graphics::DrawArc(const Pen& pen, const RectF& r, float startAngle, float sweepAngle)
{
    GP_DRAW({
        EllipseArc(FContext, r, startAngle, sweepAngle, false);
        Stroke(pen);
    });
}

// The path starts at the centre and the arc connects to it, so the close draws the second radius;
// a flat r adds no arc and fills nothing.
void Graphics::FillPie(const SolidBrush& brush, const RectF& r, float startAngle, float sweepAngle)
{
    GP_DRAW({
        cairo_move_to(FContext, r.X + r.Width / 2.0, r.Y + r.Height / 2.0);
        EllipseArc(FContext, r, startAngle, sweepAngle, true);
        cairo_close_path(FContext);
        Fill(brush, FillMode::Alternate);
    });
}

void Graphics::DrawBezier(const Pen& pen, PointF p1, PointF p2, PointF p3, PointF p4)
{
    GP_DRAW({
        cairo_move_to(FContext, p1.X, p1.Y);
        cairo_curve_to(FContext, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
        Stroke(pen);
    });
}

void Graphics::DrawPolygon(const Pen& pen, const std::vector<PointF>& points)
{
    // A temporary path closes the polygon and makes its first point a move, then shares DrawPath's
    // setup.
    GraphicsPath path;
    path.AddPolygon(points);
    DrawPath(pen, path);
}

void Graphics::FillPolygon(const SolidBrush& brush, const std::vector<PointF>& points)
{
    GraphicsPath path;
    path.AddPolygon(points);
    FillPath(brush, path);
}

void Graphics::DrawPath(const Pen& pen, const GraphicsPath& path)
{
    GP_DRAW({
        path.Emit(FContext);
        Stroke(pen);
    });
}

void Graphics::FillPath(const SolidBrush& brush, const GraphicsPath& path)
{
    // The path's own fill mode decides how overlaps are filled.
    GP_DRAW({
        path.Emit(FContext);
        Fill(brush, path.GetFillMode());
    });
}

void Graphics::DrawImage(const Image& image, const RectF& dest)
{
    // The whole image in its logical size is the source, so dest alone sets the scale.
    DrawImage(image, dest, {0, 0, float(image.Width()), float(image.Height())});
}

void Graphics::DrawImage(const Image& image, const RectF& dest, const RectF& src,
                         const ImageAttributes* attributes)
{
    // A zero size on either side would make the scale zero or infinite, so such calls draw
    // nothing.
    if (!FContext || !image.Surface() || src.Width == 0 || src.Height == 0 || dest.Width == 0 ||
        dest.Height == 0)
        return;
    // The alpha factor is clamped to 0..1; zero draws nothing, and 1 paints without the alpha
    // pass.
    const double alpha = attributes ? std::clamp(attributes->AlphaFactor(), 0.0f, 1.0f) : 1.0;
    if (alpha <= 0)
        return;
    cairo_t* cr = FContext;
    cairo_save(cr);
    // Image rectangles always name pixel edges here: the half-pixel shift would blur every
    // unscaled copy.
    cairo_set_operator(cr, FCompositing == CompositingMode::SourceCopy ? CAIRO_OPERATOR_SOURCE
                                                                       : CAIRO_OPERATOR_OVER);
    // The source pattern extends without end, so clipping to dest keeps its padded or mirrored
    // continuation and any pixels beyond src from painting outside the target.
    cairo_rectangle(cr, dest.X, dest.Y, dest.Width, dest.Height);
    cairo_clip(cr);
    // Puts dest's corner at the origin and scales so one source pixel spans sx by sy; offsetting
    // the source by -src puts src's corner there. For dest 10,10,200,100 and src 50,0,100,50 the
    // scale is 2 by 2 and source pixel 50,0 lands at 10,10.
    cairo_translate(cr, dest.X, dest.Y);
    const double sx = dest.Width / src.Width, sy = dest.Height / src.Height;
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, image.Surface(), -src.X, -src.Y);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_filter_t filter = CAIRO_FILTER_BILINEAR;
    // Default, LowQuality, Bilinear and Invalid keep bilinear, NearestNeighbor takes nearest, and
    // the high-quality modes and Bicubic let ScaleFilter pick from sx and sy.
    switch (FInterpolation) {
    case InterpolationMode::NearestNeighbor:
        filter = CAIRO_FILTER_NEAREST;
        break;
    case InterpolationMode::HighQuality:
    case InterpolationMode::HighQualityBicubic:
    case InterpolationMode::HighQualityBilinear:
    case InterpolationMode::Bicubic:
        // Box-filtered when shrinking below half, where bilinear would skip source pixels;
        // bilinear otherwise (the box filter costs ten times as much for no visible gain).
        filter = ScaleFilter(sx, sy);
        break;
    default:
        break;
    }
    // An unscaled copy between whole-pixel positions maps each source pixel onto exactly one
    // destination pixel, so nearest gives the same result without filtering; a dest.X of 3.5 keeps
    // the chosen filter.
    if (std::abs(sx) == 1.0 && std::abs(sy) == 1.0 && src.X == std::floor(src.X) &&
        dest.X == std::floor(dest.X) && src.Y == std::floor(src.Y) && dest.Y == std::floor(dest.Y))
        filter = CAIRO_FILTER_NEAREST;
    cairo_pattern_set_filter(pattern, filter);
    // A bilinear enlargement samples at most half a pixel past the edge, where the mirror and
    // the repeated edge pixel agree: the padded form, which pixman draws many times faster.
    const bool enlarging = std::abs(sx) >= 1 && std::abs(sy) >= 1 &&
                           (filter == CAIRO_FILTER_BILINEAR || filter == CAIRO_FILTER_NEAREST);
    const bool mirrored =
        attributes && attributes->GetWrapMode() == WrapMode::TileFlipXY && !enlarging;
    // Clamp, and TileFlipXY during such an enlargement, pad with the edge pixels; TileFlipXY
    // otherwise reflects.
    cairo_pattern_set_extend(pattern, mirrored ? CAIRO_EXTEND_REFLECT : CAIRO_EXTEND_PAD);
    if (alpha >= 1.0)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
    // Undoes the clip, matrix, operator and source set here, leaving the context as the caller had
    // it.
    cairo_restore(cr);
}

} // namespace platform::gdiplus

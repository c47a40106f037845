/*
 * Helpers that draw onto platform canvases: translucent fills, rounded rectangles and smooth lines
 * are rendered with GDI+ into a premultiplied layer, then composed onto the canvas. Each layer
 * covers only the part of the shape inside the canvas clip and uses the canvas surface's scale.
 * CarveRoundCorners works on device pixels instead, writing key and border colours pixel by pixel.
 * GetDrawModeRects turns a draw mode into target rectangles, which DrawImageInRect paints. The
 * text functions share one wrap decision (WithAutoWrap) and one vertical placement (WrappedStart),
 * so MeasureTextRect reports the block that DrawTextRect fills.
 */
#include "kfx/graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/surface_scale.h"
#include "tav/gdi.h"

namespace kfx {

namespace gp = platform::gdiplus;
using platform::TAlphaFormat;
using platform::TPixelFormat;

namespace {

// nearbyint follows the current rounding mode; under the default, ties go to the even neighbour,
// so 2.5 gives 2 and 3.5 gives 4.
std::int32_t Round(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// A negative inset grows the rectangle instead.
TRect Shrink(TRect r, int inset)
{
    r.Left += inset;
    r.Top += inset;
    r.Right -= inset;
    r.Bottom -= inset;
    return r;
}

// Draws Layer (premultiplied, per-pixel alpha) onto Canvas at (x, y), source-over.
void ComposeLayer(TCanvas& Canvas, int x, int y, const TBitmap& Layer) { Canvas.Draw(x, y, Layer); }

} // namespace

// ---- Values -----------------------------------------------------------------------------------

gp::ARGB MakeARGB(TColor Color, std::uint8_t Alpha)
{
    // The channels are read straight from Color's low three bytes, so a system colour must already
    // be turned into RGB (CarveRoundCorners passes ColorToRGB); Alpha is used as given, not
    // premultiplied.
    return gp::MakeARGB(Alpha, GetRValue(Color), GetGValue(Color), GetBValue(Color));
}

std::uint8_t PercentToAlpha(double Percent)
{
    // Out-of-range percentages are clamped first: 50 gives 127.5, which rounds to 128; -10 gives
    // 0; 150 gives 255.
    return static_cast<std::uint8_t>(Round(std::clamp(Percent / 100, 0.0, 1.0) * 255));
}

FXRoundRect FXRoundRect::Create(const TRect& R, std::int32_t Corner)
{
    return {R, Corner, Corner, Corner, Corner};
}

FXRoundRect FXRoundRect::Create(const TRect& R, std::int32_t RoundX, std::int32_t RoundY)
{
    // One corner diameter for all four: the mean, truncated, so 6 and 11 give 8.
    return Create(R, (RoundX + RoundY) / 2);
}

TRect FXLine::Rect() const
{
    // Normalised for any direction: (10, 2) to (4, 8) gives the rectangle 4, 2, 10, 8.
    const int left = std::min(Point1.X, Point2.X);
    const int top = std::min(Point1.Y, Point2.Y);
    return {left, top, left + std::abs(Point2.X - Point1.X), top + std::abs(Point2.Y - Point1.Y)};
}

void FXLine::OffSet(std::int32_t DX, std::int32_t DY)
{
    Point1.X += DX;
    Point1.Y += DY;
    Point2.X += DX;
    Point2.Y += DY;
}

FXLine ScaleLine(const FXLine& Line, double Percent)
{
    FXLine r = Line;
    // Point1 stays and Point2 moves along the line: (0, 0) to (10, 4) at 50 percent ends at (5,
    // 2); over 100 extends the line.
    r.Point2.X = Line.Point1.X + Round(Percent / 100 * (Line.Point2.X - Line.Point1.X));
    r.Point2.Y = Line.Point1.Y + Round(Percent / 100 * (Line.Point2.Y - Line.Point1.Y));
    return r;
}

// ---- Shapes -----------------------------------------------------------------------------------

void PrepareAlphaBitmap(TBitmap& Bitmap, int Width, int Height, double Scale)
{
    // Emptying the bitmap before the format and size change means no old pixels survive into the
    // new layout.
    Bitmap.SetSize(0, 0);
    Bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    Bitmap.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    platform::SetLogicalSize(Bitmap, std::max(Width, 0), std::max(Height, 0), Scale);
    for (int y = 0; y < Bitmap.Height(); ++y) {
        // Every byte zero is fully transparent in premultiplied 32-bit pixels, four bytes each;
        // the rows are device rows, since SetLogicalSize sized the bitmap by Scale.
        std::fill_n(Bitmap.ScanLine(y), std::size_t(Bitmap.Width()) * 4, std::uint8_t(0));
    }
    Bitmap.PixelsChanged();
}

namespace {

// The part of a shape's box that can reach the canvas. The layer a shape is drawn on covers
// only that part, so a shape far larger than its control (a bar millions of pixels high) costs
// no more than the control, instead of a layer too big to exist.
TRect VisiblePart(const TCanvas& Canvas, const TRect& Box)
{
    const TRect clip = Canvas.ClipRect();
    // A box outside the clip yields an inverted rectangle; its negative width and height become a
    // 0 x 0 layer, which the callers' Empty check turns into an early return.
    return {std::max(Box.Left, clip.Left), std::max(Box.Top, clip.Top),
            std::min(Box.Right, clip.Right), std::min(Box.Bottom, clip.Bottom)};
}

// A layer of W x H logical pixels with the pixels of Canvas's surface, so a shape drawn on it
// is as sharp as one drawn on the canvas itself.
void PrepareLayer(TBitmap& Layer, const TCanvas& Canvas, int W, int H)
{
    // The surface scale of the canvas target decides how many device pixels each logical pixel of
    // the layer gets.
    PrepareAlphaBitmap(Layer, W, H, platform::GetSurfaceScale(Canvas.Target()).scale);
}

} // namespace

void AlphaFillRect(TCanvas& Canvas, const TRect& Rect, TColor Color, std::uint8_t Alpha)
{
    const TRect v = VisiblePart(Canvas, Rect);
    TBitmap layer;
    PrepareLayer(layer, Canvas, v.Width(), v.Height());
    // Nothing of the rectangle is visible, so nothing is drawn.
    if (layer.Empty()) {
        return;
    }
    {
        // The block ends the Graphics before PixelsChanged reports the new pixels and the layer is
        // composed.
        gp::Graphics g(layer);
        g.SetSmoothingMode(gp::SmoothingMode::HighQuality);
        g.FillRectangle(gp::SolidBrush(MakeARGB(Color, Alpha)),
                        {0, 0, float(v.Width()), float(v.Height())});
    }
    layer.PixelsChanged();
    ComposeLayer(Canvas, v.Left, v.Top, layer);
}

void DrawRoundRect(TCanvas& Canvas, const FXRoundRect& R, const gp::SolidBrush* Brush,
                   const gp::Pen* Pen)
{
    // The box grows by the pen width on every side so a stroke on the outline is not cut off by
    // the layer's edge; without a pen the margin is 0.
    const int m = Pen ? static_cast<int>(Pen->Width()) : 0;
    const int w = R.Width(), h = R.Height();
    const TRect box{R.Rect.Left - m, R.Rect.Top - m, R.Rect.Left + w + m, R.Rect.Top + h + m};
    const TRect v = VisiblePart(Canvas, box);
    TBitmap layer;
    PrepareLayer(layer, Canvas, v.Width(), v.Height());
    if (layer.Empty()) {
        return;
    }
    {
        gp::Graphics g(layer);
        g.SetSmoothingMode(gp::SmoothingMode::HighQuality);
        gp::GraphicsPath path(gp::FillMode::Alternate);
        // The path's origin in layer coordinates: box.Left is R.Rect.Left - m, so l works out to
        // R.Rect.Left - v.Left, and the same for t.
        const float l = float(m + box.Left - v.Left), t = float(m + box.Top - v.Top);
        const float d1 = float(R.RoundTL), d2 = float(R.RoundTR), d3 = float(R.RoundBL),
                    d4 = float(R.RoundBR);
        // Each arc's box is a corner's diameter square; the four sweeps of 90 degrees go clockwise
        // from the top left, so CloseFigure's straight edges join them into one outline.
        path.AddArc({l, t, d1, d1}, 180, 90);
        path.AddArc({l + w - d2, t, d2, d2}, 270, 90);
        path.AddArc({l + w - d4, t + h - d4, d4, d4}, 0, 90);
        path.AddArc({l, t + h - d3, d3, d3}, 90, 90);
        path.CloseFigure();
        if (Brush) {
            g.FillPath(*Brush, path);
        }
        if (Pen) {
            g.DrawPath(*Pen, path);
        }
    }
    layer.PixelsChanged();
    ComposeLayer(Canvas, v.Left, v.Top, layer);
}

void DrawSmoothLine(TCanvas& Canvas, const FXLine& Line, const gp::Pen* Pen)
{
    const int m = Pen ? static_cast<int>(Pen->Width()) : 0;
    const TRect line = Line.Rect();
    const TRect box{line.Left - m, line.Top - m, line.Right + m, line.Bottom + m};
    const TRect v = VisiblePart(Canvas, box);
    TBitmap layer;
    PrepareLayer(layer, Canvas, v.Width(), v.Height());
    // The layer is prepared before the null-pen test, but without a pen there is nothing to draw.
    if (layer.Empty() || !Pen) {
        return;
    }
    // Shifts canvas coordinates into the layer, whose (0, 0) is the visible part's top-left.
    const float dx = float(-v.Left), dy = float(-v.Top);
    {
        gp::Graphics g(layer);
        g.SetSmoothingMode(gp::SmoothingMode::HighQuality);
        g.DrawLine(*Pen, Line.Point1.X + dx, Line.Point1.Y + dy, Line.Point2.X + dx,
                   Line.Point2.Y + dy);
    }
    layer.PixelsChanged();
    ComposeLayer(Canvas, v.Left, v.Top, layer);
}

void CarveRoundCorners(TCanvas& Canvas, const TRect& Rect, int Diameter, TColor KeyColor,
                       bool DrawBorder, TColor BorderColor)
{
    const int w = Rect.Width(), h = Rect.Height();
    if (w <= 0 || h <= 0)
        return;
    // The curves are worked out per device pixel: on a scaled screen a logical pixel is a
    // block of them, and a curve carved in blocks would show its steps.
    const platform::SurfaceScale g = platform::GetSurfaceScale(Canvas.Target());
    const double s = g.scale;
    const int L = g.DeviceX(Rect.Left), T = g.DeviceY(Rect.Top);
    const int R = g.DeviceX(Rect.Right), B = g.DeviceY(Rect.Bottom);
    // The radius is half the diameter, limited to the rectangle's smaller side and never negative,
    // in device pixels: diameter 8 at scale 1.5 gives r = 6.
    const double r = std::max(0, std::min({Diameter, w, h})) / 2.0 * s;
    // Each corner's square is ceil(r) device pixels on a side, so a fractional radius still
    // reaches its last partly covered pixel.
    const int n = static_cast<int>(std::ceil(r));                   // the side of a corner's square
    // A border as thick as one logical pixel: scale 1.5 rounds to 2 device pixels, scale 1 gives
    // 1.
    const int line = std::max(1, static_cast<int>(std::lround(s))); // one logical pixel
    Canvas.Brush().SetStyle(platform::TBrushStyle::bsSolid);
    // A rectangle of device pixels [x0, x1) x [y0, y1).
    auto fill = [&](TColor color, int x0, int y0, int x1, int y1) {
        Canvas.Brush().SetColor(color);
        // At scale 1 device and logical pixels coincide, so undoing the device origin gives the
        // canvas coordinates the plain FillRect takes.
        if (s == 1.0) {
            const int ox = g.DeviceX(0), oy = g.DeviceY(0);
            Canvas.FillRect(platform::Rect(x0 - ox, y0 - oy, x1 - ox, y1 - oy));
            return;
        }
        // Exact device pixels: no smoothing, the colour replaces what was there.
        gp::Graphics gr(Canvas);
        // SourceCopy with no smoothing writes the colour as is instead of blending it with the
        // pixels beneath.
        gr.SetSmoothingMode(gp::SmoothingMode::None);
        gr.SetCompositingMode(gp::CompositingMode::SourceCopy);
        gr.SetPixelOffsetMode(gp::PixelOffsetMode::Half); // coordinates are pixel edges
        // Device pixels go back to logical coordinates by removing the surface offset and dividing
        // by the scale: at scale 2 and offset 0, the device pixel 10 starts at logical 5 and is
        // 0.5 wide.
        gr.FillRectangle(gp::SolidBrush(MakeARGB(platform::ColorToRGB(color), 255)),
                         {float((x0 - g.offsetX) / s), float((y0 - g.offsetY) / s),
                          float((x1 - x0) / s), float((y1 - y0) / s)});
        Canvas.Changed();
    };
    if (DrawBorder) {
        // The four straight border strips run between the corner squares, leaving the corners to
        // the loop below.
        fill(BorderColor, L + n, T, R - n, T + line);
        fill(BorderColor, L + n, B - line, R - n, B);
        fill(BorderColor, L, T + n, L + line, B - n);
        fill(BorderColor, R - line, T + n, R, B - n);
    }
    // One corner's square in its own coordinates (0, 0 at the outer corner), mirrored to all
    // four: outside the circle is key, the ring of one logical pixel just inside it is the
    // border.
    for (int dy = 0; dy < n; ++dy) {
        for (int dx = 0; dx < n; ++dx) {
            // The distance of the pixel's centre from the circle's centre, which sits r in from
            // both outer edges; only pixels with both offsets negative lie in the rounded
            // quadrant, the others belong to the straight edges.
            const double cx = dx + 0.5 - r, cy = dy + 0.5 - r;
            const bool curved = cx < 0 && cy < 0;
            const double d = curved ? std::hypot(cx, cy) : 0;
            TColor color;
            // With r = 4 and line = 1, pixel (0, 0) has its centre 4.95 from the centre and
            // becomes key, while pixel (2, 0) at 3.81 lies within the ring from 3 to 4 and becomes
            // border.
            if (curved && d > r)
                color = KeyColor;
            else if (DrawBorder && ((curved && d > r - line) || dx < line || dy < line))
                color = BorderColor;
            else
                continue;
            // The same offsets measured from the other edges give the mirrored pixel in each of
            // the other three corners.
            const int left = L + dx, right = R - 1 - dx;
            const int top = T + dy, bottom = B - 1 - dy;
            fill(color, left, top, left + 1, top + 1);
            fill(color, right, top, right + 1, top + 1);
            fill(color, left, bottom, left + 1, bottom + 1);
            fill(color, right, bottom, right + 1, bottom + 1);
        }
    }
}

// ---- Pictures ---------------------------------------------------------------------------------

namespace {

void DrawScaled(gp::Graphics& g, const TRect& Rect, const TBitmap& Bitmap, std::uint8_t Opacity,
                bool HighQuality, bool Tile)
{
    g.SetSmoothingMode(gp::SmoothingMode::Default);
    g.SetPixelOffsetMode(gp::PixelOffsetMode::Half);
    g.SetInterpolationMode(HighQuality ? gp::InterpolationMode::HighQuality
                                       : gp::InterpolationMode::HighQualityBilinear);
    gp::Image image;
    // A 32-bit bitmap is taken as premultiplied alpha, a 24-bit one as plain RGB, and any other
    // format goes through the generic graphic conversion.
    if (Bitmap.PixelFormat() == TPixelFormat::pf32bit) {
        image = gp::Image::FromPremultiplied(Bitmap);
    } else if (Bitmap.PixelFormat() == TPixelFormat::pf24bit) {
        image = gp::Image::FromRGB(Bitmap);
    } else {
        image = gp::Image::FromGraphic(Bitmap);
    }
    const gp::RectF dest = gp::RectF::FromRect(Rect);
    // The attribute path is taken only when tiling or translucent; it scales the image's alpha by
    // Opacity, so 128 draws at about half strength.
    if (Tile || Opacity != 255) {
        gp::ImageAttributes attributes;
        attributes.SetAlphaFactor(Opacity / 255.0f);
        if (Tile) {
            // The wrap mode decides what the scaler samples beyond the image's edge; mirrored
            // tiling is used for that.
            attributes.SetWrapMode(gp::WrapMode::TileFlipXY);
        }
        g.DrawImage(image, dest, {0, 0, float(image.Width()), float(image.Height())}, &attributes);
    } else {
        g.DrawImage(image, dest);
    }
}

} // namespace

void DrawBitmapScaled(TBitmap& Target, const TRect& Rect, const TBitmap& Bitmap,
                      std::uint8_t Opacity, bool HighQuality, bool Tile)
{
    if (Bitmap.Empty() || Target.Empty()) {
        return;
    }
    {
        // The Graphics lives only for the drawing, so PixelsChanged comes after it is gone.
        gp::Graphics g(Target);
        DrawScaled(g, Rect, Bitmap, Opacity, HighQuality, Tile);
    }
    Target.PixelsChanged();
}

void DrawBitmapScaled(TCanvas& Target, const TRect& Rect, const TBitmap& Bitmap,
                      std::uint8_t Opacity, bool HighQuality)
{
    if (Bitmap.Empty()) {
        return;
    }
    gp::Graphics g(Target);
    DrawScaled(g, Rect, Bitmap, Opacity, HighQuality, false);
}

void PngToBitmap32(TBitmap& Bitmap, const platform::TPngImage* Png, bool Premultiply)
{
    tav::PngToBitmap(Bitmap, Png, Premultiply);
}

void DrawGraphicOpacity(TCanvas& Canvas, const TRect& Rect, const TGraphic* Graphic,
                        std::uint8_t Opacity)
{
    if (!Graphic) {
        return;
    }
    // Changing and Changed bracket every branch, so the canvas reports one change around the
    // stretch draw.
    Canvas.Changing();
    if (Opacity == 255) {
        Canvas.StretchDraw(Rect, *Graphic);
    } else if (auto* bitmap = dynamic_cast<const TBitmap*>(Graphic)) {
        Canvas.StretchDraw(Rect, *bitmap, Opacity);
    } else {
        // A picture other than a bitmap has no opacity draw of its own: PNGs are converted to
        // premultiplied 32-bit, anything else is assigned to a bitmap first.
        TBitmap converted;
        if (auto* png = dynamic_cast<const platform::TPngImage*>(Graphic)) {
            PngToBitmap32(converted, png, true);
        } else {
            converted.Assign(*Graphic);
        }
        Canvas.StretchDraw(Rect, converted, Opacity);
    }
    Canvas.Changed();
}

std::vector<TRect> GetDrawModeRects(const TRect& R, const TGraphic* G, TDrawMode Mode, int Inset)
{
    std::vector<TRect> rects;
    // A picture without size has no place (and would divide by zero or never end a tiling).
    if (!G || G->Empty() || G->Width() <= 0 || G->Height() <= 0) {
        return rects;
    }
    const int gw = G->Width(), gh = G->Height();
    const int RW = R.Width(), RH = R.Height();
    // The picture's height when it is scaled to the target's width, which decides which side the
    // scaled picture is bounded by.
    const double hScaled = double(gh) * RW / gw;
    auto fill = [&] {
        TRect r = R;
        // Fill covers the whole target, keeping the aspect: a 200 x 100 picture in a 100 x 100
        // rectangle has hScaled 50, too short, so it keeps the height and becomes 200 x 100.
        if (hScaled >= RH) {
            r.Bottom = r.Top + static_cast<int>(std::trunc(hScaled));
        } else {
            r.Right = r.Left + static_cast<int>(std::trunc(double(gw) * RH / gh));
        }
        return r;
    };
    auto fit = [&] {
        TRect r = R;
        // Fit lies wholly inside the target: the same 200 x 100 picture in 100 x 100 keeps the
        // width and becomes 100 x 50.
        if (hScaled <= RH) {
            r.Bottom = r.Top + static_cast<int>(std::trunc(hScaled));
        } else {
            r.Right = r.Left + static_cast<int>(std::trunc(double(gw) * RH / gh));
        }
        return r;
    };
    auto centreOverflow = [&](TRect r, int divisor) {
        // Moves the overflow back by a share of it: the 200-wide fill above shifts left by 50 with
        // divisor 2 (centred) and by 33 with divisor 3.
        const int dx = (r.Width() - RW) / divisor, dy = (r.Height() - RH) / divisor;
        r.Left -= dx;
        r.Right -= dx;
        r.Top -= dy;
        r.Bottom -= dy;
        return r;
    };
    switch (Mode) {
    case TDrawMode::Fill:
        rects.push_back(fill());
        break;
    case TDrawMode::Fit:
        rects.push_back(fit());
        break;
    case TDrawMode::Stretch:
        rects.push_back(R);
        break;
    case TDrawMode::Center: {
        const int cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
        // Half sizes are truncated, so an odd side loses a pixel: a picture 5 wide spans cx - 2 to
        // cx + 2.
        rects.push_back({cx - gw / 2, cy - gh / 2, cx + gw / 2, cy + gh / 2});
        break;
    }
    case TDrawMode::CenterFill:
        rects.push_back(centreOverflow(fill(), 2));
        break;
    case TDrawMode::Center3Fill:
        rects.push_back(centreOverflow(fill(), 3));
        break;
    case TDrawMode::CenterFit: {
        TRect r = fit();
        // Centres the fitted rectangle in the leftover space: the 100 x 50 fit moves down by 25.
        const int dx = (RW - r.Width()) / 2, dy = (RH - r.Height()) / 2;
        r.Left += dx;
        r.Right += dx;
        r.Top += dy;
        r.Bottom += dy;
        rects.push_back(r);
        break;
    }
    case TDrawMode::Normal:
        rects.push_back({R.Left, R.Top, R.Left + gw, R.Top + gh});
        break;
    case TDrawMode::Tile:
        // Tiles start at the top-left and step by the picture's size; the last row and column may
        // run past R's right and bottom edges.
        for (int y = R.Top; y < R.Bottom; y += gh) {
            for (int x = R.Left; x < R.Right; x += gw) {
                rects.push_back({x, y, x + gw, y + gh});
            }
        }
        break;
    }
    if (Inset != 0) {
        for (TRect& r : rects) {
            // The inset applies to every rectangle, each tile included.
            r = Shrink(r, Inset);
        }
    }
    return rects;
}

void DrawImageInRect(TCanvas& Canvas, const TRect& Rect, const TGraphic* Graphic, int Inset,
                     TDrawMode Mode)
{
    for (const TRect& r : kfx::GetDrawModeRects(Rect, Graphic, Mode, Inset)) {
        DrawGraphicOpacity(Canvas, r, Graphic, 255);
    }
}

// ---- Text -------------------------------------------------------------------------------------

namespace {

FXTextFlags WithAutoWrap(TCanvas& Canvas, const TRect& R, const std::string& Text,
                         FXTextFlags Flags)
{
    // Auto turns on wrapping only when the text measured on one line is wider than the rectangle.
    if (Flags.Contains(FXTextFlag::Auto) && Canvas.TextWidth(Text) > R.Width()) {
        Flags.Include(FXTextFlag::WordWrap);
    }
    return Flags;
}

// The top of the first wrapped line, relative to R.Top.
int WrappedStart(TCanvas& Canvas, const TRect& R, const std::vector<std::string>& Lines,
                 FXTextFlags Flags)
{
    int total = 0;
    for (const std::string& line : Lines) {
        // Empty lines add no height to this total.
        total += line.empty() ? 0 : Canvas.TextHeight(line);
    }
    if (Flags.Contains(FXTextFlag::VerticalCenter)) {
        // With a rectangle 100 high and lines totalling 40, centring starts at 30 and Bottom at
        // 60; the result can be negative when the text is taller than the rectangle.
        return Round(R.Height() / 2.0 - total / 2.0);
    }
    if (Flags.Contains(FXTextFlag::Bottom)) {
        return R.Height() - total;
    }
    return 0;
}

} // namespace

void DrawTextRect(TCanvas& Canvas, TRect Rect, const std::string& Text, int Inset,
                  FXTextFlags Flags)
{
    using platform::DrawText;
    // The inset comes before the empty-text check.
    if (Inset != 0) {
        Rect = Shrink(Rect, Inset);
    }
    if (Text.empty()) {
        return;
    }
    Flags = WithAutoWrap(Canvas, Rect, Text, Flags);
    if (!Flags.Contains(FXTextFlag::WordWrap)) {
        // An unwrapped text is one line, drawn by DrawText with its alignment flags.
        unsigned format = platform::DT_SINGLELINE;
        if (Flags.Contains(FXTextFlag::Center)) {
            format |= platform::DT_CENTER;
        }
        if (Flags.Contains(FXTextFlag::Right)) {
            format |= platform::DT_RIGHT;
        }
        if (Flags.Contains(FXTextFlag::VerticalCenter)) {
            format |= platform::DT_VCENTER;
        }
        if (Flags.Contains(FXTextFlag::Bottom)) {
            format |= platform::DT_BOTTOM;
        }
        if (Flags.Contains(FXTextFlag::NoClip)) {
            format |= platform::DT_NOCLIP;
        }
        TRect r = Rect;
        DrawText(Canvas, Text, r, format);
        return;
    }
    // Wrapped text leaves the vertical flags out: the lines are placed one below the other from
    // WrappedStart, and DrawText only aligns each line horizontally and trims it.
    unsigned format = 0;
    if (Flags.Contains(FXTextFlag::Center)) {
        format |= platform::DT_CENTER;
    }
    if (Flags.Contains(FXTextFlag::Right)) {
        format |= platform::DT_RIGHT;
    }
    if (Flags.Contains(FXTextFlag::NoClip)) {
        format |= platform::DT_NOCLIP;
    }
    if (Flags.Contains(FXTextFlag::TrimCutoff)) {
        format |= platform::DT_END_ELLIPSIS;
    }
    if (Flags.Contains(FXTextFlag::TrimWord)) {
        format |= platform::DT_WORD_ELLIPSIS;
    }
    if (Flags.Contains(FXTextFlag::TrimPath)) {
        format |= platform::DT_PATH_ELLIPSIS;
    }
    if (!Flags.Contains(FXTextFlag::ShowAccelChar)) {
        format |= platform::DT_NOPREFIX;
    }
    const std::vector<std::string> lines = WrapTextLines(Canvas, Text, Rect);
    // y is absolute from here on, the first line's top on the canvas.
    int y = WrappedStart(Canvas, Rect, lines, Flags) + Rect.Top;
    for (const std::string& line : lines) {
        const int h = GetLineHeight(Canvas, line);
        TRect r{Rect.Left, y, Rect.Right, y + h};
        DrawText(Canvas, line, r, format);
        y += h;
    }
}

void MeasureTextRect(TCanvas& Canvas, TRect Rect, const std::string& Text, TRect& TextRect,
                     int Inset, FXTextFlags Flags)
{
    if (Inset != 0) {
        Rect = Shrink(Rect, Inset);
    }
    if (Text.empty()) {
        return;
    }
    Flags = WithAutoWrap(Canvas, Rect, Text, Flags);
    if (!Flags.Contains(FXTextFlag::WordWrap)) {
        // Unwrapped text reports the whole (inset) rectangle, not the text's own extent; empty
        // text leaves TextRect untouched.
        TextRect = Rect;
        return;
    }
    const std::vector<std::string> lines = WrapTextLines(Canvas, Text, Rect);
    const int y = WrappedStart(Canvas, Rect, lines, Flags) + Rect.Top;
    int total = 0;
    for (const std::string& line : lines) {
        total += GetLineHeight(Canvas, line);
    }
    // The block spans the rectangle's full width and starts where DrawTextRect's first line does.
    TextRect = {Rect.Left, y, Rect.Right, y + total};
}

std::vector<std::string> WrapTextLines(TCanvas& Canvas, const std::string& Text, const TRect& Rect)
{
    // LF CR is one line end, a lone LF another; both become CR, which the word splitter knows.
    std::string text;
    text.reserve(Text.size());
    // For example "a\n\rb\nc" becomes "a\rb\rc"; a CR already in the text is copied unchanged.
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\n') {
            text += '\r';
            if (i + 1 < Text.size() && Text[i + 1] == '\r') {
                ++i;
            }
        } else {
            text += Text[i];
        }
    }
    return tav::WrapTextLines(Canvas, text, Rect);
}

int GetLineHeight(TCanvas& Canvas, const std::string& Line)
{
    return tav::GetLineHeight(Canvas, Line);
}

int GetMaxFontHeight(TCanvas& Canvas, const std::string& Text, int MaxWidth, int MaxHeight)
{
    if (Text.empty()) {
        return 0;
    }
    // The answer of growing the height a pixel at a time from 10 until the text no longer fits
    // strictly (or stops growing, or reaches an absurd size), then stepping back until it fits.
    // Every new size costs a font match of several milliseconds, and icons ask for sizes of
    // 30 to 60: the size where the text stops fitting is found from an estimate and bisection
    // instead, since the extent grows with the height (a text that grows from 10 to 11 keeps
    // growing: its line height alone does).
    constexpr int kStart = 10;
    constexpr int kLargest = 2000;
    platform::TFont& font = Canvas.Font();
    const auto extent = [&](int size) {
        font.SetHeight(-size);
        return Canvas.TextExtent(Text);
    };
    const auto fitsInside = [&](const platform::TSize& e) {
        return e.cx < MaxWidth && e.cy < MaxHeight;
    };
    // Sizes 10 and 11 show whether the text's extent grows with the font height at all.
    const platform::TSize first = extent(kStart);
    const platform::TSize next = extent(kStart + 1);
    int stop = kStart + 1; // the size that ends the growth
    if ((next.cx > first.cx || next.cy > first.cy) && fitsInside(next)) {
        // Every size up to low fits, high does not (or lies past the largest).
        int low = kStart + 1;
        // The estimate scales size 10 by the room left in the limiting direction: 12 high of 60
        // allowed and 50 wide of 200 gives min(5, 4) = 4, so the first guess for high is 41.
        double scale = double(MaxHeight) / std::max(1, first.cy);
        if (first.cx > 0) {
            scale = std::min(scale, double(MaxWidth) / first.cx);
        }
        int high = int(std::clamp(kStart * scale, double(low), double(kLargest))) + 1;
        while (high <= kLargest && fitsInside(extent(high))) {
            low = high;
            // While the guess still fits, the step from 10 doubles: from low 41 the next guess is
            // 41 + 62 = 103, capped at 2001.
            high = std::min(kLargest + 1, low + 2 * (low - kStart));
        }
        // Bisection keeps low fitting and high not, ending with them adjacent, so stop is the
        // smallest size found not to fit strictly.
        while (high - low > 1) {
            const int middle = low + (high - low) / 2;
            if (fitsInside(extent(middle))) {
                low = middle;
            } else {
                high = middle;
            }
        }
        stop = high;
    }
    // height is the negative of a size; each step raises it, trying the next smaller size from
    // stop - 1 down.
    int height = -stop;
    while (true) {
        ++height;
        const platform::TSize e = extent(-height);
        // The step-back accepts an extent equal to a limit; the result is returned negated, as
        // SetHeight takes it, and is 1 when nothing down to size 0 fits. The font is left at the
        // returned height.
        if ((e.cx <= MaxWidth && e.cy <= MaxHeight) || height >= 1) {
            break;
        }
    }
    return height;
}

// ---- Other ------------------------------------------------------------------------------------

void CopyRectAlpha(TCanvas& Dest, const TRect& DestRect, TCanvas& Source, std::uint8_t Alpha,
                   const TRect& SourceRect)
{
    // An empty source or target draws nothing.
    if (SourceRect.Width() <= 0 || SourceRect.Height() <= 0 || DestRect.Width() <= 0 ||
        DestRect.Height() <= 0) {
        return;
    }
    // A 24-bit copy: the source's own alpha plays no part, only the constant one.
    TBitmap part;
    // The copy has the source's logical size at the source surface's scale, so no detail is lost
    // before the scaled draw.
    part.SetPixelFormat(TPixelFormat::pf24bit);
    platform::SetLogicalSize(part, SourceRect.Width(), SourceRect.Height(),
                             platform::GetSurfaceScale(Source.Target()).scale);
    part.Canvas().CopyRect({0, 0, SourceRect.Width(), SourceRect.Height()}, Source, SourceRect);
    // Alpha is the constant opacity of the draw, and the copy is stretched to DestRect.
    DrawBitmapScaled(Dest, DestRect, part, Alpha, false);
    Dest.Changed();
}

void DrawFrameBorder(TCanvas& Canvas, const TRect& Rect, TColor Color, int Corner, int Thickness)
{
    if (Thickness == 0) {
        return;
    }
    Canvas.Pen().SetStyle(platform::TPenStyle::psSolid);
    Canvas.Pen().SetColor(Color);
    Canvas.Pen().SetWidth(Thickness);
    // Only Rect's size is used, with the outline starting at the canvas origin; it is inset by
    // half the thickness: 3 gives 1, 1, Width - 1, Height - 1, and 2 gives 1, 1, Width, Height.
    const int h = Thickness / 2;
    const int e = Thickness % 2 == 0 ? h - 1 : h;
    const TRect r{h, h, Rect.Width() - e, Rect.Height() - e};
    if (Corner > 0) {
        Canvas.RoundRect(r, Corner, Corner);
    } else {
        Canvas.Rectangle(r);
    }
}

void RestartTimer(platform::TTimer& Timer)
{
    // Switching the timer off and on again makes its interval count from now.
    Timer.SetEnabled(false);
    Timer.SetEnabled(true);
}

} // namespace kfx

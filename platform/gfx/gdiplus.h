#pragma once

// Anti-aliased drawing: a thin facade over cairo with the operations the controls call
// (graphics on a canvas or bitmap with smoothing, pixel-offset and interpolation modes; pens,
// solid brushes, paths with lines, arcs, béziers and rounded rectangles; fill and stroke; image
// drawing scaled with an alpha factor). Colours are 0xAARRGGBB; surfaces are premultiplied ARGB.
// Angles are degrees, clockwise (y grows downwards).

#include <cstdint>
#include <vector>

#include "platform/gfx/graphics.h"

namespace platform::gdiplus {

using ARGB = std::uint32_t;
constexpr ARGB MakeARGB(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return ARGB(a) << 24 | ARGB(r) << 16 | ARGB(g) << 8 | b;
}

enum class SmoothingMode : std::int8_t {
    Invalid = -1,
    Default,
    HighSpeed,
    HighQuality,
    None,
    AntiAlias
};
enum class PixelOffsetMode : std::int8_t {
    Invalid = -1,
    Default,
    HighSpeed,
    HighQuality,
    None,
    Half
};
enum class InterpolationMode : std::int8_t {
    Invalid = -1,
    Default,
    LowQuality,
    HighQuality,
    Bilinear,
    Bicubic,
    NearestNeighbor,
    HighQualityBilinear,
    HighQualityBicubic
};
enum class CompositingMode : std::uint8_t { SourceOver, SourceCopy };
enum class LineCap : std::uint8_t { Flat, Square, Round };
enum class LineJoin : std::uint8_t { Miter, Bevel, Round };
enum class DashStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot };
enum class FillMode : std::uint8_t { Alternate, Winding };

struct PointF {
    float X = 0, Y = 0;
};
struct RectF {
    float X = 0, Y = 0, Width = 0, Height = 0;
    static RectF FromRect(const TRect& r)
    {
        return {float(r.Left), float(r.Top), float(r.Width()), float(r.Height())};
    }
};

class Pen {
public:
    explicit Pen(ARGB color, float width = 1.0f) : FColor(color), FWidth(width) {}
    ARGB Color() const { return FColor; }
    void SetColor(ARGB value) { FColor = value; }
    float Width() const { return FWidth; }
    void SetWidth(float value) { FWidth = value; }
    void SetLineCap(LineCap start, LineCap end, LineCap /*dash*/ = LineCap::Flat)
    {
        FStartCap = start;
        FEndCap = end;
    }
    LineCap StartCap() const { return FStartCap; }
    LineCap EndCap() const { return FEndCap; }
    void SetLineJoin(LineJoin value) { FJoin = value; }
    LineJoin Join() const { return FJoin; }
    void SetDashStyle(DashStyle value) { FDash = value; }
    DashStyle Dash() const { return FDash; }

private:
    ARGB FColor;
    float FWidth;
    LineCap FStartCap = LineCap::Flat;
    LineCap FEndCap = LineCap::Flat;
    LineJoin FJoin = LineJoin::Miter;
    DashStyle FDash = DashStyle::Solid;
};

class SolidBrush {
public:
    explicit SolidBrush(ARGB color) : FColor(color) {}
    ARGB Color() const { return FColor; }
    void SetColor(ARGB value) { FColor = value; }

private:
    ARGB FColor;
};

class GraphicsPath {
public:
    explicit GraphicsPath(FillMode mode = FillMode::Alternate) : FFillMode(mode) {}

    void AddLine(float x1, float y1, float x2, float y2);
    void AddLines(const std::vector<PointF>& points);
    // An elliptical arc of the ellipse bounded by r.
    void AddArc(const RectF& r, float startAngle, float sweepAngle);
    void AddBezier(PointF p1, PointF p2, PointF p3, PointF p4);
    void AddRectangle(const RectF& r);
    void AddEllipse(const RectF& r);
    void AddPolygon(const std::vector<PointF>& points);
    // A rectangle with corners rounded by ellipses of cornerWidth x cornerHeight.
    void AddRoundRect(const RectF& r, float cornerWidth, float cornerHeight);
    void StartFigure() { FNewFigure = true; }
    void CloseFigure();
    void Reset();
    FillMode GetFillMode() const { return FFillMode; }
    void SetFillMode(FillMode mode) { FFillMode = mode; }
    bool Empty() const { return FOps.empty(); }

    // Replays the path into a cairo context.
    void Emit(cairo_t* cr) const;

private:
    enum class OpKind : std::uint8_t { Move, Line, Curve, Close };
    struct Op {
        OpKind kind;
        PointF p[3];
    };
    void LineOrMove(PointF p);

    std::vector<Op> FOps;
    FillMode FFillMode;
    bool FNewFigure = true;
};

// How an image continues past its edges while it is sampled: Clamp repeats the edge pixels,
// TileFlipXY mirrors the image (so a blurred or scaled edge keeps its colour instead of fading).
enum class WrapMode : std::uint8_t { Clamp, TileFlipXY };

// Image drawing attributes: the colour matrix is the identity but for the alpha factor.
class ImageAttributes {
public:
    void SetAlphaFactor(float value) { FAlpha = value; }
    float AlphaFactor() const { return FAlpha; }
    void SetWrapMode(WrapMode value) { FWrap = value; }
    WrapMode GetWrapMode() const { return FWrap; }

private:
    float FAlpha = 1.0f;
    WrapMode FWrap = WrapMode::Clamp;
};

// An image source for DrawImage. Made over a bitmap's own pixels without copying.
class Image {
public:
    // The bitmap's 32-bit memory read as premultiplied ARGB.
    static Image FromPremultiplied(const TBitmap& bitmap);
    // The bitmap's memory with the alpha byte ignored.
    static Image FromRGB(const TBitmap& bitmap);
    // Any graphic as it draws itself.
    static Image FromGraphic(const TGraphic& graphic);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    cairo_surface_t* Surface() const { return FSurface.get(); }

private:
    SurfacePtr FSurface;
    int FWidth = 0;
    int FHeight = 0;
};

class Graphics {
public:
    explicit Graphics(TCanvas& canvas);
    explicit Graphics(TBitmap& bitmap);
    explicit Graphics(cairo_surface_t* surface);
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    ~Graphics();

    SmoothingMode GetSmoothingMode() const { return FSmoothing; }
    void SetSmoothingMode(SmoothingMode mode) { FSmoothing = mode; }
    PixelOffsetMode GetPixelOffsetMode() const { return FPixelOffset; }
    void SetPixelOffsetMode(PixelOffsetMode mode) { FPixelOffset = mode; }
    InterpolationMode GetInterpolationMode() const { return FInterpolation; }
    void SetInterpolationMode(InterpolationMode mode) { FInterpolation = mode; }
    CompositingMode GetCompositingMode() const { return FCompositing; }
    void SetCompositingMode(CompositingMode mode) { FCompositing = mode; }

    void TranslateTransform(float dx, float dy);
    void ScaleTransform(float sx, float sy);
    void RotateTransform(float degrees);
    void ResetTransform();
    void SetClip(const RectF& r);
    void ResetClip();

    void Clear(ARGB color);
    void DrawLine(const Pen& pen, float x1, float y1, float x2, float y2);
    void DrawLines(const Pen& pen, const std::vector<PointF>& points);
    void DrawRectangle(const Pen& pen, const RectF& r);
    void FillRectangle(const SolidBrush& brush, const RectF& r);
    void DrawEllipse(const Pen& pen, const RectF& r);
    void FillEllipse(const SolidBrush& brush, const RectF& r);
    void DrawArc(const Pen& pen, const RectF& r, float startAngle, float sweepAngle);
    void FillPie(const SolidBrush& brush, const RectF& r, float startAngle, float sweepAngle);
    void DrawBezier(const Pen& pen, PointF p1, PointF p2, PointF p3, PointF p4);
    void DrawPolygon(const Pen& pen, const std::vector<PointF>& points);
    void FillPolygon(const SolidBrush& brush, const std::vector<PointF>& points);
    void DrawPath(const Pen& pen, const GraphicsPath& path);
    void FillPath(const SolidBrush& brush, const GraphicsPath& path);
    // Draws src (in image pixels) of the image scaled into dest.
    void DrawImage(const Image& image, const RectF& dest, const RectF& src,
                   const ImageAttributes* attributes = nullptr);
    void DrawImage(const Image& image, const RectF& dest);

    cairo_t* Context() const { return FContext; }

private:
    void Begin();
    void Stroke(const Pen& pen);
    void Fill(const SolidBrush& brush, FillMode mode);

    cairo_t* FContext = nullptr;
    SmoothingMode FSmoothing = SmoothingMode::Default;
    PixelOffsetMode FPixelOffset = PixelOffsetMode::Default;
    InterpolationMode FInterpolation = InterpolationMode::Default;
    CompositingMode FCompositing = CompositingMode::SourceOver;
};

} // namespace platform::gdiplus

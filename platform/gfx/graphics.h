#pragma once

// Graphics, bitmaps and the canvas.
//
// Pixels live in cairo image surfaces: 32 bits per pixel, bytes blue, green, red, alpha in
// memory, rows top-down. What the alpha byte means depends on the bitmap's formats:
// pf24bit or afIgnored - ignored (drawn opaque); afPremultiplied - premultiplied alpha;
// afDefined - straight alpha (premultiplied when drawn). Canvas drawing writes opaque pixels.
//
// The canvas follows the GDI pixel rules: rectangles exclude their right and bottom edges,
// LineTo does not draw its end point, Rectangle/Ellipse/RoundRect draw their pen inside the
// rectangle.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/types.h"
#include "platform/gfx/color.h"
#include "platform/gfx/gdi_objects.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace platform {

class TCanvas;
class TBitmap;

// Change notification of graphics and canvases; the sender is the object that changed.
using TChangeEvent = std::function<void(void* sender)>;

// A reference to a cairo surface, released when the pointer goes.
struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const;
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

// Largest accepted picture: each side at most 16384 pixels, at most 64 megapixels in all.
constexpr int kMaxImageSide = 16384;
constexpr std::int64_t kMaxImagePixels = std::int64_t(1) << 26;
// Throws EInvalidGraphic (naming `what`) when the size is empty or too large.
void CheckImageSize(std::int64_t width, std::int64_t height, const std::string& what);
// Whether `inputBytes` of compressed data can fill a picture of this size. No codec we read
// expands its data by more than deflate's 1032 to 1 at a byte per pixel, so a few hundred bytes
// cannot make the decoder allocate or work for a huge declared size. A picture whose decoded
// form (`decodedBytesPerPixel`, counted up to its first drawing) fits in 12 MB is let through
// whatever its file's length, so a short file decodes within 16 MB.
constexpr std::int64_t kMaxPixelsPerInputByte = 1032;
constexpr std::int64_t kDecodedBytesAlwaysAllowed = std::int64_t(12) << 20;
bool InputCanFill(std::int64_t width, std::int64_t height, std::size_t inputBytes,
                  int decodedBytesPerPixel = 4);

class TGraphic {
public:
    virtual ~TGraphic() = default;

    virtual const char* ClassName() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool value);

    virtual void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName) const;
    // Decodes a whole file held in memory; `name` is used in error messages.
    virtual void LoadFromMemory(const std::uint8_t* data, std::size_t size,
                                const std::string& name) = 0;
    virtual std::vector<std::uint8_t> SaveToMemory() const;

    virtual std::unique_ptr<TGraphic> Clone() const = 0;
    // The framework's ordinary conversion into a bitmap.
    virtual void AssignTo(TBitmap& dest) const;

    // The picture as cairo draws it (premultiplied ARGB32 or RGB24); null when empty.
    virtual SurfacePtr Render() const = 0;
    // The picture scaled to width x height, for graphics that keep such a copy because they are
    // drawn at one size again and again; null when this graphic keeps none.
    virtual SurfacePtr RenderScaled(int /*width*/, int /*height*/) const { return nullptr; }
    // Gives back the full-size pixels when they can be made again (from the file, say): for a
    // large picture whose drawn copy lives elsewhere. The next Render makes them again.
    virtual void Compact() const {}

    TChangeEvent OnChange;

protected:
    void Changed();

    bool FTransparent = false;
};

enum class TPixelFormat : std::uint8_t {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};
enum class TAlphaFormat : std::uint8_t { afIgnored, afDefined, afPremultiplied };
enum class TTransparentMode : std::uint8_t { tmAuto, tmFixed };
enum class TBitmapHandleType : std::uint8_t { bmDIB, bmDDB };

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap() override;

    const char* ClassName() const override { return "TBitmap"; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    void SetWidth(int value) { SetSize(value, FHeight); }
    void SetHeight(int value) { SetSize(FWidth, value); }
    // Keeps the overlapping pixels; new pixels are opaque white.
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat value);
    TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
    void SetAlphaFormat(TAlphaFormat value);
    TBitmapHandleType HandleType() const { return TBitmapHandleType::bmDIB; }
    void SetHandleType(TBitmapHandleType) {}

    // Colour key: with Transparent set, pixels of TransparentColor are not drawn.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor value);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode value);

    TCanvas& Canvas();

    // Row y: Width() pixels of 4 bytes (blue, green, red, alpha) in every pixel format.
    std::uint8_t* ScanLine(int y);
    const std::uint8_t* ScanLine(int y) const;
    int RowStride() const;
    // After writing pixels through ScanLine, before cairo reads them again.
    void PixelsChanged();

    void Assign(const TGraphic& source);
    void Clear() { SetSize(0, 0); }

    void LoadFromFile(const std::string& fileName) override;
    void LoadFromMemory(const std::uint8_t* data, std::size_t size,
                        const std::string& name) override;
    std::vector<std::uint8_t> SaveToMemory() const override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }
    void AssignTo(TBitmap& dest) const override;
    SurfacePtr Render() const override;

    // The pixel store (ARGB32); null for an empty bitmap.
    cairo_surface_t* Surface() const { return FSurface; }

private:
    void ReplaceSurface(cairo_surface_t* surface, int width, int height);

    cairo_surface_t* FSurface = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FPixelFormat = TPixelFormat::pfDevice;
    TAlphaFormat FAlphaFormat = TAlphaFormat::afIgnored;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = TTransparentMode::tmAuto;
    std::unique_ptr<TCanvas> FCanvas;
    // The converted copy Render fills, kept for its next call while no one else holds it:
    // fresh memory for every paint would fault in new pages each time.
    mutable SurfacePtr FConverted;
};

// DrawText format flags.
enum : unsigned {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_PATH_ELLIPSIS = 0x4000,
    DT_END_ELLIPSIS = 0x8000,
    DT_HIDEPREFIX = 0x100000,
    DT_PREFIXONLY = 0x200000,
    DT_WORD_ELLIPSIS = 0x40000,
};

enum class TCopyMode : std::uint8_t { cmSrcCopy, cmSrcPaint, cmSrcAnd, cmBlackness, cmWhiteness };

class TCanvas {
public:
    // A canvas over a surface it does not own (a window's backing store); may be null.
    explicit TCanvas(cairo_surface_t* target = nullptr);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    ~TCanvas();

    void SetTarget(cairo_surface_t* target);
    cairo_surface_t* Target() const { return FTarget; }
    // A cairo context on the target with the clip applied (null without a target). Callers
    // that change its state save and restore it.
    cairo_t* Handle();
    bool HandleAllocated() const { return FTarget != nullptr; }

    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }
    TFont& Font() { return FFont; }
    TCopyMode CopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode value) { FCopyMode = value; }

    TPoint PenPos() const { return FPenPos; }
    void SetPenPos(TPoint p) { FPenPos = p; }
    void MoveTo(int x, int y) { FPenPos = {x, y}; }
    void LineTo(int x, int y);
    void Polyline(const std::vector<TPoint>& points);
    void Polygon(const std::vector<TPoint>& points);

    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void RoundRect(const TRect& r, int cornerWidth, int cornerHeight)
    {
        RoundRect(r.Left, r.Top, r.Right, r.Bottom, cornerWidth, cornerHeight);
    }
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }

    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    void TextOut(int x, int y, const std::string& text);
    // Text at (x, y), clipped to r; a solid brush fills r first.
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    // DrawText into r with the DT_ flags of `format`.
    int TextRect(TRect& r, const std::string& text, unsigned format);
    TSize TextExtent(const std::string& text);
    int TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) { return TextExtent(text).cy; }

    void Draw(int x, int y, const TGraphic& graphic);
    // Blends the graphic by its own alpha and a constant opacity (255 opaque).
    void Draw(int x, int y, const TGraphic& graphic, std::uint8_t opacity);
    void StretchDraw(const TRect& r, const TGraphic& graphic);
    void StretchDraw(const TRect& r, const TGraphic& graphic, std::uint8_t opacity);
    // Copies (stretching, nearest pixel) source's sourceRect into dest.
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);

    // The clip box: the clip rectangle, or the whole target.
    TRect ClipRect() const;
    void SetClipRect(const TRect& r);
    void IntersectClipRect(const TRect& r);
    void ResetClip();

    int Width() const;
    int Height() const;

    TChangeEvent OnChange;
    TChangeEvent OnChanging;
    void Changing();
    void Changed();

private:
    void ApplyClip();
    void DrawLinePixels(int x0, int y0, int x1, int y1, bool lastPixel);
    void StrokeWideLine(int x0, int y0, int x1, int y1);
    void PlotPenPixel(std::uint8_t* data, int stride, int x, int y, std::uint32_t color,
                      const TRect& clip);
    void ShapePath(int kind, int left, int top, int right, int bottom, int cw, int ch);
    void DrawGraphic(const TRect& r, const TGraphic& graphic, double opacity);

    cairo_surface_t* FTarget = nullptr;
    cairo_t* FContext = nullptr;
    std::optional<TRect> FClip;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
    TPoint FPenPos;
    TCopyMode FCopyMode = TCopyMode::cmSrcCopy;
    unsigned FDashCounter = 0;
};

// Windows DrawText on a canvas: returns the height of the text; with DT_CALCRECT only
// measures and updates r.
int DrawText(TCanvas& canvas, const std::string& text, TRect& r, unsigned format);

// The fill colour of a canvas colour as premultiplied ARGB (opaque).
std::uint32_t OpaquePixel(TColor color);

} // namespace platform

/*
 * Draws graphics with an opacity, fills translucent rectangles and converts PNG images to 32-bit
 * bitmaps. Alpha draws hand a pixel image to DrawImageAlpha, which draws through a temporary GDI+
 * Graphics and then calls the canvas's Changed. Bitmaps wrap their own memory, PNGs their kept
 * surface, and other graphics go through GraphicToBitmap first. Fills use FillDirect, either on
 * the canvas itself or on a cleared premultiplied bitmap that is then drawn onto it.
 */
#include "tav/gdi.h"

#include <cstring>

#include "platform/gfx/gdiplus.h"
#include "platform/gfx/surface_scale.h"
#include "tav/color_utils.h"

namespace tav {

using namespace platform;
namespace gp = platform::gdiplus;

namespace {

void DrawImageAlpha(TCanvas& Canvas, const TRect& Rect, const gp::Image& Image,
                    std::uint8_t Opacity, bool HighQuality)
{
    {
        // The inner scope ends the Graphics object before Changed() is called.
        gp::Graphics graphics(Canvas);
        graphics.SetSmoothingMode(gp::SmoothingMode::Default);
        graphics.SetPixelOffsetMode(gp::PixelOffsetMode::Half);
        graphics.SetInterpolationMode(HighQuality ? gp::InterpolationMode::HighQuality
                                                  : gp::InterpolationMode::HighQualityBilinear);
        const gp::RectF dest = gp::RectF::FromRect(Rect);
        // Full opacity draws plainly; otherwise the whole image is drawn with an alpha factor of
        // Opacity/255, so 128 gives about 0.5.
        if (Opacity == 255) {
            graphics.DrawImage(Image, dest);
        } else {
            gp::ImageAttributes attributes;
            attributes.SetAlphaFactor(Opacity / 255.0f);
            graphics.DrawImage(Image, dest, {0, 0, float(Image.Width()), float(Image.Height())},
                               &attributes);
        }
    }
    Canvas.Changed();
}

} // namespace

void DrawBitmapAlpha(TCanvas& Canvas, const TRect& Rect, const TBitmap* Bitmap,
                     std::uint8_t Opacity, bool HighQuality)
{
    if (!Bitmap || Bitmap->Empty())
        return;
    // The bitmap's own memory, no copy: 32-bit as premultiplied ARGB, 24-bit as RGB.
    const gp::Image image =
        Bitmap->PixelFormat() == TPixelFormat::pf32bit   ? gp::Image::FromPremultiplied(*Bitmap)
        : Bitmap->PixelFormat() == TPixelFormat::pf24bit ? gp::Image::FromRGB(*Bitmap)
                                                         : gp::Image::FromGraphic(*Bitmap);
    DrawImageAlpha(Canvas, Rect, image, Opacity, HighQuality);
}

void DrawGraphicAlpha(TCanvas& Canvas, const TRect& Rect, const TGraphic* Graphic,
                      std::uint8_t Opacity, bool HighQuality)
{
    if (!Graphic)
        return;
    if (auto* bitmap = dynamic_cast<const TBitmap*>(Graphic)) {
        DrawBitmapAlpha(Canvas, Rect, bitmap, Opacity, HighQuality);
        return;
    }
    // A PNG draws as the premultiplied pixels its bitmap conversion would hold, so its own kept
    // surface is drawn instead of a fresh bitmap.
    if (dynamic_cast<const TPngImage*>(Graphic)) {
        if (!Graphic->Empty())
            DrawImageAlpha(Canvas, Rect, gp::Image::FromGraphic(*Graphic), Opacity, HighQuality);
        return;
    }
    // Other graphic types are first converted into a local bitmap, then drawn as one.
    TBitmap temp;
    GraphicToBitmap(temp, Graphic);
    DrawBitmapAlpha(Canvas, Rect, &temp, Opacity, HighQuality);
}

void StretchDrawAlpha(TCanvas& Canvas, const TRect& Rect, const TGraphic* Graphic,
                      std::uint8_t Opacity)
{
    if (!Graphic)
        return;
    Canvas.Changing();
    if (Opacity == 255) {
        Canvas.StretchDraw(Rect, *Graphic);
    } else {
        // A bitmap blends by its own alpha and the opacity. Any other graphic draws exactly as
        // its GraphicToBitmap conversion would (the same premultiplied pixels), so it is drawn
        // directly instead of through a temporary bitmap.
        Canvas.StretchDraw(Rect, *Graphic, Opacity);
    }
    Canvas.Changed();
}

namespace {

void FillDirect(TCanvas& Canvas, const TRect& Rect, TColor Color, std::uint8_t Alpha)
{
    {
        gp::Graphics graphics(Canvas);
        graphics.SetSmoothingMode(gp::SmoothingMode::HighQuality);
        // Pixel edges, so the rectangle covers exactly its pixels.
        graphics.SetPixelOffsetMode(gp::PixelOffsetMode::Half);
        graphics.FillRectangle(MakeGDIBrush(Color, Alpha), gp::RectF::FromRect(Rect));
    }
    Canvas.Changed();
}

} // namespace

void AlphaFillRect(TCanvas& Canvas, const TRect& Rect, TColor Color, std::uint8_t Alpha,
                   bool ThroughBitmap)
{
    // The direct path fills even an empty rectangle; only the bitmap path checks the size.
    if (!ThroughBitmap) {
        FillDirect(Canvas, Rect, Color, Alpha);
        return;
    }
    if (Rect.Width() <= 0 || Rect.Height() <= 0)
        return;
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    bitmap.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    // At the pixels of the target, so the fill's edges fall on its device pixels.
    SetLogicalSize(bitmap, Rect.Width(), Rect.Height(), GetSurfaceScale(Canvas.Target()).scale);
    // Each 32-bit row is Width × 4 bytes. Zeroing it makes every pixel fully transparent, so only
    // the filled area shows once the bitmap is drawn.
    for (int y = 0; y < bitmap.Height(); ++y)
        std::memset(bitmap.ScanLine(y), 0, std::size_t(bitmap.Width()) * 4);
    // The rows were written through ScanLine, so the bitmap is told its pixels changed before its
    // canvas is drawn on.
    bitmap.PixelsChanged();
    FillDirect(bitmap.Canvas(), {0, 0, Rect.Width(), Rect.Height()}, Color, Alpha);
    Canvas.Draw(Rect.Left, Rect.Top, bitmap);
}

void AlphaFillRect(TCanvas& Canvas, const TRect& Rect, TColor Color, std::uint8_t Alpha)
{
    AlphaFillRect(Canvas, Rect, Color, Alpha, true);
}

void PngToBitmap(TBitmap& Bitmap, const TPngImage* Png, bool Premultiply)
{
    if (!Png || Png->Empty()) {
        Bitmap.SetSize(0, 0);
        return;
    }
    // Only 8-bit images with partial transparency are unpacked by hand; all others take the
    // image's own AssignTo conversion.
    if (Png->TransparencyMode() != TPNGTransparencyMode::ptmPartial || Png->BitDepth() != 8) {
        Png->AssignTo(Bitmap);
        return;
    }
    Bitmap.SetSize(0, 0);
    Bitmap.SetAlphaFormat(Premultiply ? TAlphaFormat::afPremultiplied : TAlphaFormat::afDefined);
    Bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    Bitmap.SetSize(Png->Width(), Png->Height());
    const auto& palette = Png->Palette();
    const auto& trns = Png->TransparencyChunk();
    for (int y = 0; y < Png->Height(); ++y) {
        std::uint8_t* out = Bitmap.ScanLine(y);
        const std::uint8_t* rgba = Png->RGBARow(y);
        // Palette indices are read only for palette images; other color types read the RGBA row.
        const std::uint8_t* index = Png->ColorType() == COLOR_PALETTE ? Png->IndexRow(y) : nullptr;
        for (int x = 0; x < Png->Width(); ++x, out += 4, rgba += 4) {
            std::uint8_t r, g, b, a;
            switch (Png->ColorType()) {
            case COLOR_RGBALPHA:
                r = rgba[0];
                g = rgba[1];
                b = rgba[2];
                a = rgba[3];
                break;
            case COLOR_PALETTE: {
                const std::uint8_t i = index[x];
                // An index past the palette gives black. Alpha comes from that index's
                // transparency entry, or is 255 (opaque) when there is none.
                if (i < palette.size()) {
                    r = palette[i][0];
                    g = palette[i][1];
                    b = palette[i][2];
                } else {
                    r = g = b = 0;
                }
                a = i < trns.size() ? trns[i] : 255;
                break;
            }
            default: // grey with alpha: the grey sample in every channel
                r = g = b = rgba[0];
                a = rgba[3];
                break;
            }
            // Integer premultiply truncates: red 200 at alpha 128 becomes 200 × 128 / 255 = 100.
            if (Premultiply) {
                r = std::uint8_t(r * a / 255);
                g = std::uint8_t(g * a / 255);
                b = std::uint8_t(b * a / 255);
            }
            // Bytes are written in blue, green, red, alpha order.
            out[0] = b;
            out[1] = g;
            out[2] = r;
            out[3] = a;
        }
    }
    Bitmap.PixelsChanged();
}

void GraphicToBitmap(TBitmap& Bitmap, const TGraphic* Graphic)
{
    // PNG images are checked first and always converted premultiplied. A null graphic fails the
    // cast and ends as an empty bitmap.
    if (auto* png = dynamic_cast<const TPngImage*>(Graphic)) {
        PngToBitmap(Bitmap, png, true);
        return;
    }
    if (!Graphic) {
        Bitmap.SetSize(0, 0);
        return;
    }
    Bitmap.Assign(*Graphic);
}

} // namespace tav

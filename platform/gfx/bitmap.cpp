/*
 * Picture classes built on cairo image surfaces. TGraphic turns a user-chosen file into bytes for
 * LoadFromMemory, saves by encoding through a temporary TBitmap, and converts any picture to a
 * bitmap by rendering it and painting the result over the bitmap. TBitmap owns one ARGB32 surface
 * plus its width and height, and every change of surface goes through ReplaceSurface, which drops
 * the converted cache and points the canvas at the new surface. Setters fire OnChange through
 * Changed only when a value really changes. Render hands out the surface itself where it can, and
 * otherwise a cached converted copy. Writes made through ScanLine need PixelsChanged afterwards so
 * cairo sees them.
 */
#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/exceptions.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/pixel_memory.h"
#include "platform/gfx/png_image.h"
#include "platform/sys/user_files.h"

namespace platform {

// Drops one reference; cairo frees the surface only when the last holder lets go.
void SurfaceRelease::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

void CheckImageSize(std::int64_t width, std::int64_t height, const std::string& what)
{
    if (width <= 0 || height <= 0)
        throw EInvalidGraphic(what + ": the image has no pixels");
    // The || stops at the first failing side test, so the product is only formed for sides already
    // within kMaxImageSide.
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        throw EInvalidGraphic(what + ": the image is too large (" + std::to_string(width) + " x " +
                              std::to_string(height) + ")");
}

bool InputCanFill(std::int64_t width, std::int64_t height, std::size_t inputBytes,
                  int decodedBytesPerPixel)
{
    const std::int64_t pixels = width * height;
    // Small decoded images always pass. Larger ones pass only if the input has at least one byte
    // per kMaxPixelsPerInputByte pixels, so a claimed size far beyond what the bytes could encode
    // is refused. The division rounds down, so up to kMaxPixelsPerInputByte-1 extra pixels are
    // tolerated.
    return pixels * decodedBytesPerPixel <= kDecodedBytesAlwaysAllowed ||
           pixels / kMaxPixelsPerInputByte <= std::int64_t(inputBytes);
}

// ---- TGraphic ----------------------------------------------------------------------------

void TGraphic::SetTransparent(bool value)
{
    // Setting the same value again fires no OnChange.
    if (value == FTransparent)
        return;
    FTransparent = value;
    Changed();
}

void TGraphic::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TGraphic::LoadFromFile(const std::string& fileName)
{
    // Pictures come from folders the user picks: a FIFO or a device in a picture's place must
    // neither block nor flood the program.
    std::string bytes;
    try {
        // The read is capped at MaxPictureFileBytes, and read failures resurface as
        // EInvalidGraphic with the file name attached.
        bytes = ReadUserFile(fileName, MaxPictureFileBytes);
    } catch (const EInOutError& e) {
        throw EInvalidGraphic("Cannot read the picture file \"" + fileName + "\": " + e.Message());
    }
    LoadFromMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), fileName);
}

void TGraphic::SaveToFile(const std::string& fileName) const
{
    const std::vector<std::uint8_t> bytes = SaveToMemory();
    // Writing goes to a side file that replaces the target only after a complete write, so a
    // failed write does not leave the target half-overwritten.
    const std::string temp = fileName + ".tmp";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw EInOutError("Cannot write \"" + fileName + "\"");
    }
    if (std::rename(temp.c_str(), fileName.c_str()) != 0) {
        // A failed rename removes the side file before reporting.
        std::remove(temp.c_str());
        throw EInOutError("Cannot write \"" + fileName + "\"");
    }
}

std::vector<std::uint8_t> TGraphic::SaveToMemory() const
{
    TBitmap bitmap;
    // Any picture is saved with TBitmap's PNG encoding of its rendered pixels.
    AssignTo(bitmap);
    return bitmap.SaveToMemory();
}

void TGraphic::AssignTo(TBitmap& dest) const
{
    // Generic form: the rendered picture with its alpha, premultiplied.
    SurfacePtr surface = Render();
    if (!surface) {
        dest.SetSize(0, 0);
        return;
    }
    // Emptying first makes the next SetSize allocate a fresh surface instead of copying the old
    // pixels across.
    dest.SetSize(0, 0);
    dest.SetPixelFormat(TPixelFormat::pf32bit);
    dest.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    dest.SetSize(Width(), Height());
    cairo_t* cr = cairo_create(dest.Surface());
    // SOURCE replaces the white fill left by SetSize, alpha included, instead of blending over it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    dest.SetTransparent(Transparent());
}

// ---- TBitmap ----------------------------------------------------------------------------

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

// Copy construction reuses operator=, which deep-copies the pixels.
TBitmap::TBitmap(const TBitmap& other) : TGraphic() { *this = other; }

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    if (this == &other)
        return *this;
    cairo_surface_t* copy = nullptr;
    if (other.FSurface) {
        copy = CreateImageSurface(CAIRO_FORMAT_ARGB32, other.FWidth, other.FHeight);
        // Flushing lands pending drawing in memory before the raw copy, and the mark_dirty after
        // it tells cairo the copy's memory changed behind its back.
        cairo_surface_flush(other.FSurface);
        std::memcpy(cairo_image_surface_get_data(copy),
                    cairo_image_surface_get_data(other.FSurface),
                    static_cast<std::size_t>(cairo_image_surface_get_stride(copy)) * other.FHeight);
        cairo_surface_mark_dirty(copy);
    }
    FPixelFormat = other.FPixelFormat;
    FAlphaFormat = other.FAlphaFormat;
    FTransparentColor = other.FTransparentColor;
    FTransparentMode = other.FTransparentMode;
    FTransparent = other.FTransparent;
    // ReplaceSurface frees the old surface, clears the conversion cache and retargets any canvas.
    ReplaceSurface(copy, other.FWidth, other.FHeight);
    Changed();
    return *this;
}

TBitmap::~TBitmap()
{
    // The canvas goes first, releasing its drawing context on the surface before the surface
    // itself is destroyed.
    FCanvas.reset();
    if (FSurface)
        cairo_surface_destroy(FSurface);
}

// Takes ownership of surface, which may be null. The size is forced to 0×0 when it is null, and
// the converted copy is dropped because it mirrors the old pixels.
void TBitmap::ReplaceSurface(cairo_surface_t* surface, int width, int height)
{
    if (FSurface)
        cairo_surface_destroy(FSurface);
    FConverted.reset();
    FSurface = surface;
    FWidth = surface ? width : 0;
    FHeight = surface ? height : 0;
    if (FCanvas)
        FCanvas->SetTarget(FSurface);
}

void TBitmap::SetSize(int width, int height)
{
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    if (width == FWidth && height == FHeight)
        return;
    if (width == 0 || height == 0) {
        ReplaceSurface(nullptr, 0, 0);
        Changed();
        return;
    }
    // The product is taken in 64 bits, and the limits are checked before any allocation.
    if (width > kMaxImageSide || height > kMaxImageSide ||
        std::int64_t(width) * height > kMaxImagePixels)
        throw EOutOfResources("Bitmap size " + std::to_string(width) + " x " +
                              std::to_string(height) + " is too large");
    cairo_surface_t* surface = CreateImageSurface(CAIRO_FORMAT_ARGB32, width, height);
    // cairo reports a failed allocation through the surface status, not through a null pointer.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw EOutOfResources("Out of memory for a bitmap of " + std::to_string(width) + " x " +
                              std::to_string(height));
    }
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    // The new area starts opaque white. Then the overlapping top-left block of old pixels is
    // copied in. For example, going from 10×10 to 20×5 keeps old rows 0–4 and columns 0–9, and the
    // rest stays white.
    for (int y = 0; y < height; ++y)
        std::fill_n(data + std::size_t(y) * stride, width, 0xFFFFFFFFu);
    if (FSurface) {
        cairo_surface_flush(FSurface);
        const int oldStride = cairo_image_surface_get_stride(FSurface);
        const auto* old = cairo_image_surface_get_data(FSurface);
        const int w = std::min(width, FWidth), h = std::min(height, FHeight);
        for (int y = 0; y < h; ++y)
            std::memcpy(data + std::size_t(y) * stride, old + std::size_t(y) * oldStride,
                        std::size_t(w) * 4);
    }
    cairo_surface_mark_dirty(surface);
    ReplaceSurface(surface, width, height);
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat value)
{
    if (value == FPixelFormat)
        return;
    FPixelFormat = value;
    Changed();
}

void TBitmap::SetAlphaFormat(TAlphaFormat value)
{
    if (value == FAlphaFormat)
        return;
    FAlphaFormat = value;
    Changed();
}

TColor TBitmap::TransparentColor() const
{
    // A fixed colour wins when one is set. Otherwise the colour is taken from the bottom-left
    // pixel, or clDefault when there are no pixels.
    if (FTransparentMode == TTransparentMode::tmFixed && FTransparentColor != clDefault)
        return FTransparentColor;
    if (!FSurface)
        return clDefault;
    // tmAuto: the colour of the bottom-left pixel.
    const std::uint8_t* p = ScanLine(FHeight - 1);
    // The pixel's bytes at offsets 2, 1 and 0 are read as red, green and blue.
    return RGB(p[2], p[1], p[0]);
}

void TBitmap::SetTransparentColor(TColor value)
{
    FTransparentColor = value;
    // clDefault switches back to automatic mode, and any other colour fixes it. This setter fires
    // OnChange even when nothing changed.
    FTransparentMode = value == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode value)
{
    if (value == FTransparentMode)
        return;
    FTransparentMode = value;
    Changed();
}

TCanvas& TBitmap::Canvas()
{
    if (!FCanvas) {
        // The canvas is created lazily on the current surface, and ReplaceSurface keeps it on
        // later ones.
        FCanvas = std::make_unique<TCanvas>(FSurface);
    }
    return *FCanvas;
}

int TBitmap::RowStride() const { return FSurface ? cairo_image_surface_get_stride(FSurface) : 0; }

std::uint8_t* TBitmap::ScanLine(int y)
{
    if (!FSurface || y < 0 || y >= FHeight)
        throw EInvalidGraphic("Scan line index out of range");
    // The flush makes the returned memory current. Callers that write through it must call
    // PixelsChanged afterwards.
    cairo_surface_flush(FSurface);
    return cairo_image_surface_get_data(FSurface) + std::size_t(y) * RowStride();
}

const std::uint8_t* TBitmap::ScanLine(int y) const
{
    return const_cast<TBitmap*>(this)->ScanLine(y);
}

void TBitmap::PixelsChanged()
{
    if (FSurface)
        cairo_surface_mark_dirty(FSurface);
}

void TBitmap::Assign(const TGraphic& source)
{
    if (&source == this)
        return;
    // A bitmap source is copied whole, formats included. Any other graphic goes through its
    // AssignTo, which renders it.
    if (auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        *this = *bitmap;
        return;
    }
    source.AssignTo(*this);
    Changed();
}

void TBitmap::AssignTo(TBitmap& dest) const { dest = *this; }

void TBitmap::LoadFromFile(const std::string& fileName) { TGraphic::LoadFromFile(fileName); }

void TBitmap::LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    TPngImage png;
    // The bytes are decoded as a PNG, and the PNG image then hands its pixels over through its
    // AssignTo.
    png.LoadFromMemory(data, size, name);
    png.AssignTo(*this);
    Changed();
}

std::vector<std::uint8_t> TBitmap::SaveToMemory() const
{
    // Alpha is written only for pf32bit bitmaps whose alpha is not ignored and which are not
    // colour-keyed. For example, a transparent pf32bit bitmap is saved without alpha.
    const bool alpha = FPixelFormat == TPixelFormat::pf32bit &&
                       FAlphaFormat != TAlphaFormat::afIgnored && !FTransparent;
    return EncodePng(*this, alpha);
}

SurfacePtr TBitmap::Render() const
{
    if (!FSurface)
        return nullptr;
    cairo_surface_flush(FSurface);
    const int stride = RowStride();
    auto* data = cairo_image_surface_get_data(FSurface);
    const bool alpha =
        FPixelFormat == TPixelFormat::pf32bit && FAlphaFormat != TAlphaFormat::afIgnored;
    // Without a colour key, two cases need no copy, so the cache is dropped. Bitmaps without alpha
    // get an RGB24 view over the same memory, which ignores the alpha byte and does not own the
    // pixels. Premultiplied bitmaps hand out the surface itself.
    if (!FTransparent) {
        if (!alpha || FAlphaFormat == TAlphaFormat::afPremultiplied)
            FConverted.reset();
        if (!alpha)
            return SurfacePtr(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, FWidth,
                                                                  FHeight, stride));
        if (FAlphaFormat == TAlphaFormat::afPremultiplied)
            return SurfacePtr(cairo_surface_reference(FSurface));
    }
    // A converted copy: straight alpha premultiplied, or the colour key cut out. The last one
    // is filled again unless someone still holds it.
    cairo_surface_t* copy = FConverted.get();
    // The cache is refilled in place only when its own reference is the sole one and the size
    // still fits. Otherwise a new copy is made, so a copy someone still holds is never overwritten
    // under them.
    if (copy && cairo_surface_get_reference_count(copy) == 1 &&
        cairo_image_surface_get_width(copy) == FWidth &&
        cairo_image_surface_get_height(copy) == FHeight) {
        cairo_surface_flush(copy);
    } else {
        FConverted.reset(CreateImageSurface(CAIRO_FORMAT_ARGB32, FWidth, FHeight));
        copy = FConverted.get();
        if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
            FConverted.reset();
            throw EOutOfResources("Out of memory drawing a bitmap of " + std::to_string(FWidth) +
                                  " x " + std::to_string(FHeight));
        }
    }
    auto* out = cairo_image_surface_get_data(copy);
    const int outStride = cairo_image_surface_get_stride(copy);
    // keyPixel uses the 0xRRGGBB layout so it can be compared with each pixel's low 24 bits,
    // whatever the alpha byte holds.
    const TColor key = FTransparent ? ColorToRGB(TransparentColor()) : -1;
    const std::uint32_t keyPixel =
        FTransparent ? (GetRValue(key) << 16 | GetGValue(key) << 8 | GetBValue(key)) : 0;
    for (int y = 0; y < FHeight; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        auto* dst = reinterpret_cast<std::uint32_t*>(out + std::size_t(y) * outStride);
        for (int x = 0; x < FWidth; ++x) {
            std::uint32_t p = src[x];
            if (FTransparent && (p & 0xFFFFFF) == keyPixel) {
                // A key match becomes fully transparent, zero in every channel.
                dst[x] = 0;
                continue;
            }
            if (!alpha) {
                p |= 0xFF000000u;
            } else if (FAlphaFormat == TAlphaFormat::afDefined) {
                // Straight alpha is premultiplied with truncation. For example, a=128 and r=255
                // gives 255*128/255 = 128.
                const std::uint32_t a = p >> 24;
                const std::uint32_t r = ((p >> 16) & 0xFF) * a / 255;
                const std::uint32_t g = ((p >> 8) & 0xFF) * a / 255;
                const std::uint32_t b = (p & 0xFF) * a / 255;
                p = a << 24 | r << 16 | g << 8 | b;
            }
            dst[x] = p;
        }
    }
    cairo_surface_mark_dirty(copy);
    // The caller gets its own reference while the cache keeps one, which is why a count above 1 at
    // the reuse test means the copy is still in use.
    return SurfacePtr(cairo_surface_reference(copy));
}

} // namespace platform

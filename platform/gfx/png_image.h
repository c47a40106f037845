#pragma once

// PNG pictures. The decoded image keeps what the PNG-to-bitmap conversion needs: colour type,
// bit depth, palette, the transparency chunk, the palette indices, and every pixel as straight
// red, green, blue, alpha.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/graphics.h"
#include "platform/gfx/pixel_memory.h"

namespace platform {

enum : std::uint8_t {
    COLOR_GRAYSCALE = 0,
    COLOR_RGB = 2,
    COLOR_PALETTE = 3,
    COLOR_GRAYSCALEALPHA = 4,
    COLOR_RGBALPHA = 6,
};

struct PngDecodeState;

enum class TPNGTransparencyMode : std::uint8_t { ptmNone, ptmBit, ptmPartial };

class TPngImage : public TGraphic {
public:
    TPngImage() = default;
    TPngImage(const TPngImage& other);
    TPngImage& operator=(const TPngImage& other);
    // Takes the other's pixels; like the copy, it keeps this image's own change handler.
    TPngImage& operator=(TPngImage&& other) noexcept;

    const char* ClassName() const override { return "TPngImage"; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }

    std::uint8_t ColorType() const { return FColorType; }
    std::uint8_t BitDepth() const { return FBitDepth; }
    const std::vector<std::array<std::uint8_t, 3>>& Palette() const { return FPalette; }
    // Alpha per palette index (the tRNS chunk of a palette image); empty without one.
    const std::vector<std::uint8_t>& TransparencyChunk() const { return FTrns; }
    TPNGTransparencyMode TransparencyMode() const;

    // Row y as Width() pixels of red, green, blue, alpha (straight alpha).
    const std::uint8_t* RGBARow(int y) const
    {
        return StraightPixels().data() + std::size_t(y) * FWidth * 4;
    }
    // Row y of palette indices (palette images only).
    const std::uint8_t* IndexRow(int y) const { return FIndices.data() + std::size_t(y) * FWidth; }

    // Makes an image from straight RGBA pixels (colour type 6, 8 bits).
    void SetPixels(int width, int height, const std::vector<std::uint8_t>& rgba);

    void LoadFromMemory(const std::uint8_t* data, std::size_t size,
                        const std::string& name) override;
    // Loads a picture no larger than maxWidth x maxHeight: a larger one is reduced to the
    // largest size of its shape that fits while its rows are read, never held at its full size
    // (but for an interlaced one, decoded whole and then reduced as ScaleDownToFit does).
    void LoadFittingFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name,
                               int maxWidth, int maxHeight);
    std::vector<std::uint8_t> SaveToMemory() const override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TPngImage>(*this); }
    void AssignTo(TBitmap& dest) const override;
    SurfacePtr Render() const override;
    SurfacePtr RenderScaled(int width, int height) const override;
    void Compact() const override;
    // Shrinks a picture larger than maxWidth x maxHeight to the largest size of its shape that
    // fits, dropping its full-size pixels; a smaller one stays as it is. The result keeps
    // straight and drawable pixels of that size and no longer decodes its file again.
    void ScaleDownToFit(int maxWidth, int maxHeight);

private:
    int FWidth = 0;
    int FHeight = 0;
    std::uint8_t FColorType = COLOR_RGBALPHA;
    std::uint8_t FBitDepth = 8;
    bool FHasAlpha = false; // alpha channel or tRNS
    std::vector<std::array<std::uint8_t, 3>> FPalette;
    std::vector<std::uint8_t> FTrns;
    // Opaque pictures are decoded straight into the drawing surface, palette pictures keep
    // their indices: both get these bytes only when someone asks for them, which halves the
    // memory of the largest pictures.
    const PixelBytes& StraightPixels() const;
    std::array<std::uint8_t, 4> PaletteEntry(std::uint8_t index) const;
    mutable PixelBytes FRGBA;
    PixelBytes FIndices;
    // The file (of a picture without a palette): a picture with alpha holds only its
    // premultiplied surface once drawn, and a compacted one not even that; what is missing is
    // decoded again from here when asked for.
    std::shared_ptr<const std::vector<std::uint8_t>> FSource;
    void DecodeSourceAgain() const;
    void Decode(const std::uint8_t* data, std::size_t size, const std::string& name, int fitWidth,
                int fitHeight);
    void TakeDecoded(PngDecodeState& decoded, const std::uint8_t* data, std::size_t size);
    void TakeReduced(PngDecodeState& decoded);
    mutable SurfacePtr FCache;  // premultiplied, built on first draw
    mutable SurfacePtr FScaled; // the last size it was stretched to
};

// What decoding a PNG file will hold in memory up to its first drawing, from its header alone
// (bytes per pixel as the decoder counts them); -1 when the data does not begin like a PNG.
std::int64_t PngDecodedBytes(const std::uint8_t* data, std::size_t size);

// PNG encoding of straight RGBA rows (alpha dropped when `alpha` is false).
std::vector<std::uint8_t> EncodePngRGBA(int width, int height, const std::uint8_t* rgba,
                                        bool alpha);
// PNG encoding of a bitmap as it draws.
std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap, bool alpha);

} // namespace platform

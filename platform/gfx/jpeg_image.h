/*
 * Declares a graphic that keeps a JPEG file's bytes beside an opaque decoded surface. Width and
 * Height report the stored size, SaveToMemory returns the kept bytes unchanged, and Clone goes
 * through the copy constructor.
 */
#pragma once

// JPEG pictures, decoded once into an opaque 32-bit surface.

#include "platform/gfx/graphics.h"

namespace platform {

class TJPEGImage : public TGraphic {
public:
    TJPEGImage() = default;
    TJPEGImage(const TJPEGImage& other);
    TJPEGImage& operator=(const TJPEGImage& other);

    const char* ClassName() const override { return "TJPEGImage"; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }

    void LoadFromMemory(const std::uint8_t* data, std::size_t size,
                        const std::string& name) override;
    std::vector<std::uint8_t> SaveToMemory() const override { return FSource; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }
    SurfacePtr Render() const override;

private:
    int FWidth = 0;
    int FHeight = 0;
    std::shared_ptr<cairo_surface_t> FSurface; // RGB24, never changed once decoded
    // The bytes last passed to LoadFromMemory, handed back as they are when saving.
    std::vector<std::uint8_t> FSource;
};

} // namespace platform

#pragma once

// STAND-IN: the smallest CImage the game window needs (a picture placed by a draw mode, with a
// cached copy of what it drew), until the real control lands. Replace this file and image.cpp
// by the real ones when they are merged.

#include <cstdint>
#include <memory>

#include "platform/core/reflection.h"
#include "platform/ui/controls.h"
#include "platform/ui/streamed_graphics.h"
#include "tav/graphics.h"

namespace tav {

PLATFORM_ENUM(TDrawMode, "Fill", "Fit", "Stretch", "Center", "CenterFill", "Center3Fill",
              "CenterFit", "Normal", "Tile")

class CImage : public platform::TGraphicControl {
    PLATFORM_CLASS(CImage, platform::TGraphicControl)
public:
    explicit CImage(platform::TComponent* AOwner);
    ~CImage() override;
    static void DefineProperties(platform::TClassBuilder<CImage>& c);

    platform::TStreamedPicture* Picture() const { return FPicture.get(); }
    void SetPicture(platform::TStreamedPicture* Value);
    TDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TDrawMode Value);
    std::uint8_t Opacity() const { return FOpacity; }
    void SetOpacity(std::uint8_t Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { FTransparent = Value; }
    bool DrawCache() const { return FDrawCache; }
    void SetDrawCache(bool Value);
    // The bitmap copy of what the control drew (null while DrawCache is off).
    platform::TBitmap* Cached() const { return FCached.get(); }

    void Paint() override;
    void PaintBackground() override {}

protected:
    void Resize() override;

private:
    void UpdateCache();
    std::unique_ptr<platform::TStreamedPicture> FPicture;
    TDrawMode FDrawMode = TDrawMode::CenterFit;
    std::uint8_t FOpacity = 255;
    bool FTransparent = true;
    bool FDrawCache = false;
    std::unique_ptr<platform::TBitmap> FCached;
};

} // namespace tav

#pragma once

// CImage: a picture control that places its picture by a draw mode, with opacity, smoothing,
// mirroring, an inflation margin and GIF animation settings. With DrawCache it keeps a bitmap
// copy of what it drew, which other controls (a title bar over the background) copy from.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/timer.h"
#include "platform/ui/controls.h"
#include "platform/ui/streamed_graphics.h"
#include "tav/components.h"
#include "tav/graphics.h"

namespace tav {

using platform::TBitmap;
using platform::TCanvas;
using platform::TClassBuilder;
using platform::TComponent;
using platform::TObject;
using platform::TPersistent;
using platform::TRect;
using platform::TStreamedPicture;

class CImage;

enum TProgressStage : std::uint8_t { psStarting, psRunning, psEnding };
PLATFORM_ENUM(TProgressStage, "psStarting", "psRunning", "psEnding")

using TProgressEvent =
    std::function<void(TObject* Sender, TProgressStage Stage, std::uint8_t PercentDone,
                       bool RedrawNow, const TRect& R, const std::string& Msg)>;
// Lets the handler name the graphic class (by its registered class name) for a stored context.
using TFindGraphicClassEvent =
    std::function<void(TObject* Sender, const std::string& Context, std::string& GraphicClass)>;

// GIF animation settings of a CImage.
class CImageGif : public TMPersistent {
    PLATFORM_CLASS(CImageGif, TMPersistent)
public:
    explicit CImageGif(TPersistent* Owner);
    static void DefineProperties(TClassBuilder<CImageGif>& c);

    bool Enable() const { return FEnable; }
    void SetEnable(bool Value);
    // Percent of the file's own speed.
    int AnimationSpeed() const { return FSpeed; }
    void SetAnimationSpeed(int Value);

private:
    CImage* OwnerImage() const;
    bool IsOwnerGif() const;
    bool StoredWithImage() const { return OwnerImage() != nullptr; }

    bool FEnable = false;
    int FSpeed = 100;
};

class CImage : public platform::TGraphicControl {
    PLATFORM_CLASS(CImage, platform::TGraphicControl)
public:
    explicit CImage(TComponent* AOwner);
    ~CImage() override;
    static void DefineProperties(TClassBuilder<CImage>& c);

    // ---- Picture -------------------------------------------------------------------------
    TStreamedPicture* Picture() const { return FPicture.get(); }
    // Copies the given picture.
    void SetPicture(TStreamedPicture* Value);
    // The picture's bitmap canvas; an empty picture first becomes a bitmap of the control's
    // size. EInvalidOperation when the picture holds another kind of graphic.
    TCanvas& Canvas();
    // The cache bitmap's canvas while the cache exists, otherwise Canvas.
    TCanvas& CachedCanvas();
    // The cache bitmap (null while DrawCache is off).
    TBitmap* Cached() const { return FCached.get(); }

    // ---- Placement and look --------------------------------------------------------------
    TDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TDrawMode Value);
    std::uint8_t Opacity() const { return FOpacity; }
    void SetOpacity(std::uint8_t Value);
    bool Smooth() const { return FSmoothPicure; }
    void SetSmooth(bool Value);
    bool FlipX() const { return FFlipX; }
    void SetFlipX(bool Value);
    bool FlipY() const { return FFlipY; }
    void SetFlipY(bool Value);
    int InflationValue() const { return FInflationValue; }
    void SetInflationValue(int Value);
    // Stored and repainted; nothing is rotated.
    int RotationAngle() const { return FRotationAngle; }
    void SetRotationAngle(int Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool TransparentGraphic() const { return FTransparentGraphic; }
    void SetTransparentGraphic(bool Value);
    bool DrawCache() const { return FDrawCache; }
    void SetDrawCache(bool Value);
    CImageGif* GifSettings() const { return FGifSettings.get(); }
    void SetGifSettings(CImageGif* Value);
    bool IncrementalDisplay() const { return FIncrementalDisplay; }
    void SetIncrementalDisplay(bool Value) { FIncrementalDisplay = Value; }

    // ---- Operations ----------------------------------------------------------------------
    // Invalidates, then paints at once.
    void InvalidateControl();
    // Grows the control: the top edge up by Up, the right edge right by Right, and so on.
    void Inflate(int Up, int Right, int Down, int Left);
    // Where the picture is drawn (before inflation and flips), in client coordinates.
    std::vector<TRect> GetDrawRects() const;
    // Applies GifSettings to a GIF picture.
    void ApplyGifSettings();
    // What an incremental picture load reports.
    void Progress(TObject* Sender, TProgressStage Stage, std::uint8_t PercentDone, bool RedrawNow,
                  const TRect& R, const std::string& Msg);
    // Asks OnFindGraphicClass for the class of a stored graphic; empty when it does not say.
    std::string FindGraphicClass(const std::string& Context);

    TProgressEvent OnProgress;
    TFindGraphicClassEvent OnFindGraphicClass;

    void Paint() override;
    // The picture paints everything there is; nothing goes below it.
    void PaintBackground() override {}

protected:
    bool CanAutoSize(int& NewWidth, int& NewHeight) override;
    void Resize() override;
    void PictureChanged();
    void UpdateCache();

private:
    // Schedules the repaint for the next frame of an animated GIF.
    void ScheduleGifFrame();
    void ScheduleCompact();

    std::unique_ptr<TStreamedPicture> FPicture;
    bool FIncrementalDisplay = false;
    bool FTransparent = true;
    bool FDrawing = false;
    TDrawMode FDrawMode = TDrawMode::CenterFit;
    std::unique_ptr<CImageGif> FGifSettings;
    std::uint8_t FOpacity = 255;
    bool FSmoothPicure = true;
    bool FTransparentGraphic = false;
    int FInflationValue = 0;
    int FRotationAngle = 0;
    bool FDrawCache = false;
    std::unique_ptr<TBitmap> FCached;
    bool FCacheCreated = false;
    // What the cache holds, so that an opaque picture repaints by copying it.
    std::uint64_t FPictureVersion = 0;
    std::uint64_t FCachedVersion = ~std::uint64_t(0);
    std::vector<TRect> FCachedRects;
    std::uint32_t FCachedLook = 0;
    bool FFlipX = false;
    bool FFlipY = false;
    std::unique_ptr<platform::TTimer> FGifTimer;
    std::unique_ptr<platform::TTimer> FCompactTimer;
};

} // namespace tav

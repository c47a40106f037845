/*
 * Provides an image control that holds a picture together with a GIF settings object. Each picture
 * change goes through PictureChanged. It bumps a version counter, fits the control to the picture
 * when AutoSize is on, marks the control opaque or not, invalidates it and pushes the GIF settings
 * to the graphic. Paint works out the draw rectangles and then either draws the picture into each
 * one or copies an up-to-date cache bitmap. The cache is redrawn whenever the picture version, the
 * rectangles or the packed look value have changed. Two lazily created one-shot timers handle
 * releasing picture memory and showing the next GIF frame.
 */
#include "tav/visual/image.h"

#include <algorithm>
#include <utility>

#include "platform/core/exceptions.h"
#include "platform/gfx/gif_image.h"
#include "platform/gfx/surface_scale.h"
#include "platform/ui/display_scale.h"
#include "tav/gdi.h"
#include "tav/png_functions.h"

namespace tav {

using platform::TGIFImage;
using platform::TGraphic;

PLATFORM_DEFINE_CLASS(CImageGif)
PLATFORM_DEFINE_CLASS(CImage)

namespace {
// Stored pictures of images name the PNG class by its old name.
const bool kPngObjectRegistered = (RegisterPngObject(), true);
} // namespace

// ---------------------------------------------------------------------------------------------
// CImageGif

CImageGif::CImageGif(TPersistent* Owner) : TMPersistent(Owner) {}

void CImageGif::DefineProperties(TClassBuilder<CImageGif>& c)
{
    c.Boolean("Enable", &CImageGif::Enable, &CImageGif::SetEnable)
        .Default(false)
        .Stored(&CImageGif::StoredWithImage);
    c.Integer("AnimationSpeed", &CImageGif::AnimationSpeed, &CImageGif::SetAnimationSpeed)
        .Default(100)
        .Stored(&CImageGif::StoredWithImage);
}

// Returns null when the owner is not a CImage; IsOwnerGif is then false, and the setters only
// store the value.
CImage* CImageGif::OwnerImage() const { return dynamic_cast<CImage*>(Owner()); }

bool CImageGif::IsOwnerGif() const
{
    CImage* image = OwnerImage();
    return image && dynamic_cast<TGIFImage*>(image->Picture()->Graphic()) != nullptr;
}

void CImageGif::SetEnable(bool Value)
{
    // The value is kept even when no GIF is loaded, because PictureChanged calls ApplyGifSettings
    // and so applies it once a GIF arrives.
    FEnable = Value;
    if (IsOwnerGif())
        OwnerImage()->ApplyGifSettings();
}

void CImageGif::SetAnimationSpeed(int Value)
{
    FSpeed = Value;
    // While animation is disabled, the speed is only stored; ApplyGifSettings sends both values
    // together, so the next enable uses it.
    if (IsOwnerGif() && FEnable) {
        // Off and on again, so the running animation takes the new speed.
        FEnable = false;
        OwnerImage()->ApplyGifSettings();
        FEnable = true;
        OwnerImage()->ApplyGifSettings();
    }
}

// ---------------------------------------------------------------------------------------------
// CImage

CImage::CImage(TComponent* AOwner)
    : TGraphicControl(AOwner), FPicture(std::make_unique<TStreamedPicture>(this)),
      FGifSettings(std::make_unique<CImageGif>(this))
{
    FControlStyle.Include(platform::csReplicatable);
    FControlStyle.Include(platform::csPannable);
    // Routes every picture change to PictureChanged; the destructor clears this hook because the
    // lambda captures this.
    FPicture->OnChange = [this](void*) { PictureChanged(); };
    SetBounds(0, 0, 150, 100);
}

CImage::~CImage()
{
    // The picture's change event must not reach a half-destroyed control.
    FPicture->OnChange = nullptr;
}

void CImage::DefineProperties(TClassBuilder<CImage>& c)
{
    c.Class("Picture", &CImage::Picture, &CImage::SetPicture);
    c.Enum("DrawMode", &CImage::DrawMode, &CImage::SetDrawMode).Default(TDrawMode::CenterFit);
    c.Integer("Opacity", &CImage::Opacity, &CImage::SetOpacity).Default(255);
    c.Boolean("Smooth", &CImage::Smooth, &CImage::SetSmooth).Default(true);
    c.Boolean("FlipX", &CImage::FlipX, &CImage::SetFlipX).Default(false);
    c.Boolean("FlipY", &CImage::FlipY, &CImage::SetFlipY).Default(false);
    c.Integer("InflationValue", &CImage::InflationValue, &CImage::SetInflationValue).Default(0);
    c.Integer("RotationAngle", &CImage::RotationAngle, &CImage::SetRotationAngle).Default(0);
    c.Boolean("Transparent", &CImage::Transparent, &CImage::SetTransparent).Default(true);
    c.Boolean("TransparentGraphic", &CImage::TransparentGraphic, &CImage::SetTransparentGraphic)
        .Default(false);
    c.Boolean("DrawCache", &CImage::DrawCache, &CImage::SetDrawCache).Default(false);
    c.Class("GifSettings", &CImage::GifSettings, &CImage::SetGifSettings);
    c.Boolean("IncrementalDisplay", &CImage::IncrementalDisplay, &CImage::SetIncrementalDisplay)
        .Default(false);
    c.Event("OnProgress", &CImage::OnProgress);
    c.Event("OnFindGraphicClass", &CImage::OnFindGraphicClass);
}

// ---- Properties ---------------------------------------------------------------------------

void CImage::SetPicture(TStreamedPicture* Value)
{
    // A null value clears the graphic inside the owned picture; it never replaces the picture
    // object itself.
    if (Value)
        FPicture->TPicture::Assign(*Value);
    else
        FPicture->SetGraphic(static_cast<const TGraphic*>(nullptr));
}

void CImage::SetDrawMode(TDrawMode Value)
{
    FDrawMode = Value;
    Invalidate();
}

void CImage::SetOpacity(std::uint8_t Value)
{
    FOpacity = Value;
    Repaint();
}

void CImage::SetSmooth(bool Value)
{
    FSmoothPicure = Value;
    Invalidate();
}

void CImage::SetFlipX(bool Value)
{
    FFlipX = Value;
    Invalidate();
}

void CImage::SetFlipY(bool Value)
{
    FFlipY = Value;
    Invalidate();
}

void CImage::SetInflationValue(int Value)
{
    FInflationValue = Value;
    Repaint();
}

void CImage::SetRotationAngle(int Value)
{
    FRotationAngle = Value;
    Repaint();
}

void CImage::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    PictureChanged();
}

void CImage::SetTransparentGraphic(bool Value)
{
    // There is no equality check here, so setting the same value still bumps FPictureVersion and
    // forces the cache to be redrawn.
    FTransparentGraphic = Value;
    PictureChanged();
}

void CImage::SetDrawCache(bool Value)
{
    if (Value == FDrawCache)
        return;
    FDrawCache = Value;
    UpdateCache();
}

void CImage::SetGifSettings(CImageGif* Value)
{
    // The settings object is owned here; a given one is copied rather than adopted, so that
    // nobody frees it twice.
    if (Value && Value != FGifSettings.get())
        FGifSettings->Assign(Value);
    ApplyGifSettings();
}

// ---- Canvases -----------------------------------------------------------------------------

TCanvas& CImage::Canvas()
{
    // On an empty image, a blank bitmap the size of the control is created so that there is
    // something to draw on; a graphic that is not a bitmap, such as a GIF, throws instead.
    TGraphic* graphic = FPicture->Graphic();
    if (!graphic) {
        auto bitmap = std::make_unique<TBitmap>(Width(), Height());
        FPicture->SetGraphic(std::move(bitmap));
        graphic = FPicture->Graphic();
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic))
        return bitmap->Canvas();
    throw platform::EInvalidOperation("Can only modify an image if it contains a bitmap");
}

TCanvas& CImage::CachedCanvas()
{
    // When DrawCache is off this falls back to Canvas, which can likewise create a bitmap or
    // throw.
    if (FCached)
        return FCached->Canvas();
    return Canvas();
}

// ---- Operations ---------------------------------------------------------------------------

void CImage::InvalidateControl()
{
    // Update paints the invalidated area right away instead of waiting for the next paint cycle.
    Invalidate();
    Update();
}

void CImage::Inflate(int Up, int Right, int Down, int Left)
{
    // Each side grows outward by its own amount: Inflate(10, 0, 0, 5) on a 100x50 control at (20,
    // 30) gives left 15, top 20, width 105 and height 60. Negative amounts shrink the control.
    SetBounds(this->Left() - Left, Top() - Up, Width() + Right + Left, Height() + Up + Down);
}

std::vector<TRect> CImage::GetDrawRects() const
{
    const TRect whole = platform::Rect(0, 0, Width(), Height());
    const TGraphic* graphic = FPicture->Graphic();
    // An empty or zero-sized graphic, or a placement that fails, falls back to the whole control,
    // so the result is never empty and callers may take front() without checking.
    if (!graphic || graphic->Empty() || graphic->Width() <= 0 || graphic->Height() <= 0)
        return {whole};
    try {
        std::vector<TRect> rects = GetDrawModeRects(whole, graphic, FDrawMode, 0);
        if (!rects.empty())
            return rects;
    } catch (const std::exception&) {
        // A picture that cannot be placed is drawn over the whole control.
    }
    return {whole};
}

void CImage::ApplyGifSettings()
{
    auto* gif = dynamic_cast<TGIFImage*>(FPicture->Graphic());
    if (!gif)
        return;
    gif->SetAnimate(FGifSettings->Enable());
    gif->SetAnimationSpeed(FGifSettings->AnimationSpeed());
    // Looping is always switched on, whatever the settings say.
    gif->SetAnimateLoop(true);
    Invalidate();
}

void CImage::Progress(TObject* Sender, TProgressStage Stage, std::uint8_t PercentDone,
                      bool RedrawNow, const TRect& R, const std::string& Msg)
{
    if (FIncrementalDisplay && RedrawNow)
        Repaint();
    if (OnProgress)
        OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}

std::string CImage::FindGraphicClass(const std::string& Context)
{
    // Returns an empty string when there is no handler or when the handler leaves the string
    // unchanged.
    std::string graphicClass;
    if (OnFindGraphicClass)
        OnFindGraphicClass(this, Context, graphicClass);
    return graphicClass;
}

bool CImage::CanAutoSize(int& NewWidth, int& NewHeight)
{
    const int w = FPicture->Width(), h = FPicture->Height();
    // An empty picture returns false and leaves both sizes untouched.
    if (w <= 0 || h <= 0)
        return false;
    const platform::TAlign align = Align();
    // Only the sides that alignment leaves free are set: alLeft changes only the width, alTop only
    // the height, and alClient neither, though true is still returned.
    if (align == platform::alNone || align == platform::alLeft || align == platform::alRight)
        NewWidth = w;
    if (align == platform::alNone || align == platform::alTop || align == platform::alBottom)
        NewHeight = h;
    return true;
}

void CImage::Resize()
{
    TGraphicControl::Resize();
    if (FDrawCache)
        UpdateCache();
}

void CImage::UpdateCache()
{
    if (FDrawCache) {
        if (!FCached) {
            FCached = std::make_unique<TBitmap>();
            FCacheCreated = true;
        }
        // The screen's device pixels under a logical canvas: copies from it are 1:1.
        platform::SetLogicalSize(*FCached, std::max(0, Width()), std::max(0, Height()),
                                 platform::DisplayScale());
    } else if (FCached) {
        FCached.reset();
        FCacheCreated = false;
    }
}

void CImage::PictureChanged()
{
    // Paint compares this counter with FCachedVersion, so any picture change makes the cache
    // stale.
    ++FPictureVersion;
    TGraphic* graphic = FPicture->Graphic();
    if (AutoSize() && FPicture->Width() > 0 && FPicture->Height() > 0)
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    if (graphic) {
        graphic->SetTransparent(FTransparentGraphic);
        // The control counts as opaque only when the graphic is not transparent and the first draw
        // rectangle covers the whole client area; a centred picture with margins leaves the parent
        // visible behind it.
        const TRect first = GetDrawRects().front();
        const bool covers =
            first.Left <= 0 && first.Top <= 0 && first.Right >= Width() && first.Bottom >= Height();
        if (!graphic->Transparent() && covers)
            FControlStyle.Include(platform::csOpaque);
        else
            FControlStyle.Exclude(platform::csOpaque);
    } else {
        FControlStyle.Exclude(platform::csOpaque);
    }
    // While Paint is running, FDrawing is true, so a change raised during painting does not queue
    // yet another repaint.
    if (!FDrawing)
        Invalidate();
    ApplyGifSettings();
}

// ---- Painting -----------------------------------------------------------------------------

void CImage::Paint()
{
    TCanvas& canvas = TGraphicControl::Canvas();
    if (HasState(platform::csDesigning)) {
        canvas.Pen().SetStyle(platform::TPenStyle::psDash);
        canvas.Brush().SetStyle(platform::TBrushStyle::bsClear);
        canvas.Rectangle(ClientRect());
    }
    const bool wasDrawing = std::exchange(FDrawing, true);
    // The destructor restores FDrawing's previous value even if drawing throws, and a nested Paint
    // keeps the outer value.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{FDrawing, wasDrawing};

    std::vector<TRect> rects = GetDrawRects();
    for (TRect& r : rects) {
        r.Inflate(FInflationValue, FInflationValue);
        // Swapping the edges produces a rectangle with reversed bounds, and that is how a flip
        // reaches the drawing calls.
        if (FFlipX)
            std::swap(r.Left, r.Right);
        if (FFlipY)
            std::swap(r.Top, r.Bottom);
    }
    const TGraphic* graphic = FPicture->Graphic();
    // An opaque picture whose drawing is cached repaints by a plain copy of the cache: scaling
    // the whole picture on every repaint of a control above it costs more than a frame.
    const platform::SurfaceScale cachedSize =
        FCached ? platform::GetSurfaceScale(FCached->Surface()) : platform::SurfaceScale{};
    // A running GIF is never copied from the cache, because its frames change; the cache must also
    // match the control's current size.
    const bool copyFromCache = FDrawCache && FCacheCreated && FCached && IsOpaque() &&
                               !FGifSettings->Enable() && cachedSize.width == Width() &&
                               cachedSize.height == Height();
    // Packs every look setting that changes the cached drawing into one value: opacity in bits 0
    // to 7, smoothing and the two flips in bits 8 to 10, and inflation in the high 16 bits.
    // Opacity 255 with smoothing on and an inflation of 2 gives 0x201FF.
    const std::uint32_t look = FOpacity | (FSmoothPicure ? 0x100u : 0) | (FFlipX ? 0x200u : 0) |
                               (FFlipY ? 0x400u : 0) |
                               (std::uint32_t(FInflationValue & 0xFFFF) << 16);
    const bool cacheCurrent =
        FCachedVersion == FPictureVersion && FCachedRects == rects && FCachedLook == look;
    if (!copyFromCache) {
        for (const TRect& r : rects) {
            if (FGifSettings->Enable())
                StretchDrawAlpha(canvas, r, graphic, FOpacity);
            else
                DrawGraphicAlpha(canvas, r, graphic, FOpacity, !FSmoothPicure);
        }
    }
    // The cache is redrawn before the copy below, so a stale cache is refreshed first and the copy
    // shows the current picture.
    if (FDrawCache && FCacheCreated && FCached && !(copyFromCache && cacheCurrent)) {
        for (const TRect& r : rects)
            DrawGraphicAlpha(FCached->Canvas(), r, graphic, FOpacity, !FSmoothPicure);
        FCachedVersion = FPictureVersion;
        FCachedRects = rects;
        FCachedLook = look;
        // Compaction is scheduled only for opaque, non-animated pictures, which later repaints
        // take from the cache.
        if (IsOpaque() && !FGifSettings->Enable())
            ScheduleCompact();
    }
    if (copyFromCache) {
        // Drawn once into the cache, then copied: the picture is never scaled twice.
        const TRect clip = canvas.ClipRect();
        canvas.CopyRect(clip, FCached->Canvas(), clip);
    }
    ScheduleGifFrame();
}

// Repaints copy the cache, so the picture is drawn again only at another size: a while after
// the cache settles, the picture gives back its full-size pixels (a window-sized background
// holds megabytes). A live resize keeps putting this off.
void CImage::ScheduleCompact()
{
    if (!FCompactTimer) {
        FCompactTimer = std::make_unique<platform::TTimer>(nullptr);
        // The timer fires once: its handler disables it, and only a later cache redraw arms it
        // again.
        FCompactTimer->SetInterval(2000);
        FCompactTimer->OnTimer = [this](TObject*) {
            FCompactTimer->SetEnabled(false);
            if (const TGraphic* graphic = FPicture->Graphic())
                graphic->Compact();
        };
    }
    // Disabling and then enabling restarts the 2000 ms countdown from zero.
    FCompactTimer->SetEnabled(false);
    FCompactTimer->SetEnabled(true);
}

void CImage::ScheduleGifFrame()
{
    auto* gif = dynamic_cast<const TGIFImage*>(FPicture->Graphic());
    // A wait of -1 means there is nothing to animate (no GIF, animation stopped, or settings
    // disabled), and any pending frame timer is stopped.
    const int wait = gif && gif->Animate() && FGifSettings->Enable() ? gif->TimeToNextFrame() : -1;
    if (wait < 0) {
        if (FGifTimer)
            FGifTimer->SetEnabled(false);
        return;
    }
    if (!FGifTimer) {
        FGifTimer = std::make_unique<platform::TTimer>(nullptr);
        // The timer is one-shot: the repaint it causes calls ScheduleGifFrame again for the
        // following frame.
        FGifTimer->OnTimer = [this](TObject*) {
            FGifTimer->SetEnabled(false);
            Invalidate();
        };
    }
    // A wait of 0 is raised to 1 ms, because the timer is given an interval of at least 1.
    FGifTimer->SetInterval(static_cast<std::uint32_t>(std::max(1, wait)));
    FGifTimer->SetEnabled(true);
}

} // namespace tav

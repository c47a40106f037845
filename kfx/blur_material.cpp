/*
 * Shows the part of the shared desktop picture that lies under this control, optionally tinted
 * with the theme background. Pictures are fetched from the TBlurCache singleton by version.
 * RebuildImage and SyncroniseImage forward to the cache's build or sync calls, and painting only
 * crops, scales and tints the picture. The refresh mode decides what resyncs the picture: the
 * form-moved message in WndProc for Automatic, or the one-millisecond FTick timer for Timer.
 * Manual leaves resyncing to the owner.
 */
#include "kfx/blur_material.h"

#include <algorithm>

#include "kfx/capture.h"
#include "kfx/graphics.h"
#include "kfx/theme_manager.h"
#include "platform/core/messages.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/surface_scale.h"

using namespace platform;

namespace kfx {

PLATFORM_DEFINE_CLASS(FXBlurMaterial)

namespace {

// Maps a version to the cache's current picture. Both wallpaper versions and the screenshot each
// have their own picture, and None yields nullptr, so every caller must check for null.
TBlurCache::Image ImageOf(FXBlurVersion version)
{
    TBlurCache& cache = TBlurCache::Instance();
    switch (version) {
    case FXBlurVersion::WallpaperBlurred:
        return cache.WallpaperBlurred();
    case FXBlurVersion::Wallpaper:
        return cache.Wallpaper();
    case FXBlurVersion::Screenshot:
        return cache.Screenshot();
    case FXBlurVersion::None:
        break;
    }
    return nullptr;
}

bool Designing(const TComponent& c) { return c.HasState(csDesigning); }

} // namespace

FXBlurMaterial::FXBlurMaterial(TComponent* AOwner)
    : FXWindowsControl(AOwner), FTick(std::make_unique<TTimer>(nullptr)),
      FCustomColors(std::make_unique<FXColorSets>(false)),
      FDrawColors(std::make_unique<FXColorSet>())
{
    // Seeds three slots of the custom set with black, white and the theme accent. They only take
    // effect once the custom set is enabled in UpdateColors.
    FCustomColors->SetColor(3, 0x000000);
    FCustomColors->SetColor(1, 0xFFFFFF);
    FCustomColors->SetColor(0, ThemeManager().AccentColor());
    // The timer starts disabled and is only switched on by SetRefreshMode or PaintBuffer in Timer
    // mode. Its tick never syncs at design time.
    FTick->SetEnabled(false);
    FTick->SetInterval(1);
    FTick->OnTimer = [this](TObject*) {
        if (!Designing(*this))
            SyncroniseImage();
    };
    UpdateColors();
    SetBounds(Left(), Top(), 150, 200);
}

FXBlurMaterial::~FXBlurMaterial()
{
    // Stops the timer before freeing it, because its OnTimer lambda captures this and must not
    // fire on a half-destroyed control.
    FTick->SetEnabled(false);
    FTick.reset();
}

void FXBlurMaterial::DefineProperties(TClassBuilder<FXBlurMaterial>& c)
{
    c.Enum("Version", &FXBlurMaterial::Version, &FXBlurMaterial::SetVersion)
        .Default(FXBlurVersion::WallpaperBlurred);
    // The stored default is Manual although a new material refreshes automatically: a form
    // file never records Manual.
    c.Enum("RefreshMode", &FXBlurMaterial::RefreshMode, &FXBlurMaterial::SetRefreshMode)
        .Default(FXGlassRefreshMode::Manual);
    // InvalidateAbove is stored and streamed only; nothing in this file reads it.
    c.Boolean("InvalidateAbove", &FXBlurMaterial::InvalidateAbove,
              &FXBlurMaterial::SetInvalidateAbove)
        .Default(false);
    c.Boolean("EnableTinting", &FXBlurMaterial::EnableTinting, &FXBlurMaterial::SetEnableTinting)
        .Default(true);
    c.Integer("DarkTintOpacity", &FXBlurMaterial::DarkTintOpacity,
              &FXBlurMaterial::SetDarkTintOpacity)
        .Default(75);
    c.Integer("WhiteTintOpacity", &FXBlurMaterial::WhiteTintOpacity,
              &FXBlurMaterial::SetWhiteTintOpacity)
        .Default(200);
    c.Class("CustomColors", &FXBlurMaterial::CustomColors, &FXBlurMaterial::SetCustomColors);
    c.Class("PaddingFill", &FXBlurMaterial::PaddingFill, &FXBlurMaterial::SetPaddingFill);
}

// ---- Operations ---------------------------------------------------------------------------------

void FXBlurMaterial::Inflate(int up, int right, int down, int lft)
{
    // Moves the left and top edges outward and widens or heightens to match. For example, up=2,
    // right=3, down=4, lft=5 on a box at (10,10) sized 100x50 gives (5,8) sized 108x56. Negative
    // amounts shrink the box.
    SetBounds(Left() - lft, Top() - up, Width() + right + lft, Height() + up + down);
}

void FXBlurMaterial::RebuildImage()
{
    // Both wallpaper versions share one wallpaper build. Unlike SyncroniseImage, this does not
    // redraw.
    switch (FVersion) {
    case FXBlurVersion::WallpaperBlurred:
    case FXBlurVersion::Wallpaper:
        TBlurCache::Instance().BuildWallpaper();
        break;
    case FXBlurVersion::Screenshot:
        TBlurCache::Instance().BuildScreenshot();
        break;
    case FXBlurVersion::None:
        break;
    }
}

void FXBlurMaterial::SyncroniseImage()
{
    switch (FVersion) {
    case FXBlurVersion::WallpaperBlurred:
    case FXBlurVersion::Wallpaper:
        TBlurCache::Instance().SyncWallpaper();
        break;
    case FXBlurVersion::Screenshot:
        TBlurCache::Instance().SyncScreenshot();
        break;
    case FXBlurVersion::None:
        break;
    }
    // Redraws even for None, so the background fill shows at once.
    Redraw(true);
}

bool FXBlurMaterial::ImageExists() const
{
    const TBlurCache::Image image = ImageOf(FVersion);
    return image && !image->Empty();
}

// ---- Theme ----------------------------------------------------------------------------------

void FXBlurMaterial::UpdateColors()
{
    const bool dark = ThemeManager().DarkTheme();
    if (FCustomColors->Enabled()) {
        FDrawColors = std::make_unique<FXColorSet>(FCustomColors.get(), dark);
    } else {
        FDrawColors->SetAccent(ThemeManager().AccentColor());
        FDrawColors->SetBackGround(dark ? 0x000000 : 0xFFFFFF);
    }
}

void FXBlurMaterial::UpdateTheme(bool)
{
    UpdateColors();
    // The picture is rebuilt here only while the component is being read from a form stream.
    // Otherwise a theme change only recolours and redraws.
    if (HasState(csReading))
        RebuildImage();
    Redraw(true);
}

// ---- Properties ---------------------------------------------------------------------------------

void FXBlurMaterial::SetVersion(FXBlurVersion v)
{
    // Has no equality check, so writing the same version still syncs the cache and redraws.
    FVersion = v;
    SyncroniseImage();
}

void FXBlurMaterial::SetRefreshMode(FXGlassRefreshMode v)
{
    FRefreshMode = v;
    // Only Timer mode runs the timer. Automatic relies on FX_FORM_MOVED in WndProc, and Manual on
    // explicit calls.
    if (!Designing(*this))
        FTick->SetEnabled(v == FXGlassRefreshMode::Timer);
}

void FXBlurMaterial::SetEnableTinting(bool v)
{
    FEnableTinting = v;
    Redraw(true);
}

void FXBlurMaterial::SetDarkTintOpacity(int v)
{
    FDarkTintOpacity = v;
    Redraw(true);
}

void FXBlurMaterial::SetWhiteTintOpacity(int v)
{
    FWhiteTintOpacity = v;
    Redraw(true);
}

void FXBlurMaterial::SetCustomColors(const FXColorSets* v)
{
    // A copy: the caller's set may be another material's own, or freed after this call.
    if (v && v != FCustomColors.get()) {
        // Copies the enabled flag as well as the colours, then UpdateTheme rebuilds the draw
        // colours from the result.
        FCustomColors->SetEnabled(v->Enabled());
        FCustomColors->Assign(v);
    }
    UpdateTheme(false);
}

// ---- Painting -------------------------------------------------------------------------------

void FXBlurMaterial::PaintBuffer()
{
    SetColor(FDrawColors->BackGround());
    // The background is first drawn into the control's background bitmap and then copied whole
    // into the buffer. Everything after this paints over it.
    DrawBackground(const_cast<TBitmap&>(BackgroundBitmap()), false);
    TCanvas& buffer = Buffer();
    buffer.Draw(0, 0, BackgroundBitmap());

    const TBlurCache::Image image = ImageOf(FVersion);
    const bool exists = image && !image->Empty();
    // With no picture yet, a Timer-mode material restarts its timer, so later ticks keep syncing
    // until the cache has a picture.
    if (!exists && !Designing(*this))
        FTick->SetEnabled(FRefreshMode == FXGlassRefreshMode::Timer);

    // At design time a dashed outline is drawn and the method returns early, skipping the base
    // PaintBuffer.
    if (Designing(*this)) {
        buffer.Pen().SetStyle(TPenStyle::psDash);
        buffer.Pen().SetColor(0xFFFF00);
        buffer.Brush().SetStyle(TBrushStyle::bsSolid);
        buffer.Rectangle(Rect(0, 0, Width(), Height()));
        return;
    }
    // While the cache is still building, or has no picture, the client area is filled plainly with
    // the background colour.
    if (!TBlurCache::Instance().Building() && exists) {
        PaintImage(*image);
    } else {
        buffer.Brush().SetStyle(TBrushStyle::bsSolid);
        buffer.Brush().SetColor(FDrawColors->BackGround());
        buffer.FillRect(Rect(0, 0, Width(), Height()));
    }
    FXWindowsControl::PaintBuffer();
}

void FXBlurMaterial::PaintImage(const TBitmap& Image)
{
    TCanvas& buffer = Buffer();
    const TRect d = ClientRect();
    const TPoint screen = ClientToScreen({d.Left, d.Top});
    const TPoint origin = VirtualDesktopOrigin();
    // S is the client area in picture coordinates, taken relative to the virtual desktop's
    // top-left. For example, an origin of (-1920,0) and a client at screen (100,50) sized 200x100
    // give S = (2020,50)-(2220,150).
    const TRect s = Rect(screen.X - origin.X, screen.Y - origin.Y, screen.X - origin.X + d.Width(),
                         screen.Y - origin.Y + d.Height());
    // Only the part of S that the picture covers is copied; the rest shows the background
    // colour instead of reading past the picture.
    buffer.Brush().SetStyle(TBrushStyle::bsSolid);
    buffer.Brush().SetColor(FDrawColors->BackGround());
    buffer.FillRect(d);
    const TRect part = Intersect(s, Rect(0, 0, Image.Width(), Image.Height()));
    if (!part.IsEmpty()) {
        // The offset maps picture coordinates back to client coordinates, so DEST is PART shifted
        // into the buffer.
        const int dx = d.Left - s.Left, dy = d.Top - s.Top;
        const TRect dest = Rect(part.Left + dx, part.Top + dy, part.Right + dx, part.Bottom + dy);
        if (GetSurfaceScale(buffer.Target()).scale == 1.0) {
            buffer.CopyRect(dest, const_cast<TBitmap&>(Image).Canvas(), part);
        } else {
            // The desktop's picture has logical pixels: smoothed up to the buffer's, not
            // repeated in blocks.
            namespace gp = platform::gdiplus;
            gp::Graphics g(buffer);
            g.SetInterpolationMode(gp::InterpolationMode::HighQualityBilinear);
            g.SetCompositingMode(gp::CompositingMode::SourceCopy);
            g.DrawImage(gp::Image::FromRGB(Image), gp::RectF::FromRect(dest),
                        gp::RectF::FromRect(part));
        }
    }
    if (FEnableTinting) {
        // The tint rectangle is one pixel larger on every side. The opacity is wrapped into
        // 0..255, so 300 becomes 44 and -1 becomes 255.
        const int alpha = ThemeManager().DarkTheme() ? FDarkTintOpacity : FWhiteTintOpacity;
        TRect tint = d;
        tint.Left -= 1;
        tint.Top -= 1;
        tint.Right += 1;
        tint.Bottom += 1;
        AlphaFillRect(buffer, tint, FDrawColors->BackGround(),
                      static_cast<std::uint8_t>(((alpha % 256) + 256) % 256));
    }
}

void FXBlurMaterial::WndProc(TMessage& message)
{
    // The base handles the message first; the picture is then resynced and redrawn only in
    // Automatic mode.
    FXWindowsControl::WndProc(message);
    if (message.Msg == FX_FORM_MOVED && FRefreshMode == FXGlassRefreshMode::Automatic)
        SyncroniseImage();
}

} // namespace kfx

#pragma once

// FXBlurMaterial: a panel showing the part of the desktop picture that lies under it, blurred
// and tinted with the theme's background: a frosted-glass backdrop. The pictures come from the
// program's one blur cache (kfx/capture.h), so every material shares one build; painting only
// crops and composes.

#include <cstdint>
#include <memory>

#include "kfx/colors.h"
#include "kfx/controls.h"
#include "platform/core/timer.h"

namespace kfx {

enum class FXBlurVersion : std::uint8_t { WallpaperBlurred, Wallpaper, Screenshot, None };
PLATFORM_ENUM(FXBlurVersion, "WallpaperBlurred", "Wallpaper", "Screenshot", "None")

enum class FXGlassRefreshMode : std::uint8_t { Automatic, Manual, Timer };
PLATFORM_ENUM(FXGlassRefreshMode, "Automatic", "Manual", "Timer")

class FXBlurMaterial : public FXWindowsControl {
    PLATFORM_CLASS(FXBlurMaterial, FXWindowsControl)
public:
    explicit FXBlurMaterial(platform::TComponent* AOwner);
    ~FXBlurMaterial() override;
    static void DefineProperties(platform::TClassBuilder<FXBlurMaterial>& c);

    // ---- Operations ---------------------------------------------------------------------
    // Grows the control by the given amounts on each side.
    void Inflate(int up, int right, int down, int lft);
    // Rebuilds the shared picture of the current version when it is out of date, then redraws.
    void SyncroniseImage();
    // Rebuilds the shared picture of the current version unconditionally.
    void RebuildImage();

    // ---- FXControl ----------------------------------------------------------------------
    bool IsContainer() override { return false; }
    void UpdateTheme(bool UpdateChildren) override;
    TColor Background() override { return FDrawColors->BackGround(); }

    // ---- Properties ---------------------------------------------------------------------
    FXBlurVersion Version() const { return FVersion; }
    void SetVersion(FXBlurVersion v);
    FXGlassRefreshMode RefreshMode() const { return FRefreshMode; }
    void SetRefreshMode(FXGlassRefreshMode v);
    bool InvalidateAbove() const { return FInvalidateAbove; }
    void SetInvalidateAbove(bool v) { FInvalidateAbove = v; }
    bool EnableTinting() const { return FEnableTinting; }
    void SetEnableTinting(bool v);
    int DarkTintOpacity() const { return FDarkTintOpacity; }
    void SetDarkTintOpacity(int v);
    int WhiteTintOpacity() const { return FWhiteTintOpacity; }
    void SetWhiteTintOpacity(int v);
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    // Copies the given set into the material's own (the caller keeps its object).
    void SetCustomColors(const FXColorSets* v);
    const FXColorSet& DrawColors() const { return *FDrawColors; }
    platform::TTimer& Tick() const { return *FTick; }
    // Whether the shared picture of the current version exists.
    bool ImageExists() const;

    // ---- Overrides ----------------------------------------------------------------------
    void PaintBuffer() override;
    void InteractionStateChanged(FXControlState) override {}

protected:
    void WndProc(platform::TMessage& message) override;

private:
    void UpdateColors();
    void PaintImage(const platform::TBitmap& Image);

    FXGlassRefreshMode FRefreshMode = FXGlassRefreshMode::Automatic;
    std::unique_ptr<platform::TTimer> FTick;
    bool FInvalidateAbove = false;
    FXBlurVersion FVersion = FXBlurVersion::WallpaperBlurred;
    int FDarkTintOpacity = 75;
    int FWhiteTintOpacity = 200;
    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXColorSet> FDrawColors;
    bool FEnableTinting = true;
};

} // namespace kfx

#pragma once

// FXThemeManager: the process-wide theme of the fluent controls. It decides whether the dark
// theme is in force, holds the accent colour, the default fonts and the system colour sets every
// control resolves its colours from, watches the desktop's light/dark setting (every 100 ms
// while the mode is Auto) and tells every fluent form when something changed.
//
// ThemeManager() creates it on first use, owned by the application's root, so it lives after
// the application object and before the first fluent form; FreeThemeManager() ends it (the
// program calls it when its loop has ended). The colour sets it replaces on every update are
// owned here: read them through the manager each time, never keep them.

#include <memory>
#include <string>

#include "kfx/colors.h"
#include "kfx/types.h"
#include "platform/core/clock.h"
#include "platform/core/component.h"
#include "platform/core/timer.h"

namespace kfx {

class FXThemeManager : public platform::TComponent {
    PLATFORM_CLASS(FXThemeManager, platform::TComponent)
public:
    explicit FXThemeManager(platform::TComponent* AOwner);
    ~FXThemeManager() override;

    // ---- Properties ---------------------------------------------------------------------

    bool DarkTheme() const { return FDarkTheme; }
    // Runs UpdateSettings when the value changes.
    void SetDarkTheme(bool Value);
    FXDarkSetting DarkThemeMode() const { return FDarkThemeMode; }
    // ForceDark and ForceLight apply at once; Auto waits for the next poll.
    void SetDarkThemeMode(FXDarkSetting Value);
    TColor AccentColor() const { return FAccentColor; }
    // Turns AutoAccentColor off.
    void SetAccentColor(TColor Value);
    bool AutoAccentColor() const { return FAutoAccentColor; }
    // True reloads the system accent at once.
    void SetAutoAccentColor(bool Value);
    // Overwritten by the next update (LoadFontSettings).
    std::string FormFont;
    std::string IconFont;
    int FormFontHeight = 0;
    int LargeFontHeight = 0;
    bool Designing() const { return FDesigning; }

    // ---- Operations ---------------------------------------------------------------------

    // Reads the desktop's dark setting and writes DarkTheme when it differs.
    void UpdateThemeInformation();
    // Fonts, colours, then every fluent form.
    void UpdateSettings();
    // UpdateSettings, unless less than a whole second has passed since the last one.
    void MeasuredUpdateSettings();
    // UpdateTheme(True) on every open form that is a fluent form, in the application's order.
    void NotifyUpdate();
    void UpdateColors();
    void LoadFontSettings();
    // From SystemColor (singular sets) or SystemColorSet (plural sets), by Assign.
    void LoadColorSet(FXColorSet& ColorSet);
    void LoadColorSet(FXCompleteColorSet& ColorSet);
    void LoadColorSet(FXColorSets& ColorSet);
    void LoadColorSet(FXCompleteColorSets& ColorSet);
    // Black in the dark theme, white in the light one.
    TColor GetThemePrimaryColor() const;

    // ---- The system colour sets (owned; replaced on every UpdateColors) ------------------

    FXCompleteColorSets& SystemColorSet() { return *FSystemColorSet; }
    FXCompleteColorSet& SystemColor() { return *FSystemColor; }
    FXSingleColorStateSets& SystemGrayControl() { return *FSystemGrayControl; }
    FXSingleColorStateSet& SystemAccentInteractStates() { return *FSystemAccentInteractStates; }
    FXCompleteColorSets& SystemToolTip() { return *FSystemToolTip; }

    // The poll timer (none when designing); tests look at it.
    platform::TTimer* RegistryMonitor() const { return FRegistryMonitor.get(); }

private:
    void MonitorTick(platform::TObject* Sender);

    std::unique_ptr<platform::TTimer> FRegistryMonitor;
    bool FDarkTheme = false;
    FXDarkSetting FDarkThemeMode = FXDarkSetting::Auto;
    TColor FAccentColor = 0;
    bool FAutoAccentColor = true;
    platform::ClockTime LastUpdate{};
    bool FDesigning = false;
    std::unique_ptr<FXCompleteColorSets> FSystemColorSet;
    std::unique_ptr<FXCompleteColorSet> FSystemColor;
    std::unique_ptr<FXSingleColorStateSets> FSystemGrayControl;
    std::unique_ptr<FXSingleColorStateSet> FSystemAccentInteractStates;
    std::unique_ptr<FXCompleteColorSets> FSystemToolTip;
};

// The manager, created on first use (after the application object).
FXThemeManager& ThemeManager();
// Frees the manager; the next ThemeManager() makes a new one.
void FreeThemeManager();

// Role 0 Accent, 1 foreground, 2 background, 3 interior background (complete sets only) of the
// current theme; anything else 0.
TColor ThemeColorFromSets(const FXColorSets& Sets, int Role);

} // namespace kfx

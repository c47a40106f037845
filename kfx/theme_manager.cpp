/*
 * Keeps one theme manager per process behind a function-local pointer, created lazily by
 * ThemeManager() and cleared by the destructor. The constructor reads the desktop's dark setting,
 * loads fonts, builds the colour sets and starts a 100 ms timer that, in Auto mode, re-reads the
 * setting. Any change to the dark flag or the accent runs UpdateSettings, which stamps the time,
 * reloads fonts, rebuilds the colour sets and then asks every open fluent form to update its
 * theme. ThemeColorFromSets picks a light or dark colour from a set by role using the manager's
 * current flag.
 */
#include "kfx/theme_manager.h"

#include "kfx/linker.h"
#include "kfx/utilities.h"
#include "platform/gfx/text_layout.h"
#include "platform/ui/forms.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace kfx {

PLATFORM_DEFINE_CLASS(FXThemeManager)

namespace {

// One pointer shared by ThemeManager(), FreeThemeManager() and the destructor; it is null before
// first use and after the manager is freed.
FXThemeManager*& Instance()
{
    static FXThemeManager* instance = nullptr;
    return instance;
}

} // namespace

FXThemeManager::FXThemeManager(platform::TComponent* AOwner) : platform::TComponent(AOwner)
{
    // No design environment hosts these programs.
    FDesigning = false;
    if (FDesigning) {
        FDarkTheme = false;
        SetDarkThemeMode(FXDarkSetting::ForceLight);
    } else {
        FDarkTheme = SystemDarkTheme();
        // With Auto the wanted value equals the flag just read, so no UpdateSettings runs here; it
        // would reach colour sets that are only made below.
        SetDarkThemeMode(FXDarkSetting::Auto);
    }
    FDarkThemeMode = FXDarkSetting::Auto;
    FAutoAccentColor = true;
    // Starts the clock MeasuredUpdateSettings compares against, so a call within the first second
    // after construction does nothing.
    LastUpdate = platform::CurrentClock().Now();
    LoadFontSettings();

    // The plural set comes first because the singular set and UpdateColors both use it.
    FSystemColorSet = std::make_unique<FXCompleteColorSets>();
    FSystemColor = std::make_unique<FXCompleteColorSet>(FSystemColorSet.get(), FDarkTheme);
    FSystemGrayControl = std::make_unique<FXSingleColorStateSets>();
    FSystemAccentInteractStates =
        std::make_unique<FXSingleColorStateSet>(FSystemGrayControl.get(), FDarkTheme);
    // UpdateColors needs the plural set and the gray states already allocated; the tooltip set is
    // made afterwards and UpdateColors never touches it.
    UpdateColors();
    FSystemToolTip = std::make_unique<FXCompleteColorSets>();

    if (!FDesigning) {
        // The timer has no owner and lives in the unique_ptr; its callback captures this, so the
        // destructor stops and frees it first.
        FRegistryMonitor = std::make_unique<platform::TTimer>(nullptr);
        FRegistryMonitor->SetInterval(100);
        FRegistryMonitor->OnTimer = [this](platform::TObject* Sender) { MonitorTick(Sender); };
        FRegistryMonitor->SetEnabled(true);
    }
}

FXThemeManager::~FXThemeManager()
{
    if (FRegistryMonitor)
        FRegistryMonitor->SetEnabled(false);
    FRegistryMonitor.reset();
    if (Instance() == this)
        Instance() = nullptr;
}

void FXThemeManager::MonitorTick(platform::TObject*)
{
    // Forced modes ignore the desktop, so the poll reads it only in Auto.
    if (FDarkThemeMode == FXDarkSetting::Auto)
        UpdateThemeInformation();
}

void FXThemeManager::SetDarkTheme(bool Value)
{
    // An unchanged value causes no reload and no form updates.
    if (Value == FDarkTheme)
        return;
    FDarkTheme = Value;
    UpdateSettings();
}

void FXThemeManager::SetDarkThemeMode(FXDarkSetting Value)
{
    FDarkThemeMode = Value;
    // Auto keeps the current flag. For example, ForceDark while light sets the flag to true and
    // runs UpdateSettings once; a second ForceDark call finds no difference and does nothing.
    bool wanted = FDarkTheme;
    if (Value == FXDarkSetting::ForceDark)
        wanted = true;
    else if (Value == FXDarkSetting::ForceLight)
        wanted = false;
    if (wanted != FDarkTheme) {
        FDarkTheme = wanted;
        UpdateSettings();
    }
}

void FXThemeManager::SetAccentColor(TColor Value)
{
    // Auto is switched off first, or UpdateColors would overwrite the given colour with the system
    // accent.
    FAutoAccentColor = false;
    FAccentColor = Value;
    UpdateSettings();
}

void FXThemeManager::SetAutoAccentColor(bool Value)
{
    FAutoAccentColor = Value;
    // Turning auto off only clears the flag; the current accent stays until it is set.
    if (Value)
        UpdateSettings();
}

void FXThemeManager::UpdateThemeInformation()
{
    const bool dark = SystemDarkTheme();
    if (dark != FDarkTheme)
        SetDarkTheme(dark);
}

void FXThemeManager::UpdateSettings()
{
    // Colours are rebuilt before NotifyUpdate because each form reads them from the manager in its
    // UpdateTheme.
    LastUpdate = platform::CurrentClock().Now();
    LoadFontSettings();
    UpdateColors();
    NotifyUpdate();
}

void FXThemeManager::MeasuredUpdateSettings()
{
    // The count is truncated to whole seconds: 1.9 s gives 1 and updates, 0.9 s gives 0 and skips.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             platform::CurrentClock().Now() - LastUpdate)
                             .count();
    if (seconds >= 1)
        UpdateSettings();
}

void FXThemeManager::NotifyUpdate()
{
    platform::TApplication& app = platform::Application();
    // A form's update may pump messages that close forms: walk a copy, skip the gone.
    const std::vector<platform::TCustomForm*> forms = app.Forms();
    for (platform::TCustomForm* form : forms) {
        const auto& live = app.Forms();
        if (std::find(live.begin(), live.end(), form) == live.end())
            continue;
        // Forms that are not fluent controls are passed over.
        if (auto* control = dynamic_cast<FXControl*>(form))
            control->UpdateTheme(true);
    }
}

void FXThemeManager::UpdateColors()
{
    // A new singular set replaces the old one, built from the plural set and the current dark
    // flag.
    FSystemColor = std::make_unique<FXCompleteColorSet>(FSystemColorSet.get(), FDarkTheme);
    if (FAutoAccentColor)
        FAccentColor = SystemAccentColor(true);
    FSystemColor->SetAccent(FAccentColor);
    FSystemColorSet->SetColor(0, FAccentColor);
    FSystemGrayControl->SetAccent(FAccentColor);
    // Normal, lighter and darker states: an accent of RGB(100,150,200) gives (125,175,225) and
    // (75,125,175).
    FSystemAccentInteractStates = std::make_unique<FXSingleColorStateSet>(
        FAccentColor, ChangeColorLight(FAccentColor, 25), ChangeColorLight(FAccentColor, -25));
}

void FXThemeManager::LoadFontSettings()
{
    // Falls back to the older icon font when the newer family is not installed.
    IconFont = platform::text::FindFamily("Segoe Fluent Icons") ? "Segoe Fluent Icons"
                                                                : "Segoe MDL2 Assets";
    FormFont = "Segoe UI";
    FormFontHeight = 22;
    LargeFontHeight = -20;
}

void FXThemeManager::LoadColorSet(FXColorSet& ColorSet) { ColorSet.Assign(FSystemColor.get()); }
void FXThemeManager::LoadColorSet(FXCompleteColorSet& ColorSet)
{
    ColorSet.Assign(FSystemColor.get());
}
void FXThemeManager::LoadColorSet(FXColorSets& ColorSet) { ColorSet.Assign(FSystemColorSet.get()); }
void FXThemeManager::LoadColorSet(FXCompleteColorSets& ColorSet)
{
    ColorSet.Assign(FSystemColorSet.get());
}

TColor FXThemeManager::GetThemePrimaryColor() const { return FDarkTheme ? 0x000000 : 0xFFFFFF; }

FXThemeManager& ThemeManager()
{
    // The first call creates the manager with the application's root as owner; later calls return
    // the same one.
    if (!Instance())
        Instance() = new FXThemeManager(platform::Application().Root());
    return *Instance();
}

void FreeThemeManager()
{
    // When no manager exists this deletes a null pointer, which does nothing.
    delete Instance(); // the destructor leaves the owner's list and clears the instance
}

TColor ThemeColorFromSets(const FXColorSets& Sets, int Role)
{
    // Calling ThemeManager() here creates the manager if it does not exist yet.
    const bool dark = ThemeManager().DarkTheme();
    switch (Role) {
    case 0:
        return Sets.Accent();
    case 1:
        return dark ? Sets.DarkForeGround() : Sets.LightForeGround();
    case 2:
        return dark ? Sets.DarkBackGround() : Sets.LightBackGround();
    case 3:
        // Plain sets have no interior colour, so the cast fails and role 3 gives 0.
        if (auto* complete = dynamic_cast<const FXCompleteColorSets*>(&Sets))
            return dark ? complete->DarkBackGroundInterior() : complete->LightBackGroundInterior();
        return 0;
    default:
        return 0;
    }
}

} // namespace kfx

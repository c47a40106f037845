#pragma once

// The base of the controls' option objects (TMPersistent), and the system accent colour: read
// from the desktop window manager's value, cached for 30 seconds, and offered as is or moved
// into a middle brightness band.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/core/reflection.h"
#include "platform/gfx/color.h"

namespace tav {

using platform::TColor;

enum class CAccentColor : std::uint8_t { None, Accent, AccentAdjust, AccentCustom };
PLATFORM_ENUM(CAccentColor, "None", "Accent", "AccentAdjust", "AccentCustom")

// The base of every option object of the controls. Assign copies between option objects of
// different classes by property name, so that related option sets can be handed across.
class TMPersistent : public platform::TPersistent {
    PLATFORM_CLASS(TMPersistent, platform::TPersistent)
public:
    explicit TMPersistent(platform::TPersistent* Owner) : FOwner(Owner) {}

    platform::TPersistent* Owner() const { return FOwner; }
    platform::TPersistent* GetOwner() const override { return FOwner; }

    // Whether the object's class has a streamed property of that name (case-insensitive).
    bool HasProperty(std::string_view Name) const;

    // From another TMPersistent: every streamed property whose name this object also has is
    // copied by value (enumerations and sets by their names). Events and read-only properties
    // are left alone. Any other source goes to the base (which refuses it).
    void Assign(const platform::TPersistent* Source) override;

private:
    platform::TPersistent* FOwner;
};

// Public state of the accent cache.
extern bool ForceAccentRefresh;
extern TColor CustomAccentColor;
extern std::function<void()> OnAccentRefresh;

TColor GetAccentColor(CAccentColor Mode);
int GetColorBrightness(TColor Color, int Scale);
void RefreshAccentColor();

// Where the accent comes from: the DWM "AccentColor" value of the current user
// (Software\Microsoft\Windows\DWM\), or nothing when the key or value is missing. The default
// source returns nothing until the registry store is connected.
using AccentColorSource = std::function<std::optional<std::uint32_t>()>;
void SetAccentColorSource(AccentColorSource source);

// The clock the 30-second cache runs on (steady clock by default); tests pass a fake one.
using AccentClock = std::function<std::chrono::steady_clock::time_point()>;
void SetAccentClock(AccentClock clock);
// Forgets the cache, as at start-up.
void ResetAccentCache();

} // namespace tav

#include "tav/components.h"

#include "platform/sys/registry.h"

#include "tav/color_utils.h"

namespace tav {

using platform::TPropInfo;
using platform::TTypeKind;
using platform::Variant;

// ---------------------------------------------------------------------------------------------
// TMPersistent

PLATFORM_DEFINE_CLASS(TMPersistent)

bool TMPersistent::HasProperty(std::string_view Name) const
{
    return ClassType().FindProperty(Name) != nullptr;
}

namespace {

// The source's value in the form that travels between unrelated classes: enumerations and sets
// by their names, so that equal names meet even when the ordinals differ.
Variant PortableValue(platform::TObject* source, const TPropInfo& prop)
{
    Variant value = prop.Getter(source);
    if (prop.Kind == TTypeKind::Enumeration && prop.Enum)
        return Variant(prop.Enum->NameOf(static_cast<int>(value.AsInteger())));
    if (prop.Kind == TTypeKind::Set && prop.Enum)
        return Variant(platform::SetToString(*prop.Enum, value.AsSet()));
    return value;
}

} // namespace

void TMPersistent::Assign(const platform::TPersistent* Source)
{
    auto* source = dynamic_cast<const TMPersistent*>(Source);
    if (!source) {
        platform::TPersistent::Assign(Source);
        return;
    }
    if (source == this)
        return;
    // Getters take a mutable object but do not change it.
    auto* from = const_cast<TMPersistent*>(source);
    for (const TPropInfo* prop : source->ClassType().Properties()) {
        // Events name handler methods of a form; they are not option values.
        if (prop->Kind == TTypeKind::Method || !prop->Getter)
            continue;
        const TPropInfo* target = ClassType().FindProperty(prop->Name);
        if (!target || target->ReadOnly() || target->Kind == TTypeKind::Method)
            continue;
        Variant value = PortableValue(from, *prop);
        if (target->Kind == TTypeKind::String && value.GetType() != Variant::Type::String)
            value = Variant(value.AsString());
        platform::SetPropValue(this, *target, value);
    }
}

bool ForceAccentRefresh = false;
TColor CustomAccentColor = 0xC57517;
std::function<void()> OnAccentRefresh;

namespace {

constexpr TColor kDefaultAccent = 0xD77800;
constexpr TColor kNoAccent = 0xD47800;

struct AccentCache {
    TColor system = 0;
    TColor adjusted = 0;
    // Empty until the first refresh (the start of time, as far as the 30 seconds go).
    std::optional<std::chrono::steady_clock::time_point> refreshed;
    AccentColorSource source;
    AccentClock clock;
};

// The desktop's accent colour as the registry store keeps it; nothing when it is not there.
std::optional<std::uint32_t> ReadDwmAccentColor()
{
    try {
        platform::TRegistry registry(platform::KEY_READ);
        registry.SetRootKey(platform::HKEY_CURRENT_USER);
        if (registry.OpenKeyReadOnly("Software\\Microsoft\\Windows\\DWM") &&
            registry.ValueExists("AccentColor"))
            return static_cast<std::uint32_t>(registry.ReadInteger("AccentColor"));
    } catch (const std::exception&) {
        // An unreadable store leaves the default accent colour.
    }
    return std::nullopt;
}

AccentCache& Cache()
{
    static AccentCache cache = [] {
        AccentCache fresh;
        fresh.source = ReadDwmAccentColor;
        return fresh;
    }();
    return cache;
}

std::chrono::steady_clock::time_point Now()
{
    auto& cache = Cache();
    return cache.clock ? cache.clock() : std::chrono::steady_clock::now();
}

} // namespace

void SetAccentColorSource(AccentColorSource source)
{
    Cache().source = source ? std::move(source) : ReadDwmAccentColor;
}
void SetAccentClock(AccentClock clock) { Cache().clock = std::move(clock); }

void ResetAccentCache()
{
    auto& cache = Cache();
    cache.system = cache.adjusted = 0;
    cache.refreshed.reset();
}

int GetColorBrightness(TColor Color, int Scale)
{
    const double r = platform::GetRValue(Color) / 255.0 * Scale;
    const double g = platform::GetGValue(Color) / 255.0 * Scale;
    const double b = platform::GetBValue(Color) / 255.0 * Scale;
    return static_cast<int>((r + g + b) / 3);
}

void RefreshAccentColor()
{
    auto& cache = Cache();
    cache.refreshed = Now();
    cache.system = cache.adjusted = kDefaultAccent;
    if (cache.source) {
        if (std::optional<std::uint32_t> value = cache.source()) {
            // Drops the alpha byte whatever it holds (a remainder by 0xFF000000 kept any
            // alpha other than 0xFF).
            cache.system = cache.adjusted = static_cast<TColor>(*value & 0x00FFFFFFu);
        }
    }
    const int b = GetColorBrightness(cache.system, 255);
    if (b < 110)
        cache.adjusted = ChangeColorLight(cache.system, 110 - b);
    else if (b > 155)
        cache.adjusted = ChangeColorLight(cache.system, 155 - b);
    if (OnAccentRefresh)
        OnAccentRefresh();
}

TColor GetAccentColor(CAccentColor Mode)
{
    auto& cache = Cache();
    bool refresh = ForceAccentRefresh || !cache.refreshed;
    if (!refresh) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(Now() - *cache.refreshed).count();
        refresh = seconds > 30 || seconds < -30;
    }
    if (refresh)
        RefreshAccentColor();
    switch (Mode) {
    case CAccentColor::Accent:
        return cache.system;
    case CAccentColor::AccentAdjust:
        return cache.adjusted;
    case CAccentColor::AccentCustom:
        return CustomAccentColor;
    default:
        return kNoAccent;
    }
}

} // namespace tav

/*
 * Implements the colour property objects of the fluent controls. The plural sets, whose names end
 * in s, hold light and dark variants and stream them by index. The singular sets hold one theme's
 * colours, filled by LoadFrom or LoadColors from a plural set and a dark flag. SetEnabled and the
 * plural setters shown here call NotifyOwner, which re-themes the owning fluent control unless it
 * is still being read from a stream. Assign copies between colour sets by matching property names.
 */
#include "kfx/colors.h"

namespace kfx {

using platform::TClassBuilder;
using platform::TPropInfo;
using platform::TTypeKind;

PLATFORM_DEFINE_CLASS(FXPersistentColor)
PLATFORM_DEFINE_CLASS(FXColorSets)
PLATFORM_DEFINE_CLASS(FXCompleteColorSets)
PLATFORM_DEFINE_CLASS(FXColorSet)
PLATFORM_DEFINE_CLASS(FXCompleteColorSet)
PLATFORM_DEFINE_CLASS(FXColorStateSets)
PLATFORM_DEFINE_CLASS(FXColorStateSet)
PLATFORM_DEFINE_CLASS(FXSingleColorStateSets)
PLATFORM_DEFINE_CLASS(FXSingleColorStateSet)

namespace {

// A TColor property read and written through an index, the way the plural sets stream theirs.
template <class T>
void IndexedColor(TClassBuilder<T>& c, const char* name, int index, TColor (T::*get)(int) const,
                  void (T::*set)(int, TColor))
{
    // Each property gets a getter and a setter lambda that capture their own index. One pair of
    // indexed methods therefore serves every name in a set, and the integer is marked with TColor
    // identifiers.
    c.Integer(
         name, [get, index](T* o) { return (o->*get)(index); },
         [set, index](T* o, std::int32_t v) { (o->*set)(index, v); })
        .Idents("TColor");
}

template <class T> void EnabledProperty(TClassBuilder<T>& c)
{
    // Each set that uses this streams Enabled with false as its default.
    c.Boolean("Enabled", &T::Enabled, &T::SetEnabled).Default(false);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// FXPersistentColor

void FXPersistentColor::SetEnabled(bool Value)
{
    // Setting the same value returns without notifying the owner.
    if (Value == FEnable)
        return;
    FEnable = Value;
    NotifyOwner();
}

void FXPersistentColor::Assign(const platform::TPersistent* Source)
{
    auto* source = dynamic_cast<const FXPersistentColor*>(Source);
    if (!source) {
        platform::TPersistent::Assign(Source);
        return;
    }
    // Self-assignment returns early.
    if (source == this)
        return;
    // Getters take a mutable object but do not change it.
    auto* from = const_cast<FXPersistentColor*>(source);
    // Each readable, non-event property of the source goes to the same-named writable property
    // here. Unlike FXAssignPersistent, the kinds need not match.
    for (const TPropInfo* prop : source->ClassType().Properties()) {
        if (prop->Kind == TTypeKind::Method || !prop->Getter)
            continue;
        const TPropInfo* target = ClassType().FindProperty(prop->Name);
        if (!target || target->ReadOnly() || target->Kind == TTypeKind::Method)
            continue;
        platform::SetPropValue(this, *target, prop->Getter(from));
    }
}

void FXPersistentColor::NotifyOwner()
{
    // With no owner, or an owner that is not an FXControl, there is nothing to notify.
    if (!Owner)
        return;
    auto* control = dynamic_cast<FXControl*>(Owner);
    if (!control)
        return;
    // While the owning component is still being read from a stream, its colours arrive one by one,
    // and no re-theme is done for each of them.
    if (auto* component = dynamic_cast<platform::TComponent*>(Owner))
        if (component->HasState(platform::csReading))
            return;
    // Passing true asks the control to update its children as well.
    control->UpdateTheme(true);
}

// ---------------------------------------------------------------------------------------------
// FXColorSets

void FXColorSets::DefineProperties(TClassBuilder<FXColorSets>& c)
{
    EnabledProperty(c);
    const char* names[] = {"Accent", "LightBackGround", "LightForeGround", "DarkBackGround",
                           "DarkForeGround"};
    // Indices 0 to 4 follow the names: Accent, then the light background and foreground, then the
    // dark background and foreground.
    for (int i = 0; i < 5; ++i)
        IndexedColor(c, names[i], i, &FXColorSets::GetColor, &FXColorSets::SetColor);
}

FXColorSets::FXColorSets(bool FocusControl) : FXColorSets(nullptr, FocusControl) {}

FXColorSets::FXColorSets(platform::TPersistent* AOwner, bool FocusControl)
    : FXPersistentColor(AOwner)
{
    // FocusControl selects other light and dark background values; the accent and both foregrounds
    // are the same either way.
    FColors = {0xD47800, FocusControl ? 0xFBFBFB : 0xF3F3F3, 0x1B1B1A,
               FocusControl ? 0x2B2B2B : 0x202020, 0xFFFFFF};
}

TColor FXColorSets::GetColor(int Index) const
{
    // Any index outside 0..4 reads as 0 instead of failing.
    return Index >= 0 && Index < int(FColors.size()) ? FColors[Index] : 0;
}

void FXColorSets::SetColor(int Index, TColor Value)
{
    // An out-of-range index stores nothing, but the owner is still notified, just as it is for an
    // unchanged value.
    if (Index >= 0 && Index < int(FColors.size()))
        FColors[Index] = Value;
    NotifyOwner();
}

// ---------------------------------------------------------------------------------------------
// FXCompleteColorSets

void FXCompleteColorSets::DefineProperties(TClassBuilder<FXCompleteColorSets>& c)
{
    c.Integer("LightBackGroundInterior", &FXCompleteColorSets::LightBackGroundInterior,
              &FXCompleteColorSets::SetLightBackGroundInterior)
        .Idents("TColor");
    c.Integer("DarkBackGroundInterior", &FXCompleteColorSets::DarkBackGroundInterior,
              &FXCompleteColorSets::SetDarkBackGroundInterior)
        .Idents("TColor");
}

// Complete sets always start from the background values chosen when FocusControl is false.
FXCompleteColorSets::FXCompleteColorSets(platform::TPersistent* AOwner) : FXColorSets(AOwner, false)
{}

void FXCompleteColorSets::SetLightBackGroundInterior(TColor Value)
{
    FLightBackGroundInterior = Value;
    NotifyOwner();
}

void FXCompleteColorSets::SetDarkBackGroundInterior(TColor Value)
{
    FDarkBackGroundInterior = Value;
    NotifyOwner();
}

// ---------------------------------------------------------------------------------------------
// FXColorSet, FXCompleteColorSet

void FXColorSet::DefineProperties(TClassBuilder<FXColorSet>& c)
{
    c.Integer("Accent", &FXColorSet::Accent, &FXColorSet::SetAccent).Idents("TColor");
    c.Integer("BackGround", &FXColorSet::BackGround, &FXColorSet::SetBackGround).Idents("TColor");
    c.Integer("ForeGround", &FXColorSet::ForeGround, &FXColorSet::SetForeGround).Idents("TColor");
}

FXColorSet::FXColorSet(platform::TPersistent* AOwner) : FXPersistentColor(AOwner) {}

FXColorSet::FXColorSet(const FXColorSets* Colors, bool DarkColor)
    : FXColorSet(nullptr, Colors, DarkColor)
{}

FXColorSet::FXColorSet(platform::TPersistent* AOwner, const FXColorSets* Colors, bool DarkColor)
    : FXPersistentColor(AOwner)
{
    // Colors must not be null, because LoadFrom reads from it without a check.
    FXColorSet::LoadFrom(Colors, DarkColor);
}

void FXColorSet::LoadFrom(const FXColorSets* Colors, bool DarkColor)
{
    FAccent = Colors->Accent();
    // DarkColor chooses between the dark and the light pair; the accent is shared by both themes.
    FBackGround = DarkColor ? Colors->DarkBackGround() : Colors->LightBackGround();
    FForeground = DarkColor ? Colors->DarkForeGround() : Colors->LightForeGround();
}

void FXCompleteColorSet::DefineProperties(TClassBuilder<FXCompleteColorSet>& c)
{
    c.Integer("BackGroundInterior", &FXCompleteColorSet::BackGroundInterior,
              &FXCompleteColorSet::SetBackGroundInterior)
        .Idents("TColor");
}

FXCompleteColorSet::FXCompleteColorSet(const FXColorSets* Colors, bool DarkColor)
{
    FXCompleteColorSet::LoadFrom(Colors, DarkColor);
}

void FXCompleteColorSet::LoadFrom(const FXColorSets* Colors, bool DarkColor)
{
    FXColorSet::LoadFrom(Colors, DarkColor);
    // The interior colour is loaded only when the source really is a complete set. From a plain
    // FXColorSets it keeps its previous value.
    if (auto* complete = dynamic_cast<const FXCompleteColorSets*>(Colors))
        FBackGroundInterior =
            DarkColor ? complete->DarkBackGroundInterior() : complete->LightBackGroundInterior();
}

// ---------------------------------------------------------------------------------------------
// FXColorStateSets, FXColorStateSet

void FXColorStateSets::DefineProperties(TClassBuilder<FXColorStateSets>& c)
{
    EnabledProperty(c);
    c.Integer("Accent", &FXColorStateSets::Accent, &FXColorStateSets::SetAccent).Idents("TColor");
    const char* names[] = {"LightBackgroundNone", "LightBackgroundHover", "LightBackgroundPress",
                           "LightForeGroundNone", "LightForeGroundHover", "LightForeGroundPress",
                           "DarkBackGroundNone",  "DarkBackGroundHover",  "DarkBackGroundPress",
                           "DarkForeGroundNone",  "DarkForeGroundHover",  "DarkForeGroundPress"};
    // The twelve indices hold three states each for light background, light foreground, dark
    // background and dark foreground, in that order, which is the layout GetColor relies on.
    for (int i = 0; i < 12; ++i)
        IndexedColor(c, names[i], i, &FXColorStateSets::GetColorIndex,
                     &FXColorStateSets::SetColorIndex);
}

FXColorStateSets::FXColorStateSets()
{
    FColors = {0x8B8B8B, 0x9F9F9F, 0x757575, 0x1B1B1B, 0x1B1B1B, 0x878787,
               0xA29F9D, 0xB7B5B3, 0x8D8987, 0xFFFFFF, 0xFFFFFF, 0xCECECE};
}

FXColorStateSets::FXColorStateSets(platform::TPersistent* AOwner) : FXPersistentColor(AOwner)
{
    FAccent = 0;
}

TColor FXColorStateSets::GetColorIndex(int Index) const
{
    return Index >= 0 && Index < int(FColors.size()) ? FColors[Index] : 0;
}

void FXColorStateSets::SetColorIndex(int Index, TColor Value)
{
    // The owner is notified on every call, even when nothing was stored.
    if (Index >= 0 && Index < int(FColors.size()) && FColors[Index] != Value)
        FColors[Index] = Value;
    NotifyOwner();
}

TColor FXColorStateSets::GetColor(bool DarkTheme, bool Foreground, FXControlState State) const
{
    // The index is the state's value, plus 3 for foreground, plus 6 for dark. There is no bounds
    // check, so the state value must be 0, 1 or 2. For example state 1, foreground, dark gives 1 +
    // 3 + 6 = 10, which is DarkForeGroundHover among the streamed names.
    return FColors[int(State) + (Foreground ? 3 : 0) + (DarkTheme ? 6 : 0)];
}

void FXColorStateSet::DefineProperties(TClassBuilder<FXColorStateSet>& c)
{
    EnabledProperty(c);
    c.Integer("Accent", &FXColorStateSet::Accent, &FXColorStateSet::SetAccent).Idents("TColor");
    const char* names[] = {"BackgroundNone", "BackgroundHover", "BackgroundPress",
                           "ForeGroundNone", "ForeGroundHover", "ForeGroundPress"};
    for (int i = 0; i < 6; ++i)
        IndexedColor(c, names[i], i, &FXColorStateSet::Color, &FXColorStateSet::SetColor);
}

FXColorStateSet::FXColorStateSet(const FXColorStateSets* AFrom, bool DarkColor)
{
    LoadFrom(AFrom, DarkColor);
}

void FXColorStateSet::LoadFrom(const FXColorStateSets* AFrom, bool DarkColor)
{
    FAccent = AFrom->Accent();
    // A dark copy takes indices 6 to 11 of the plural set and a light copy takes 0 to 5, keeping
    // the background-then-foreground order.
    for (int i = 0; i < 6; ++i)
        FColors[i] = AFrom->GetColorIndex(i + (DarkColor ? 6 : 0));
}

TColor FXColorStateSet::GetColor(bool Foreground, FXControlState State) const
{
    // This uses the same layout without the theme offset: state value 2 for the foreground gives
    // index 5, ForeGroundPress.
    return FColors[int(State) + (Foreground ? 3 : 0)];
}

// ---------------------------------------------------------------------------------------------
// FXSingleColorStateSets, FXSingleColorStateSet

void FXSingleColorStateSets::DefineProperties(TClassBuilder<FXSingleColorStateSets>& c)
{
    EnabledProperty(c);
    c.Integer("Accent", &FXSingleColorStateSets::Accent, &FXSingleColorStateSets::SetAccent)
        .Idents("TColor");
    const char* names[] = {"LightNone", "LightHover", "LightPress",
                           "DarkNone",  "DarkHover",  "DarkPress"};
    // Indices 0 to 2 are the light None, Hover and Press colours, and 3 to 5 are the dark ones.
    for (int i = 0; i < 6; ++i)
        IndexedColor(c, names[i], i, &FXSingleColorStateSets::GetColorIndex,
                     &FXSingleColorStateSets::SetColorIndex);
}

FXSingleColorStateSets::FXSingleColorStateSets()
{
    FColors = {0x8B8B8B, 0x9F9F9F, 0x757575, 0xA29F9D, 0xB7B5B3, 0x8D8987};
}

FXSingleColorStateSets::FXSingleColorStateSets(platform::TPersistent* AOwner)
    : FXPersistentColor(AOwner)
{
    FAccent = 0;
}

TColor FXSingleColorStateSets::GetColorIndex(int Index) const
{
    return Index >= 0 && Index < int(FColors.size()) ? FColors[Index] : 0;
}

void FXSingleColorStateSets::SetColorIndex(int Index, TColor Value)
{
    // As with the other plural sets, the owner is notified even when no colour was stored.
    if (Index >= 0 && Index < int(FColors.size()) && FColors[Index] != Value)
        FColors[Index] = Value;
    NotifyOwner();
}

TColor FXSingleColorStateSets::GetColor(bool DarkTheme, FXControlState State) const
{
    // The index is the state value s, plus 3 for the dark theme, so s must be 0, 1 or 2. For
    // example s = 2 in the dark theme reads index 5, DarkPress.
    return FColors[int(State) + (DarkTheme ? 3 : 0)];
}

void FXSingleColorStateSet::DefineProperties(TClassBuilder<FXSingleColorStateSet>& c)
{
    EnabledProperty(c);
    c.Integer("Accent", &FXSingleColorStateSet::Accent, &FXSingleColorStateSet::SetAccent)
        .Idents("TColor");
    c.Integer("None", &FXSingleColorStateSet::None, &FXSingleColorStateSet::SetNone)
        .Idents("TColor");
    c.Integer("Hover", &FXSingleColorStateSet::Hover, &FXSingleColorStateSet::SetHover)
        .Idents("TColor");
    c.Integer("Press", &FXSingleColorStateSet::Press, &FXSingleColorStateSet::SetPress)
        .Idents("TColor");
}

FXSingleColorStateSet::FXSingleColorStateSet(TColor ANone, TColor AHover, TColor APress)
{
    LoadColors(ANone, AHover, APress);
}

FXSingleColorStateSet::FXSingleColorStateSet(const FXSingleColorStateSets* Colors, bool DarkTheme)
{
    LoadColors(Colors, DarkTheme);
}

void FXSingleColorStateSet::LoadColors(TColor ANone, TColor AHover, TColor APress)
{
    FNone = ANone;
    FHover = AHover;
    FPress = APress;
}

void FXSingleColorStateSet::LoadColors(const FXSingleColorStateSets* Colors, bool DarkTheme)
{
    // Each of the three states is read through GetColor, so the theme offset is applied there, and
    // the set itself keeps no dark flag.
    LoadColors(Colors->GetColor(DarkTheme, FXControlState::None),
               Colors->GetColor(DarkTheme, FXControlState::Hover),
               Colors->GetColor(DarkTheme, FXControlState::Press));
}

TColor FXSingleColorStateSet::GetColor(FXControlState AState) const
{
    // Any state other than Hover or Press, None included, yields the None colour.
    switch (AState) {
    case FXControlState::Hover:
        return FHover;
    case FXControlState::Press:
        return FPress;
    default:
        return FNone;
    }
}

void FXSingleColorStateSet::CopyFrom(const FXSingleColorStateSet* FromSet)
{
    // The accent and the three state colours are copied; Enabled keeps its current value.
    FAccent = FromSet->FAccent;
    LoadColors(FromSet->FNone, FromSet->FHover, FromSet->FPress);
}

} // namespace kfx

#pragma once

// The colour sets. The plural classes ("Sets") hold a light and a dark variant and are what a
// user edits on a control (streamed as CustomColors, CustomButtonColors, ...); the singular
// classes hold the colours resolved for one theme and are what a control draws with. Property
// names keep their historical capitalisation (LightForeGround, LightBackgroundNone,
// DarkBackGroundNone): form files store them so.
//
// Writing a plural set's colours tells its owner (a fluent control) to update, except while the
// owner is being read from a form file.

#include <array>

#include "kfx/linker.h"
#include "kfx/types.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace kfx {

class FXPersistentColor : public platform::TPersistent {
    PLATFORM_CLASS(FXPersistentColor, platform::TPersistent)
public:
    explicit FXPersistentColor(platform::TPersistent* AOwner = nullptr) : Owner(AOwner) {}

    platform::TPersistent* GetOwner() const override { return Owner; }

    bool Enabled() const { return FEnable; }
    // Stores and notifies only a change.
    void SetEnabled(bool Value);

    // Every streamed property of an FXPersistentColor Source whose name this set also has is
    // written here through its setter; any other Source is refused.
    void Assign(const platform::TPersistent* Source) override;

    // The owner's UpdateTheme(True), when it is a fluent control not being read from a form.
    void NotifyOwner();

    platform::TPersistent* Owner; // not owned

protected:
    bool FEnable = false;
};

class FXColorSets : public FXPersistentColor {
    PLATFORM_CLASS(FXColorSets, FXPersistentColor)
public:
    static void DefineProperties(platform::TClassBuilder<FXColorSets>& c);

    // FocusControl picks the lighter backgrounds of surfaces that sit on a background.
    explicit FXColorSets(bool FocusControl = false);
    FXColorSets(platform::TPersistent* AOwner, bool FocusControl = false);

    // Index 0 Accent, 1 LightBackGround, 2 LightForeGround, 3 DarkBackGround, 4 DarkForeGround.
    TColor GetColor(int Index) const;
    // Stores (even the same value) and notifies; an index out of range only notifies.
    void SetColor(int Index, TColor Value);

    TColor Accent() const { return GetColor(0); }
    TColor LightBackGround() const { return GetColor(1); }
    TColor LightForeGround() const { return GetColor(2); }
    TColor DarkBackGround() const { return GetColor(3); }
    TColor DarkForeGround() const { return GetColor(4); }

protected:
    // FAccent, FLightBackGround, FLightForeground, FDarkBackGround, FDarkForeground
    std::array<TColor, 5> FColors{};
};

class FXCompleteColorSets : public FXColorSets {
    PLATFORM_CLASS(FXCompleteColorSets, FXColorSets)
public:
    static void DefineProperties(platform::TClassBuilder<FXCompleteColorSets>& c);

    explicit FXCompleteColorSets(platform::TPersistent* AOwner = nullptr);

    TColor LightBackGroundInterior() const { return FLightBackGroundInterior; }
    void SetLightBackGroundInterior(TColor Value);
    TColor DarkBackGroundInterior() const { return FDarkBackGroundInterior; }
    void SetDarkBackGroundInterior(TColor Value);

private:
    TColor FLightBackGroundInterior = 0xFBFBFB;
    TColor FDarkBackGroundInterior = 0x2B2B2B;
};

class FXColorSet : public FXPersistentColor {
    PLATFORM_CLASS(FXColorSet, FXPersistentColor)
public:
    static void DefineProperties(platform::TClassBuilder<FXColorSet>& c);

    explicit FXColorSet(platform::TPersistent* AOwner = nullptr);
    FXColorSet(const FXColorSets* Colors, bool DarkColor);
    FXColorSet(platform::TPersistent* AOwner, const FXColorSets* Colors, bool DarkColor);

    // Accent, then the background and foreground of the chosen theme.
    virtual void LoadFrom(const FXColorSets* Colors, bool DarkColor);

    TColor Accent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }
    TColor BackGround() const { return FBackGround; }
    void SetBackGround(TColor Value) { FBackGround = Value; }
    TColor ForeGround() const { return FForeground; }
    void SetForeGround(TColor Value) { FForeground = Value; }

protected:
    TColor FAccent = 0xD47800;
    TColor FBackGround = 0;
    TColor FForeground = 0;
};

class FXCompleteColorSet : public FXColorSet {
    PLATFORM_CLASS(FXCompleteColorSet, FXColorSet)
public:
    static void DefineProperties(platform::TClassBuilder<FXCompleteColorSet>& c);

    explicit FXCompleteColorSet(platform::TPersistent* AOwner = nullptr) : FXColorSet(AOwner) {}
    FXCompleteColorSet(const FXColorSets* Colors, bool DarkColor);

    // As FXColorSet; the interior background too when Colors is a complete set (otherwise it
    // stays as it was).
    void LoadFrom(const FXColorSets* Colors, bool DarkColor) override;

    TColor BackGroundInterior() const { return FBackGroundInterior; }
    void SetBackGroundInterior(TColor Value) { FBackGroundInterior = Value; }

private:
    TColor FBackGroundInterior = 0;
};

class FXColorStateSets : public FXPersistentColor {
    PLATFORM_CLASS(FXColorStateSets, FXPersistentColor)
public:
    static void DefineProperties(platform::TClassBuilder<FXColorStateSets>& c);

    // With the default grey state colours.
    FXColorStateSets();
    // Only the owner: every colour black until streamed or set.
    explicit FXColorStateSets(platform::TPersistent* AOwner);

    // Index 0..11: light background None/Hover/Press, light foreground None/Hover/Press, then
    // the same six for dark.
    TColor GetColorIndex(int Index) const;
    // Stores only a different value, notifies always; out of range only notifies.
    void SetColorIndex(int Index, TColor Value);
    TColor GetColor(bool DarkTheme, bool Foreground, FXControlState State) const;

    TColor Accent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }

private:
    TColor FAccent = 0xD47800;
    std::array<TColor, 12> FColors{};
};

class FXColorStateSet : public FXPersistentColor {
    PLATFORM_CLASS(FXColorStateSet, FXPersistentColor)
public:
    static void DefineProperties(platform::TClassBuilder<FXColorStateSet>& c);

    FXColorStateSet() = default;
    FXColorStateSet(const FXColorStateSets* AFrom, bool DarkColor);

    // Accent and the six colours of the chosen theme.
    void LoadFrom(const FXColorStateSets* AFrom, bool DarkColor);
    TColor GetColor(bool Foreground, FXControlState State) const;

    TColor Accent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }
    // Index 0..5: background None/Hover/Press, foreground None/Hover/Press.
    TColor Color(int Index) const { return FColors[Index]; }
    void SetColor(int Index, TColor Value) { FColors[Index] = Value; }

private:
    TColor FAccent = 0;
    std::array<TColor, 6> FColors{};
};

class FXSingleColorStateSets : public FXPersistentColor {
    PLATFORM_CLASS(FXSingleColorStateSets, FXPersistentColor)
public:
    static void DefineProperties(platform::TClassBuilder<FXSingleColorStateSets>& c);

    FXSingleColorStateSets();
    explicit FXSingleColorStateSets(platform::TPersistent* AOwner);

    // Index 0..5: LightNone, LightHover, LightPress, DarkNone, DarkHover, DarkPress.
    TColor GetColorIndex(int Index) const;
    void SetColorIndex(int Index, TColor Value);
    TColor GetColor(bool DarkTheme, FXControlState State) const;

    TColor Accent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }

private:
    TColor FAccent = 0xD47800;
    std::array<TColor, 6> FColors{};
};

class FXSingleColorStateSet : public FXPersistentColor {
    PLATFORM_CLASS(FXSingleColorStateSet, FXPersistentColor)
public:
    static void DefineProperties(platform::TClassBuilder<FXSingleColorStateSet>& c);

    FXSingleColorStateSet() = default;
    FXSingleColorStateSet(TColor ANone, TColor AHover, TColor APress);
    FXSingleColorStateSet(const FXSingleColorStateSets* Colors, bool DarkTheme);

    void LoadColors(TColor ANone, TColor AHover, TColor APress);
    void LoadColors(const FXSingleColorStateSets* Colors, bool DarkTheme);
    TColor GetColor(FXControlState AState) const;
    // Accent and the three colours.
    void CopyFrom(const FXSingleColorStateSet* FromSet);

    TColor Accent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }
    TColor None() const { return FNone; }
    void SetNone(TColor Value) { FNone = Value; }
    TColor Hover() const { return FHover; }
    void SetHover(TColor Value) { FHover = Value; }
    TColor Press() const { return FPress; }
    void SetPress(TColor Value) { FPress = Value; }

private:
    TColor FAccent = 0;
    TColor FNone = 0;
    TColor FHover = 0;
    TColor FPress = 0;
};

} // namespace kfx

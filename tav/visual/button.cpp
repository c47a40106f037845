/*
 * Implements a custom-painted button control whose look comes from option objects the button owns:
 * colours per state, text colours, gradient, underline, pen, animations, presets and font
 * auto-size. Mouse, keyboard and focus events all go through ChangeState, which records the
 * previous state, starts the fade timer and repaints. Each timer tick advances TimeProg, and the
 * paint colours come from GetFadeColor and GetTextFadeColor, which blend between the previous and
 * the current state. Presets write whole looks into the option objects at once. While a non-None
 * accent colour is set, ApplyAccentColor drives the background colours instead of the preset, and
 * every Invalidate re-applies the global preset and the accent colour.
 */
#include "tav/visual/button.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/core/clock.h"
#include "platform/gfx/color.h"
#include "platform/ui/forms.h"
#include "platform/ui/keys.h"
#include "tav/color_utils.h"
#include "tav/gdi.h"
#include "tav/graphics.h"
#include "tav/visual/cp_shared_lib.h"

namespace tav {

using namespace platform;

PLATFORM_DEFINE_CLASS(CButtonPresets)
PLATFORM_DEFINE_CLASS(CButtonUnderLine)
PLATFORM_DEFINE_CLASS(CButtonColors)
PLATFORM_DEFINE_CLASS(CButtonGradientSet)
PLATFORM_DEFINE_CLASS(CButtonFontAutoSize)
PLATFORM_DEFINE_CLASS(CButtonAnimations)
PLATFORM_DEFINE_CLASS(CButtonPen)
PLATFORM_DEFINE_CLASS(CButton)

bool GlobalPresetSync = false;
// When GlobalPresetSync is true, ApplyGlobalPreset copies this kind into every button whose preset
// does not set IgnoreGlobalSync.
CButtonPreset GlobalPresetKind = cbprFluent;
// This is copied into synced buttons' presets by ApplyGlobalPreset, and into p.Color whenever a
// preset of kind cbprGlobalApplyColor is applied.
TColor GlobalPresetColor = 0xFF0000;

namespace {

// Nearest integer, halves to even.
int RoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

// Size, style and name are always set together, so a preset or the constructor replaces the whole
// font look in one call.
void SetFontLook(TFont& font, int size, TFontStyles style, const std::string& name)
{
    font.SetSize(size);
    font.SetStyle(style);
    font.SetName(name);
}

} // namespace

// Returns the UTF-8 text shown for a built-in icon. cicNone and cicSegoeFluent both return empty
// text.
std::string ButtonIconGlyph(CButtonIcon Icon)
{
    switch (Icon) {
    case cicNone:
    case cicSegoeFluent:
        return "";
    case cicYes:
        return "\u2714";
    case cicNo:
        return "\u274C";
    case cicTrueYes:
        return "\u2705";
    case cicNoAllow:
        return "\U0001F6AB";
    case cicQuestion:
        return "\u2754 ";
    case cicWarning:
        return "\u26A0";
    case cicStart:
        return "\u27A4";
    case cicNext:
        return "\u1405";
    case cicBack:
        return "\u140A";
    case cicUp:
        return "\u1403";
    case cicDown:
        return "\u1401";
    case cicArrow:
        return "\u279C";
    case cicEnter:
        return "\u27A5";
    case cicRetry:
        return "\U0001F501";
    case cicDownload:
        return "\u25BC ";
    case cicUpload:
        return "\u25B2";
    case cicSearch:
        return "\U0001F50E";
    case cicSearchL:
        return "\U0001F50D";
    }
    // Reached only for values outside the enumerators listed above.
    return "";
}

// ---------------------------------------------------------------------------------------------
// Option objects

void CButtonPresets::DefineProperties(TClassBuilder<CButtonPresets>& c)
{
    // Each DefineProperties registers streamed properties as getter/setter pairs, and
    // Idents("TColor") marks a value as a colour. Here the fields are written directly, so
    // changing a preset property applies nothing until ApplyPreset runs.
    c.Integer("Color", &CButtonPresets::Color, &CButtonPresets::Color).Idents("TColor");
    c.Enum("Kind", &CButtonPresets::Kind, &CButtonPresets::Kind);
    c.Boolean("PenColorAuto", &CButtonPresets::PenColorAuto, &CButtonPresets::PenColorAuto);
    c.Boolean("ApplyOnce", &CButtonPresets::ApplyOnce, &CButtonPresets::ApplyOnce);
    c.Boolean("IgnoreGlobalSync", &CButtonPresets::IgnoreGlobalSync,
              &CButtonPresets::IgnoreGlobalSync);
}

void CButtonUnderLine::DefineProperties(TClassBuilder<CButtonUnderLine>& c)
{
    // Unlike the plain option objects, the underline uses setters that repaint the owning button
    // on each change.
    c.Integer("UnderLineThicknes", &CButtonUnderLine::UnderLineThicknes,
              &CButtonUnderLine::SetUnderLineThicknes);
    c.Boolean("Enable", &CButtonUnderLine::Enable, &CButtonUnderLine::SetEnable);
    c.Boolean("UnderLineRound", &CButtonUnderLine::UnderLineRound,
              &CButtonUnderLine::SetUnderLineRound);
}

void CButtonUnderLine::Repaint()
{
    // Repaints only when the owner is a CButton; any other owner, or none, leaves the change
    // unpainted.
    if (auto* button = dynamic_cast<CButton*>(Owner()))
        button->Paint();
}

void CButtonUnderLine::SetUnderLineThicknes(int v)
{
    FThickness = v;
    Repaint();
}

void CButtonUnderLine::SetEnable(bool v)
{
    FEnable = v;
    Repaint();
}

void CButtonUnderLine::SetUnderLineRound(bool v)
{
    FRound = v;
    Repaint();
}

void CButtonColors::DefineProperties(TClassBuilder<CButtonColors>& c)
{
    c.Integer("Enter", &CButtonColors::Enter, &CButtonColors::Enter).Idents("TColor");
    c.Integer("Leave", &CButtonColors::Leave, &CButtonColors::Leave).Idents("TColor");
    c.Integer("Down", &CButtonColors::Down, &CButtonColors::Down).Idents("TColor");
    c.Integer("BLine", &CButtonColors::BLine, &CButtonColors::BLine).Idents("TColor");
}

void CButtonGradientSet::DefineProperties(TClassBuilder<CButtonGradientSet>& c)
{
    c.Integer("Enter", &CButtonGradientSet::Enter, &CButtonGradientSet::Enter).Idents("TColor");
    c.Integer("Leave", &CButtonGradientSet::Leave, &CButtonGradientSet::Leave).Idents("TColor");
    c.Integer("Down", &CButtonGradientSet::Down, &CButtonGradientSet::Down).Idents("TColor");
    c.Boolean("Enabled", &CButtonGradientSet::Enabled, &CButtonGradientSet::Enabled);
}

void CButtonFontAutoSize::DefineProperties(TClassBuilder<CButtonFontAutoSize>& c)
{
    c.Boolean("Enabled", &CButtonFontAutoSize::Enabled, &CButtonFontAutoSize::Enabled);
    c.Integer("Max", &CButtonFontAutoSize::Max, &CButtonFontAutoSize::Max);
    c.Integer("Min", &CButtonFontAutoSize::Min, &CButtonFontAutoSize::Min);
}

void CButtonAnimations::DefineProperties(TClassBuilder<CButtonAnimations>& c)
{
    // PressAnimation alone goes through a setter; the other animation fields are written directly.
    c.Boolean("PressAnimation", &CButtonAnimations::PressAnimation,
              &CButtonAnimations::SetPressAnimation);
    c.Boolean("FadeAnimation", &CButtonAnimations::FadeAnimation,
              &CButtonAnimations::FadeAnimation);
    c.Integer("PADelay", &CButtonAnimations::PADelay, &CButtonAnimations::PADelay);
    c.Integer("PAShrinkAmount", &CButtonAnimations::PAShrinkAmount,
              &CButtonAnimations::PAShrinkAmount);
    c.Integer("FASpeed", &CButtonAnimations::FASpeed, &CButtonAnimations::FASpeed);
    c.Enum("PAAnimateEngine", &CButtonAnimations::PAAnimateEngine,
           &CButtonAnimations::PAAnimateEngine);
}

void CButtonPen::DefineProperties(TClassBuilder<CButtonPen>& c)
{
    c.Integer("Color", &CButtonPen::Color, &CButtonPen::Color).Idents("TColor");
    c.Integer("Width", &CButtonPen::Width, &CButtonPen::Width);
    c.Boolean("EnableAlternativeColors", &CButtonPen::EnableAlternativeColors,
              &CButtonPen::EnableAlternativeColors);
    c.Boolean("FormSyncedColor", &CButtonPen::FormSyncedColor, &CButtonPen::FormSyncedColor);
    c.Integer("AltPressColor", &CButtonPen::AltPressColor, &CButtonPen::AltPressColor)
        .Idents("TColor");
    c.Integer("AltHoverColor", &CButtonPen::AltHoverColor, &CButtonPen::AltHoverColor)
        .Idents("TColor");
    c.Boolean("GlobalPresetExcept", &CButtonPen::GlobalPresetExcept,
              &CButtonPen::GlobalPresetExcept);
}

// ---------------------------------------------------------------------------------------------
// CButton: creation and properties

CButton::CButton(TComponent* AOwner) : TCustomControl(AOwner)
{
    // csOpaque is set on the control style before any option object exists.
    FControlStyle.Include(csOpaque);
    FAlign = taCenter;
    SetTabStop(true);
    FEnableCaption = true;

    FPreset = std::make_unique<CButtonPresets>(this);
    FUnderLine = std::make_unique<CButtonUnderLine>(this);
    FColors = std::make_unique<CButtonColors>(this);
    // These four defaults are overwritten at ApplyAccentColor below, because FAccent starts as
    // AccentAdjust, not None.
    FColors->Enter = 0xD7821A;
    FColors->Leave = 0xC57517;
    FColors->Down = 0x8E5611;
    FColors->BLine = 0x8E5611;
    FTextColors = std::make_unique<CButtonColors>(this);
    FTextColors->Enter = 0xFFFFFF;
    FTextColors->Leave = 0xFFFFFF;
    FTextColors->Down = 0xFFFFFF;
    FTextColors->BLine = 0;
    FGradientSet = std::make_unique<CButtonGradientSet>(this);
    FFontAutoSize = std::make_unique<CButtonFontAutoSize>(this);
    // This is the only option object created without the button as its argument.
    FAnimations = std::make_unique<CButtonAnimations>();
    FPen = std::make_unique<CButtonPen>(this);

    // A 1 ms timer that stays disabled until StartFade; each tick calls FadeTimer.
    FFadeAnim = new TTimer(this);
    FFadeAnim->SetInterval(1);
    FFadeAnim->SetEnabled(false);
    FFadeAnim->OnTimer = [this](TObject* sender) { FadeTimer(sender); };

    SetParentFont(false);
    SetFontLook(*Font(), 12, platform::TFontStyles{}, "Segoe UI Semibold");
    Font()->SetColor(0xD7821A);
    FSubTextFont = std::make_unique<TStreamedFont>(this);
    SetFontLook(*FSubTextFont, 10, platform::TFontStyles{}, "Segoe UI");
    FSubTextFont->SetColor(0xD7821A);

    FTxtWSpace = 10;
    FCIcon = cicNone;
    FBitmap = std::make_unique<TStreamedPicture>(this);
    // Any change to the picture invalidates the button, which through the Invalidate override also
    // re-applies the global preset and the accent colour.
    FBitmap->OnChange = [this](void*) { Invalidate(); };
    FMBTColor = 0xFFFFFF;
    FAccent = CAccentColor::AccentAdjust;
    // Derives Leave, Enter, Down and BLine from the accent colour, replacing the values set above.
    ApplyAccentColor();
    // Keeps the current position and sets the default size of 110 by 40.
    SetBounds(Left(), Top(), 110, 40);
    FText = "Click me";
    FState = mbsLeave;
    FSegoeMetro = false;
    FSegoeIcon = "\uE734";
    FImageLayout = cpLeft;
    // Fading is on by default, so the first state change after the button is shown starts the
    // timer.
    FAnimations->FadeAnimation = true;
    FPen->Width = 0;
    FTransparent = true;
    FRoundAmount = 10;
}

CButton::~CButton()
{
    // Set first, so an Invalidate during destruction returns before reapplying presets or
    // painting.
    FIsDestroy = true;
    // Stops the fade timer so FadeTimer is not called on a button being destroyed.
    if (FFadeAnim)
        FFadeAnim->SetEnabled(false);
}

void CButton::DefineProperties(TClassBuilder<CButton>& c)
{
    // The defaults registered here match the constructor's values where the constructor sets them,
    // such as "Click me", 10 and taCenter.
    c.String("Text", &CButton::Text, &CButton::SetText).Default(std::string("Click me"));
    c.String("SubText", &CButton::SubText, &CButton::SetSubText)
        .Default(std::string("Hello World!"));
    c.Boolean("SubTextEnabled", &CButton::SubTextEnabled, &CButton::SetSubTextEnabled)
        .Default(false);
    c.Boolean("ShowCaption", &CButton::ShowCaption, &CButton::SetShowCaption).Default(true);
    c.Class("SubTextFont", &CButton::SubTextFont, &CButton::SetSubTextFont);
    c.Class("FontAutoSize", &CButton::FontAutoSize, &CButton::SetFontAutoSize);
    c.Enum("Allignment", &CButton::Allignment, &CButton::SetAllignment).Default(taCenter);
    c.Integer("TextWallSpacing", &CButton::TextWallSpacing, &CButton::SetTextWallSpacing)
        .Default(10);
    c.Enum("ButtonIcon", &CButton::ButtonIcon, &CButton::SetButtonIcon).Default(cicNone);
    c.String("BSegoeIcon", &CButton::BSegoeIcon, &CButton::SetBSegoeIcon)
        .Default(std::string("\uE734"));
    c.Boolean("BSegoeMetro", &CButton::BSegoeMetro, &CButton::SetBSegoeMetro).Default(false);
    c.Class("BPicture", &CButton::BPicture, &CButton::SetBPicture);
    c.Enum("BImageLayout", &CButton::BImageLayout, &CButton::SetBImageLayout).Default(cpLeft);
    c.Integer("BmpTransparentColor", &CButton::BmpTransparentColor,
              &CButton::SetBmpTransparentColor)
        .Idents("TColor")
        .Default(0xFFFFFF);
    c.Boolean("BmpCustomTrColor", &CButton::BmpCustomTrColor, &CButton::SetBmpCustomTrColor)
        .Default(false);
    c.Boolean("AutoExtendImage", &CButton::AutoExtendImage, &CButton::SetAutoExtendImage)
        .Default(false);
    c.Enum("UseAccentColor", &CButton::UseAccentColor, &CButton::SetUseAccentColor)
        .Default(CAccentColor::AccentAdjust);
    c.Class("GradientOptions", &CButton::GradientOptions, &CButton::SetGradientOptions);
    c.Boolean("RoundTransparent", &CButton::RoundTransparent, &CButton::SetRoundTransparent)
        .Default(true);
    c.Integer("RoundAmount", &CButton::RoundAmount, &CButton::SetRoundAmount).Default(10);
    c.Enum("State", &CButton::State, &CButton::SetState).Default(mbsLeave);
    c.Boolean("FlatButton", &CButton::FlatButton, &CButton::SetFlatButton).Default(false);
    c.Boolean("FlatComplete", &CButton::FlatComplete, &CButton::SetFlatComplete).Default(false);
    c.Class("Colors", &CButton::Colors, &CButton::SetColors);
    c.Class("TextColors", &CButton::TextColors, &CButton::SetTextColors);
    c.Class("UnderLine", &CButton::UnderLine, &CButton::SetUnderLine);
    c.Class("Pen", &CButton::Pen, &CButton::SetPen);
    c.Class("Animations", &CButton::Animations, &CButton::SetAnimations);
    c.Class("Preset", &CButton::Preset, &CButton::SetPreset);
    c.Integer("ModalResult", &CButton::ModalResult, &CButton::SetModalResult).Default(0);
    c.Boolean("Default", &CButton::Default, &CButton::SetDefault).Default(false);
    c.Boolean("Cancel", &CButton::Cancel, &CButton::SetCancel).Default(false);
    c.Set("ControlStyle", &CButton::ButtonControlStyle, &CButton::SetButtonControlStyle);
    c.Event("OnStateChange", &CButton::OnStateChange);
    // Author, Site and Version have getters only, so they stream out but cannot be set.
    c.String("Author", &CButton::Author);
    c.String("Site", &CButton::Site);
    c.String("Version", &CButton::Version);
    c.Boolean("TabStop", &CButton::TabStop, &CButton::SetTabStop).Default(true);
}

void CButton::SetText(const std::string& v) { Store(FText, v); }
void CButton::SetSubText(const std::string& v) { Store(FSubText, v); }
void CButton::SetSubTextEnabled(bool v) { Store(FEnableSubText, v); }
void CButton::SetShowCaption(bool v) { Store(FEnableCaption, v); }
void CButton::SetAllignment(TAlignment v) { Store(FAlign, v); }
void CButton::SetTextWallSpacing(int v) { Store(FTxtWSpace, v); }
void CButton::SetButtonIcon(CButtonIcon v) { Store(FCIcon, v); }
void CButton::SetBSegoeIcon(const std::string& v) { Store(FSegoeIcon, v); }
void CButton::SetBSegoeMetro(bool v) { Store(FSegoeMetro, v); }
void CButton::SetBImageLayout(CPosition v) { Store(FImageLayout, v); }
void CButton::SetBmpTransparentColor(TColor v) { Store(FMBTColor, v); }
void CButton::SetBmpCustomTrColor(bool v) { Store(FCustTColor, v); }
void CButton::SetAutoExtendImage(bool v) { Store(FAutoExtendImage, v); }
void CButton::SetRoundTransparent(bool v) { Store(FTransparent, v); }
void CButton::SetRoundAmount(int v) { Store(FRoundAmount, v); }
void CButton::SetFlatButton(bool v) { Store(FFlatBT, v); }
void CButton::SetModalResult(int v) { Store(FModalResult, v); }
void CButton::SetButtonControlStyle(TControlStyle v) { Store(FControlStyle_, v); }

void CButton::SetFlatComplete(bool v)
{
    // A complete flat look also turns the underline off, through its setter, which repaints as
    // well.
    FFlatComplete = v;
    if (v)
        FUnderLine->SetEnable(false);
    Paint();
}

void CButton::SetSubTextFont(TStreamedFont* v)
{
    // Null leaves the current font unchanged; otherwise the values are copied into the button's
    // own font object.
    if (v)
        FSubTextFont->Assign(v);
    Paint();
}

void CButton::SetFontAutoSize(CButtonFontAutoSize* v)
{
    // Copies values only; this is the one option setter that does not repaint.
    if (v && v != FFontAutoSize.get())
        FFontAutoSize->Assign(v);
}

void CButton::SetBPicture(TStreamedPicture* v)
{
    // The TPicture part is assigned, and a null argument assigns an empty picture, which clears
    // the image.
    if (v != FBitmap.get())
        FBitmap->TPicture::Assign(v ? static_cast<const TPicture&>(*v) : TPicture());
    Invalidate();
}

void CButton::SetUseAccentColor(CAccentColor v)
{
    FAccent = v;
    // Switching to None keeps whatever colours the accent last set, until a preset or an explicit
    // value changes them.
    if (v != CAccentColor::None)
        ApplyAccentColor();
    Paint();
}

// The button keeps sole ownership of its option objects: assigning copies the values.
#define CBUTTON_OPTION_SETTER(Setter, Type, Field)                                                 \
    void CButton::Setter(Type* v)                                                                  \
    {                                                                                              \
        if (v && v != Field.get())                                                                 \
            Field->Assign(v);                                                                      \
        Paint();                                                                                   \
    }
// Each generated setter copies into the button's own object, skips null and self-assignment, and
// repaints in every case.
CBUTTON_OPTION_SETTER(SetGradientOptions, CButtonGradientSet, FGradientSet)
CBUTTON_OPTION_SETTER(SetColors, CButtonColors, FColors)
CBUTTON_OPTION_SETTER(SetTextColors, CButtonColors, FTextColors)
CBUTTON_OPTION_SETTER(SetUnderLine, CButtonUnderLine, FUnderLine)
CBUTTON_OPTION_SETTER(SetPen, CButtonPen, FPen)
CBUTTON_OPTION_SETTER(SetAnimations, CButtonAnimations, FAnimations)
#undef CBUTTON_OPTION_SETTER

void CButton::SetPreset(CButtonPresets* v)
{
    // Even with null or the button's own object, the current preset is re-applied and painted.
    if (v && v != FPreset.get())
        FPreset->Assign(v);
    ApplyPreset(FPreset.get());
    Paint();
}

// ---------------------------------------------------------------------------------------------
// State, fade and press animation

void CButton::SetState(CButtonState v) { ChangeState(v, false); }

// The fade is restarted before the state changes, so TimeProg is 0 when Paint first blends
// FPreviousState into the new FState. raiseEvent is false for property writes and focus changes.
void CButton::ChangeState(CButtonState v, bool raiseEvent)
{
    StartFade();
    FPreviousState = FState;
    FState = v;
    Paint();
    if (raiseEvent && OnStateChange)
        OnStateChange(this, FState);
}

void CButton::StartFade()
{
    // The platform has no inactive-application state to wait for: a shown window fades.
    if (Parent() && Parent()->Visible() && Visible() && FAnimations->FadeAnimation) {
        FAnimations->TimeProg = 0;
        FFadeAnim->SetEnabled(true);
    }
}

void CButton::FadeTimer(TObject*)
{
    // The timer runs until TimeProg reaches FASpeed, so with FASpeed 10 there are ten painted
    // steps before the timer stops itself.
    if (FAnimations->TimeProg >= FAnimations->FASpeed) {
        FFadeAnim->SetEnabled(false);
        return;
    }
    ++FAnimations->TimeProg;
    Paint();
}

TColor CButton::GetFadeColor(CButtonState Previous, CButtonState Current, int Progress, bool Flat,
                             bool Gradient) const
{
    // Gradient colours take precedence over flat ones, and the plain Colors are used only when
    // neither applies.
    auto pick = [&](CButtonState s) -> TColor {
        if (Gradient)
            return s == mbsLeave   ? FGradientSet->Leave
                   : s == mbsEnter ? FGradientSet->Enter
                                   : FGradientSet->Down;
        if (Flat) {
            // With FFlatComplete, k is 0, so every state uses the pen colour unchanged. Otherwise
            // Leave, Enter and Down lighten the pen colour by -3, -5 and -15.
            const int k = FFlatComplete ? 0 : 1;
            const int amount = s == mbsLeave ? -3 * k : s == mbsEnter ? -5 * k : -15 * k;
            return ChangeColorLight(FPen->Color, amount);
        }
        return s == mbsLeave ? FColors->Leave : s == mbsEnter ? FColors->Enter : FColors->Down;
    };
    const TColor to = pick(Current);
    if (!FAnimations->FadeAnimation)
        return to;
    // The speed is kept at least 1 to avoid dividing by zero. With FASpeed 10, each step adds
    // 255/10 = 25, so progress 4 passes a weight of 100 to ColorBlend.
    const int speed = std::max(FAnimations->FASpeed, 1);
    const int amount = std::clamp(Progress * (255 / speed), 0, 255);
    return ColorBlend(pick(Previous), to, static_cast<std::uint8_t>(amount));
}

TColor CButton::GetTextFadeColor(CButtonState Previous, CButtonState Current, int Progress) const
{
    auto pick = [&](CButtonState s) -> TColor {
        return s == mbsLeave   ? FTextColors->Leave
               : s == mbsEnter ? FTextColors->Enter
                               : FTextColors->Down;
    };
    const TColor to = pick(Current);
    // Text colours follow the same stepping as the background, so both fades move together.
    if (!FAnimations->FadeAnimation)
        return to;
    const int speed = std::max(FAnimations->FASpeed, 1);
    const int amount = std::clamp(Progress * (255 / speed), 0, 255);
    return ColorBlend(pick(Previous), to, static_cast<std::uint8_t>(amount));
}

void CButton::AnimatePress(bool Release)
{
    // Each step waits PADelay through SleepMs, so the whole animation runs inside the mouse
    // handler before it returns.
    if (!FAnimations->PressAnimation())
        return;
    const int steps = FAnimations->PAShrinkAmount;
    if (FAnimations->PAAnimateEngine == cbneAtDraw) {
        // For a 110 by 40 button, dx = RoundEven(2.2) = 2 and dy = RoundEven(0.8) = 1; both are at
        // least 1.
        const int dx = std::max(RoundEven(Width() / 50.0), 1);
        const int dy = std::max(RoundEven(Height() / 50.0), 1);
        for (int i = 0; i < steps; ++i) {
            SleepMs(FAnimations->PADelay);
            // Pressing adds the offsets and releasing subtracts them the same number of times, so
            // FShX and FShY return to their start as long as PAShrinkAmount is unchanged in
            // between.
            FShX += Release ? -dx : dx;
            FShY += Release ? -dy : dy;
            // The fade is advanced by hand on each step, because the loop keeps running between
            // waits.
            FadeTimer(this);
            Paint();
        }
        return;
    }
    if (!Release) {
        // The step sizes are kept in members so the release call can undo the press. For 110 by 40
        // with font size 12, w = 2, h = 1 and fs = max(0, 1) = 1.
        w = std::max(static_cast<int>(Width() / 40.0), 1);
        h = std::max(static_cast<int>(Height() / 40.0), 1);
        fs = std::max(static_cast<int>(Font()->Size() / 40.0), 1);
    } else {
        // Release negates the sizes from the last press, so it must follow a press; the next press
        // computes them afresh.
        w = -w;
        h = -h;
        fs = -fs;
    }
    for (int i = 0; i < steps; ++i) {
        SleepMs(FAnimations->PADelay);
        Font()->SetSize(Font()->Size() - fs);
        // With w = 2 and h = 1, each step moves left by RoundEven(1) = 1, top by RoundEven(0.5) =
        // 0, shrinks width by 2 and height by 1, and lowers the font size by 1. Release reverses
        // these steps.
        SetBounds(Left() + RoundEven(w / 2.0), Top() + RoundEven(h / 2.0), Width() - w,
                  Height() - h);
        Paint();
    }
}

// ---------------------------------------------------------------------------------------------
// Accent and presets

void CButton::ApplyAccentColor()
{
    if (FAccent == CAccentColor::None)
        return;
    const TColor c = GetAccentColor(FAccent);
    // Leave is the accent lightened by 15, and Enter and Down are lightened and darkened from
    // Leave by 40, so all four track one accent.
    FColors->Leave = ChangeColorLight(c, 15);
    FColors->Enter = ChangeColorLight(FColors->Leave, 40);
    FColors->Down = ChangeColorLight(FColors->Leave, -40);
    FColors->BLine = FColors->Down;
}

void CButton::ApplyGlobalPreset()
{
    // Nothing is copied while streaming, so loaded preset values are not overwritten. This only
    // sets Kind and Color; ApplyPreset is what applies them.
    if (FPreset->IgnoreGlobalSync || HasState(csLoading) || HasState(csReading) ||
        !GlobalPresetSync)
        return;
    FPreset->Kind = GlobalPresetKind;
    FPreset->Color = GlobalPresetColor;
}

void CButton::ApplyPreset(CButtonPresets* Presets)
{
    if (Presets && Presets != FPreset.get())
        FPreset->Assign(Presets);
    CButtonPresets& p = *FPreset;
    const CButtonPreset kind = p.Kind;
    // A custom kind, including one set by ApplyOnce, leaves every option untouched.
    if (kind == cbprCustom)
        return;
    // GlobalPresetExcept blocks every preset except the global-colour one.
    if (FPen->GlobalPresetExcept && kind != cbprGlobalApplyColor)
        return;
    if (kind == cbprGlobalApplyColor)
        p.Color = GlobalPresetColor;

    // Colours follow the preset only while the accent colour does not drive them.
    if (FAccent == CAccentColor::None) {
        // A non-white preset colour gives white text on that colour, with Enter and Down lightened
        // and darkened by 40. A white colour gives black text on white.
        if (p.Color != 0xFFFFFF) {
            FTextColors->Enter = 0xFFFFFF;
            // Down is derived from the Leave text colour held before this call, since Leave is
            // only overwritten on the next line.
            FTextColors->Down = ChangeColorLight(FTextColors->Leave, -5);
            FTextColors->Leave = 0xFFFFFF;
            if (p.PenColorAuto)
                FPen->Color = 0xFFFFFF;
            FColors->Leave = p.Color;
            FColors->Enter = ChangeColorLight(p.Color, 40);
            FColors->Down = ChangeColorLight(p.Color, -40);
            FColors->BLine = FColors->Down;
        } else {
            FTextColors->Enter = 0;
            FTextColors->Down = 0xFFFFFF;
            FTextColors->Leave = 0;
            if (p.PenColorAuto)
                FPen->Color = 0;
            FColors->Leave = 0xFFFFFF;
            FColors->Enter = ChangeColorLight(0xFFFFFF, -25);
            FColors->Down = 0;
            FColors->BLine = 0;
        }
    }

    // Every applied preset shows the caption and clears the complete flat look, including
    // cbprGlobalApplyColor, which applies no Look.
    FEnableCaption = true;
    FFlatComplete = false;
    // ParentColor is set once at the end: toggling it would invalidate on every paint.
    bool parentColor = false;
    FPen->EnableAlternativeColors = false;

    // One preset look, applied field by field in the lambda below. The fontSize of 0 used by the
    // link kinds keeps the current font.
    struct Look {
        bool subText;
        int fontSize; // 0: keep the font
        bool bold;
        const char* fontName;
        int round;
        int penWidth;
        bool formSync;
        bool altColors;
        bool underline;
        bool press;
        bool roundTransparent;
        bool fade;
        bool fadeKeepsSpeed;
    };
    auto apply = [&](const Look& l) {
        FEnableSubText = l.subText;
        if (l.fontSize > 0)
            SetFontLook(*Font(), l.fontSize,
                        l.bold ? platform::TFontStyles{fsBold} : platform::TFontStyles{},
                        l.fontName);
        FRoundAmount = l.round;
        FPen->Width = l.penWidth;
        FPen->FormSyncedColor = l.formSync;
        FPen->EnableAlternativeColors = l.altColors;
        FFlatBT = false;
        // The underline fields are written directly, skipping the repaint each underline setter
        // would trigger.
        FUnderLine->FEnable = l.underline;
        if (l.underline) {
            FUnderLine->FRound = true;
            FUnderLine->FThickness = 6;
        }
        FAnimations->SetPressAnimation(l.press);
        FTransparent = l.roundTransparent;
        FAnimations->FadeAnimation = l.fade;
        // fadeKeepsSpeed leaves the user's FASpeed in place; otherwise an enabled fade is reset to
        // 10 steps.
        if (l.fade && !l.fadeKeepsSpeed)
            FAnimations->FASpeed = 10;
    };
    // The fluent look: 12-point Semibold, round 10, no pen, form-synced colour, a rounded
    // underline of thickness 6, transparent corners, fade on and no press animation.
    const Look fluent{false, 12,   false, "Segoe UI Semibold", 10, 0, true, false, true, false,
                      true,  true, false};
    const Look metro{false, 12,    false, "Segoe UI Semibold", 0, 2, false, false, false, false,
                     false, false, false};
    const Look classic{false, 8,     false, "Tahoma", 0,    1,    false,
                       false, false, false, false,    true, false};

    // Only the gray fluent kind resizes the component when pressed; every other kind offsets the
    // drawing.
    FAnimations->PAAnimateEngine = kind == cbprFluentGray ? cbneComponent : cbneAtDraw;
    switch (kind) {
    case cbprCustom:
        break;
    case cbprFluent:
    case cbprFluentFlat:
    case cbprFluentRound:
        apply(fluent);
        if (kind == cbprFluentFlat)
            FFlatBT = true;
        if (kind == cbprFluentRound)
            FRoundAmount = 25;
        parentColor = true;
        break;
    case cbprMetro:
    case cbprMetroLink: {
        Look l = metro;
        if (kind == cbprMetroLink) {
            l.subText = true;
            l.bold = true;
        }
        apply(l);
        FColors->BLine = 0xFFFFFF;
        // ColorToRGB resolves system colours first. A white pen gives a white Down background with
        // black text, and any other pen gives the reverse.
        if (ColorToRGB(FPen->Color) == 0xFFFFFF) {
            FColors->Down = 0xFFFFFF;
            FTextColors->Down = 0;
        } else {
            FColors->Down = 0;
            FTextColors->Down = 0xFFFFFF;
        }
        break;
    }
    case cbprMetroSimple: {
        Look l = metro;
        l.penWidth = 0;
        apply(l);
        FColors->BLine = 0xFFFFFF;
        FColors->Down = 0;
        FTextColors->Down = 0xFFFFFF;
        break;
    }
    case cbprMetroFade: {
        Look l = metro;
        l.fade = true;
        l.fadeKeepsSpeed = true;
        apply(l);
        FColors->BLine = 0xFFFFFF;
        break;
    }
    case cbprFluentGray:
        // Gray fluent: 10-point font, pen width 3, alternative pen colours and press animation,
        // with two shrink steps of 2 ms each.
        apply({false, 10, false, "Segoe UI", 0, 3, false, true, false, true, false, true, false});
        FAnimations->PAShrinkAmount = 2;
        FAnimations->PADelay = 2;
        FPen->Color = 0x4E4E4E;
        FPen->AltHoverColor = 0x878787;
        FPen->AltPressColor = 0x878787;
        FColors->Down = 0x878787;
        FColors->Leave = 0x4E4E4E;
        FColors->Enter = 0x4E4E4E;
        FTextColors->Leave = FTextColors->Down = FTextColors->Enter = 0xFFFFFF;
        break;
    case cbprClassic:
    case cbprNewClassic:
        apply(classic);
        FColors->Down = clBtnShadow;
        FColors->Leave = clBtnFace;
        FColors->Enter = 0xFFFFFF;
        FTextColors->Leave = FTextColors->Down = FTextColors->Enter = clWindowText;
        // Classic and new classic differ only in the pen colour.
        FPen->Color = kind == cbprClassic ? 0x808080 : 0xFF0000;
        break;
    case cbprGlobalApplyColor:
        break;
    case cbprWin32: {
        Look l = classic;
        l.altColors = true;
        apply(l);
        FColors->Down = 0xF7E4CC;
        FColors->Leave = 0xE1E1E1;
        FColors->Enter = 0xFBF1E5;
        FTextColors->Leave = FTextColors->Down = FTextColors->Enter = clWindowText;
        FPen->Color = 0xADADAD;
        FPen->AltHoverColor = 0xD77800;
        FPen->AltPressColor = 0x995400;
        break;
    }
    case cbprAeroLink:
    case cbprLink: {
        // Link looks keep the font, turn the subtext on, use alternative pen colours with width 1
        // for the Aero kind and 3 otherwise, and show the arrow icon.
        Look l{true,  0,     false, "",   0,    kind == cbprAeroLink ? 1 : 3, false, true,
               false, false, false, true, false};
        apply(l);
        FCIcon = cicArrow;
        if (kind == cbprAeroLink) {
            FSubTextFont->SetSize(8);
            FColors->Down = 0xD8D8D8;
            FColors->Leave = FColors->Enter = 0xF0F0F0;
            FTextColors->Leave = 0xDA8B27;
            FTextColors->Down = 0x732006;
            FTextColors->Enter = 0xE54A07;
            FPen->Color = 0xE1E1E1;
            FPen->AltHoverColor = 0xD8D8D8;
            FPen->AltPressColor = 0xC0C0C0;
        } else {
            FColors->Down = 0xF7E4CC;
            FColors->Leave = 0xE1E1E1;
            FColors->Enter = 0xFBF1E5;
            FTextColors->Leave = FTextColors->Down = FTextColors->Enter = 0xDA8B27;
            FPen->Color = 0xE1E1E1;
            FPen->AltHoverColor = 0xEAD2B4;
            FPen->AltPressColor = 0xF7E4CC;
        }
        break;
    }
    }
    // ParentColor is written only when it changes, because each write would otherwise invalidate.
    if (ParentColor() != parentColor)
        SetParentColor(parentColor);
    // ApplyOnce turns the preset into custom after one application, so later ApplyPreset calls
    // return at the custom check and leave user edits in place.
    if (p.ApplyOnce)
        p.Kind = cbprCustom;
}

// ---------------------------------------------------------------------------------------------
// Input and framework hooks

void CButton::Invalidate()
{
    TCustomControl::Invalidate();
    // The base invalidation always happens, but the preset and accent work is skipped while the
    // button is being destroyed.
    if (FIsDestroy || HasState(csDestroying))
        return;
    // The global preset is copied before painting, and the accent colours are set after it, so
    // accent changes made here show from the next paint.
    ApplyGlobalPreset();
    Paint();
    ApplyAccentColor();
}

void CButton::SetEnabled(bool v)
{
    TCustomControl::SetEnabled(v);
    Paint();
}

void CButton::Click()
{
    TCustomControl::Click();
    // Every click passes FModalResult to the parent form, including the default of 0.
    if (TCustomForm* form = GetParentForm())
        form->SetModalResult(FModalResult);
}

void CButton::WndProc(TMessage& message)
{
    if (message.Msg == CM_DIALOGKEY) {
        // Enter clicks a Default button and Escape a Cancel button, but only with no Shift, Ctrl
        // or Alt held. The modifier set is read from the LParam bits.
        const bool enter = message.WParam == VK_RETURN && FDefault;
        const bool escape = message.WParam == VK_ESCAPE && FCancel;
        const TShiftState shift = TShiftState::FromBits(static_cast<std::uint64_t>(message.LParam));
        const bool modifiers =
            shift.Contains(ssShift) || shift.Contains(ssCtrl) || shift.Contains(ssAlt);
        if ((enter || escape) && !modifiers && CanFocus()) {
            Click();
            // A non-zero Result marks the dialog key as handled, so the base WndProc does not
            // process it again.
            message.Result = 1;
            return;
        }
    }
    TCustomControl::WndProc(message);
}

void CButton::MouseEnter()
{
    TCustomControl::MouseEnter();
    // Hover changes raise OnStateChange, unlike focus changes.
    ChangeState(mbsEnter, true);
}

void CButton::MouseLeave()
{
    TCustomControl::MouseLeave();
    ChangeState(mbsLeave, true);
}

void CButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    // Throws before any state change when the button cannot take focus, so no press animation
    // starts.
    if (!CanFocus())
        throw EOSError("The button cannot take the keyboard focus");
    SetFocus();
    ChangeState(mbsDown, true);
    // The press animation runs after the Down state is shown and blocks until its steps finish.
    AnimatePress(false);
}

void CButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    // Without a parent, nothing is repainted or animated back after release.
    if (!Parent())
        return;
    // Release returns to Enter, since the pointer is still over the button, and then undoes the
    // press animation.
    ChangeState(mbsEnter, true);
    Paint();
    AnimatePress(true);
}

void CButton::KeyPress(char32_t& key)
{
    TCustomControl::KeyPress(key);
    // Enter (character 13) flashes Down with an event, then returns to Enter silently before
    // clicking.
    if (key == 13) {
        ChangeState(mbsDown, true);
        ChangeState(mbsEnter, false);
        Click();
    }
}

void CButton::DoEnter()
{
    TCustomControl::DoEnter();
    // Focus changes use hover colours but raise no OnStateChange.
    ChangeState(mbsEnter, false);
}

void CButton::DoExit()
{
    TCustomControl::DoExit();
    ChangeState(mbsLeave, false);
}

} // namespace tav

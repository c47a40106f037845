/*
 * Declares the self-drawn push button and the persistent option groups it holds, one unique_ptr
 * member each, so the button alone owns every group and their lifetime ends with it. Paint reads
 * those groups, the current and previous mouse state and the fade progress in
 * CButtonAnimations::TimeProg to choose its colours, then records where it put each part in
 * FLastLayout. FShX and FShY shrink the drawn face for the press animation. Each enumeration is
 * registered by name for streaming through PLATFORM_ENUM, with its names listed in the same order
 * as its enumerators.
 */
#pragma once

// CButton: a push button that draws everything itself (face, border, caption, sub text, picture
// or glyph, underline, rounded corners) into an off-screen bitmap and copies it in one go. Its
// look comes from colour sets for the three mouse states with a timed fade between them, an
// optional press animation, presets that re-impose a whole look at every paint, and the system
// accent colour. A click also sets the parent form's modal result, like a dialog button.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/timer.h"
#include "platform/ui/controls.h"
#include "platform/ui/streamed_graphics.h"
#include "tav/components.h"

namespace tav {

using platform::TColor;

// ---------------------------------------------------------------------------------------------
// Enumerations

enum CPosition : std::uint8_t { cpLeft, cpRight, cpTop, cpBottom };
// Where Paint puts the image box against the caption. With cpTop or cpBottom and a glyph (no
// picture) beside a caption, Paint enlarges the box by half in both directions.
PLATFORM_ENUM(CPosition, "cpLeft", "cpRight", "cpTop", "cpBottom")

enum CButtonState : std::uint8_t { mbsLeave, mbsEnter, mbsDown };
// Mouse state of the button. When the pen's alternative colours are enabled, Paint also uses
// mbsEnter and mbsDown to switch the border colour.
PLATFORM_ENUM(CButtonState, "mbsLeave", "mbsEnter", "mbsDown")

enum CButtonAnimateEngine : std::uint8_t { cbneComponent, cbneAtDraw };
PLATFORM_ENUM(CButtonAnimateEngine, "cbneComponent", "cbneAtDraw")

enum CButtonIcon : std::uint8_t {
    // With cicNone and no picture, Paint sets the image box and its gap to zero, so the caption is
    // laid out on its own.
    cicNone,
    // Draws the BSegoeIcon text in one of two icon fonts, picked by BSegoeMetro, instead of a
    // fixed glyph.
    cicSegoeFluent,
    cicYes,
    cicNo,
    cicTrueYes,
    cicNoAllow,
    cicQuestion,
    cicWarning,
    cicStart,
    cicNext,
    cicBack,
    cicUp,
    cicDown,
    cicArrow,
    cicEnter,
    cicRetry,
    cicDownload,
    cicUpload,
    cicSearch,
    cicSearchL
};
PLATFORM_ENUM(CButtonIcon, "cicNone", "cicSegoeFluent", "cicYes", "cicNo", "cicTrueYes",
              "cicNoAllow", "cicQuestion", "cicWarning", "cicStart", "cicNext", "cicBack", "cicUp",
              "cicDown", "cicArrow", "cicEnter", "cicRetry", "cicDownload", "cicUpload",
              "cicSearch", "cicSearchL")

enum CButtonPreset : std::uint8_t {
    cbprCustom,
    cbprFluent,
    cbprFluentFlat,
    cbprFluentRound,
    cbprMetro,
    cbprMetroLink,
    cbprMetroSimple,
    cbprMetroFade,
    cbprFluentGray,
    cbprClassic,
    cbprNewClassic,
    cbprGlobalApplyColor,
    cbprWin32,
    cbprAeroLink,
    cbprLink
};
PLATFORM_ENUM(CButtonPreset, "cbprCustom", "cbprFluent", "cbprFluentFlat", "cbprFluentRound",
              "cbprMetro", "cbprMetroLink", "cbprMetroSimple", "cbprMetroFade", "cbprFluentGray",
              "cbprClassic", "cbprNewClassic", "cbprGlobalApplyColor", "cbprWin32", "cbprAeroLink",
              "cbprLink")

class CButton;

// Where the last paint placed the caption, the image box and the sub text.
struct CButtonLayout {
    // tx, ty is the caption origin; ix, iy, iw, ih is the image box; stx, sty is the sub text
    // origin. All are in control coordinates with the origin at the top left.
    int tx = 0, ty = 0, ix = 0, iy = 0, iw = 0, ih = 0, stx = 0, sty = 0;
};

using CButtonStateChange = std::function<void(platform::TObject* Sender, CButtonState State)>;

// The glyph text drawn for an icon value ("" for cicNone; cicSegoeFluent draws BSegoeIcon).
std::string ButtonIconGlyph(CButtonIcon Icon);

// Shared by every button; nothing changes them, so the global sync stays off.
extern bool GlobalPresetSync;
extern CButtonPreset GlobalPresetKind;
extern TColor GlobalPresetColor;

// ---------------------------------------------------------------------------------------------
// Option objects (their properties are always stored while they belong to a button)

class CButtonPresets : public TMPersistent {
    // Paint passes the button's own instance to ApplyPreset on every paint, after the global
    // preset and the accent colour, so a preset's colours win over both.
    PLATFORM_CLASS(CButtonPresets, TMPersistent)
public:
    explicit CButtonPresets(platform::TPersistent* AOwner) : TMPersistent(AOwner) {}
    static void DefineProperties(platform::TClassBuilder<CButtonPresets>& c);

    TColor Color = 0xFF0000;
    CButtonPreset Kind = cbprCustom;
    bool PenColorAuto = true;
    bool ApplyOnce = false;
    bool IgnoreGlobalSync = false;
};

// Enable chooses whether Paint draws an underline at all, and Round chooses between a curved
// outline and a flat strip.
class CButtonUnderLine : public TMPersistent {
    PLATFORM_CLASS(CButtonUnderLine, TMPersistent)
public:
    explicit CButtonUnderLine(platform::TPersistent* AOwner) : TMPersistent(AOwner) {}
    static void DefineProperties(platform::TClassBuilder<CButtonUnderLine>& c);

    int UnderLineThicknes() const { return FThickness; }
    void SetUnderLineThicknes(int v);
    bool Enable() const { return FEnable; }
    void SetEnable(bool v);
    bool UnderLineRound() const { return FRound; }
    void SetUnderLineRound(bool v);

private:
    friend class CButton; // presets set the values without a repaint per field
    void Repaint();
    // The round underline uses this value as its pen width. The flat one turns it into a strip H /
    // 50 × thickness pixels high, e.g. 6 on a 50-pixel-high button gives 6 px and on a 25-pixel
    // one gives 3 px.
    int FThickness = 6;
    bool FEnable = true;
    bool FRound = true;
};

// Enter, Leave and Down are the per-state colours that the fade blends between.
class CButtonColors : public TMPersistent {
    PLATFORM_CLASS(CButtonColors, TMPersistent)
public:
    explicit CButtonColors(platform::TPersistent* AOwner) : TMPersistent(AOwner) {}
    static void DefineProperties(platform::TClassBuilder<CButtonColors>& c);

    // In Colors, BLine is the underline colour. In TextColors, BLine is the caption colour of a
    // disabled flat button.
    TColor Enter = 0, Leave = 0, Down = 0, BLine = 0;
};

// When Enabled, Paint fills the face with a horizontal gradient from the state colour to the
// colour GetFadeColor returns with Gradient set.
class CButtonGradientSet : public TMPersistent {
    PLATFORM_CLASS(CButtonGradientSet, TMPersistent)
public:
    explicit CButtonGradientSet(platform::TPersistent* AOwner) : TMPersistent(AOwner) {}
    static void DefineProperties(platform::TClassBuilder<CButtonGradientSet>& c);

    TColor Enter = 0xFF00FF, Leave = 0x0000FF, Down = 0x000080;
    bool Enabled = false;
};

// Paint sets the caption font size to (W − 1) / text width × 7, with the width measured in the
// current font. E.g. W = 101 and a 50-pixel caption give 14. Max is applied first and Min after,
// so a Min above Max wins.
class CButtonFontAutoSize : public TMPersistent {
    PLATFORM_CLASS(CButtonFontAutoSize, TMPersistent)
public:
    explicit CButtonFontAutoSize(platform::TPersistent* AOwner) : TMPersistent(AOwner) {}
    static void DefineProperties(platform::TClassBuilder<CButtonFontAutoSize>& c);

    bool Enabled = false;
    int Max = -1, Min = -1; // -1: no limit
};

// Built without an owner, unlike the other option groups. Of its fields, Paint reads only
// TimeProg.
class CButtonAnimations : public TMPersistent {
    PLATFORM_CLASS(CButtonAnimations, TMPersistent)
public:
    CButtonAnimations() : TMPersistent(nullptr) {}
    static void DefineProperties(platform::TClassBuilder<CButtonAnimations>& c);

    bool PressAnimation() const { return FPAn; }
    void SetPressAnimation(bool v) { FPAn = v; }

    bool FPAn = false;
    bool FadeAnimation = true;
    int PADelay = 2;        // ms before each press step
    int PAShrinkAmount = 6; // steps
    // Paint passes this value with the previous and current state to GetFadeColor and
    // GetTextFadeColor.
    int TimeProg = 0;       // fade progress in ticks
    int FASpeed = 10;       // fade length in ticks
    CButtonAnimateEngine PAAnimateEngine = cbneAtDraw;
};

// Color fills the whole bitmap before the face is drawn over it, so it shows as the border and in
// the rounded corners.
class CButtonPen : public TMPersistent {
    PLATFORM_CLASS(CButtonPen, TMPersistent)
public:
    explicit CButtonPen(platform::TPersistent* AOwner) : TMPersistent(AOwner) {}
    static void DefineProperties(platform::TClassBuilder<CButtonPen>& c);

    TColor Color = platform::clWindow;
    // Paint insets the face rectangle by this amount on every side. E.g. 2 on a 100×40 button
    // leaves the face at (2,2)–(98,38). At 0 the border shows only in the corners.
    int Width = 0;
    bool EnableAlternativeColors = false;
    // When set, Paint takes the border colour from the parent form under the styles in
    // FormColorStyles, and from the button face colour otherwise.
    bool FormSyncedColor = false;
    TColor AltPressColor = 0, AltHoverColor = 0;
    bool GlobalPresetExcept = false;
};

// ---------------------------------------------------------------------------------------------
// CButton

class CButton : public platform::TCustomControl {
    PLATFORM_CLASS(CButton, platform::TCustomControl)
public:
    explicit CButton(platform::TComponent* AOwner);
    ~CButton() override;
    static void DefineProperties(platform::TClassBuilder<CButton>& c);

    // Captions
    const std::string& Text() const { return FText; }
    void SetText(const std::string& v);
    const std::string& SubText() const { return FSubText; }
    void SetSubText(const std::string& v);
    bool SubTextEnabled() const { return FEnableSubText; }
    void SetSubTextEnabled(bool v);
    bool ShowCaption() const { return FEnableCaption; }
    void SetShowCaption(bool v);
    platform::TStreamedFont* SubTextFont() const { return FSubTextFont.get(); }
    void SetSubTextFont(platform::TStreamedFont* v);
    CButtonFontAutoSize* FontAutoSize() const { return FFontAutoSize.get(); }
    void SetFontAutoSize(CButtonFontAutoSize* v);
    platform::TAlignment Allignment() const { return FAlign; }
    void SetAllignment(platform::TAlignment v);
    int TextWallSpacing() const { return FTxtWSpace; }
    void SetTextWallSpacing(int v);

    // Image and glyph
    CButtonIcon ButtonIcon() const { return FCIcon; }
    void SetButtonIcon(CButtonIcon v);
    const std::string& BSegoeIcon() const { return FSegoeIcon; }
    void SetBSegoeIcon(const std::string& v);
    bool BSegoeMetro() const { return FSegoeMetro; }
    void SetBSegoeMetro(bool v);
    platform::TStreamedPicture* BPicture() const { return FBitmap.get(); }
    void SetBPicture(platform::TStreamedPicture* v);
    CPosition BImageLayout() const { return FImageLayout; }
    void SetBImageLayout(CPosition v);
    TColor BmpTransparentColor() const { return FMBTColor; }
    void SetBmpTransparentColor(TColor v);
    bool BmpCustomTrColor() const { return FCustTColor; }
    void SetBmpCustomTrColor(bool v);
    bool AutoExtendImage() const { return FAutoExtendImage; }
    void SetAutoExtendImage(bool v);

    // Look
    CAccentColor UseAccentColor() const { return FAccent; }
    void SetUseAccentColor(CAccentColor v);
    CButtonGradientSet* GradientOptions() const { return FGradientSet.get(); }
    void SetGradientOptions(CButtonGradientSet* v);
    bool RoundTransparent() const { return FTransparent; }
    void SetRoundTransparent(bool v);
    int RoundAmount() const { return FRoundAmount; }
    void SetRoundAmount(int v);
    bool FlatButton() const { return FFlatBT; }
    void SetFlatButton(bool v);
    bool FlatComplete() const { return FFlatComplete; }
    void SetFlatComplete(bool v);
    CButtonColors* Colors() const { return FColors.get(); }
    void SetColors(CButtonColors* v);
    CButtonColors* TextColors() const { return FTextColors.get(); }
    void SetTextColors(CButtonColors* v);
    CButtonUnderLine* UnderLine() const { return FUnderLine.get(); }
    void SetUnderLine(CButtonUnderLine* v);
    CButtonPen* Pen() const { return FPen.get(); }
    void SetPen(CButtonPen* v);
    CButtonAnimations* Animations() const { return FAnimations.get(); }
    void SetAnimations(CButtonAnimations* v);
    CButtonPresets* Preset() const { return FPreset.get(); }
    // Copies the values into the button's own preset and applies it.
    void SetPreset(CButtonPresets* v);
    platform::TControlStyle ButtonControlStyle() const { return FControlStyle_; }
    void SetButtonControlStyle(platform::TControlStyle v);

    // State
    CButtonState State() const { return FState; }
    void SetState(CButtonState v);
    CButtonState PreviousState() const { return FPreviousState; }
    // Press-animation shrink. Paint draws the face into a rectangle inset by half of FShX on the
    // left and the rounded other half on the right, and the same with FShY vertically.
    int ShX() const { return FShX; }
    const CButtonLayout& LastLayout() const { return FLastLayout; }
    int ShY() const { return FShY; }

    // Dialog behaviour
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int v);
    bool Default() const { return FDefault; }
    void SetDefault(bool v) { FDefault = v; }
    bool Cancel() const { return FCancel; }
    void SetCancel(bool v) { FCancel = v; }

    // Credits
    std::string Author() const { return "Tavrin Software"; }
    std::string Site() const { return "https://tavrin.software"; }
    std::string Version() const { return "1.3"; }

    CButtonStateChange OnStateChange;

    // The timer that drives the fade (1 ms interval).
    platform::TTimer* FadeAnim() const { return FFadeAnim; }

    // Colours of the fade between the previous and the current state at progress TimeProg.
    TColor GetFadeColor(CButtonState Previous, CButtonState Current, int Progress, bool Flat,
                        bool Gradient) const;
    TColor GetTextFadeColor(CButtonState Previous, CButtonState Current, int Progress) const;

    // Paint calls the global preset, the accent colour and the button's own preset in that order,
    // so each later one overwrites colours set by the earlier ones.
    void ApplyAccentColor();
    void ApplyGlobalPreset();
    void ApplyPreset(CButtonPresets* Presets);
    void AnimatePress(bool Release);
    void StartFade();

    // ---- Framework hooks ----------------------------------------------------------------
    void Paint() override;
    // Left empty because Paint sets every pixel itself, starting by filling the output bitmap with
    // the control colour.
    void PaintBackground() override {}
    void Invalidate() override;
    void SetEnabled(bool v) override;
    void Click() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x,
                   int y) override;
    void MouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
    void KeyPress(char32_t& key) override;
    void DoEnter() override;
    void DoExit() override;

protected:
    void WndProc(platform::TMessage& message) override;

private:
    void FadeTimer(platform::TObject* Sender);
    void ChangeState(CButtonState v, bool raiseEvent);
    // Property setters store and repaint at once.
    template <class T> void Store(T& field, const T& value)
    {
        // Paint returns at once while the control is loading, being destroyed or already painting,
        // so in those phases the value is only stored.
        field = value;
        Paint();
    }

    std::unique_ptr<CButtonPresets> FPreset;
    std::unique_ptr<CButtonColors> FColors;
    // Paint draws nothing while this is set.
    bool FIsDestroy = false;
    std::unique_ptr<CButtonPen> FPen;
    std::unique_ptr<platform::TStreamedPicture> FBitmap;
    TColor FMBTColor = 0xFFFFFF;
    std::unique_ptr<CButtonColors> FTextColors;
    std::unique_ptr<CButtonAnimations> FAnimations;
    bool FTransparent = true;
    bool FCustTColor = false;
    bool FFlatBT = false;
    bool FFlatComplete = false;
    bool FEnableCaption = true;
    bool FCancel = false;
    bool FAutoExtendImage = false;
    bool FDefault = false;
    int w = 0, h = 0, fs = 0; // component-engine press step sizes
    std::unique_ptr<CButtonGradientSet> FGradientSet;
    std::unique_ptr<CButtonFontAutoSize> FFontAutoSize;
    std::unique_ptr<CButtonUnderLine> FUnderLine;
    CButtonIcon FCIcon = cicNone;
    int FModalResult = 0;
    // Sets both the number of nested corner outlines Paint draws and the corner size of the round
    // underline.
    int FRoundAmount = 10;
    std::string FText;
    std::string FSubText = "Hello World!";
    bool FEnableSubText = false;
    CButtonState FState = mbsLeave;
    CButtonState FPreviousState = mbsLeave;
    std::unique_ptr<platform::TStreamedFont> FSubTextFont;
    platform::TAlignment FAlign = platform::taCenter;
    platform::TControlStyle FControlStyle_;
    int FShX = 0, FShY = 0;
    CPosition FImageLayout = cpLeft;
    // Distance from the side wall for left- or right-aligned captions and images; centred layout
    // ignores it.
    int FTxtWSpace = 10;
    std::string FSegoeIcon;
    bool FSegoeMetro = false;
    CAccentColor FAccent = CAccentColor::AccentAdjust;
    platform::TTimer* FFadeAnim = nullptr;
    // Set by Paint for its whole run, so any repaint a preset or accent change triggers during a
    // paint returns at once.
    bool FInPaint = false;
    // Overwritten on each paint that gets past the early returns, before the picture or glyph is
    // drawn.
    CButtonLayout FLastLayout;
};

} // namespace tav

#pragma once

// FXForm: the window base of every fluent window. It takes its background and text colours
// from the theme (or its own CustomColors) and follows theme changes, optionally with a short
// colour fade, passing each change on to the components it owns. It replaces the system title
// bar by the custom title bar painted in the theme's colours, with a title-bar panel as its
// client area, and offers a darkening overlay ("smoke") for modal dialogs, full screen, a
// window-update lock and notifications of its moves and resizes to its children (messages
// FX_FORM_MOVED and FX_FORM_SIZED, relayed down the control tree).

#include <functional>
#include <memory>

#include "kfx/colors.h"
#include "kfx/linker.h"
#include "kfx/types.h"
#include "platform/ui/forms.h"
#include "platform/ui/std_controls.h"

namespace kfx {

class TIntAni;
class FXAsyncIntAnim;

using FXThemeChange = std::function<void(platform::TObject* Sender, FXThemeType ThemeChange,
                                         bool DarkTheme, TColor Accent)>;
using FXFormProcedure = std::function<void(platform::TObject* Sender)>;

class FXForm : public platform::TForm, public FXControl {
    PLATFORM_CLASS(FXForm, platform::TForm)
public:
    // Create: the platform form, then InitForm. A form file read afterwards (by the derived
    // form's constructor) overrides what InitForm set; Loaded then settles the title bar.
    explicit FXForm(platform::TComponent* aOwner);
    // CreateNew: the same without a form file.
    FXForm(platform::TComponent* aOwner, int Dummy);
    ~FXForm() override;
    static void DefineProperties(platform::TClassBuilder<FXForm>& c);

    void InitForm();

    // ---- FXControl ------------------------------------------------------------------------
    bool IsContainer() override { return true; }
    // Resolves the colours, fades or sets the background, colours the title bar, updates the
    // owned fluent components (UpdateChildren) and reports the change, all under one
    // window-update lock.
    void UpdateTheme(bool UpdateChildren) override;
    TColor Background() override { return Color(); }

    // ---- Queries --------------------------------------------------------------------------
    // Height of the last child that is a title-bar panel, 0 without one.
    int GetTitlebarHeight() const;
    bool IsResizable() const;
    // The panel that forms the title bar's client area (null without a custom title bar).
    platform::TTitleBarPanel* TitlebarPanel() const { return TTlCtrl; }
    bool TitlebarEnabled() const { return FEnableTitlebar; }
    bool TitlebarInitialized() const { return FTitlebarInitialized; }
    FXColorSet* DrawColors() const { return FDrawColors.get(); }
    // The background the form is heading for (the end of a running fade).
    TColor DestColor() const { return FDestColor; }
    // A smoke fade-out is on its way.
    bool SmokeFading() const;

    // ---- Properties -----------------------------------------------------------------------
    bool MicaEffect() const { return FMicaEffect; }
    void SetMicaEffect(bool v);
    bool SmokeEffect() const { return FSmokeEffect; }
    void SetSmokeEffect(bool v);
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* v) { FCustomColors->Assign(v); }
    bool AllowThemeChangeAnimation() const { return FAllowThemeChangeAnim; }
    void SetAllowThemeChangeAnimation(bool v) { FAllowThemeChangeAnim = v; }
    bool FullScreen() const { return FFullScreen; }
    void SetFullScreen(bool v);
    bool WindowUpdateLocked() const { return FWindowUpdateLock; }
    void SetWindowUpdateLocked(bool v);
    bool DisableTitlebarAlign() const { return FDisableTitlebarAlign; }
    void SetDisableTitlebarAlign(bool v);

    FXFormProcedure OnMove;
    FXThemeChange OnThemeChange;

    void AlignControls(platform::TControl* control, platform::TRect& rect) override;

protected:
    void Loaded() override;
    void DoShow() override;
    void WndProc(platform::TMessage& message) override;

private:
    void FadeStep(TColor from, TColor to, int weight, TColor foreground, bool children);
    void UpdateChildren();
    void PickTitlebarPanel();
    bool TitlebarInForce() const;

    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXColorSet> FDrawColors;
    bool FWindowUpdateLock = false;
    bool FFullScreen = false;
    platform::TRect FRestoredPosition;
    platform::TFormBorderStyle FRestoredBorder = platform::bsSizeable;
    bool FMicaEffect = false;
    bool FSmokeEffect = false;
    bool FAllowThemeChangeAnim = false;
    TColor FDestColor = 0;
    bool FTitlebarInitialized = false;
    bool FEnableTitlebar = false;
    platform::TTitleBarPanel* TTlCtrl = nullptr;
    platform::TTitleBarPanel* FOwnTitlebar = nullptr; // created here when the form had none
    bool FDisableTitlebarAlign = false;
    std::unique_ptr<TIntAni> SmokeAnimation;
    // The theme fade now running (owned by the UpdateTheme that started it).
    FXAsyncIntAnim* FFade = nullptr;
    // Cleared by the destructor: a fade step that pumped messages which freed the form stops.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace kfx

/*
 * FXForm, the fluent form. Construction sets the theme's font, turns on mica, picks or makes a
 * title-bar panel and applies the theme; Loaded picks the panel again once the form file has
 * placed its controls, and the first DoShow hands it to the custom title bar. UpdateTheme resolves
 * the colours and either sets them at once or fades to them with an animation that pumps messages,
 * then updates every fluent component and raises OnThemeChange. A shared alive flag, cleared first
 * in the destructor, lets callbacks and loops running during message pumping notice the form was
 * freed.
 */
#include "kfx/forms.h"

#include <algorithm>
#include <vector>

#include "kfx/animation/main.h"
#include "kfx/animations.h"
#include "kfx/theme_manager.h"
#include "kfx/titlebar_panel.h"
#include "kfx/tooltip.h"
#include "kfx/utilities.h"

using namespace platform;

namespace kfx {

PLATFORM_DEFINE_CLASS(FXForm)

namespace {

constexpr std::uint8_t kMicaAlpha = 251;
constexpr std::uint8_t kSmokeAlpha = 150;
constexpr int kDefaultTitlebarHeight = 32;

// Move and size notices carry the form's pointer as an integer message parameter.
std::intptr_t AsParam(TObject* o) { return reinterpret_cast<std::intptr_t>(o); }

} // namespace

FXForm::FXForm(TComponent* aOwner)
    : TForm(aOwner), FCustomColors(std::make_unique<FXColorSets>(this, false)),
      FDrawColors(std::make_unique<FXColorSet>(&ThemeManager().SystemColorSet(),
                                               ThemeManager().DarkTheme()))
{
    InitForm();
}

FXForm::FXForm(TComponent* aOwner, int) : FXForm(aOwner) {}

FXForm::~FXForm()
{
    *FAlive = false;
    if (FFade)
        FFade->Stop();
    // The smoke fade's callbacks do nothing from now on; wait for its worker before the
    // form's members go.
    if (SmokeAnimation && SmokeAnimation->Started() && !SmokeAnimation->Finished())
        SmokeAnimation->WaitFor();
    SmokeAnimation.reset();
}

void FXForm::DefineProperties(TClassBuilder<FXForm>& c)
{
    // MicaEffect has no default value; the constructor turns it on.
    c.Boolean("MicaEffect", &FXForm::MicaEffect, &FXForm::SetMicaEffect).NoDefault();
    c.Boolean("SmokeEffect", &FXForm::SmokeEffect, &FXForm::SetSmokeEffect).Default(false);
    c.Class("CustomColors", &FXForm::CustomColors, &FXForm::SetCustomColors);
    c.Boolean("AllowThemeChangeAnimation", &FXForm::AllowThemeChangeAnimation,
              &FXForm::SetAllowThemeChangeAnimation)
        .Default(false);
    c.Boolean("FullScreen", &FXForm::FullScreen, &FXForm::SetFullScreen).Default(false);
    c.Boolean("WindowUpdateLocked", &FXForm::WindowUpdateLocked, &FXForm::SetWindowUpdateLocked)
        .Default(false);
    c.Boolean("DisableTitlebarAlign", &FXForm::DisableTitlebarAlign,
              &FXForm::SetDisableTitlebarAlign)
        .Default(false);
    c.Event("OnMove", &FXForm::OnMove);
    c.Event("OnThemeChange", &FXForm::OnThemeChange);
}

// ---- Initialisation ------------------------------------------------------------------------

void FXForm::InitForm()
{
    FXThemeManager& tm = ThemeManager();
    Font()->SetName(tm.FormFont);
    Font()->SetHeight(tm.FormFontHeight);
    SetMicaEffect(true);
    // The smoke is the platform form's overlay layer; it exists with the form, hidden.
    FAllowThemeChangeAnim = false;
    FTitlebarInitialized = false;
    // The custom title bar is used only from version 6.0 on; otherwise it is marked as set up, so
    // DoShow skips it.
    FEnableTitlebar = WindowsVersionNumber() >= 6.0f;
    if (!FEnableTitlebar)
        FTitlebarInitialized = true;
    else
        PickTitlebarPanel();
    UpdateTheme(true);
}

// Prefers a title-bar panel other than the form's own; when one exists the own one is unhooked
// from the title bar and deleted. With none, the own panel is reused or a 32-pixel one is made
// across the top. At construction no controls exist yet, so a panel is made; Loaded then lets a
// form file's panel replace it.
void FXForm::PickTitlebarPanel()
{
    TTitleBarPanel* found = nullptr;
    for (TControl* c : ControlList()) {
        auto* panel = dynamic_cast<TTitleBarPanel*>(c);
        if (panel && panel != FOwnTitlebar) {
            found = panel;
            break;
        }
    }
    if (found && FOwnTitlebar) {
        // A form file brought its own: the one made for a bare form goes.
        TTitleBarPanel* own = std::exchange(FOwnTitlebar, nullptr);
        // Unhooked before the delete so the title bar keeps no pointer to the freed panel.
        if (CustomTitleBar()->Control() == own)
            CustomTitleBar()->SetControl(nullptr);
        delete own;
    }
    if (!found)
        found = FOwnTitlebar;
    if (!found) {
        auto* panel = new FXTitleBarPanel(this);
        panel->SetBounds(0, 0, ClientWidth(), kDefaultTitlebarHeight);
        panel->SetAnchors(TAnchors{akLeft, akTop, akRight});
        panel->SetParent(this);
        FOwnTitlebar = found = panel;
    }
    TTlCtrl = found;
    // A control already on the title bar is kept here; DoShow later sets the chosen panel.
    if (!CustomTitleBar()->Control())
        CustomTitleBar()->SetControl(TTlCtrl);
}

void FXForm::Loaded()
{
    TForm::Loaded();
    // The form file has placed its controls now: take its title-bar panel if it has one.
    if (FEnableTitlebar)
        PickTitlebarPanel();
    UpdateTheme(true);
}

void FXForm::DoShow()
{
    // Runs once, on the first show: the bar takes the panel's height and is off in full screen,
    // and Realign moves aligned controls below it.
    if (!FTitlebarInitialized && TTlCtrl) {
        TTitleBar* bar = CustomTitleBar();
        bar->SetSystemButtons(false);
        bar->SetSystemColors(false);
        bar->SetSystemHeight(false);
        bar->SetHeight(TTlCtrl->Height());
        bar->SetControl(TTlCtrl);
        bar->SetEnabled(!FFullScreen);
        FTitlebarInitialized = true;
        Realign();
        UpdateTheme(false);
    }
    TForm::DoShow();
}

// ---- Theme ---------------------------------------------------------------------------------

void FXForm::UpdateTheme(bool UpdateChildrenToo)
{
    // No theme work while the form is being destroyed.
    if (HasState(csDestroying))
        return;
    FXThemeManager& tm = ThemeManager();
    InstallThemeTooltip(tm.DarkTheme());
    // Each path on which the form is still alive unlocks once before returning.
    LockWindowUpdate();

    if (FCustomColors->Enabled()) {
        // With custom colours, the sets' entries 2 and 1 give the background and foreground.
        FDrawColors->SetBackGround(ThemeColorFromSets(*FCustomColors, 2));
        FDrawColors->SetForeGround(ThemeColorFromSets(*FCustomColors, 1));
    } else {
        FDrawColors->SetBackGround(tm.SystemColor().BackGround());
        FDrawColors->SetForeGround(tm.SystemColor().ForeGround());
    }
    FDrawColors->SetAccent(tm.AccentColor());
    const TColor background = FDrawColors->BackGround();
    const TColor foreground = FDrawColors->ForeGround();

    TColor prevColor = FDestColor;
    // AppTheme when the background changes, Redraw when it stays the same.
    const FXThemeType kind = prevColor != background ? FXThemeType::AppTheme : FXThemeType::Redraw;
    FDestColor = background;

    // The local copy keeps the flag readable after the form is freed.
    const std::shared_ptr<bool> alive = FAlive;
    if (Showing() && FAllowThemeChangeAnim) {
        if (FFade) {
            // A change while a fade runs: that fade ends here and the new one starts from the
            // colour now on the screen.
            FFade->Stop();
            prevColor = Color();
        }
        // The weight runs from 0 to 255 in 8 steps over a duration of 0.2, exponentially eased.
        FXAsyncIntAnim fade;
        fade.SetDuration(0.2f);
        fade.SetKind(FXAnimationKind::Exponential);
        fade.SetSteps(8);
        fade.SetStartValue(0);
        fade.SetEndValue(255);
        // The fade is a local captured by reference; the step reads FDestColor, the current
        // target.
        fade.OnValue = [this, alive, &fade, prevColor, foreground,
                        UpdateChildrenToo](std::int32_t weight) {
            if (!*alive) {
                fade.Stop();
                return;
            }
            FadeStep(prevColor, FDestColor, weight, foreground, UpdateChildrenToo);
            if (!*alive)
                fade.Stop();
        };
        // Marks the running fade so a nested UpdateTheme or the destructor can stop it.
        FFade = &fade;
        // Start returns once the fade ends; FadeStep pumps messages meanwhile, so the form can be
        // freed or this method re-entered before the next line.
        fade.Start();
        if (!*alive)
            return; // freed while the fade served the loop
        // A nested call replaced FFade and cleared it at its end, having done its own whole update
        // and unlock; only this call's lock is left.
        if (FFade != &fade) {
            // A newer change took over during the fade and has finished the whole update.
            UnlockWindowUpdate();
            return;
        }
        FFade = nullptr;
    } else {
        // Without a fade the colour is set at once and the title bar follows.
        SetColor(FDestColor);
        Invalidate();
        if (FEnableTitlebar)
            ApplyTitleBarColors(this, FDestColor, foreground);
    }

    Font()->SetColor(foreground);
    if (UpdateChildrenToo)
        UpdateChildren();
    // A component's update may free the form.
    if (!*alive)
        return;
    if (OnThemeChange)
        OnThemeChange(this, kind, tm.DarkTheme(), tm.AccentColor());
    if (*alive)
        UnlockWindowUpdate();
}

// One fade step: the blend of from and to at the given weight, skipped when it equals the colour
// already shown.
void FXForm::FadeStep(TColor from, TColor to, int weight, TColor foreground, bool children)
{
    const TColor c = ColorBlend(from, to, weight);
    if (c == Color())
        return;
    LockWindowUpdate();
    SetColor(c);
    if (FEnableTitlebar)
        ApplyTitleBarColors(this, c, foreground);
    if (children)
        UpdateChildren();
    Invalidate();
    UnlockWindowUpdate();
    // Lets the screen repaint between steps, which also lets other handlers run, hence the alive
    // checks in the callers.
    Application().ProcessMessages();
}

void FXForm::UpdateChildren()
{
    // In the owner's component order: controls and non-visual components alike. A component
    // freed by an earlier update is skipped.
    const std::shared_ptr<bool> alive = FAlive;
    // A snapshot, since an update can add or free components; each entry is checked against the
    // live list first.
    const std::vector<TComponent*> list = ComponentList();
    for (TComponent* c : list) {
        if (!*alive)
            return;
        const auto& live = ComponentList();
        if (std::find(live.begin(), live.end(), c) == live.end())
            continue;
        if (auto* fluent = dynamic_cast<FXControl*>(c))
            fluent->UpdateTheme(true);
    }
}

// ---- Queries -------------------------------------------------------------------------------

int FXForm::GetTitlebarHeight() const
{
    // The height of the last title-bar panel among the direct controls, 0 when there is none; the
    // dialog reserves it at the top.
    int height = 0;
    for (TControl* c : ControlList())
        if (dynamic_cast<TTitleBarPanel*>(c))
            height = c->Height();
    return height;
}

bool FXForm::IsResizable() const
{
    return BorderStyle() == bsSizeable || BorderStyle() == bsSizeToolWin;
}

bool FXForm::SmokeFading() const
{
    return SmokeAnimation && SmokeAnimation->Started() && !SmokeAnimation->Finished();
}

bool FXForm::TitlebarInForce() const
{
    // The bar counts only when the feature is on, the bar is enabled and a panel exists.
    return FEnableTitlebar && CustomTitleBar()->Enabled() && TTlCtrl;
}

void FXForm::AlignControls(TControl* control, TRect& rect)
{
    // Aligned controls start below the custom title bar unless told to extend under it.
    if (TitlebarInForce() && !FDisableTitlebarAlign)
        rect.Top += std::max(0, CustomTitleBar()->Height());
    TForm::AlignControls(control, rect);
}

// ---- Properties ----------------------------------------------------------------------------

void FXForm::SetMicaEffect(bool v)
{
    FMicaEffect = v;
    if (v) {
        // The mica look is the form's alpha blend at 251 of 255.
        SetAlphaBlendValue(kMicaAlpha);
        SetAlphaBlend(true);
    } else {
        SetAlphaBlend(false);
    }
}

void FXForm::SetSmokeEffect(bool v)
{
    FSmokeEffect = v;
    // One fade at a time: a running fade-out ends before the overlay changes again.
    if (SmokeFading())
        SmokeAnimation->WaitFor();
    if (v) {
        // Showing the smoke is immediate: a black overlay at alpha 150.
        ShowOverlay(clBlack, kSmokeAlpha);
        return;
    }
    // Drops the previous, finished animation before a new one is made.
    SmokeAnimation.reset();
    // No overlay shown means nothing to fade.
    if (!OverlayVisible())
        return;
    const std::shared_ptr<bool> alive = FAlive;
    const int alpha = OverlayAlpha();
    SmokeAnimation = std::make_unique<TIntAni>(
        false, akIn, afkLinear, alpha, -alpha,
        [this, alive](std::int32_t value) {
            // Each value is clamped to 0 through 255 before it becomes the overlay's alpha.
            if (*alive)
                SetOverlayAlpha(static_cast<std::uint8_t>(std::clamp(value, 0, 255)));
        },
        [this, alive] {
            // Hides the overlay only if the smoke was not turned on again during the fade.
            if (*alive && !FSmokeEffect)
                HideOverlay();
        });
    SmokeAnimation->Duration = 100;
    SmokeAnimation->Start();
}

void FXForm::SetFullScreen(bool v)
{
    if (v == FFullScreen)
        return;
    FFullScreen = v;
    if (v) {
        // The bounds and border are saved so leaving full screen restores them.
        FRestoredPosition = BoundsRect();
        FRestoredBorder = BorderStyle();
        CustomTitleBar()->SetEnabled(false);
        SetBorderStyle(bsNone);
        // The monitor that holds the form's centre.
        const TPoint centre{(FRestoredPosition.Left + FRestoredPosition.Right) / 2,
                            (FRestoredPosition.Top + FRestoredPosition.Bottom) / 2};
        TRect monitor = Screen().MonitorRect(0);
        for (int i = 0; i < Screen().MonitorCount(); ++i) {
            const TRect m = Screen().MonitorRect(i);
            // The last monitor containing the centre wins; with none, monitor 0 is used. Example:
            // a form from 100 to 900 has its centre X at 500.
            if (centre.X >= m.Left && centre.X < m.Right && centre.Y >= m.Top &&
                centre.Y < m.Bottom)
                monitor = m;
        }
        SetBoundsRect(monitor);
    } else {
        // The bar comes back only if it was ever set up by DoShow.
        if (FEnableTitlebar && FTitlebarInitialized)
            CustomTitleBar()->SetEnabled(true);
        SetBorderStyle(FRestoredBorder);
        SetBoundsRect(FRestoredPosition);
    }
    Realign();
}

void FXForm::SetWindowUpdateLocked(bool v)
{
    // Acting only on a change keeps lock and unlock calls paired.
    if (v == FWindowUpdateLock)
        return;
    FWindowUpdateLock = v;
    if (v)
        LockWindowUpdate();
    else
        UnlockWindowUpdate();
}

void FXForm::SetDisableTitlebarAlign(bool v)
{
    if (v == FDisableTitlebarAlign)
        return;
    FDisableTitlebarAlign = v;
    // Realign makes AlignControls apply the new setting at once.
    Realign();
}

// ---- Messages ------------------------------------------------------------------------------

void FXForm::WndProc(TMessage& message)
{
    // A colorization change re-reads the theme settings and repaints; the message is not passed to
    // the base.
    if (message.Msg == WM_DWMCOLORIZATIONCOLORCHANGED) {
        ThemeManager().MeasuredUpdateSettings();
        UpdateTheme(true);
        return;
    }
    // The base handles the message first; the controls then hear of the move or size with the
    // form's pointer.
    TForm::WndProc(message);
    switch (message.Msg) {
    case WM_MOVE: {
        if (OnMove)
            OnMove(this);
        TMessage note{FX_FORM_MOVED, 0, AsParam(this), 0};
        NotifyControls(note);
        break;
    }
    case WM_SIZE: {
        TMessage note{FX_FORM_SIZED, 0, AsParam(this), 0};
        NotifyControls(note);
        break;
    }
    default:
        break;
    }
}

} // namespace kfx

/*
 * Builds a themed push button that can act as a plain, accent, flat, link, toggle or drop-down
 * button. UpdateColors derives a six-slot FButtonColors set from the theme and kind. UpdateRects
 * lays out the caption, icon and drop-down arrow rectangles, and PaintBuffer draws from both.
 * Every property write ends in one of these two steps, or both, followed by a redraw. Interaction
 * state changes start a TIntAni fade whose steps blend the colours of the previous state into the
 * current one. Two timers drive the temporary state caption and the press-and-hold repeat. Click
 * dispatches by kind and then sets the parent form's modal result.
 */
#include "kfx/button.h"

#include <algorithm>
#include <cmath>

#include "kfx/animations.h"
#include "kfx/paint_support.h"
#include "kfx/popup_menu.h"
#include "kfx/theme_manager.h"
#include "kfx/utilities.h"
#include "platform/ui/keys.h"

using namespace platform;

namespace kfx {

PLATFORM_DEFINE_CLASS(FXButton)

namespace {

namespace gp = platform::gdiplus;

// Insets every side by BY; a negative value grows the rectangle instead.
TRect Shrink(TRect r, int by) { return Rect(r.Left + by, r.Top + by, r.Right - by, r.Bottom - by); }

FXTextFlag HorizontalFlag(FXLayout l)
{
    // Any layout other than Beginning or Center falls through to Right, and likewise to Bottom in
    // VerticalFlag.
    return l == FXLayout::Beginning ? FXTextFlag::Left
           : l == FXLayout::Center  ? FXTextFlag::Center
                                    : FXTextFlag::Right;
}

FXTextFlag VerticalFlag(FXLayout l)
{
    return l == FXLayout::Beginning ? FXTextFlag::Top
           : l == FXLayout::Center  ? FXTextFlag::VerticalCenter
                                    : FXTextFlag::Bottom;
}

// Where a span of `size` starts in [from, to) for a layout; Center halves with `div`.
int Place(FXLayout l, int from, int to, int size)
{
    // For example, from=10, to=110 and size=40 give Beginning 10, Center 10+(100-40)/2 = 40, and
    // Ending 110-40 = 70. The centre uses integer division, so it truncates.
    switch (l) {
    case FXLayout::Beginning:
        return from;
    case FXLayout::Center:
        return from + (to - from - size) / 2;
    case FXLayout::Ending:
        break;
    }
    return to - size;
}

// Alpha value for fully opaque ARGB colours.
constexpr std::uint8_t kFull = 255;

} // namespace

FXButton::FXButton(TComponent* owner)
    : FXWindowsControl(owner), FCustomColors(std::make_unique<FXCompleteColorSets>(this)),
      FCustomButtonColors(std::make_unique<FXColorStateSets>(this)),
      FDrawColors(std::make_unique<FXCompleteColorSet>(this)),
      FButtonColors(std::make_unique<FXColorStateSet>()),
      FImage(std::make_unique<FXIconSelect>(this)),
      FStateImage(std::make_unique<FXIconSelect>(this)),
      FAutoStopState(std::make_unique<TTimer>(nullptr)),
      FAutoRepeat(std::make_unique<TTimer>(nullptr))
{
    FAutoFocusLine = true;
    FAutoStopState->SetEnabled(false);
    // The auto-stop timer is created disabled with the current duration. SetStateEnabled re-reads
    // the duration each time it arms the timer.
    FAutoStopState->SetInterval(static_cast<std::uint32_t>(FStateDuration));
    FAutoStopState->OnTimer = [this](TObject*) { StateTimerTick(); };
    FAutoRepeat->SetEnabled(false);
    FAutoRepeat->OnTimer = [this](TObject*) { RepeatTick(); };
    SetBounds(Left(), Top(), 140, 35);
    UpdateColors();
}

FXButton::~FXButton()
{
    // FDestroying is raised before StopFade waits on the animation. Fade callbacks that still
    // arrive then see the flag and do nothing.
    FDestroying = true;
    StopFade();
    FAutoRepeat->SetEnabled(false);
    FAutoStopState->SetEnabled(false);
}

void FXButton::DefineProperties(TClassBuilder<FXButton>& c)
{
    c.Class("CustomColors", &FXButton::CustomColors, &FXButton::SetCustomColors);
    c.Class("CustomButtonColors", &FXButton::CustomButtonColors, &FXButton::SetCustomButtonColors);
    c.Boolean("Checked", &FXButton::Checked, &FXButton::SetChecked).Default(false);
    c.Boolean("ShowText", &FXButton::ShowText, &FXButton::SetShowText).Default(true);
    c.String("Text", &FXButton::Text, &FXButton::SetText).Default(std::string("Button"));
    c.Boolean("WordWrap", &FXButton::WordWrap, &FXButton::SetWordWrap).Default(true);
    c.Class("Image", &FXButton::Image, &FXButton::SetImage);
    c.Float("ImageScale", &FXButton::ImageScale, &FXButton::SetImageScale).Default(1.25);
    c.Enum("ImageLayout", &FXButton::ImageLayout, &FXButton::SetImageLayout)
        .Default(FXDrawLayout::Left);
    c.Enum("LayoutHorizontal", &FXButton::LayoutHorizontal, &FXButton::SetLayoutHorizontal)
        .Default(FXLayout::Center);
    c.Enum("LayoutVertical", &FXButton::LayoutVertical, &FXButton::SetLayoutVertical)
        .Default(FXLayout::Center);
    c.Enum("ButtonKind", &FXButton::ButtonKind, &FXButton::SetButtonKind)
        .Default(FXButtonKind::Normal);
    c.Boolean("AutomaticCursorPointer", &FXButton::AutomaticCursorPointer,
              &FXButton::SetAutomaticCursorPointer)
        .Default(true);
    c.Integer("Roundness", &FXButton::Roundness, &FXButton::SetRoundness).Default(10);
    c.String("HyperLinkURL", &FXButton::HyperLinkURL, &FXButton::SetHyperLinkURL)
        .Default(std::string());
    c.Class("DropDown", &FXButton::DropDown, &FXButton::SetDropDown);
    c.Integer("Margin", &FXButton::Margin, &FXButton::SetMargin).Default(0);
    c.Boolean("RepeatWhenPressed", &FXButton::RepeatWhenPressed, &FXButton::SetRepeatWhenPressed)
        .Default(false);
    c.Boolean("Animation", &FXButton::Animation, &FXButton::SetAnimation).Default(true);
    c.Enum("Detail", &FXButton::Detail, &FXButton::SetDetail).Default(FXDetailType::None);
    c.Float("LineWidth", &FXButton::LineWidth, &FXButton::SetLineWidth).Default(3.0);
    c.Boolean("AutomaticCheck", &FXButton::AutomaticCheck, &FXButton::SetAutomaticCheck)
        .Default(true);
    c.String("StateText", &FXButton::StateText, &FXButton::SetStateText).Default(std::string());
    c.Class("StateImage", &FXButton::StateImage, &FXButton::SetStateImage);
    c.Boolean("StateEnabled", &FXButton::StateEnabled, &FXButton::SetStateEnabled).Default(false);
    c.Integer("StateDuration", &FXButton::StateDuration, &FXButton::SetStateDuration).Default(1000);
    c.Boolean("AutoStateToggle", &FXButton::AutoStateToggle, &FXButton::SetAutoStateToggle)
        .Default(false);
    c.Boolean("Default", &FXButton::Default, &FXButton::SetDefault).Default(false);
    c.Boolean("Cancel", &FXButton::Cancel, &FXButton::SetCancel).Default(false);
    c.Integer("ModalResult", &FXButton::ModalResult, &FXButton::SetModalResult).Default(0);
    c.Class("Font", &FXButton::TextFont, &FXButton::SetTextFont);
    c.Class("PaddingFill", &FXButton::PaddingFill, &FXButton::SetPaddingFill);
    c.Set("FocusFlags", &FXButton::FocusFlags, &FXButton::SetFocusFlags);
    c.Event("OnCheck", &FXButton::OnCheck);
    c.Event("OnOpenLink", &FXButton::OnOpenLink);
    c.Event("OnDropDown", &FXButton::OnDropDown);
    c.Event("OnBeforeModalResult", &FXButton::OnBeforeModalResult);
    c.Method("GetCheckedTag", &FXButton::GetCheckedTag);
}

// ---- Theme and colours -------------------------------------------------------------------------

void FXButton::UpdateTheme(bool)
{
    UpdateColors();
    UpdateRects();
    Redraw(true);
}

void FXButton::UpdateColors()
{
    const bool dark = ThemeManager().DarkTheme();
    // Starts from the system colours and overlays the custom set only when it is enabled, so
    // custom sets never inherit stale values from an earlier theme.
    FDrawColors->Assign(&ThemeManager().SystemColor());
    if (FCustomColors->Enabled())
        FDrawColors->LoadFrom(FCustomColors.get(), dark);
    // While streaming, the control colour and cursor are left alone; Loaded calls this again once
    // loading ends.
    if (!HasState(csReading) && !HasState(csLoading))
        SetColor(ComposeColor(*this, FDrawColors->BackGround()));

    TCursor cursor = crDefault;
    if (FCustomButtonColors->Enabled()) {
        FButtonColors->LoadFrom(FCustomButtonColors.get(), dark);
    } else {
        FXButtonKind kind = FButtonKind;
        // Toggle kinds borrow the Accent look when checked and the Normal or Flat look otherwise,
        // so SetChecked and Click must recolour.
        if (kind == FXButtonKind::Toggle)
            kind = FChecked ? FXButtonKind::Accent : FXButtonKind::Normal;
        else if (kind == FXButtonKind::FlatToggle)
            kind = FChecked ? FXButtonKind::Accent : FXButtonKind::Flat;
        // The sign flips with the theme, so hover lightens in dark themes and darkens in light
        // ones. For Accent in a dark theme, hover is A lightened by -10 and press by -15.
        const int s = dark ? 10 : -10;
        const int t = dark ? 5 : -5;
        const TColor I = FDrawColors->BackGroundInterior();
        const TColor B = FDrawColors->BackGround();
        const TColor F = FDrawColors->ForeGround();
        const TColor A = FDrawColors->Accent();
        TColor none = 0, hover = 0, press = 0, fore = 0, forePress = 0;
        double border = 0;
        switch (kind) {
        case FXButtonKind::Accent:
            none = A;
            hover = ChangeColorLight(A, -s);
            press = ChangeColorLight(A, -(s + t));
            fore = B;
            forePress = ColorBlend(B, A, 100);
            border = 1;
            break;
        case FXButtonKind::Link:
            none = B;
            hover = ChangeColorLight(B, s);
            press = ChangeColorLight(B, -t);
            fore = A;
            forePress = ChangeColorLight(A, -s);
            cursor = crHandPoint;
            break;
        case FXButtonKind::Flat:
            none = B;
            hover = ChangeColorLight(B, s);
            press = ChangeColorLight(I, -s);
            fore = F;
            forePress = ColorBlend(F, B, 100);
            break;
        default: // Normal, Dropdown
            none = ChangeColorLight(I, -t);
            hover = ChangeColorLight(none, s);
            press = ChangeColorLight(I, -s);
            fore = F;
            forePress = ColorBlend(F, none, 100);
            border = 1;
            break;
        }
        FButtonColors->SetAccent(A);
        FButtonColors->SetColor(0, none);
        FButtonColors->SetColor(1, hover);
        FButtonColors->SetColor(2, press);
        FButtonColors->SetColor(3, fore);
        FButtonColors->SetColor(4, fore);
        FButtonColors->SetColor(5, forePress);
        // The border is 1 for Accent, Normal and Dropdown, and 0 for Link and Flat. With custom
        // button colours enabled, FBorderWidth keeps whatever value it last had.
        FBorderWidth = border;
    }
    if (FAutomaticMouseCursor && !HasState(csReading) && !HasState(csLoading))
        SetCursor(cursor);

    // A disabled button greys its accent and fill, and blends its text toward the greyed fill.
    // This runs after both colour sources, so it applies to custom colours too.
    if (!Enabled()) {
        FButtonColors->SetAccent(GetColorGrayscale(FButtonColors->Accent()));
        FButtonColors->SetColor(0, GetColorGrayscale(FButtonColors->Color(0)));
        FButtonColors->SetColor(3, ColorBlend(FButtonColors->Color(0),
                                              GetColorGrayscale(FButtonColors->Color(3)), 100));
    }
}

// ---- Property writes ---------------------------------------------------------------------------

void FXButton::Relayout()
{
    UpdateRects();
    Redraw(true);
}

void FXButton::SetChecked(bool v)
{
    // Skips recolouring for an unchanged value. OnCheck is not fired here, only from Click.
    if (v == FChecked)
        return;
    FChecked = v;
    UpdateColors();
    Redraw(true);
}

void FXButton::SetShowText(bool v)
{
    FShowText = v;
    Relayout();
}

void FXButton::SetText(const std::string& v)
{
    if (v == FText)
        return;
    FText = v;
    Relayout();
}

void FXButton::SetWordWrap(bool v)
{
    FWordWrap = v;
    Relayout();
}

void FXButton::SetImage(FXIconSelect* v)
{
    // Copies into the button's own selector; a null argument only relayouts.
    if (v)
        FImage->Assign(v);
    Relayout();
}

void FXButton::SetImageScale(double v)
{
    if (v == FImageScale)
        return;
    FImageScale = v;
    Relayout();
}

void FXButton::SetImageLayout(FXDrawLayout v)
{
    FImageLayout = v;
    Relayout();
}

void FXButton::SetLayoutHorizontal(FXLayout v)
{
    FHorizLayout = v;
    Relayout();
}

void FXButton::SetLayoutVertical(FXLayout v)
{
    FVertLayout = v;
    Relayout();
}

void FXButton::SetButtonKind(FXButtonKind v)
{
    if (v == FButtonKind)
        return;
    FButtonKind = v;
    UpdateColors();
    Relayout();
}

void FXButton::SetDropDown(FXPopupMenu* v)
{
    // Drops the free notification on the old menu and registers one on the new one, so
    // Notification can clear the pointer if the menu is freed first.
    if (FDropDown)
        RemoveFreeNotification(FDropDown);
    FDropDown = v;
    if (v)
        FreeNotification(v);
}

void FXButton::Notification(TComponent* component, TOperation operation)
{
    FXWindowsControl::Notification(component, operation);
    if (operation == opRemove && component == FDropDown)
        FDropDown = nullptr;
}

void FXButton::SetRoundness(int v)
{
    FRoundNess = v;
    Redraw(true);
}

void FXButton::SetMargin(int v)
{
    FMargin = v;
    Relayout();
}

void FXButton::SetDetail(FXDetailType v)
{
    FDetail = v;
    Redraw(true);
}

void FXButton::SetLineWidth(double v)
{
    FLineWidth = v;
    Relayout();
}

void FXButton::SetStateText(const std::string& v)
{
    FStateText = v;
    if (FStateEnabled)
        Relayout();
}

void FXButton::SetStateImage(FXIconSelect* v)
{
    if (v)
        FStateImage->Assign(v);
    if (FStateEnabled)
        Relayout();
}

void FXButton::SetStateEnabled(bool v)
{
    FStateEnabled = v;
    // Writing true again restarts the countdown.
    FAutoStopState->SetEnabled(false);
    // A duration of 0 leaves the state caption showing until it is switched off; any other
    // duration arms a one-shot countdown.
    if (v && FStateDuration != 0) {
        FAutoStopState->SetInterval(static_cast<std::uint32_t>(FStateDuration));
        FAutoStopState->SetEnabled(true);
    }
    Relayout();
}

void FXButton::SetStateDuration(int v)
{
    FStateDuration = v;
    // Negative durations give the timer an interval of 0, but FStateDuration keeps the value as
    // written.
    FAutoStopState->SetInterval(static_cast<std::uint32_t>(std::max(0, v)));
}

void FXButton::StateTimerTick()
{
    FAutoStopState->SetEnabled(false);
    // Switching the state off relayouts back to the normal caption and image.
    SetStateEnabled(false);
}

const std::string& FXButton::CurrentCaption() const { return FStateEnabled ? FStateText : FText; }

FXIconSelect& FXButton::CurrentImage() const { return FStateEnabled ? *FStateImage : *FImage; }

// ---- Layout ------------------------------------------------------------------------------------

void FXButton::UpdateRects()
{
    TCanvas& canvas = Buffer();
    canvas.Font().Assign(*TextFont());
    // H is the height of a sample string in the button font, and W is the caption width, which is
    // 0 when text is hidden.
    const int h = canvas.TextHeight("ABC...");
    const int w = FShowText ? canvas.TextWidth(CurrentCaption()) : 0;

    FDrawRect = ClientRect();
    // The caption area is inset by line width plus margin plus 5; with LineWidth 3 and Margin 0
    // that is 8 pixels per side.
    FCaptionRect = Shrink(FDrawRect, static_cast<int>(std::lround(FLineWidth)) + FMargin + 5);
    FIndicatorRect = Rect(0, 0, 0, 0);
    if (FButtonKind == FXButtonKind::Dropdown) {
        // The drop-down arrow takes the right end of the caption area, at least 30 pixels wide,
        // and the caption stops 5 pixels before it.
        FIndicatorRect = Rect(FCaptionRect.Right - std::max(h, 30), FCaptionRect.Top,
                              FCaptionRect.Right, FCaptionRect.Bottom);
        FCaptionRect.Right = FIndicatorRect.Left - 5;
    }
    const TRect cr = FCaptionRect;
    FImageRect = Rect(0, 0, 0, 0);
    // Without an icon, the text fills the caption area, always wraps, and is centred vertically
    // whatever FVertLayout says.
    if (!CurrentImage().Enabled()) {
        FTheTextRect = cr;
        FTextDrawFlags = {FXTextFlag::WordWrap, FXTextFlag::VerticalCenter,
                          HorizontalFlag(FHorizLayout)};
        return;
    }

    // The icon is square, at text height times ImageScale; for example, h=16 and scale 1.25 give
    // 20 pixels.
    const int c = static_cast<int>(std::lround(h * FImageScale));
    FTextDrawFlags = FWordWrap ? FXTextFlags{FXTextFlag::WordWrap} : FXTextFlags{};
    if (FImageLayout == FXDrawLayout::Top || FImageLayout == FXDrawLayout::Bottom) {
        // A caption box narrower than one pixel still holds its text on one line.
        const int lines = w == 0 ? 0 : (cr.Width() > 0 ? (w + cr.Width() - 1) / cr.Width() : 1);
        // The line count is the caption width divided by the box width, rounded up. For example,
        // w=250 in a 100-wide box needs 3 lines, so 3h.
        int textHeight = h * lines;
        int top = cr.Top;
        // If the icon, the gap and the text do not fit, the text shrinks to the space left and the
        // block stays at the top. Otherwise the whole block is placed by FVertLayout.
        if (cr.Height() - c < textHeight)
            textHeight = std::max(0, cr.Height() - c - 5);
        else
            top = Place(FVertLayout, cr.Top, cr.Bottom, c + 5 + textHeight);
        const int iconLeft = Place(FHorizLayout, cr.Left, cr.Right, c);
        if (FImageLayout == FXDrawLayout::Top) {
            FImageRect = Rect(iconLeft, top, iconLeft + c, top + c);
            FTheTextRect = Rect(cr.Left, top + c + 5, cr.Right, top + c + 5 + textHeight);
            FTextDrawFlags.Include(FXTextFlag::Top);
        } else {
            FTheTextRect = Rect(cr.Left, top, cr.Right, top + textHeight);
            FImageRect =
                Rect(iconLeft, top + textHeight + 5, iconLeft + c, top + textHeight + 5 + c);
            FTextDrawFlags.Include(FXTextFlag::Bottom);
        }
        FTextDrawFlags.Include(HorizontalFlag(FHorizLayout));
    } else {
        FTextDrawFlags.Include(FXTextFlag::Left);
        int textWidth = w;
        int left = cr.Left;
        // Too-wide text is cut to the space beside the icon and the block starts at the left edge.
        if (cr.Width() - c < w) {
            textWidth = std::max(0, cr.Width() - c - 5);
        } else {
            const int block = c + 5 + w;
            if (FHorizLayout == FXLayout::Center)
                left = cr.Left + static_cast<int>(std::nearbyint((cr.Width() - block) / 2.0));
            else
                left = Place(FHorizLayout, cr.Left, cr.Right, block);
        }
        const int iconTop = Place(FVertLayout, cr.Top, cr.Bottom, c);
        if (FImageLayout == FXDrawLayout::Left) {
            FImageRect = Rect(left, iconTop, left + c, iconTop + c);
            // The text rectangle spans the full caption height; its vertical position comes from
            // the VerticalFlag added below.
            FTheTextRect = Rect(left + c + 5, cr.Top, left + c + 5 + textWidth, cr.Bottom);
        } else {
            FTheTextRect = Rect(left, cr.Top, left + textWidth, cr.Bottom);
            FImageRect = Rect(left + textWidth + 5, iconTop, left + textWidth + 5 + c, iconTop + c);
        }
        FTextDrawFlags.Include(VerticalFlag(FVertLayout));
    }
}

// ---- Painting ----------------------------------------------------------------------------------

void FXButton::PaintBuffer()
{
    PaintControlBackground(*this, FDrawColors->BackGround());
    TCanvas& canvas = Buffer();

    const FXControlState state = InteractionState();
    TColor fill = FButtonColors->GetColor(false, state);
    TColor text = FButtonColors->GetColor(true, state);
    if (FAnimationRunning) {
        // During a fade, FAnimPos runs 0..255 and blends the colours of FFadeFrom into those of
        // the current state.
        fill = ColorBlend(FButtonColors->GetColor(false, FFadeFrom), fill, FAnimPos);
        text = ColorBlend(FButtonColors->GetColor(true, FFadeFrom), text, FAnimPos);
    }

    const TColor interior = ColorToRGB(FDrawColors->BackGroundInterior());
    TRect r = FDrawRect;
    // Pulling in the right and bottom edges by one keeps the rounded shape and its pen inside the
    // bitmap.
    r.Right -= 1;
    r.Bottom -= 1;
    std::unique_ptr<gp::Pen> pen;
    switch (FDetail) {
    case FXDetailType::None:
        if (FBorderWidth != 0) {
            pen = std::make_unique<gp::Pen>(MakeARGB(interior, kFull), float(FBorderWidth));
            // The fill is shrunk by the border width so the interior-coloured pen draws around it.
            r = Shrink(r, static_cast<int>(FBorderWidth));
        }
        break;
    case FXDetailType::Underline: {
        const gp::SolidBrush accent(MakeARGB(ColorToRGB(FButtonColors->Accent()), kFull));
        if (r.Width() > 0 && r.Height() > 0)
            DrawRoundRect(canvas, FXRoundRect::Create(r, FRoundNess), &accent, nullptr);
        r.Bottom -= static_cast<int>(std::lround(FLineWidth));
        break;
    }
    case FXDetailType::Outline:
        pen = std::make_unique<gp::Pen>(MakeARGB(interior, kFull), float(FLineWidth));
        r = Shrink(r, static_cast<int>(std::lround(FLineWidth)));
        break;
    }
    // Degenerate rectangles, for example from a large line width on a small button, skip the fill
    // entirely.
    if (r.Width() > 0 && r.Height() > 0) {
        const gp::SolidBrush brush(MakeARGB(ColorToRGB(fill), kFull));
        DrawRoundRect(canvas, FXRoundRect::Create(r, FRoundNess), &brush, pen.get());
    }

    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    if (FShowText) {
        canvas.Font().Assign(*TextFont());
        canvas.Font().SetColor(text);
        DrawTextRect(canvas, FTheTextRect, CurrentCaption(), 0, FTextDrawFlags);
    }
    if (FButtonKind == FXButtonKind::Dropdown) {
        canvas.Font().SetName(ThemeManager().IconFont);
        canvas.Font().SetHeight(ThemeManager().FormFontHeight);
        canvas.Font().SetColor(text);
        TRect arrow = FIndicatorRect;
        // FArrowOffset, set by FadeStep, nudges the arrow down while the button is pressed.
        arrow.Top += FArrowOffset;
        arrow.Bottom += FArrowOffset;
        DrawTextRect(canvas, arrow, "\xEE\x9C\x8D", 0, // U+E70D
                     {FXTextFlag::Center, FXTextFlag::VerticalCenter, FXTextFlag::NoClip});
    }
    if (CurrentImage().Enabled()) {
        // The icon is drawn with the text colour as the font colour, so font-based icons follow
        // the state colour.
        canvas.Font().SetColor(text);
        CurrentImage().DrawIcon(canvas, FImageRect);
    }
    FXWindowsControl::PaintBuffer();
}

// ---- Interaction fade --------------------------------------------------------------------------

void FXButton::InteractionStateChanged(FXControlState AState)
{
    if (FAnimationRunning) {
        // The running fade carries on towards the new state, from the latest previous one.
        FFadeFrom = PreviousInteractionState();
        FFadeTo = AState;
    }
    FXWindowsControl::InteractionStateChanged(AState);
    // A new fade starts only when none is running. A running fade is retargeted above instead, so
    // fades never overlap.
    if (FAnimation && !HasState(csReading) && !HasState(csLoading) && !FDestroying && Parent() &&
        !FAnimationRunning)
        StartFade();
}

void FXButton::StartFade()
{
    StopFade(); // the last fade has ended; its thread is joined here
    FFadeFrom = PreviousInteractionState();
    FFadeTo = InteractionState();
    FAnimPos = 0;
    FAnimationRunning = true;
    // Steps run 0..255 linearly and each one calls FadeStep. The finish handler clears the running
    // flag unless the button is being destroyed.
    FFade = std::make_unique<TIntAni>(
        false, akIn, afkLinear, 0, 255, [this](std::int32_t) { FadeStep(); },
        [this] {
            if (!FDestroying)
                FAnimationRunning = false;
        });
    FFade->Duration = 10;
    FFade->Step = 10;
    FFade->Start();
}

void FXButton::FadeStep()
{
    if (FDestroying || !Parent())
        return;
    const double p = FFade->Percent();
    // For the Dropdown kind, the arrow slides down by up to h/8 from hover to press and back up
    // when leaving press. With h=16, that is up to 2 pixels.
    FAnimPos = static_cast<int>(p * 255);
    if (FButtonKind == FXButtonKind::Dropdown) {
        TCanvas& canvas = Buffer();
        canvas.Font().Assign(*TextFont());
        const double h = canvas.TextHeight("ABC...");
        if (FFadeFrom == FXControlState::Hover && FFadeTo == FXControlState::Press)
            FArrowOffset = static_cast<int>(std::nearbyint(p * h / 8));
        else if (FFadeFrom == FXControlState::Press)
            FArrowOffset = static_cast<int>(std::nearbyint(h / 8 - p * h / 8));
        else
            FArrowOffset = 0;
    }
    Redraw(true);
}

void FXButton::StopFade()
{
    // Waits for an unfinished fade before freeing it, so no step can run against a freed
    // animation.
    if (!FFade)
        return;
    // WaitFor serves the worker's hand-overs meanwhile; they see FDestroying or a finished fade.
    if (FFade->Started() && !FFade->Finished())
        FFade->WaitFor();
    FFade.reset();
}

// ---- Click -------------------------------------------------------------------------------------

void FXButton::Click()
{
    if (FButtonKind == FXButtonKind::Toggle || FButtonKind == FXButtonKind::FlatToggle) {
        // Without AutomaticCheck the owner decides: it hears the click, Checked stays.
        if (FAutomaticCheck) {
            FChecked = !FChecked;
            UpdateColors();
            Redraw(true);
        }
        if (OnCheck)
            OnCheck(this);
    } else if (FButtonKind == FXButtonKind::Dropdown) {
        if (FDropDown)
            FDropDown->PopupAtPoint(ClientToScreen(Point(0, Height() + 5)));
        if (OnDropDown)
            OnDropDown(this);
    } else if (FButtonKind == FXButtonKind::Link) {
        if (!FHyperLinkURL.empty())
            ShellOpen(FHyperLinkURL);
        if (OnOpenLink)
            OnOpenLink(this);
    }
    // With a non-zero duration, each click restarts the temporary state. With duration 0, clicks
    // flip it on and off.
    if (FAutoStateToggle)
        SetStateEnabled(FStateDuration != 0 ? true : !FStateEnabled);
    // Every click of a button on a form sets the form's modal result, even a value of 0, unless
    // OnBeforeModalResult clears SEND. This happens before the base Click runs.
    if (TCustomForm* form = GetParentForm()) {
        bool send = true;
        if (OnBeforeModalResult)
            OnBeforeModalResult(this, send);
        if (send)
            form->SetModalResult(FModalResult);
    }
    FXWindowsControl::Click();
}

int FXButton::GetCheckedTag()
{
    if (!Parent())
        return Tag();
    // Scans sibling controls in list order, this button included, and returns the Tag of the first
    // checked FXButton. If there is no parent or no checked sibling, it returns this button's own
    // Tag.
    for (TControl* c : Parent()->ControlList())
        if (auto* b = dynamic_cast<FXButton*>(c); b && b->Checked())
            return b->Tag();
    return Tag();
}

// ---- Input -------------------------------------------------------------------------------------

void FXButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    FXWindowsControl::MouseDown(button, shift, x, y);
    if (FRepeatWhenPressed && button == mbLeft) {
        // The first repeat fires after 500 ms; RepeatTick then shortens the interval to 50.
        FAutoRepeat->SetEnabled(false);
        FAutoRepeat->SetInterval(500);
        FAutoRepeat->SetEnabled(true);
    }
}

void FXButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    FAutoRepeat->SetEnabled(false);
    FXWindowsControl::MouseUp(button, shift, x, y);
}

void FXButton::RepeatTick()
{
    Click();
    FAutoRepeat->SetInterval(50);
    // Repeating stops once the property is off or the button is no longer pressed, for example
    // after the pointer leaves it.
    if (!FRepeatWhenPressed || InteractionState() != FXControlState::Press)
        FAutoRepeat->SetEnabled(false);
    Redraw(true);
}

void FXButton::KeyDown(std::uint16_t& key, TShiftState shift)
{
    // The key is saved before the base call because the base takes it by reference and may change
    // it.
    const std::uint16_t pressed = key;
    FXWindowsControl::KeyDown(key, shift);
    if ((pressed == VK_RETURN || pressed == VK_SPACE) &&
        InteractionState() != FXControlState::Press)
        ChangeInteractionState(FXControlState::Press);
}

void FXButton::KeyUp(std::uint16_t& key, TShiftState shift)
{
    const std::uint16_t released = key;
    FXWindowsControl::KeyUp(key, shift);
    // Resetting to None runs even when the state already was None.
    if (released == VK_RETURN || released == VK_SPACE)
        ChangeInteractionState(FXControlState::None); // also when it already was None
}

void FXButton::KeyPress(char32_t& key)
{
    FXWindowsControl::KeyPress(key);
    // Checked after the base call, so a handler that clears the key suppresses the click. 13 is
    // Enter.
    if (key == 13 || key == ' ')
        Click();
}

// ---- Life --------------------------------------------------------------------------------------

void FXButton::Loaded()
{
    // Colours and layout are recomputed after streaming, because UpdateColors skips the control
    // colour and cursor while loading.
    UpdateColors();
    UpdateRects();
    FXWindowsControl::Loaded();
}

void FXButton::FontUpdate()
{
    UpdateRects();
    FXWindowsControl::FontUpdate();
}

void FXButton::UpdateScale(double Scaling)
{
    FXWindowsControl::UpdateScale(Scaling);
    // Image scale, line width and border width scale exactly; the margin is rounded to whole
    // pixels. For example, Margin 3 at 1.5 becomes 5 under lround.
    FImageScale *= Scaling;
    FLineWidth *= Scaling;
    FBorderWidth *= Scaling;
    FMargin = static_cast<int>(std::lround(FMargin * Scaling));
    UpdateRects();
}

} // namespace kfx

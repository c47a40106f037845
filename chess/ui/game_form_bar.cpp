// The button bar (seven image buttons, six of which slide in with the menu) and the notification
// box in the board view's bottom-left corner.

#include <cmath>

#include "chess/storage/saved_game.h"
#include "chess/ui/game_form.h"
#include "platform/gfx/surface_scale.h"
#include "platform/ui/display_scale.h"
#include "tav/color_utils.h"
#include "tav/gdi.h"
#include "tav/graphics.h"

namespace chess {

namespace {

// The picture of each button, by index.
constexpr int ButtonSlots[ButtonCount] = {txButtonMore, txButtonReload, txButtonHint,
                                          txButtonSave, txButtonLoad,   txButtonSettings,
                                          txButtonAbout};
// The tint over a hovered button, the notification fill, and the colour blended into that fill
// while the mouse is over the notification.
constexpr platform::TColor HoverTint = platform::RGB(127, 255, 212);
constexpr platform::TColor NotificationColor = platform::RGB(245, 222, 179);
constexpr platform::TColor NotificationHoverTarget = platform::RGB(0, 255, 255);
// U+E10A, the close glyph of the icon font.
constexpr const char* CloseGlyph = "\xEE\x84\x8A";

} // namespace

// ---- Button bar ------------------------------------------------------------------------------

void TGameForm::ButtonBoxPaint(TObject*)
{
    // Nothing is drawn until the button rectangles are laid out and MenuAnim exists, because every
    // slide offset comes from its values.
    if (!FButtonRectsReady || !MenuAnim)
        return;
    platform::TCanvas& c = ButtonBox->Canvas();
    const int endValue = MenuAnim->EndValue();
    const int current = MenuAnim->CurrentValue();
    // a is one sixth of the animation range, one slice per sliding button. It is at least 1 so the
    // division below never divides by zero.
    const int a = std::max(1, endValue / 6);
    for (int i = 0; i < ButtonCount; ++i) {
        TRect r = FButtonRects[i];
        // A pressed button under the mouse is drawn 3 pixels smaller on each side.
        if (FButtonPressed && i == FHoveredButton)
            r.Inflate(-3, -3);
        if (i > 0) {
            // Button i slides while current goes from a*(i-1) to a*i. With endValue 600 (a=100)
            // and current 250, button 3 gets v=0.5 and is moved down by half its height plus 5.
            double v = static_cast<double>(a * i - current) / a;
            v = std::clamp(v, 0.0, 1.0);
            r.Offset(0, static_cast<int>(std::nearbyint(v * (r.Height() + 5))));
        }
        tav::StretchDrawAlpha(c, r, FTextures[ButtonSlots[i]].get(), 255);
        // The "less" picture fades in over button 0 in step with current/endValue. An endValue of
        // 0 skips it, which avoids dividing by zero.
        if (i == 0 && endValue != 0) {
            const double o = static_cast<double>(current) / endValue * 255;
            tav::StretchDrawAlpha(
                c, r, FTextures[txButtonLess].get(),
                static_cast<std::uint8_t>(std::clamp(std::nearbyint(o), 0.0, 255.0)));
        }
        if (i == FHoveredButton)
            tav::AlphaFillRect(c, r, HoverTint, 75);
    }
    // The history buttons share this canvas and are painted after the seven bar buttons.
    PaintHistoryButtons(c);
}

void TGameForm::ButtonBoxMouseMove(TObject*, platform::TShiftState, int X, int Y)
{
    const int old = FHoveredButton;
    FHoveredButton = -1;
    // The resting places answer whatever the slide shows.
    for (int i = 0; i < ButtonCount && FButtonRectsReady; ++i)
        if (FButtonRects[i].Contains({X, Y})) {
            FHoveredButton = i;
            break;
        }
    // History buttons are tested only when no bar button matched. Their hover values are offset by
    // HistoryButtonBase so both share FHoveredButton: index 2 becomes 102.
    for (int i = 0; i < HistoryButtonCount && FHoveredButton < 0; ++i)
        if (FHistoryButtonRects[i].Contains({X, Y}))
            FHoveredButton = HistoryButtonBase + i;
    ButtonBox->SetCursor(FHoveredButton >= 0 ? platform::crHandPoint : platform::crDefault);
    // While the menu slides, MenuAnimStep repaints on every step, so this only invalidates on a
    // hover change outside a slide.
    if (FHoveredButton != old && !MenuAnim->Running())
        ButtonBox->Invalidate();
}

void TGameForm::ButtonBoxMouseLeave(TObject*)
{
    FHoveredButton = -1;
    ButtonBox->Invalidate();
}

void TGameForm::ButtonBoxMouseDown(TObject*, platform::TMouseButton, platform::TShiftState, int,
                                   int)
{
    // The pressed state is set once per press, and a press off every button changes nothing.
    if (FHoveredButton != -1 && !FButtonPressed) {
        FButtonPressed = true;
        ButtonBox->Invalidate();
    }
}

void TGameForm::ButtonBoxMouseUp(TObject*, platform::TMouseButton, platform::TShiftState, int, int)
{
    if (FButtonPressed) {
        FButtonPressed = false;
        ButtonBox->Invalidate();
    }
    // The sound and ButtonAction follow every release, even off any button. With FHoveredButton at
    // -1, ButtonAction takes its default branch.
    PlaySound(InteractSound);
    ButtonAction(FHoveredButton);
}

void TGameForm::ButtonAction(int Index)
{
    switch (Index) {
    case 0:
        // Button 0 plays the menu slide, taking no time when animations are off.
        MenuAnim->SetDuration(FSettings.EnableAnimations ? 0.5f : 0.0f);
        MenuAnim->Start();
        break;
    case 1:
        // Unlike the N and R keys, the reload button records a saved-game step before the new
        // game.
        SavedGameStep();
        EndMatch();
        FGame.NewGame();
        RedrawAll();
        break;
    case 2:
        FGame.ShowHint();
        break;
    case 3:
        SaveRequest();
        break;
    case 4:
        LoadRequest();
        break;
    case 5:
        ShowSettings();
        break;
    case 6:
        ShowAbout();
        break;
    case HistoryButtonBase:
        StepHistory([this] { FHistory.Undo(); });
        break;
    case HistoryButtonBase + 1:
        StepHistory([this] { FHistory.Redo(); });
        break;
    case HistoryButtonBase + 2:
        ToggleMoveList();
        break;
    case HistoryButtonBase + 3:
        ShowGameOptions();
        break;
    case HistoryButtonBase + 4:
        ShowNewGame();
        break;
    default:
        break;
    }
}

void TGameForm::MenuAnimStep(TObject*, std::int32_t, std::int32_t)
{
    ButtonBox->Invalidate();
    // Processing messages here lets the invalidated bar paint before the next step, so the slide
    // is visible.
    platform::Application().ProcessMessages();
}

void TGameForm::MenuAnimFinish(TObject*)
{
    // The direction flips after each run, so the next Start plays the slide the other way and
    // button 0 alternates opening and closing.
    MenuAnim->SetInverse(!MenuAnim->Inverse());
    ButtonBox->Invalidate();
}

// ---- Notification ----------------------------------------------------------------------------

void TGameForm::ShowNotification(const std::string& Text)
{
    // Stopping first makes a new notification start over from the fully shown value instead of
    // continuing an earlier fade.
    AnimateNotification->Stop();
    PlaySound(NotificationSound);
    FNotificationText = Text;
    DrawNotificationBitmap();
    AnimateNotification->SetDuration(0.75f);
    // The box stays fully shown for the 1.5 s delay, then animates over 0.75 s.
    AnimateNotification->SetDelay(1.5f);
    AnimateNotification->SetCurrentValue(AnimateNotification->StartValue());
    AnimateNotification->Start();
    if (DrawBox)
        DrawBox->Repaint();
}

void TGameForm::DrawNotificationBitmap()
{
    platform::TBitmap& b = FNotificationBitmap;
    // Device pixels under a logical canvas: the box's text is rendered at screen resolution.
    const double scale = platform::DisplayScale();
    // Both sizes are kept at least 1 so the bitmap is never empty.
    const int w = std::max(1, FNotificationWidth);
    int h = std::max(1, FNotificationHeight);
    platform::SetLogicalSize(b, w, h, scale);
    platform::TCanvas& c = b.Canvas();
    c.Pen().SetColor(platform::clBlack);
    c.Pen().SetWidth(3);
    c.Pen().SetStyle(platform::TPenStyle::psSolid);
    c.Brush().SetStyle(platform::TBrushStyle::bsSolid);
    c.Brush().SetColor(FGame.MouseOverNotification
                           ? tav::ColorBlend(NotificationColor, NotificationHoverTarget, 25)
                           : NotificationColor);
    c.Font().SetName("Segoe UI");
    c.Font().SetColor(platform::clBlack);
    c.Font().SetSize(Font()->Size());

    const tav::TTextFlags flags{tav::TTextFlag::WordWrap, tav::TTextFlag::Center};
    auto textRect = [&] {
        TRect r = platform::Rect(0, 0, w, h);
        r.Inflate(-8, -8);
        r.Top += 10;
        return r;
    };
    // The text is measured at the starting height, then the bitmap is resized to fit it. A
    // measured height of 42 gives h=82, and textRect is built again with the new h.
    const TRect measured = tav::MeasureTextRect(c, textRect(), FNotificationText, flags);
    h = std::max(1, measured.Height() + 40);
    platform::SetLogicalSize(b, w, h, scale);

    c.Rectangle(platform::Rect(0, 0, w, h));
    c.Brush().SetStyle(platform::TBrushStyle::bsClear);
    tav::DrawTextRect(c, textRect(), FNotificationText, flags);

    // hot is tested against the close rectangle from the previous draw, which is already in
    // notification coordinates, before it is replaced.
    const bool hot = FNotificationCloseRect.Contains(FMousePos);
    FNotificationCloseRect = platform::Rect(w - 20, 0, w, 20);
    // The glyph lives in the icon font; the text face would draw a missing-glyph box.
    c.Font().SetName("Segoe Fluent Icons");
    c.Font().SetSize(12);
    c.Font().SetColor(hot ? platform::clRed : platform::clBlack);
    TRect glyph = FNotificationCloseRect;
    c.TextRect(glyph, CloseGlyph,
               platform::DT_SINGLELINE | platform::DT_CENTER | platform::DT_VCENTER |
                   platform::DT_NOCLIP);
    c.Brush().SetStyle(platform::TBrushStyle::bsSolid);
    // The close rectangle is moved by the notification's origin so it matches the coordinates of
    // FNotificationRect.
    FNotificationCloseRect.Offset(FNotificationRect.Left, FNotificationRect.Top);
}

void TGameForm::AnimateNotificationStep(TObject*, std::int32_t, std::int32_t)
{
    if (DrawBox)
        DrawBox->Invalidate();
}

void TGameForm::DrawBoxClick(TObject*)
{
    // Only the fully shown phase can be cut short; a fade already under way keeps its pace.
    if (AnimateNotification->CurrentValue() == AnimateNotification->StartValue()) {
        // The cut-short run restarts as a 0.3 s animation with no delay.
        AnimateNotification->Stop();
        AnimateNotification->SetDuration(0.3f);
        AnimateNotification->SetDelay(0);
        AnimateNotification->Start();
    }
}

} // namespace chess

// The custom title bar (drag area and three buttons) and full-screen mode.

#include "chess/ui/game_form.h"
#include "tav/color_utils.h"

namespace chess {

namespace {
// Glyphs of the icon font: full screen in a window, back to a window in full screen.
constexpr const char* EnterFullscreenGlyph = "\xEE\x87\x99"; // U+E1D9
constexpr const char* LeaveFullscreenGlyph = "\xEE\x87\x98"; // U+E1D8
} // namespace

// A one-shot handler: ToggleFullscreen enables this timer, and its first tick repaints the menu
// bar and switches the timer off, so each mode change gets a single extra repaint of the bar.
void TGameForm::FixUITimer(TObject*)
{
    if (MenuBar)
        MenuBar->Invalidate();
    FixUI->SetEnabled(false);
}

// The title bar shows the part of the background that lies under it.
void TGameForm::TopMenuDrawPaint(TObject*)
{
    // Nothing is drawn until the background has a cached picture; the clip rectangle is copied
    // from that cache at the same coordinates, so only the part being repainted is touched.
    platform::TBitmap* cached = Background ? Background->Cached() : nullptr;
    if (!cached)
        return;
    platform::TCanvas& c = TopMenuDraw->Canvas();
    const TRect r = c.ClipRect();
    c.CopyRect(r, cached->Canvas(), r);
}

void TGameForm::CPanel1MouseEnter(TObject* Sender)
{
    auto* panel = dynamic_cast<tav::CPanel*>(Sender);
    if (!panel)
        return;
    panel->SetParentBackground(false);
    // The panel whose Tag is 1 turns red under the pointer and any other panel grey; leaving hands
    // the look back to the parent background instead of resetting the colour.
    panel->SetColor(panel->Tag() == 1 ? platform::clRed : platform::clGray);
}

void TGameForm::CPanel1MouseLeave(TObject* Sender)
{
    if (auto* panel = dynamic_cast<tav::CPanel*>(Sender))
        panel->SetParentBackground(true);
}

void TGameForm::CPanel1MouseDown(TObject* Sender, platform::TMouseButton, platform::TShiftState,
                                 int, int)
{
    // Pressing darkens the current colour by 40 and releasing lightens it by 40, so a press and
    // release bring back the hover colour.
    if (auto* panel = dynamic_cast<tav::CPanel*>(Sender))
        panel->SetColor(tav::ChangeColorLight(panel->Color(), -40));
}

void TGameForm::CPanel1MouseUp(TObject* Sender, platform::TMouseButton, platform::TShiftState, int,
                               int)
{
    if (auto* panel = dynamic_cast<tav::CPanel*>(Sender))
        panel->SetColor(tav::ChangeColorLight(panel->Color(), 40));
}

void TGameForm::CPanel1Click(TObject*) { Close(); }

void TGameForm::CPanel4Click(TObject*) { platform::Application().Minimize(); }

void TGameForm::CPanel5Click(TObject*) { ToggleFullscreen(); }

void TGameForm::MoveOnDown(TObject*, platform::TMouseButton, platform::TShiftState, int, int)
{
    if (FSettings.Fullscreen)
        return;
    // A control still holding the mouse capture from this press lets go first, so the window move
    // gets the pointer.
    if (platform::TControl* capture = CaptureControl())
        capture->SetMouseCapture(false);
    BeginWindowMove();
}

void TGameForm::BackgroundMouseMove(TObject*, platform::TShiftState, int, int Y)
{
    // In full screen the menu bar stays hidden until the pointer comes within the bar's height of
    // the top edge; DrawBoxMouseMove hides it again.
    if (FSettings.Fullscreen && MenuBar && Y <= MenuBar->Height() && !MenuBar->Visible())
        MenuBar->Show();
}

void TGameForm::ToggleFullscreen()
{
    if (FSettings.Fullscreen) {
        SetBorderStyle(platform::bsSizeable);
        // Restores the position and size saved when full screen began.
        SetBounds(FSavedBounds.Left, FSavedBounds.Top, FSavedBounds.Right, FSavedBounds.Bottom);
        CustomTitleBar()->SetEnabled(true);
        CPanel5->SetCaption(EnterFullscreenGlyph);
    } else {
        // Width and height are kept in Right and Bottom.
        FSavedBounds = platform::Rect(Left(), Top(), Width(), Height());
        SetBounds(0, 0, platform::Screen().Width(), platform::Screen().Height());
        SetBorderStyle(platform::bsNone);
        CustomTitleBar()->SetEnabled(false);
        CPanel5->SetCaption(LeaveFullscreenGlyph);
    }
    FSettings.Fullscreen = !FSettings.Fullscreen;
    // The window is alpha blended and shows the menu bar only outside full screen.
    SetAlphaBlend(!FSettings.Fullscreen);
    MenuBar->SetVisible(!FSettings.Fullscreen);
    FixUI->SetEnabled(true);
}

} // namespace chess

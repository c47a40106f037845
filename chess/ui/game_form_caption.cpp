// The title bar's drag area as the window system sees it.

#include "chess/ui/game_form.h"

namespace chess {

// MoveOnDown drags the window from the bare title bar and its caption text. Answering the
// window system's hit test the same way lets a window manager run that drag itself from the
// press on, as it does for any caption; without a manager the press still reaches
// MoveOnDown.
platform::backend::HitArea TGameForm::WindowHitTest(TPoint P)
{
    using platform::backend::HitArea;
    const HitArea area = platform::TForm::WindowHitTest(P);
    if (area != HitArea::Client || FSettings.Fullscreen || OverlayVisible() || !MenuBar ||
        !MenuBar->Visible())
        return area;
    platform::TControl* under = FindControlAt(P);
    return under && (under == CPanel3 || under == Label1) ? HitArea::Caption : area;
}

} // namespace chess

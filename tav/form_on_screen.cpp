/*
 * Leaves a form alone while some monitor holds enough of it. Otherwise it centres the form on
 * monitor 0, or on the work area when no monitor is reported.
 */
#include "tav/form_on_screen.h"

#include <algorithm>

namespace tav {

bool BringOnScreen(platform::TCustomForm& Form)
{
    constexpr int kReachable = 32;
    const platform::TRect bounds = Form.BoundsRect();
    // A form under 32 pixels needs only its own size on screen: width 20 needs 20, and width 0
    // needs 1.
    const int needX = std::min(kReachable, std::max(1, bounds.Width()));
    const int needY = std::min(kReachable, std::max(1, bounds.Height()));
    const platform::TScreen& screen = platform::Screen();
    for (int i = 0; i < screen.MonitorCount(); ++i) {
        const platform::TRect on = platform::Intersect(bounds, screen.MonitorRect(i));
        if (on.Width() >= needX && on.Height() >= needY)
            return false;
    }
    const platform::TRect primary =
        screen.MonitorCount() > 0 ? screen.MonitorRect(0) : screen.WorkAreaRect();
    Form.SetLeft(primary.Left + (primary.Width() - bounds.Width()) / 2);
    Form.SetTop(primary.Top + (primary.Height() - bounds.Height()) / 2);
    return true;
}

} // namespace tav

#pragma once

// Small helpers the fluent controls share while they paint.

#include "kfx/controls.h"
#include "kfx/graphics.h"
#include "kfx/theme_manager.h"

namespace kfx {

// The colour a control fills behind its content: its resolved background, except that a
// transparent control on a fluent container that is not a buffered control (a panel) takes the
// container's colour, since there is no picture of it to compose from.
inline TColor ComposeColor(FXWindowsControl& control, TColor resolved)
{
    auto* parent = control.Parent();
    if (control.Transparent() && parent && !dynamic_cast<FXWindowsControl*>(parent))
        if (auto* fluent = dynamic_cast<FXControl*>(parent))
            return fluent->Background();
    return resolved;
}

// Sets the control's colour (only a change, so no repaint is queued) and composes its
// background into the drawing buffer.
inline void PaintControlBackground(FXWindowsControl& control, TColor resolved)
{
    const TColor color = ComposeColor(control, resolved);
    if (control.Color() != color)
        control.SetColor(color);
    auto& background = const_cast<platform::TBitmap&>(control.BackgroundBitmap());
    control.DrawBackground(background, false);
    control.Buffer().Draw(0, 0, background);
}

inline platform::gdiplus::SolidBrush SolidOf(TColor color)
{
    return platform::gdiplus::SolidBrush(MakeARGB(platform::ColorToRGB(color), 255));
}

} // namespace kfx

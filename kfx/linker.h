#pragma once

// FXControl: what every fluent form and control offers the theme manager and the colour sets.

#include "platform/gfx/color.h"

namespace kfx {

using platform::TColor;

class FXControl {
public:
    virtual ~FXControl() = default;

    // Forms, panels, title-bar panels and popup menus hold fluent children that follow a
    // theme change.
    virtual bool IsContainer() = 0;
    // Re-resolve colours from the theme and redraw; containers pass it on when UpdateChildren.
    virtual void UpdateTheme(bool UpdateChildren) = 0;
    // The colour children of this object are drawn on.
    virtual TColor Background() = 0;
};

} // namespace kfx

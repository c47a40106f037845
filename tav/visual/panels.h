#pragma once

// STAND-IN: CPanel without bevels and with the accent-colour mode for form files, until the real
// control lands. Replace this file and panels.cpp by the real ones when they are merged.

#include "platform/ui/std_controls.h"
#include "tav/components.h"
#include "tav/standin_tmpersistent.h"

namespace tav {

class CPanel : public platform::TPanel {
    PLATFORM_CLASS(CPanel, platform::TPanel)
public:
    explicit CPanel(platform::TComponent* AOwner);
    static void DefineProperties(platform::TClassBuilder<CPanel>& c);
    CAccentColor UseAccentColor() const { return FAccent; }
    void SetUseAccentColor(CAccentColor Value) { FAccent = Value; }

private:
    CAccentColor FAccent = CAccentColor::None;
};

} // namespace tav

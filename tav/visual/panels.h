#pragma once

// CPanel: the framework's panel without bevels, with an optional accent-colour background that
// follows the system accent at every invalidation.

#include "platform/ui/std_controls.h"
#include "tav/components.h"

namespace tav {

class CPanel : public platform::TPanel {
    PLATFORM_CLASS(CPanel, platform::TPanel)
public:
    explicit CPanel(platform::TComponent* AOwner);
    static void DefineProperties(platform::TClassBuilder<CPanel>& c);

    CAccentColor UseAccentColor() const { return FAccent; }
    // A mode other than None also switches ParentColor off.
    void SetUseAccentColor(CAccentColor Value);

    // Invalidates, then takes the accent colour when a mode is set.
    void Invalidate() override;

private:
    CAccentColor FAccent = CAccentColor::None;
};

} // namespace tav

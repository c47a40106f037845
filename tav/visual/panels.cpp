/*
 * Gives the framework panel no bevels and an optional accent background. SetUseAccentColor stores
 * the mode and invalidates, and every Invalidate call reapplies the accent colour, so the panel
 * follows the system accent.
 */
#include "tav/visual/panels.h"

namespace tav {

PLATFORM_DEFINE_CLASS(CPanel)

CPanel::CPanel(platform::TComponent* AOwner) : TPanel(AOwner)
{
    SetBevelKind(platform::bkNone);
    SetBevelOuter(platform::bvNone);
}

void CPanel::DefineProperties(platform::TClassBuilder<CPanel>& c)
{
    c.Enum("UseAccentColor", &CPanel::UseAccentColor, &CPanel::SetUseAccentColor)
        .Default(CAccentColor::None);
}

void CPanel::SetUseAccentColor(CAccentColor Value)
{
    FAccent = Value;
    if (Value != CAccentColor::None)
        SetParentColor(false);
    Invalidate();
}

void CPanel::Invalidate()
{
    TPanel::Invalidate();
    // Skipped while the panel is being destroyed, so no colour is set during teardown.
    if (FAccent != CAccentColor::None && !HasState(platform::csDestroying))
        SetColor(GetAccentColor(FAccent));
}

} // namespace tav

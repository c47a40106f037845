#include "tav/visual/panels.h"

namespace tav {

PLATFORM_DEFINE_CLASS(CPanel)

CPanel::CPanel(platform::TComponent* AOwner) : TPanel(AOwner) { SetBevelOuter(platform::bvNone); }

void CPanel::DefineProperties(platform::TClassBuilder<CPanel>& c)
{
    c.Enum("UseAccentColor", &CPanel::UseAccentColor, &CPanel::SetUseAccentColor)
        .Default(CAccentColor::None);
}

} // namespace tav

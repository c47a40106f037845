#pragma once

// The game-over dialog: a crown, the result in WinTitle, "Play again" (1) and "Close" (8).

#include "platform/ui/forms.h"
#include "platform/ui/std_controls.h"
#include "tav/visual/image.h"

namespace chess {

class TWinForm : public platform::TForm {
    PLATFORM_CLASS(TWinForm, platform::TForm)
public:
    explicit TWinForm(platform::TComponent* AOwner);
    static void DefineProperties(platform::TClassBuilder<TWinForm>& c);

    platform::TLabel* WinTitle = nullptr;
    tav::CImage* Crown = nullptr;
};

} // namespace chess

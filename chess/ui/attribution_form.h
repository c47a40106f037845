#pragma once

// The credits dialog: the program icon, who made the game, where its sounds, background and
// piece shapes come from, and the versions.

#include "platform/ui/forms.h"
#include "tav/visual/image.h"

namespace chess {

class TAboutForm : public platform::TForm {
    PLATFORM_CLASS(TAboutForm, platform::TForm)
public:
    explicit TAboutForm(platform::TComponent* AOwner);
    static void DefineProperties(platform::TClassBuilder<TAboutForm>& c);

    tav::CImage* ProgramIcon = nullptr;
};

} // namespace chess

#pragma once

// The promotion dialog: four buttons with the piece pictures; the modal result is 1 queen,
// 2 rook, 3 bishop, 4 knight. Closing it through the window system gives 2 (cancel), a rook.

#include "platform/ui/forms.h"
#include "tav/visual/button.h"

namespace chess {

class TPromoteForm : public platform::TForm {
    PLATFORM_CLASS(TPromoteForm, platform::TForm)
public:
    explicit TPromoteForm(platform::TComponent* AOwner);
    static void DefineProperties(platform::TClassBuilder<TPromoteForm>& c);

    tav::CButton* QueenButton = nullptr;
    tav::CButton* RookButton = nullptr;
    tav::CButton* BishopButton = nullptr;
    tav::CButton* KnightButton = nullptr;
};

} // namespace chess

#pragma once

// The "Game options" dialog: the draw rules and the move list as check boxes, and the buttons
// that end the dialog with something to do (export, import, resign, agreed draw) or "Close".

#include "chess/storage/game_options.h"
#include "platform/ui/forms.h"
#include "tav/visual/button.h"
#include "tav/visual/checkbox.h"

namespace chess {

// The dialog's results besides closing.
inline constexpr int GameOptionsExport = 20;
inline constexpr int GameOptionsImport = 21;
inline constexpr int GameOptionsResign = 22;
inline constexpr int GameOptionsDraw = 23;

class TGameOptionsForm : public platform::TForm {
    PLATFORM_CLASS(TGameOptionsForm, platform::TForm)
public:
    explicit TGameOptionsForm(platform::TComponent* AOwner);
    static void DefineProperties(platform::TClassBuilder<TGameOptionsForm>& c);

    void LoadOptions(const TGameOptions& Options);
    // What the boxes show now.
    TGameOptions Options() const;

    tav::CCheckBox* Option_DrawRules = nullptr;
    tav::CCheckBox* Option_MoveList = nullptr;
};

} // namespace chess

#pragma once

// The "Game options" dialog. The draw rules and the move list as check boxes, taken when the
// dialog closes; how the board is shown (which side is at the bottom, a button that goes round
// the three choices; the coordinates; the last-move and check marks), shown on the board at once
// and stored with the other settings when the window closes; and the buttons that end the dialog
// with something to do (export, import, resign, agreed draw) or "Close".

#include "chess/storage/game_options.h"
#include "platform/ui/forms.h"
#include "tav/visual/button.h"
#include "tav/visual/checkbox.h"

namespace chess {

class TGameForm;

// The dialog's results besides closing.
inline constexpr int GameOptionsExport = 20;
inline constexpr int GameOptionsImport = 21;
inline constexpr int GameOptionsResign = 22;
inline constexpr int GameOptionsDraw = 23;

class TGameOptionsForm : public platform::TForm {
    PLATFORM_CLASS(TGameOptionsForm, platform::TForm)
public:
    // Owner is the main window whose board options the dialog shows and changes.
    explicit TGameOptionsForm(platform::TComponent* AOwner);
    static void DefineProperties(platform::TClassBuilder<TGameOptionsForm>& c);

    void LoadOptions(const TGameOptions& Options);
    // What the game's boxes show now.
    TGameOptions Options() const;
    // Shows the board's current options without raising the controls' change events.
    void LoadBoardOptions();

    void OrientationButtonClick(platform::TObject* Sender);
    void OptionChange(platform::TObject* Sender, platform::TCheckBoxState State);

    tav::CCheckBox* Option_DrawRules = nullptr;
    tav::CCheckBox* Option_MoveList = nullptr;
    tav::CButton* OrientationButton = nullptr;
    tav::CCheckBox* Option_Coordinates = nullptr;
    tav::CCheckBox* Option_LastMove = nullptr;
    tav::CCheckBox* Option_Check = nullptr;

private:
    TGameForm& Game() const;
    void ShowOrientation();
    bool FLoading = false;
};

// Shows the dialog modally over the game window (key O, or its button in the bar).
void ShowGameOptions(TGameForm& Game);

} // namespace chess

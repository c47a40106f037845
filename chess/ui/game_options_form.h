#pragma once

// The "Game options" dialog: how the board is shown. Which side is at the bottom (a button that
// goes round the three choices), the coordinates, and the last-move and check marks. Every
// change shows on the board at once and is stored with the other settings when the window
// closes.

#include "platform/ui/forms.h"
#include "tav/visual/button.h"
#include "tav/visual/checkbox.h"

namespace chess {

class TGameForm;

class TGameOptionsForm : public platform::TForm {
    PLATFORM_CLASS(TGameOptionsForm, platform::TForm)
public:
    // Owner is the main window whose board options the dialog shows and changes.
    explicit TGameOptionsForm(platform::TComponent* AOwner);
    static void DefineProperties(platform::TClassBuilder<TGameOptionsForm>& c);

    // Shows the current options without raising the controls' change events.
    void LoadOptions();

    void OrientationButtonClick(platform::TObject* Sender);
    void OptionChange(platform::TObject* Sender, platform::TCheckBoxState State);

    tav::CButton* OrientationButton = nullptr;
    tav::CCheckBox* Option_Coordinates = nullptr;
    tav::CCheckBox* Option_LastMove = nullptr;
    tav::CCheckBox* Option_Check = nullptr;

private:
    TGameForm& Game() const;
    void ShowOrientation();
    bool FLoading = false;
};

// Shows the dialog modally over the game window (key O).
void ShowGameOptions(TGameForm& Game);

} // namespace chess

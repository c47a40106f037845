#pragma once

// The settings dialog: four check boxes that act at once on the window's settings, "Load
// textures" with a folder picker, the reset to the default textures, and "Close".

#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "tav/visual/button.h"
#include "tav/visual/checkbox.h"

namespace chess {

class TGameForm;

class TSettingsForm : public platform::TForm {
    PLATFORM_CLASS(TSettingsForm, platform::TForm)
public:
    // Owner is the main window whose settings the dialog shows and changes.
    explicit TSettingsForm(platform::TComponent* AOwner);
    static void DefineProperties(platform::TClassBuilder<TSettingsForm>& c);

    // Shows the sound, animation and hint settings without raising the boxes' change events.
    void LoadSettings();

    void Option_SoundChange(platform::TObject* Sender, platform::TCheckBoxState State);
    void Option_AnimChange(platform::TObject* Sender, platform::TCheckBoxState State);
    void Option_hintChange(platform::TObject* Sender, platform::TCheckBoxState State);
    void option_autosaveChange(platform::TObject* Sender, platform::TCheckBoxState State);
    void CButton2Click(platform::TObject* Sender);
    void CButton3Click(platform::TObject* Sender);

    tav::CCheckBox* Option_Sound = nullptr;
    tav::CCheckBox* Option_Anim = nullptr;
    tav::CCheckBox* Option_hint = nullptr;
    tav::CCheckBox* option_autosave = nullptr;
    platform::TFileOpenDialog* FileOpenDialog1 = nullptr;

private:
    TGameForm& Game() const;
};

} // namespace chess

/*
 * Binds the settings dialog's check boxes and buttons to the game window that owns it. Each change
 * handler writes one flag of the owner's settings straight away. The two buttons load textures
 * from a picked file or restore the default ones, handing over the owner's textures, settings and
 * background picture.
 */
#include "chess/ui/settings_form.h"

#include "chess/storage/textures.h"
#include "chess/ui/game_form.h"
#include "platform/core/form_reader.h"

namespace chess {

PLATFORM_DEFINE_CLASS(TSettingsForm)

TSettingsForm::TSettingsForm(platform::TComponent* AOwner) : TForm(AOwner)
{
    platform::LoadFormResource(this, "SettingsForm");
}

void TSettingsForm::DefineProperties(platform::TClassBuilder<TSettingsForm>& c)
{
    // The strings must match the control and handler names in the form resource, case included.
    c.Field("Option_Sound", &TSettingsForm::Option_Sound);
    c.Field("Option_Anim", &TSettingsForm::Option_Anim);
    c.Field("Option_hint", &TSettingsForm::Option_hint);
    c.Field("option_autosave", &TSettingsForm::option_autosave);
    c.Field("FileOpenDialog1", &TSettingsForm::FileOpenDialog1);
    c.Method("Option_SoundChange", &TSettingsForm::Option_SoundChange);
    c.Method("Option_AnimChange", &TSettingsForm::Option_AnimChange);
    c.Method("Option_hintChange", &TSettingsForm::Option_hintChange);
    c.Method("option_autosaveChange", &TSettingsForm::option_autosaveChange);
    c.Method("CButton2Click", &TSettingsForm::CButton2Click);
    c.Method("CButton3Click", &TSettingsForm::CButton3Click);
}

TGameForm& TSettingsForm::Game() const
{
    // The owner is checked on every use, so a dialog owned by anything other than a TGameForm
    // throws on the first handler or load instead of writing elsewhere.
    auto* game = dynamic_cast<TGameForm*>(Owner());
    if (!game)
        throw platform::EInvalidOperation("The settings dialog needs the game window as owner");
    return *game;
}

void TSettingsForm::LoadSettings()
{
    // Only sound, animation and hints are copied into the boxes; the autosave box keeps whatever
    // it shows.
    const TSettings& s = Game().Settings();
    Option_Sound->SetChecked(s.EnableSound);
    Option_Anim->SetChecked(s.EnableAnimations);
    Option_hint->SetChecked(s.EnableHints);
}

void TSettingsForm::Option_SoundChange(platform::TObject*, platform::TCheckBoxState)
{
    // The box's Checked value is read back rather than the State argument.
    Game().Settings().EnableSound = Option_Sound->Checked();
}

void TSettingsForm::Option_AnimChange(platform::TObject*, platform::TCheckBoxState)
{
    Game().Settings().EnableAnimations = Option_Anim->Checked();
}

void TSettingsForm::Option_hintChange(platform::TObject*, platform::TCheckBoxState)
{
    Game().Settings().EnableHints = Option_hint->Checked();
}

void TSettingsForm::option_autosaveChange(platform::TObject*, platform::TCheckBoxState)
{
    Game().Settings().AutosaveGame = option_autosave->Checked();
}

void TSettingsForm::CButton2Click(platform::TObject*)
{
    // A cancelled picker returns before any texture or setting is touched.
    if (!FileOpenDialog1->Execute())
        return;
    TGameForm& game = Game();
    LoadPickedTextures(game.Textures(), game.Settings(), *game.Background->Picture(),
                       FileOpenDialog1->FileName(), game);
}

void TSettingsForm::CButton3Click(platform::TObject*)
{
    TGameForm& game = Game();
    // The same owner state as a texture load is handed over, so a reset undoes a load in the same
    // places.
    ResetTextures(game.Textures(), game.Settings(), *game.Background->Picture(), game);
}

} // namespace chess

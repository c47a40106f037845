/*
 * Loads the about dialog's layout from its form resource, then puts the program icon picture into
 * ProgramIcon; DefineProperties binds that name to the field.
 */
#include "chess/ui/attribution_form.h"

#include "chess/ui/dialog_pictures.h"
#include "platform/core/form_reader.h"

namespace chess {

PLATFORM_DEFINE_CLASS(TAboutForm)

TAboutForm::TAboutForm(platform::TComponent* AOwner) : TForm(AOwner)
{
    platform::LoadFormResource(this, "AboutForm");
    LoadDialogPicture(*ProgramIcon->Picture(), "program_icon.png");
}

void TAboutForm::DefineProperties(platform::TClassBuilder<TAboutForm>& c)
{
    c.Field("ProgramIcon", &TAboutForm::ProgramIcon);
}

} // namespace chess

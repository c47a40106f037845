/*
 * Loads the game-over dialog from its form resource and puts the crown picture into its image. The
 * two fields are filled from the resource by name.
 */
#include "chess/ui/win_form.h"

#include "chess/ui/dialog_pictures.h"
#include "platform/core/form_reader.h"

namespace chess {

PLATFORM_DEFINE_CLASS(TWinForm)

TWinForm::TWinForm(platform::TComponent* AOwner) : TForm(AOwner)
{
    platform::LoadFormResource(this, "WinForm");
    LoadDialogPicture(*Crown->Picture(), "crown.png");
}

void TWinForm::DefineProperties(platform::TClassBuilder<TWinForm>& c)
{
    c.Field("WinTitle", &TWinForm::WinTitle);
    c.Field("Crown", &TWinForm::Crown);
}

} // namespace chess

/*
 * Builds the promotion dialog from its form resource and puts a piece picture on each of its four
 * buttons.
 */
#include "chess/ui/promote_form.h"

#include "chess/ui/dialog_pictures.h"
#include "platform/core/form_reader.h"

namespace chess {

PLATFORM_DEFINE_CLASS(TPromoteForm)

TPromoteForm::TPromoteForm(platform::TComponent* AOwner) : TForm(AOwner)
{
    // The resource must be loaded first, because it fills the button fields that the picture calls
    // below use.
    platform::LoadFormResource(this, "PromoteForm");
    LoadDialogPicture(*QueenButton->BPicture(), "promote_queen.png");
    LoadDialogPicture(*RookButton->BPicture(), "promote_rook.png");
    LoadDialogPicture(*BishopButton->BPicture(), "promote_bishop.png");
    LoadDialogPicture(*KnightButton->BPicture(), "promote_knight.png");
}

void TPromoteForm::DefineProperties(platform::TClassBuilder<TPromoteForm>& c)
{
    // These names tie each resource control to its field.
    c.Field("QueenButton", &TPromoteForm::QueenButton);
    c.Field("RookButton", &TPromoteForm::RookButton);
    c.Field("BishopButton", &TPromoteForm::BishopButton);
    c.Field("KnightButton", &TPromoteForm::KnightButton);
}

} // namespace chess

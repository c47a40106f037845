/*
 * Builds the error dialog from its "ErrorForm" resource, registers the Title and Message labels as
 * named fields, and SetError fills the window caption and both labels.
 */
#include "chess/ui/error_form.h"

#include "platform/core/form_reader.h"

namespace chess {

PLATFORM_DEFINE_CLASS(TErrorForm)

TErrorForm::TErrorForm(platform::TComponent* AOwner) : TForm(AOwner)
{
    platform::LoadFormResource(this, "ErrorForm");
}

void TErrorForm::DefineProperties(platform::TClassBuilder<TErrorForm>& c)
{
    c.Field("Title", &TErrorForm::Title);
    c.Field("Message", &TErrorForm::Message);
}

void TErrorForm::SetError(const std::string& ATitle, const std::string& AText)
{
    SetCaption(ATitle);
    Title->SetCaption(ATitle);
    Message->SetCaption(AText);
}

} // namespace chess

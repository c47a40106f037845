#include "chess/ui/game_options_form.h"

#include "platform/core/form_reader.h"

namespace chess {

PLATFORM_DEFINE_CLASS(TGameOptionsForm)

TGameOptionsForm::TGameOptionsForm(platform::TComponent* AOwner) : TForm(AOwner)
{
    platform::LoadFormResource(this, "GameOptionsForm");
}

void TGameOptionsForm::DefineProperties(platform::TClassBuilder<TGameOptionsForm>& c)
{
    c.Field("Option_DrawRules", &TGameOptionsForm::Option_DrawRules);
    c.Field("Option_MoveList", &TGameOptionsForm::Option_MoveList);
}

void TGameOptionsForm::LoadOptions(const TGameOptions& Options)
{
    Option_DrawRules->SetChecked(Options.DrawRules);
    Option_MoveList->SetChecked(Options.ShowMoveList);
}

TGameOptions TGameOptionsForm::Options() const
{
    TGameOptions options;
    options.DrawRules = Option_DrawRules->Checked();
    options.ShowMoveList = Option_MoveList->Checked();
    return options;
}

} // namespace chess

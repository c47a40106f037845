/*
 * Backs the "Game options" dialog, built from the "GameOptionsForm" resource. DefineProperties
 * binds the resource's names to the control fields and handlers. The two game check boxes are only
 * read back through Options(). The board controls write straight into the owning window's board
 * options on each click and redraw at once. Game() throws unless the owner is a TGameForm, so
 * every board method depends on that owner.
 */
#include "chess/ui/game_options_form.h"

#include "chess/ui/game_form.h"
#include "platform/core/form_reader.h"

namespace chess {

PLATFORM_DEFINE_CLASS(TGameOptionsForm)

namespace {

const char* OrientationText(TBoardOrientation O)
{
    switch (O) {
    case TBoardOrientation::BlackBottom:
        return "Black at the bottom";
    case TBoardOrientation::SideToMove:
        return "Side to move at the bottom";
    // White at the bottom is the text for WhiteBottom and for any other value.
    default:
        return "White at the bottom";
    }
}

} // namespace

TGameOptionsForm::TGameOptionsForm(platform::TComponent* AOwner) : TForm(AOwner)
{
    platform::LoadFormResource(this, "GameOptionsForm");
}

void TGameOptionsForm::DefineProperties(platform::TClassBuilder<TGameOptionsForm>& c)
{
    c.Field("Option_DrawRules", &TGameOptionsForm::Option_DrawRules);
    c.Field("Option_MoveList", &TGameOptionsForm::Option_MoveList);
    c.Field("OrientationButton", &TGameOptionsForm::OrientationButton);
    c.Field("Option_Coordinates", &TGameOptionsForm::Option_Coordinates);
    c.Field("Option_LastMove", &TGameOptionsForm::Option_LastMove);
    c.Field("Option_Check", &TGameOptionsForm::Option_Check);
    c.Method("OrientationButtonClick", &TGameOptionsForm::OrientationButtonClick);
    c.Method("OptionChange", &TGameOptionsForm::OptionChange);
}

void TGameOptionsForm::LoadOptions(const TGameOptions& Options)
{
    // Only the two game boxes are set here; the board boxes come from LoadBoardOptions.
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

TGameForm& TGameOptionsForm::Game() const
{
    auto* game = dynamic_cast<TGameForm*>(Owner());
    if (!game)
        throw platform::EInvalidOperation("The game options need the game window as owner");
    return *game;
}

void TGameOptionsForm::LoadBoardOptions()
{
    const TBoardOptions& o = Game().BoardView().Options;
    // SetChecked can raise OptionChange. Without FLoading, each box set here would copy the
    // half-loaded boxes back into the board options.
    FLoading = true;
    Option_Coordinates->SetChecked(o.ShowCoordinates);
    Option_LastMove->SetChecked(o.MarkLastMove);
    Option_Check->SetChecked(o.MarkCheck);
    FLoading = false;
    ShowOrientation();
}

void TGameOptionsForm::ShowOrientation()
{
    OrientationButton->SetText(OrientationText(Game().BoardView().Options.Orientation));
}

void TGameOptionsForm::OrientationButtonClick(platform::TObject*)
{
    TBoardOptions& o = Game().BoardView().Options;
    // Steps through the orientations by integer value modulo 3, so 0 goes to 1, 1 to 2, and 2 back
    // to 0.
    o.Orientation = static_cast<TBoardOrientation>((static_cast<int>(o.Orientation) + 1) % 3);
    ShowOrientation();
    Game().RedrawAll();
}

void TGameOptionsForm::OptionChange(platform::TObject*, platform::TCheckBoxState)
{
    if (FLoading)
        return;
    TBoardOptions& o = Game().BoardView().Options;
    // All three boxes are read together, whichever one changed.
    o.ShowCoordinates = Option_Coordinates->Checked();
    o.MarkLastMove = Option_LastMove->Checked();
    o.MarkCheck = Option_Check->Checked();
    Game().RedrawAll();
}

void ShowGameOptions(TGameForm& Game) { Game.ShowGameOptions(); }

} // namespace chess

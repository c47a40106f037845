// The game window's side of games against the computer and with clocks: the "New game…"
// dialog, the clocks under the board, and pausing them while a dialog is open.

#include "chess/storage/new_game_options.h"
#include "chess/ui/computer_match.h"
#include "chess/ui/game_form.h"
#include "chess/ui/new_game_form.h"

namespace chess {

void TGameForm::ShowNewGame()
{
    auto* dialog = new TNewGameForm(this);
    const std::vector<EngineInfo> engines = FindInstalledEngines();
    dialog->Load(ReadNewGameOptions(FDataFolder), engines);
    CopyBackgroundTo(*dialog);
    PauseMatch();
    const int result = dialog->ShowModal();
    ResumeMatch();
    const TNewGameOptions chosen = dialog->Options();
    dialog->Free();
    PlaySound(CloseMenuSound);
    if (result != NewGameStart)
        return;
    try {
        WriteNewGameOptions(chosen, FDataFolder);
    } catch (const std::exception&) {
        // The game starts all the same; the choices are asked for again next time.
    }
    StartMatch(chosen, engines);
}

void TGameForm::StartMatch(const TNewGameOptions& Options, std::vector<EngineInfo> Engines)
{
    SavedGameStep();
    EndMatch();
    FMatch = std::make_unique<TComputerMatch>(*this, std::move(Engines));
    FMatch->Begin(Options);
}

void TGameForm::EndMatch() { FMatch.reset(); }

void TGameForm::StopMatch()
{
    if (FMatch)
        FMatch->Stop();
}

void TGameForm::GameStarted()
{
    FHistory.GameStarted();
    if (FMatch)
        FMatch->GameStarted();
}

bool TGameForm::BoardLocked() const { return FMatch && FMatch->BoardLocked(); }

void TGameForm::PaintClocks(platform::TCanvas& C)
{
    if (FMatch && DrawBox)
        FMatch->PaintClocks(C, platform::Rect(FBoardRect.Left, FBoardRect.Bottom + 4,
                                              FBoardRect.Right, DrawBox->ClientHeight() - 4));
}

void TGameForm::PauseMatch()
{
    if (FMatch)
        FMatch->PauseForDialog();
}

void TGameForm::ResumeMatch()
{
    if (FMatch)
        FMatch->ResumeAfterDialog();
}

} // namespace chess

/*
 * Wraps a UciClient whose best-move and failure callbacks come back into this class. FAskedFen is
 * both the busy mark behind Thinking and the check that an answer still fits the board.
 */
#include "chess/ui/move_suggester.h"

#include "chess/rules/fen.h"
#include "chess/rules/move_rules.h"
#include "chess/ui/game_form.h"

namespace chess {

TMoveSuggester::TMoveSuggester(TGameForm& Form) : FForm(Form)
{
    FClient.OnBestMove = [this](const std::string& move) { ShowAnswer(move); };
    FClient.OnFailure = [this](const std::string&) {
        // Clearing the asked position makes Thinking false and drops any answer that might still
        // arrive.
        FAskedFen.clear();
        FForm.ShowNotification(EngineFailedText);
    };
}

void TMoveSuggester::Suggest()
{
    const TGame& game = FForm.Game();
    if (!game.GameActive)
        return;
    // Only an idle client starts the first installed engine; in any other state the question goes
    // to the engine already running.
    if (FClient.CurrentState() == UciClient::State::Idle) {
        const auto engines = FindInstalledEngines();
        std::string error;
        if (engines.empty() || !FClient.Start(engines.front(), {}, error)) {
            FForm.ShowNotification(NoEngineText);
            return;
        }
    }
    FAskedFen = WriteFen(game.Board, game.Turn);
    FClient.Go("fen " + FAskedFen, "movetime " + std::to_string(SuggestThinkMs), SuggestThinkMs);
}

void TMoveSuggester::ShowAnswer(const std::string& Move)
{
    const std::string asked = FAskedFen;
    FAskedFen.clear();
    TGame& game = FForm.Game();
    if (asked.empty() || !game.GameActive || WriteFen(game.Board, game.Turn) != asked)
        return;
    // Reads long algebraic moves such as "e2e4" as from (4,1) to (4,3); any promotion letter is
    // ignored. Text shorter than four characters gives -1 cells, which the board check then
    // refuses.
    const TPoint from{Move.size() >= 4 ? Move[0] - 'a' : -1, Move.size() >= 4 ? Move[1] - '1' : -1};
    const TPoint to{Move.size() >= 4 ? Move[2] - 'a' : -1, Move.size() >= 4 ? Move[3] - '1' : -1};
    if (!IsOnBoard(from) || !IsOnBoard(to)) {
        FForm.ShowNotification(NoHintsText);
        return;
    }
    game.ClearHighlights();
    game.SetHighlight({from, to}, THiglightType::Suggest);
    FForm.RedrawAll();
}

} // namespace chess

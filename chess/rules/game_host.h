#pragma once

// What the game needs from the window around it. The main window implements this; tests use a
// recording fake, so the whole turn flow runs without a window.

#include <string>

#include "chess/rules/types.h"

namespace chess {

class IGameHost {
public:
    virtual ~IGameHost() = default;

    // A short message in the board's notification area.
    virtual void ShowNotification(const std::string& Text) = 0;
    // The error dialog with a title and a text.
    virtual void MakeError(const std::string& Title, const std::string& Text) = 0;
    // Shows the promotion dialog modally and returns its result: 1 queen, 2 rook, 3 bishop,
    // 4 knight (closing the dialog gives 2).
    virtual int ShowPromotionDialog() = 0;
    // Shows the game-over dialog with this title modally; 1 means "Play again".
    virtual int ShowGameOverDialog(const std::string& Title) = 0;
    // Renders the board anew and repaints the board view.
    virtual void RedrawAll() = 0;
    // Plays a sound file of the textures folder, e.g. "click.wav".
    virtual void PlaySound(const std::string& FileName) = 0;
    // The saved-game step a finished game calls for, run before the game-over dialog shows.
    virtual void SavedGameStep() = 0;
    // Asks the main window to close, which ends the program through its normal closing path.
    virtual void CloseMainWindow() = 0;
    // The hint setting.
    virtual bool EnableHints() const = 0;

    // Hooks for what keeps the game's history; the turn flow works the same without them.
    // A move From -> To was played on Before (its promotion already on the board).
    virtual void MovePlayed(const TBoard& /*Before*/, TPoint /*From*/, TPoint /*To*/) {}
    // A new game was set up.
    virtual void GameStarted() {}
    // Asked at each end of turn after checkmate and stalemate: a reason ends the game as a draw.
    virtual std::string DrawReason() { return {}; }
    // True while the board takes no moves from the pointer (the computer is to move).
    virtual bool BoardLocked() const { return false; }
};

} // namespace chess

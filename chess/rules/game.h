#pragma once

// The game state and the turn flow: selection and drag gestures on the board view, playing a
// move with promotion, passing the turn, the end-of-turn test (check, checkmate, stalemate), the
// king-capture guard and hints. Everything shown or asked goes through IGameHost.
//
// The king-capture guard and the end of a game stop the handling of the current input event:
// MakeMove, EndTurn and EndGame's callers raise platform::EAbort for that, and the pointer event
// entry points below swallow it, so no later step of that event runs (no sound, no redraw).

#include <cstdint>
#include <string>

#include "chess/rules/game_host.h"
#include "chess/rules/types.h"

namespace chess {

inline constexpr const char* NotYourPieceText = "That piece is not yours.";
inline constexpr const char* CheckText = "CHECK!";
inline constexpr const char* HintsDisabledText = "Hints are disabled.";
inline constexpr const char* NoHintsText = "No hints are avalabile.";
inline constexpr const char* KingCaptureTitle = "HOLD UP!";
inline constexpr const char* KingCaptureText =
    "Something is not right, you should not be able to take the king.";
inline constexpr const char* ClickSound = "click.wav";
inline constexpr const char* WinSound = "win.wav";
// Pointer travel, in pixels, beyond which a press becomes a drag.
inline constexpr int DragThreshold = 10;

class TGame {
public:
    explicit TGame(IGameHost& Host) : FHost(Host) {}
    TGame(const TGame&) = delete;
    TGame& operator=(const TGame&) = delete;

    // Game state.
    TBoard Board;
    TPieceColor Turn = TPieceColor::White;
    TPoint SelectedCell = NoCell;
    TPointList PossibleMoves;
    bool GameActive = false;
    TCellVisuals CellVisuals{};
    // Why the last game ended, when more than its title says; empty otherwise.
    std::string EndReason;

    // Pointer state. The board view sets HoveredCell and MouseOverNotification by hit testing
    // before it passes a movement on.
    TPoint HoveredCell = NoCell;
    bool MouseOverNotification = false;
    TPoint PressedCell = NoCell;
    TPoint PressPos{};
    int DragState = 0; // 0 idle, 1 pressed, 2 dragging

    // Starts a game with White to move. Does not redraw.
    void NewGame();
    void ClearHighlights();
    void ClearSelection();
    void SetHighlight(const TPointList& List, THiglightType Kind);
    // Selects the piece on P when it belongs to the side to move and offers its legal targets.
    bool SelectCell(TPoint P);
    // Plays From -> To. Raises EAbort when the event must stop (king-capture guard, game over).
    void MakeMove(TPoint From, TPoint To);
    TPiece AskPromotion();
    // Passes the turn, then runs the end-of-turn test. Raises EAbort when the game ended.
    void EndTurn();
    // Reason, when given, says why beyond the title ("Draw by threefold repetition").
    void EndGame(TPieceColor Winner, const std::string& Reason = {});
    // Marks every piece of the side to move that has a legal move.
    void ShowHint();

    // The cell whose Bounds contain P (right and bottom edges outside), or (-1, -1).
    TPoint CellAt(TPoint P) const;

    // Board view events; none of them lets EAbort out.
    void PointerPress(TPoint Pos);
    // The drag steps of a movement; true while a piece is dragged (the view repaints then).
    bool PointerMove(TPoint Pos);
    // Release of any mouse button.
    void PointerRelease();

private:
    void EndOfTurnTest();

    IGameHost& FHost;
};

} // namespace chess

/*
 * Runs the turn flow of TGame against IGameHost. PointerPress records the press and arms a drag,
 * PointerMove turns a long enough drag into a selection, and PointerRelease deselects, plays a
 * highlighted target through MakeMove, or selects the released cell. MakeMove applies the move,
 * settles a promotion, reports the move to the host and calls EndTurn, which flips Turn and tests
 * for checkmate, stalemate and draws the host reports. Paths that end the game call
 * platform::Abort, and the pointer handlers catch EAbort so nothing later in that event runs.
 */
#include "chess/rules/game.h"

#include "chess/rules/move_rules.h"
#include "platform/core/exceptions.h"
#include "tav/array_helpers.h"

namespace chess {

namespace {

using Points = tav::TArrayUtils<TPoint>;

} // namespace

void TGame::NewGame()
{
    GameActive = true;
    ClearBoard(Board);
    ClearHighlights();
    ClearSelection();
    Turn = TPieceColor::White;
    SetupStartPosition(Board);
    EndReason.clear();
    // GameStarted runs last, after the start position and Turn are set, so the host sees the new
    // game's board.
    FHost.GameStarted();
}

void TGame::ClearHighlights()
{
    for (auto& row : CellVisuals)
        for (TCellVisual& cell : row)
            cell.Higlighted = THiglightType::None;
}

void TGame::ClearSelection()
{
    SelectedCell = NoCell;
    ClearHighlights();
    PossibleMoves.clear();
}

void TGame::SetHighlight(const TPointList& List, THiglightType Kind)
{
    for (TPoint p : List)
        CellVisuals[p.Y][p.X].Higlighted = Kind;
}

bool TGame::SelectCell(TPoint P)
{
    ClearSelection();
    const TCell cell = Board.At(P);
    // An empty cell whose Color differs from Turn leaves here without a notification; an empty
    // cell that carries Turn's colour is caught by the Piece test below.
    if (cell.Color != Turn) {
        if (cell.Piece != TPiece::Empty)
            FHost.ShowNotification(NotYourPieceText);
        FHost.RedrawAll();
        return false;
    }
    if (cell.Piece == TPiece::Empty) {
        FHost.RedrawAll();
        return false;
    }
    // A piece without legal moves is selected all the same, with nothing highlighted.
    PossibleMoves = GetLegalMoves(Board, P);
    SetHighlight(PossibleMoves, THiglightType::Move);
    SelectedCell = P;
    FHost.RedrawAll();
    return true;
}

void TGame::MakeMove(TPoint From, TPoint To)
{
    // Legal play never offers a king; a hand-made saved game can.
    if (Board.At(To).Piece == TPiece::King) {
        FHost.MakeError(KingCaptureTitle, KingCaptureText);
        platform::Abort();
    }
    ClearSelection();
    // MovePlayed gets the board as it was before the move, while Board already holds the move and
    // its promotion.
    const TBoard before = Board;
    ApplyMove(Board, From, To);
    TCell& moved = Board.At(To);
    // Turn still names the mover here, because EndTurn flips it only afterwards: a White pawn
    // reaching row 7 or a Black pawn reaching row 0 promotes.
    if (moved.Piece == TPiece::Pawn && To.Y == (Turn == TPieceColor::White ? 7 : 0))
        moved.Piece = AskPromotion();
    FHost.MovePlayed(before, From, To);
    FHost.RedrawAll();
    EndTurn();
}

TPiece TGame::AskPromotion()
{
    switch (FHost.ShowPromotionDialog()) {
    case 1:
        return TPiece::Queen;
    case 3:
        return TPiece::Bishop;
    case 4:
        return TPiece::Knight;
    default:
        // 2, and whatever else a dialog closed by the window system reports.
        return TPiece::Rook;
    }
}

void TGame::EndTurn()
{
    Turn = OppositeColor(Turn);
    EndOfTurnTest();
}

void TGame::EndOfTurnTest()
{
    // Check is read before the move test: with no legal move, check means checkmate and the side
    // that just moved wins; without check it is stalemate and a tie. Draw reasons are asked only
    // when the side to move has a move, and CheckText shows only when the game goes on.
    const bool inCheck = IsInCheck(Board, Turn);
    if (!HasLegalMoves(Board, Turn)) {
        EndGame(inCheck ? OppositeColor(Turn) : TPieceColor::None);
        platform::Abort();
    }
    if (const std::string reason = FHost.DrawReason(); !reason.empty()) {
        EndGame(TPieceColor::None, reason);
        platform::Abort();
    }
    if (inCheck)
        FHost.ShowNotification(CheckText);
}

void TGame::EndGame(TPieceColor Winner, const std::string& Reason)
{
    FHost.PlaySound(WinSound);
    GameActive = false;
    EndReason = Reason;
    const char* title = Winner == TPieceColor::Black   ? "Black won!"
                        : Winner == TPieceColor::White ? "White won!"
                                                       : "It's a tie!";
    // EndGame does not abort by itself; its caller raises EAbort once the dialog returns.
    FHost.SavedGameStep();
    if (FHost.ShowGameOverDialog(title) == 1) {
        NewGame();
        FHost.RedrawAll();
    } else {
        FHost.CloseMainWindow();
    }
}

void TGame::ShowHint()
{
    if (!FHost.EnableHints()) {
        FHost.ShowNotification(HintsDisabledText);
        return;
    }
    // The selection stays; only its highlights go.
    ClearHighlights();
    // Every piece of the side to move with at least one legal move is marked; SelectedCell and
    // PossibleMoves stay as they were.
    TPointList hints;
    for (TPoint cell : GetColorCells(Board, Turn))
        if (!GetLegalMoves(Board, cell).empty())
            Points::AddValue(cell, hints);
    if (!hints.empty()) {
        SetHighlight(hints, THiglightType::Suggest);
        FHost.RedrawAll();
    } else {
        FHost.ShowNotification(NoHintsText);
    }
}

TPoint TGame::CellAt(TPoint P) const
{
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (CellVisuals[y][x].Bounds.Contains(P))
                return {x, y};
    return NoCell;
}

void TGame::PointerPress(TPoint Pos)
{
    PressPos = Pos;
    PressedCell = HoveredCell;
    // A press arms a drag only on a board cell, away from the notification, in an active game with
    // the board unlocked; otherwise DragState stays 0 and the release does nothing.
    DragState =
        HoveredCell != NoCell && !MouseOverNotification && GameActive && !FHost.BoardLocked() ? 1
                                                                                              : 0;
}

bool TGame::PointerMove(TPoint Pos)
{
    try {
        // The distance is squared in 64 bits so far pointer positions cannot overflow. Example: a
        // move of (8, 7) gives 64 + 49 = 113, above 10 * 10 = 100, so the drag starts. When
        // SelectCell refuses the piece, DragState stays 1 and a later movement tries again.
        const std::int64_t dx = std::int64_t(Pos.X) - PressPos.X;
        const std::int64_t dy = std::int64_t(Pos.Y) - PressPos.Y;
        // The drag picks up the piece that was pressed, which is the one the view draws under
        // the pointer, even when the pointer has already crossed into another cell.
        if (DragState == 1 && dx * dx + dy * dy > DragThreshold * DragThreshold &&
            HoveredCell != NoCell && SelectCell(PressedCell)) {
            DragState = 2;
            FHost.RedrawAll();
        }
    } catch (const platform::EAbort&) {
    }
    return DragState == 2;
}

void TGame::PointerRelease()
{
    const int oldState = DragState;
    DragState = 0;
    if (MouseOverNotification || !GameActive || oldState == 0)
        return;
    try {
        // A click (state 1) and a drop (state 2) act alike on release. ClickSound plays only when
        // MakeMove returns, so a game that ends on that move or a blocked king capture stays
        // silent.
        if (HoveredCell != NoCell) {
            if (HoveredCell == SelectedCell) {
                ClearSelection();
            } else if (SelectedCell != NoCell && Points::Contains(HoveredCell, PossibleMoves)) {
                MakeMove(SelectedCell, HoveredCell);
                FHost.PlaySound(ClickSound);
            } else {
                SelectCell(HoveredCell);
            }
        }
        FHost.RedrawAll();
    } catch (const platform::EAbort&) {
    }
}

} // namespace chess

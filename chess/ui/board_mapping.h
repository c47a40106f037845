#pragma once

// The one mapping between board-view pixels and cells. The cell rectangles the painting uses and
// the hit test (TGame::CellAt over CellVisuals' Bounds) both come from here, so a turned board
// is drawn and hit the same way.

#include "chess/rules/types.h"

namespace chess {

struct TBoardMapping {
    TRect Board{}; // the board square in board-view pixels
    int Margin = 0;
    int Gap = 0;
    int Cell = 0;
    bool Flipped = false; // Black at the bottom: row 7 at the bottom, column 7 at the left

    // The layout of the board's 940-unit design grid scaled into Board.
    static TBoardMapping ForBoard(const TRect& Board, bool Flipped);

    // Column and row of a cell as seen on the screen: 0 is the left column and the top row.
    int ScreenColumn(int X) const { return Flipped ? 7 - X : X; }
    int ScreenRow(int Y) const { return Flipped ? Y : 7 - Y; }
    TPoint CellFromScreen(int Column, int Row) const
    {
        return Flipped ? TPoint{7 - Column, Row} : TPoint{Column, 7 - Row};
    }

    TRect CellRect(TPoint C) const;
    // The cell whose rectangle holds P (left and top edges inside), or NoCell in a gap, in the
    // frame or outside the board.
    TPoint CellAt(TPoint P) const;
    // The neighbour of C one step in a screen direction (DX right, DY down); C itself at an edge.
    TPoint Step(TPoint C, int DX, int DY) const;
};

} // namespace chess

/*
 * Scales a 940-unit design layout into a board rectangle, then maps cells to rectangles and pixels
 * back to cells through screen columns and rows, so flipping changes only the screen-to-cell step.
 */
#include "chess/ui/board_mapping.h"

#include <algorithm>
#include <cmath>

namespace chess {
namespace {

// Design units: margin 25 + gap 10 + 8 × (cell 100 + gap 10) + margin 25 = 940.
constexpr double DesignSize = 940.0;

// Under the default rounding mode halves go to the even integer: 12.5 gives 12, 13.5 gives 14.
int RoundHalfEven(double V) { return static_cast<int>(std::nearbyint(V)); }

// The cell index along one axis for an offset from the first cell's edge, or -1.
int IndexAt(int Offset, int Cell, int Gap)
{
    if (Offset < 0 || Cell <= 0)
        return -1;
    const int pitch = Cell + Gap;
    const int index = Offset / pitch;
    // With Cell 50 and Gap 5 the pitch is 55: offset 120 gives index 2, remainder 10, a cell;
    // offset 160 leaves remainder 50, in the gap, so -1.
    return index < 8 && Offset % pitch < Cell ? index : -1;
}

} // namespace

TBoardMapping TBoardMapping::ForBoard(const TRect& Board, bool Flipped)
{
    TBoardMapping m;
    m.Board = Board;
    m.Flipped = Flipped;
    // A board 470 high gives s 0.5: margin 12.5 → 12, gap 5, cell 50.
    const double s = Board.Height() / DesignSize;
    m.Margin = RoundHalfEven(25 * s);
    m.Gap = RoundHalfEven(10 * s);
    m.Cell = RoundHalfEven(100 * s);
    return m;
}

TRect TBoardMapping::CellRect(TPoint C) const
{
    const int left = Board.Left + Margin + Gap + ScreenColumn(C.X) * (Cell + Gap);
    const int top = Board.Top + Margin + Gap + ScreenRow(C.Y) * (Cell + Gap);
    return platform::Bounds(left, top, Cell, Cell);
}

TPoint TBoardMapping::CellAt(TPoint P) const
{
    const int column = IndexAt(P.X - (Board.Left + Margin + Gap), Cell, Gap);
    const int row = IndexAt(P.Y - (Board.Top + Margin + Gap), Cell, Gap);
    if (column < 0 || row < 0)
        return NoCell;
    return CellFromScreen(column, row);
}

TPoint TBoardMapping::Step(TPoint C, int DX, int DY) const
{
    const int column = std::clamp(ScreenColumn(C.X) + DX, 0, 7);
    const int row = std::clamp(ScreenRow(C.Y) + DY, 0, 7);
    return CellFromScreen(column, row);
}

} // namespace chess

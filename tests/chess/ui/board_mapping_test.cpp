#include "chess/ui/board_mapping.h"

#include <gtest/gtest.h>

#include <string>

using namespace chess;

namespace {

// The board of the window at its designed size: 586 pixels square, margin 16, gap 6, cells 62.
const TRect Board = platform::Rect(226, 0, 812, 586);
constexpr int First = 226 + 16 + 6; // left edge of the left column
constexpr int Pitch = 62 + 6;

std::string Name(TPoint C)
{
    if (C == NoCell)
        return "none";
    return std::string{static_cast<char>('a' + C.X), static_cast<char>('1' + C.Y)};
}

struct Case {
    bool Flipped;
    int X, Y;
    const char* Cell;
};

// Corners and edges of the board in both directions; right and bottom edges are outside.
const Case Cases[] = {
    {false, First, 22, "a8"},
    {true, First, 22, "h1"},
    {false, First + 61, 22 + 61, "a8"},
    {false, First + 62, 22, "none"}, // the gap right of a8
    {false, First + Pitch, 22, "b8"},
    {true, First + Pitch, 22, "g1"},
    {false, First - 1, 22, "none"}, // the frame
    {false, First, 21, "none"},
    {false, First + 7 * Pitch + 61, 22 + 7 * Pitch + 61, "h1"},
    {true, First + 7 * Pitch + 61, 22 + 7 * Pitch + 61, "a8"},
    {false, First + 7 * Pitch + 62, 22 + 7 * Pitch, "none"},
    {false, First, 22 + 7 * Pitch + 62, "none"},
    {true, First, 22 + 7 * Pitch, "h8"},
    {false, First, 22 + 7 * Pitch, "a1"},
    {true, First + 7 * Pitch, 22, "a1"},
    {false, First + 7 * Pitch, 22, "h8"},
    {true, First + 4 * Pitch + 30, 22 + 6 * Pitch + 30, "d7"},
    {false, -5, -5, "none"},
};

TEST(BoardMappingTest, ScreenPointsFindTheirCellsInBothDirections)
{
    for (const Case& c : Cases) {
        const TBoardMapping m = TBoardMapping::ForBoard(Board, c.Flipped);
        EXPECT_EQ(Name(m.CellAt({c.X, c.Y})), c.Cell)
            << "flipped " << c.Flipped << " at " << c.X << "," << c.Y;
    }
}

// Painting and hit testing share the rectangles: every corner pixel of every cell maps back to
// that cell and the pixels just outside do not.
TEST(BoardMappingTest, EveryCellRectangleHitsItsOwnCellOnly)
{
    for (bool flipped : {false, true}) {
        const TBoardMapping m = TBoardMapping::ForBoard(Board, flipped);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const TRect r = m.CellRect({x, y});
                ASSERT_EQ(r.Width(), 62);
                for (TPoint p : {TPoint{r.Left, r.Top}, TPoint{r.Right - 1, r.Top},
                                 TPoint{r.Left, r.Bottom - 1}, TPoint{r.Right - 1, r.Bottom - 1}})
                    EXPECT_EQ(m.CellAt(p), (TPoint{x, y}));
                EXPECT_NE(m.CellAt({r.Right, r.Top}), (TPoint{x, y}));
                EXPECT_NE(m.CellAt({r.Left, r.Bottom}), (TPoint{x, y}));
            }
    }
}

TEST(BoardMappingTest, StepsFollowTheScreenAndStopAtTheEdges)
{
    struct StepCase {
        bool Flipped;
        const char* From;
        int DX, DY;
        const char* To;
    } const steps[] = {
        {false, "e2", 0, -1, "e3"}, {true, "e2", 0, -1, "e1"},  {false, "e2", 1, 0, "f2"},
        {true, "e2", 1, 0, "d2"},   {false, "h8", 1, -1, "h8"}, {true, "h8", 0, 1, "h8"},
        {true, "h8", 0, -1, "h7"},  {true, "a1", 1, -1, "a1"},
    };
    for (const StepCase& s : steps) {
        const TBoardMapping m = TBoardMapping::ForBoard(Board, s.Flipped);
        const TPoint from{s.From[0] - 'a', s.From[1] - '1'};
        EXPECT_EQ(Name(m.Step(from, s.DX, s.DY)), s.To) << s.From << " flipped " << s.Flipped;
    }
}

} // namespace

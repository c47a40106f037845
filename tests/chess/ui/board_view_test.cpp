// The board view beyond the plain board: orientation, coordinates, marks, keyboard play and the
// gliding pieces, in the real game window on the headless backend.

#include <fstream>
#include <set>

#include "chess/storage/settings.h"
#include "chess/ui/game_options_form.h"
#include "platform/core/clock.h"
#include "platform/ui/keys.h"
#include "tests/chess/ui/game_window_support.h"

namespace game_ui_test {
namespace {

using test_support::MoveTo;
using test_support::Press;
using test_support::Release;

// The window at its designed size: board from x 226, 586 pixels square, margin 16, gap 6,
// cells 62; the board view starts 50 pixels down.
constexpr int FirstLeft = 226 + 16 + 6;
constexpr int FirstTop = 50 + 16 + 6;
constexpr int Pitch = 62 + 6;

// The middle of the cell at a screen column and row (0 = left, top).
platform::TPoint ScreenCell(int Column, int Row)
{
    return {FirstLeft + Column * Pitch + 31, FirstTop + Row * Pitch + 31};
}

// 0x00BBGGRR of the board bitmap at a form point.
platform::TColor BoardPixel(TGameForm& Form, platform::TPoint P)
{
    const platform::TRect& b = Form.BoardRect();
    return Form.BoardBitmap().Canvas().Pixel(P.X - b.Left, P.Y - Form.DrawBox->Top() - b.Top);
}

int Channel(platform::TColor C, int Shift) { return (C >> Shift) & 0xFF; }

class BoardViewTest : public GameWindowTest {
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        // Pixel tests read the board at once; the glide has its own test.
        Form->Settings().EnableAnimations = false;
    }
    TBoardView& View() { return Form->BoardView(); }
    void ClickAt(platform::TPoint P) { test_support::Click(*Form, P.X, P.Y); }
    // Top-left inner pixel of a cell in form coordinates, clear of the piece.
    platform::TPoint CellCorner(const std::string& Name, int Inset = 3) const
    {
        const platform::TRect& b = Form->Game().CellVisuals[Name[1] - '1'][Name[0] - 'a'].Bounds;
        return {b.Left + Inset, Form->DrawBox->Top() + b.Top + Inset};
    }
};

TEST_F(BoardViewTest, KeyFTurnsTheBoardAndClicksHitTheTurnedCells)
{
    EXPECT_FALSE(View().Flipped());
    Key('F');
    ASSERT_TRUE(View().Flipped());
    // a1 is now in the top-right corner.
    EXPECT_EQ(Form->Game().CellVisuals[0][0].Bounds.Left, FirstLeft + 7 * Pitch);
    EXPECT_EQ(Form->Game().CellVisuals[0][0].Bounds.Top, FirstTop - 50);

    // e2 at column 3, row 1 of the turned board; e4 at row 3.
    ClickAt(ScreenCell(3, 1));
    EXPECT_EQ(Form->Game().SelectedCell, (platform::TPoint{4, 1}));
    EXPECT_EQ(Form->Game().CellVisuals[3][4].Higlighted, THiglightType::Move);
    ClickAt(ScreenCell(3, 3));
    EXPECT_EQ(At("e4").Piece, TPiece::Pawn);

    // A drag on the turned board: d7 at column 4, row 6; 10 pixels is not yet a drag.
    const platform::TPoint d7 = ScreenCell(4, 6);
    MoveTo(*Form, d7.X, d7.Y);
    Press(*Form, d7.X, d7.Y);
    MoveTo(*Form, d7.X + 6, d7.Y - 8);
    EXPECT_EQ(Form->Game().DragState, 1);
    MoveTo(*Form, d7.X + 8, d7.Y - 7);
    EXPECT_EQ(Form->Game().DragState, 2);
    const platform::TPoint d5 = ScreenCell(4, 4);
    MoveTo(*Form, d5.X, d5.Y);
    Release(*Form, d5.X, d5.Y);
    EXPECT_EQ(At("d5").Piece, TPiece::Pawn);
    EXPECT_EQ(At("d5").Color, TPieceColor::Black);

    Key('F');
    EXPECT_FALSE(View().Flipped());
    EXPECT_EQ(Form->Game().CellVisuals[0][0].Bounds.Left, FirstLeft);
}

TEST_F(BoardViewTest, OrientationOptionsPutTheRightSideAtTheBottom)
{
    View().Options.Orientation = TBoardOrientation::SideToMove;
    Form->RedrawAll();
    EXPECT_FALSE(View().Flipped());
    Move("e2", "e4");
    EXPECT_TRUE(View().Flipped()); // Black to move
    Move("e7", "e5");
    EXPECT_FALSE(View().Flipped());
    Key('F'); // by hand on top of the option
    EXPECT_TRUE(View().Flipped());
    Key('F');

    // Stored: the next start opens with Black at the bottom.
    View().Options.Orientation = TBoardOrientation::BlackBottom;
    Form->Close();
    test_support::Serve();
    Start();
    EXPECT_EQ(View().Options.Orientation, TBoardOrientation::BlackBottom);
    EXPECT_TRUE(View().Flipped());
    EXPECT_EQ(Form->Game().CellVisuals[7][7].Bounds.Left, FirstLeft);
}

// A motion of a dragged piece sends only where the piece was and where it is to the screen.
TEST_F(BoardViewTest, ADragStepPresentsOnlyThePieceRectangles)
{
    const platform::TPoint e2 = CellPoint("e2");
    MoveTo(*Form, e2.X, e2.Y);
    Press(*Form, e2.X, e2.Y);
    MoveTo(*Form, e2.X + 12, e2.Y);
    Form->Update();
    ASSERT_EQ(Form->Game().DragState, 2);
    auto* window = test_support::Headless().Find(Form->Window()->Id());
    ASSERT_NE(window, nullptr);
    const int presents = window->PresentCount();
    MoveTo(*Form, e2.X + 16, e2.Y + 2);
    Form->Update();
    ASSERT_GT(window->PresentCount(), presents);
    const int c = Form->CellWidth();
    EXPECT_EQ(window->LastChanged(),
              platform::Union(platform::Bounds(e2.X + 12 - c / 2, e2.Y - c / 2, c, c),
                              platform::Bounds(e2.X + 16 - c / 2, e2.Y + 2 - c / 2, c, c)));
    Release(*Form, e2.X + 16, e2.Y + 2);
}

TEST_F(BoardViewTest, GameOptionsDialogChangesTheBoardAtOnce)
{
    AnswerDialogOf<TGameOptionsForm>([](TGameOptionsForm& d) {
        EXPECT_EQ(d.OrientationButton->Text(), "White at the bottom");
        EXPECT_TRUE(d.Option_Coordinates->Checked());
        test_support::Click(d, "OrientationButton");
        EXPECT_EQ(d.OrientationButton->Text(), "Black at the bottom");
        test_support::Click(d, "Option_LastMove");
        test_support::Click(d, "CloseButton");
    });
    Key('O');
    EXPECT_EQ(View().Options.Orientation, TBoardOrientation::BlackBottom);
    EXPECT_TRUE(View().Flipped());
    EXPECT_FALSE(View().Options.MarkLastMove);
    EXPECT_TRUE(View().Options.ShowCoordinates);
}

// The tint lies over the square at 45 %: a dark square (g1) and a light one (f3).
TEST_F(BoardViewTest, LastMoveTintsBothCellsOnLightAndDarkSquares)
{
    Move("g1", "f3");
    const platform::TPoint from = CellCorner("g1");
    const platform::TPoint to = CellCorner("f3");
    const platform::TColor tintedFrom = BoardPixel(*Form, from);
    const platform::TColor tintedTo = BoardPixel(*Form, to);
    View().Options.MarkLastMove = false;
    Form->RedrawAll();
    const platform::TColor plainFrom = BoardPixel(*Form, from);
    const platform::TColor plainTo = BoardPixel(*Form, to);
    const platform::TColor other = BoardPixel(*Form, CellCorner("b1"));
    // g1 is walnut, f3 maple.
    ASSERT_LT(Channel(plainFrom, 8) + 40, Channel(plainTo, 8));
    const int tint[3] = {204, 217, 51}; // red, green, blue
    for (auto [plain, tinted] : {std::pair{plainFrom, tintedFrom}, std::pair{plainTo, tintedTo}})
        for (int i = 0; i < 3; ++i) {
            const int p = Channel(plain, 8 * i);
            EXPECT_NEAR(Channel(tinted, 8 * i), p + (tint[i] - p) * 0.45, 1.0) << i;
        }
    // Another cell is untouched.
    View().Options.MarkLastMove = true;
    Form->RedrawAll();
    EXPECT_EQ(BoardPixel(*Form, CellCorner("b1")), other);
    EXPECT_EQ(BoardPixel(*Form, CellCorner("g1")), tintedFrom);
}

TEST_F(BoardViewTest, TheKingInCheckGlowsRedUnderItsPiece)
{
    SetPosition("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    Move("a1", "a8");
    ASSERT_EQ(Form->NotificationText(), CheckText);
    const platform::TRect& king = Form->Game().CellVisuals[7][4].Bounds;
    const platform::TPoint edge{king.Left + 5, Form->DrawBox->Top() + king.Top + king.Height() / 2};
    const platform::TPoint neighbour = CellCorner("d8", 5);
    const platform::TColor glowing = BoardPixel(*Form, edge);
    const platform::TColor beside = BoardPixel(*Form, neighbour);
    View().Options.MarkCheck = false;
    Form->RedrawAll();
    const platform::TColor plain = BoardPixel(*Form, edge);
    auto redness = [](platform::TColor C) { return Channel(C, 0) - Channel(C, 8); };
    EXPECT_GT(redness(glowing), redness(plain) + 30);
    EXPECT_EQ(BoardPixel(*Form, neighbour), beside);

    // Out of check, no glow: the option changes nothing on the king's new cell.
    View().Options.MarkCheck = true;
    Move("e8", "d7");
    const platform::TRect& moved = Form->Game().CellVisuals[6][3].Bounds;
    const platform::TPoint movedEdge{moved.Left + 5,
                                     Form->DrawBox->Top() + moved.Top + moved.Height() / 2};
    const platform::TColor after = BoardPixel(*Form, movedEdge);
    View().Options.MarkCheck = false;
    Form->RedrawAll();
    EXPECT_EQ(BoardPixel(*Form, movedEdge), after);
}

// Pixels a label adds to the frame under a screen column, as offsets from the column's middle.
std::set<std::pair<int, int>> LabelPixels(TGameForm& Form, int Column)
{
    TBoardView& view = Form.BoardView();
    view.Options.ShowCoordinates = true;
    Form.RedrawAll();
    const platform::TBitmap with = Form.BoardBitmap();
    view.Options.ShowCoordinates = false;
    Form.RedrawAll();
    const platform::TBitmap& without = Form.BoardBitmap();
    std::set<std::pair<int, int>> pixels;
    const int cx = FirstLeft - Form.BoardRect().Left + Column * Pitch + 31;
    const int h = Form.BoardRect().Height();
    for (int y = h - 16; y < h; ++y)
        for (int x = cx - 20; x < cx + 20; ++x) {
            const platform::TColor a = const_cast<platform::TBitmap&>(with).Canvas().Pixel(x, y);
            const platform::TColor b = const_cast<platform::TBitmap&>(without).Canvas().Pixel(x, y);
            int d = 0;
            for (int i = 0; i < 3; ++i)
                d += std::abs(Channel(a, 8 * i) - Channel(b, 8 * i));
            if (d > 60)
                pixels.insert({x - cx, y});
        }
    view.Options.ShowCoordinates = true;
    return pixels;
}

double Overlap(const std::set<std::pair<int, int>>& A, const std::set<std::pair<int, int>>& B)
{
    int both = 0;
    for (const auto& p : A)
        both += B.count(p) ? 1 : 0;
    const auto all = A.size() + B.size() - both;
    return all ? double(both) / all : 1.0;
}

TEST_F(BoardViewTest, CoordinatesAreDrawnForTheSideAtTheBottomAndCanBeTurnedOff)
{
    const auto aUpright = LabelPixels(*Form, 0);
    const auto hUpright = LabelPixels(*Form, 7);
    ASSERT_GT(aUpright.size(), 15u);
    EXPECT_LT(Overlap(aUpright, hUpright), 0.6);
    Key('F');
    const auto hTurned = LabelPixels(*Form, 0);
    const auto aTurned = LabelPixels(*Form, 7);
    EXPECT_GT(Overlap(hTurned, hUpright), 0.8);
    EXPECT_GT(Overlap(aTurned, aUpright), 0.8);
}

TEST_F(BoardViewTest, TypedMovesPlayThroughTheMoveBoxAndLetterKeysKeepTheirMeaning)
{
    Key(platform::VK_RETURN);
    ASSERT_TRUE(View().MoveBoxOpen());
    test_support::Type(*Form, "Nf3");
    Key(platform::VK_RETURN);
    EXPECT_FALSE(View().MoveBoxOpen());
    EXPECT_EQ(At("f3").Piece, TPiece::Knight);
    EXPECT_EQ(Form->Game().Turn, TPieceColor::Black);
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"click.wav"});

    // An illegal move: a notification, the box stays with its text; H goes to the box.
    test_support::Type(*Form, "/");
    ASSERT_TRUE(View().MoveBoxOpen());
    test_support::Type(*Form, "Ke7");
    Key(platform::VK_RETURN);
    EXPECT_EQ(Form->NotificationText(), "Illegal move: Ke7");
    EXPECT_TRUE(View().MoveBoxOpen());
    Key(platform::VK_BACK);
    Key(platform::VK_BACK);
    Key(platform::VK_BACK);
    EXPECT_EQ(View().MoveBoxText(), "");
    Key('H');
    Key('N');
    EXPECT_EQ(At("f3").Piece, TPiece::Knight); // no new game
    Key(platform::VK_ESCAPE);
    EXPECT_FALSE(View().MoveBoxOpen());

    // Closed: the letters act as before.
    Key('H');
    int hinted = 0;
    for (const auto& row : Form->Game().CellVisuals)
        for (const auto& v : row)
            hinted += v.Higlighted == THiglightType::Suggest;
    EXPECT_EQ(hinted, 10);
    Key('N');
    EXPECT_EQ(At("f3").Piece, TPiece::Empty);

    // A promotion named in the text needs no dialog.
    SetPosition("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    Key(platform::VK_RETURN);
    test_support::Type(*Form, "a8=N");
    Key(platform::VK_RETURN);
    EXPECT_EQ(At("a8").Piece, TPiece::Knight);
}

TEST_F(BoardViewTest, ArrowKeysMoveTheCursorInScreenDirectionsAndSpaceClicks)
{
    Key(platform::VK_UP); // the cursor appears on the king's pawn row of the side below
    EXPECT_EQ(View().Cursor(), (platform::TPoint{4, 1}));
    Key(platform::VK_SPACE);
    EXPECT_EQ(Form->Game().SelectedCell, (platform::TPoint{4, 1}));
    Key(platform::VK_UP);
    Key(platform::VK_UP);
    Key(platform::VK_SPACE);
    EXPECT_EQ(At("e4").Piece, TPiece::Pawn);

    Key('F');
    Key(platform::VK_UP); // up the screen is down the ranks now
    EXPECT_EQ(View().Cursor(), (platform::TPoint{4, 2}));
    Key(platform::VK_RIGHT);
    EXPECT_EQ(View().Cursor(), (platform::TPoint{3, 2}));
}

TEST_F(BoardViewTest, AClickClickMoveGlidesWhileTheBoardAlreadyHoldsIt)
{
    platform::FakeClockScope clock;
    Form->Settings().EnableAnimations = true;
    Move("g1", "f3");
    EXPECT_EQ(At("f3").Piece, TPiece::Knight);
    EXPECT_EQ(Form->Game().Turn, TPieceColor::Black);
    ASSERT_TRUE(View().Animation().Running());
    EXPECT_TRUE(View().PieceHidden({5, 2}));
    clock->AdvanceMs(TPieceAnimation::DurationMs / 2);
    test_support::Serve();
    EXPECT_TRUE(View().Animation().Running());
    clock->AdvanceMs(TPieceAnimation::DurationMs);
    test_support::Serve();
    EXPECT_FALSE(View().Animation().Running());
    EXPECT_FALSE(View().PieceHidden({5, 2}));

    // A click during the glide ends it at once.
    Move("b8", "c6");
    ASSERT_TRUE(View().Animation().Running());
    ClickCell("e2");
    EXPECT_FALSE(View().Animation().Running());

    // A drop is not animated: the piece is already there.
    const platform::TPoint from = CellPoint("e2");
    const platform::TPoint to = CellPoint("e4");
    MoveTo(*Form, from.X, from.Y);
    Press(*Form, from.X, from.Y);
    MoveTo(*Form, to.X, to.Y);
    Release(*Form, to.X, to.Y);
    EXPECT_EQ(At("e4").Piece, TPiece::Pawn);
    EXPECT_FALSE(View().Animation().Running());

    // With the side to move at the bottom, the turned board fades in after a move.
    View().Options.Orientation = TBoardOrientation::SideToMove;
    Move("g8", "f6");
    EXPECT_FALSE(View().Flipped());
    EXPECT_TRUE(View().Fading());
    clock->AdvanceMs(TPieceAnimation::DurationMs + 20);
    test_support::Serve();
    EXPECT_FALSE(View().Fading());
    EXPECT_FALSE(View().Animation().Running());
}

} // namespace
} // namespace game_ui_test

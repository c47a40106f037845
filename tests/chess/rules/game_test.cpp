/*
 * Drives TGame, the interactive game, through pointer events and checks the host requests it makes
 * in order. FakeHost records each callback as a short string in Log and answers dialogs with
 * settable values. The GameTest fixture gives every cell screen bounds like a board view and
 * starts a new game. Its helpers replay the view's order of calls: hover hit test, PointerMove,
 * PointerPress, more movements and PointerRelease. Press requests are cleared before the release,
 * so each test compares only what the release asked for. The tests cover selection, dragging, move
 * play, promotion, check, checkmate, stalemate, restarting, hints and a king-capture guard.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/rules/game.h"
#include "chess/rules/move_rules.h"
#include "platform/core/exceptions.h"
#include "tests/chess/rules/rules_test_util.h"

using namespace chess;
using chess_test::Sq;

namespace {

// Records every request of the game, in order.
class FakeHost : public IGameHost {
public:
    // One entry per host call, such as "notify text", "error title | text" or "sound file".
    std::vector<std::string> Log;
    // Returned by the promotion dialog; 1 to 4 map to queen, rook, bishop and knight.
    int PromotionResult = 1;
    // Returned by the game-over dialog. With 2 the log ends in "close"; with 1 a new game starts
    // at once.
    int GameOverResult = 2;
    // Answer to EnableHints, which decides whether ShowHint marks pieces.
    bool Hints = true;

    void ShowNotification(const std::string& text) override { Log.push_back("notify " + text); }
    void MakeError(const std::string& title, const std::string& text) override
    {
        Log.push_back("error " + title + " | " + text);
    }
    int ShowPromotionDialog() override
    {
        Log.push_back("promotion dialog");
        return PromotionResult;
    }
    int ShowGameOverDialog(const std::string& title) override
    {
        Log.push_back("game over " + title);
        return GameOverResult;
    }
    void RedrawAll() override { Log.push_back("redraw"); }
    void PlaySound(const std::string& file) override { Log.push_back("sound " + file); }
    void SavedGameStep() override { Log.push_back("saved game step"); }
    void CloseMainWindow() override { Log.push_back("close"); }
    bool EnableHints() const override { return Hints; }
};

using Log = std::vector<std::string>;

// A game laid out like the board view: 100-pixel cells, 10-pixel gaps, row 0 at the bottom.
class GameTest : public testing::Test {
protected:
    FakeHost host;
    // Takes the host by reference; host is declared first, so it is built first.
    TGame game{host};

    void SetUp() override
    {
        // Cells are 100 pixels with a 110-pixel stride and a 10-pixel margin, and rows are
        // flipped, so row 0 is drawn last. a1 gets the top-left corner (10, 780). The bounds are
        // set before NewGame.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                game.CellVisuals[y][x].Bounds =
                    platform::Bounds(10 + x * 110, 10 + (7 - y) * 110, 100, 100);
        game.NewGame();
    }

    // NewGame resets all game state first; then only the board and the side to move are replaced
    // from the FEN.
    void Load(const std::string& fen)
    {
        const TFenPosition position = chess_test::Position(fen);
        game.NewGame();
        game.Board = position.Board;
        game.Turn = position.Turn;
    }

    // Screen centre of a named cell; e2 (column 4, row 1) gives (500, 720).
    static TPoint Centre(const char* cell)
    {
        const TPoint c = Sq(cell);
        return {10 + c.X * 110 + 50, 10 + (7 - c.Y) * 110 + 50};
    }

    // What the board view does on a movement: hit testing, then the drag steps.
    bool MoveTo(TPoint p)
    {
        // While the pointer is over the notification, no cell counts as hovered. The return value
        // says whether the view repaints.
        game.HoveredCell = game.MouseOverNotification ? NoCell : game.CellAt(p);
        return game.PointerMove(p);
    }
    void Press(TPoint p)
    {
        // Moving there first sets HoveredCell, which PointerPress uses to pick the pressed cell.
        MoveTo(p);
        game.PointerPress(p);
    }
    // Returns what the release asked of the host.
    Log Click(const char* cell)
    {
        // Clearing after the press keeps only the release's requests.
        Press(Centre(cell));
        host.Log.clear();
        game.PointerRelease();
        return host.Log;
    }
    Log Drag(const char* from, const char* to)
    {
        Press(Centre(from));
        // Ten steps along the straight path, each 15 pixels lower, so the drag is not a perfect
        // line; the last MoveTo lands on the exact centre before the release.
        for (int step = 1; step <= 10; ++step) {
            const TPoint a = Centre(from), b = Centre(to);
            MoveTo({a.X + (b.X - a.X) * step / 10, a.Y + (b.Y - a.Y) * step / 10 + 15});
        }
        MoveTo(Centre(to));
        host.Log.clear();
        game.PointerRelease();
        return host.Log;
    }
    // Row-major from row 0, so cells come in a1, b1, ..., h8 order.
    TPointList Marked(THiglightType kind) const
    {
        TPointList cells;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (game.CellVisuals[y][x].Higlighted == kind)
                    cells.push_back({x, y});
        return cells;
    }
    static TPointList Cells(std::initializer_list<const char*> names)
    {
        TPointList cells;
        for (const char* n : names)
            cells.push_back(Sq(n));
        return cells;
    }
};

} // namespace

TEST_F(GameTest, ClickSelectsAndDeselects)
{
    // The pawn's two targets are listed single step first.
    Click("e2");
    EXPECT_EQ(game.SelectedCell, Sq("e2"));
    EXPECT_EQ(game.PossibleMoves, Cells({"e3", "e4"}));
    EXPECT_EQ(Marked(THiglightType::Move), Cells({"e3", "e4"}));

    // Another own piece takes over the selection.
    Click("g1");
    EXPECT_EQ(game.SelectedCell, Sq("g1"));
    EXPECT_EQ(Marked(THiglightType::Move), Cells({"f3", "h3"}));

    // The selected piece again: deselected, and only redrawn.
    EXPECT_EQ(Click("g1"), (Log{"redraw"}));
    EXPECT_EQ(game.SelectedCell, NoCell);
    EXPECT_TRUE(game.PossibleMoves.empty());
    EXPECT_TRUE(Marked(THiglightType::Move).empty());

    // An empty cell clears the selection without a message.
    Click("e2");
    // Both redraws come from the release on the empty e5, which makes no other request.
    EXPECT_EQ(Click("e5"), (Log{"redraw", "redraw"}));
    EXPECT_EQ(game.SelectedCell, NoCell);
    EXPECT_EQ(game.Turn, TPieceColor::White);
}

TEST_F(GameTest, OpponentPieceIsRefused)
{
    Click("e2");
    const Log log = Click("e7");
    // The notice comes before the redraws, and the selection of e2 is dropped as well.
    EXPECT_EQ(log, (Log{"notify That piece is not yours.", "redraw", "redraw"}));
    EXPECT_EQ(game.SelectedCell, NoCell);
    EXPECT_TRUE(Marked(THiglightType::Move).empty());
}

TEST_F(GameTest, ClickOnATargetPlaysTheMoveThenTheClickSound)
{
    Click("e2");
    const Log log = Click("e4");
    // One redraw before the click sound and one after; the move hands the turn to Black.
    EXPECT_EQ(log, (Log{"redraw", "sound click.wav", "redraw"}));
    EXPECT_EQ(game.Board.At(Sq("e4")), (TCell{TPiece::Pawn, TPieceColor::White}));
    EXPECT_EQ(game.Board.At(Sq("e2")).Piece, TPiece::Empty);
    EXPECT_EQ(game.Board.LastMove.FromCell, Sq("e2"));
    EXPECT_EQ(game.Turn, TPieceColor::Black);
    EXPECT_EQ(game.SelectedCell, NoCell);
    EXPECT_TRUE(Marked(THiglightType::Move).empty());
}

TEST_F(GameTest, DragStartsBeyondTenPixelsAndDropsOnTheTarget)
{
    const TPoint start = Centre("g1");
    // DragState 1 means pressed, with no drag started yet.
    Press(start);
    EXPECT_EQ(game.DragState, 1);
    EXPECT_FALSE(MoveTo({start.X + 6, start.Y + 8})); // exactly 10 pixels: still a press
    EXPECT_EQ(game.SelectedCell, NoCell);
    // Offset (6, 9) is about 10.8 pixels, past the threshold, so the drag starts, the state
    // becomes 2 and the pressed piece is selected.
    EXPECT_TRUE(MoveTo({start.X + 6, start.Y + 9}));
    EXPECT_EQ(game.DragState, 2);
    EXPECT_EQ(game.SelectedCell, Sq("g1"));
    EXPECT_TRUE(MoveTo(Centre("f3"))); // the view repaints on every movement while dragging

    host.Log.clear();
    game.PointerRelease();
    EXPECT_EQ(host.Log, (Log{"redraw", "sound click.wav", "redraw"}));
    EXPECT_EQ(game.Board.At(Sq("f3")), (TCell{TPiece::Knight, TPieceColor::White}));
    EXPECT_EQ(game.DragState, 0);

    // Dropping a dragged piece back on its own cell leaves nothing selected.
    Drag("e7", "e7");
    EXPECT_EQ(game.SelectedCell, NoCell);
    EXPECT_EQ(game.Turn, TPieceColor::Black);

    // A fast drag whose first movement already lies over another cell still carries the
    // pressed piece.
    Press(Centre("e7"));
    // The first movement is already far over d6, yet the selection stays on the pressed e7.
    EXPECT_TRUE(MoveTo(Centre("d6")));
    EXPECT_EQ(game.SelectedCell, Sq("e7"));
    MoveTo(Centre("e5"));
    game.PointerRelease();
    EXPECT_EQ(game.Board.At(Sq("e5")), (TCell{TPiece::Pawn, TPieceColor::Black}));
}

TEST_F(GameTest, PressesThatNeverStartADrag)
{
    // In the gap between two cells.
    const TPoint gap{Centre("e2").X + 55, Centre("e2").Y};
    Press(gap);
    EXPECT_EQ(game.PressedCell, NoCell);
    EXPECT_EQ(game.DragState, 0);
    host.Log.clear();
    game.PointerRelease();
    // A release after pressing no cell makes no host request at all.
    EXPECT_TRUE(host.Log.empty());

    // Over the notification.
    game.MouseOverNotification = true;
    // MoveTo sets no hovered cell now, so the press grabs nothing and the release selects nothing.
    Press(Centre("e2"));
    EXPECT_EQ(game.DragState, 0);
    game.PointerRelease();
    EXPECT_EQ(game.SelectedCell, NoCell);
    game.MouseOverNotification = false;

    // Dragging an opponent's piece repeats the notice on every movement.
    Press(Centre("d7"));
    host.Log.clear();
    // Both movements, 20 and 25 pixels right, are past the threshold, yet no drag starts and the
    // state stays at 1.
    MoveTo({Centre("d7").X + 20, Centre("d7").Y});
    MoveTo({Centre("d7").X + 25, Centre("d7").Y});
    EXPECT_EQ(std::count(host.Log.begin(), host.Log.end(), "notify That piece is not yours."), 2);
    EXPECT_EQ(game.DragState, 1);
}

TEST_F(GameTest, PromotionByCaptureAsksAndKeepsTheColour)
{
    Load("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    // 4 maps to a knight. The dialog comes before any redraw, and the captured rook's cell gets a
    // white knight.
    host.PromotionResult = 4;
    Click("b7");
    // The forward push is listed before the capture.
    EXPECT_EQ(game.PossibleMoves, Cells({"b8", "a8"}));
    const Log log = Click("a8");
    EXPECT_EQ(log, (Log{"promotion dialog", "redraw", "sound click.wav", "redraw"}));
    EXPECT_EQ(game.Board.At(Sq("a8")), (TCell{TPiece::Knight, TPieceColor::White}));
}

TEST_F(GameTest, PromotionDialogResultsMapToPieces)
{
    const std::pair<int, TPiece> cases[] = {
        {1, TPiece::Queen}, {2, TPiece::Rook}, {3, TPiece::Bishop}, {4, TPiece::Knight}};
    for (const auto& [result, piece] : cases) {
        host.PromotionResult = result;
        // Calls the mapping directly, without a move.
        EXPECT_EQ(game.AskPromotion(), piece) << result;
    }
}

TEST_F(GameTest, CheckIsAnnouncedAndTheGameGoesOn)
{
    Load("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    Click("a1");
    const Log log = Click("a8");
    // The check notice comes between the first redraw and the click sound, and play continues with
    // Black.
    EXPECT_EQ(log, (Log{"redraw", "notify CHECK!", "sound click.wav", "redraw"}));
    EXPECT_TRUE(game.GameActive);
    EXPECT_EQ(game.Turn, TPieceColor::Black);
}

TEST_F(GameTest, CheckmateByWhiteEndsTheGameWithoutTheClickSound)
{
    Load("k7/8/1K6/8/8/8/8/7Q w - - 0 1");
    Click("h1");
    const Log log = Click("h8");
    // Mate plays the win sound instead of the click, then the saved game step and the dialog; with
    // the default answer 2 the window closes.
    EXPECT_EQ(log,
              (Log{"redraw", "sound win.wav", "saved game step", "game over White won!", "close"}));
    EXPECT_FALSE(game.GameActive);

    // Once over, the board ignores presses and releases.
    host.Log.clear();
    // The press was cleared at the line above and the release by Click, so an empty log covers
    // both.
    Click("b6");
    EXPECT_TRUE(host.Log.empty());
    EXPECT_EQ(game.SelectedCell, NoCell);
}

TEST_F(GameTest, CheckmateOfWhiteIsWonByBlack)
{
    // The quickest mate, played through the board.
    Drag("f2", "f3");
    Click("e7");
    Click("e5");
    Click("g2");
    Click("g4");
    Click("d8");
    const Log log = Click("h4");
    EXPECT_EQ(log,
              (Log{"redraw", "sound win.wav", "saved game step", "game over Black won!", "close"}));
}

TEST_F(GameTest, StalemateIsATie)
{
    // Qc7 leaves the king on a8 no move, since a7, b7 and b8 are all covered, but does not check
    // it; the same win sound and dialog flow follow, with the tie title.
    Load("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1");
    Click("c1");
    const Log log = Click("c7");
    EXPECT_EQ(
        log, (Log{"redraw", "sound win.wav", "saved game step", "game over It's a tie!", "close"}));
    EXPECT_FALSE(game.GameActive);

    // A hint after the end finds no piece.
    host.Log.clear();
    game.ShowHint();
    // After the game ends, no piece has a move, so the hint only notifies.
    EXPECT_EQ(host.Log, (Log{"notify No hints are avalabile."}));
}

TEST_F(GameTest, PlayAgainStartsANewGameAtOnce)
{
    Load("k7/8/1K6/8/8/8/8/7Q w - - 0 1");
    // Answer 1 starts a new game: the log ends with a redraw instead of "close", and the board is
    // back at the start position.
    host.GameOverResult = 1;
    Click("h1");
    const Log log = Click("h8");
    EXPECT_EQ(
        log, (Log{"redraw", "sound win.wav", "saved game step", "game over White won!", "redraw"}));
    EXPECT_EQ(WriteFen(game.Board, game.Turn), StartFen);
    EXPECT_TRUE(game.GameActive);
    Click("e2");
    EXPECT_EQ(game.SelectedCell, Sq("e2"));
}

TEST_F(GameTest, HintsMarkThePiecesThatCanMove)
{
    host.Log.clear();
    game.ShowHint();
    // Every White piece with a legal move is marked, two knights and eight pawns, listed in
    // row-major order.
    EXPECT_EQ(host.Log, (Log{"redraw"}));
    EXPECT_EQ(Marked(THiglightType::Suggest),
              Cells({"b1", "g1", "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2"}));

    // With a piece selected the hint replaces its marks but keeps the selection.
    Click("e2");
    // The hint takes over the marks, but the selection and its targets remain, so clicking e4
    // still plays the move, and the move clears the hint marks.
    game.ShowHint();
    EXPECT_EQ(game.SelectedCell, Sq("e2"));
    EXPECT_TRUE(Marked(THiglightType::Move).empty());
    Click("e4");
    EXPECT_EQ(game.Board.At(Sq("e4")).Piece, TPiece::Pawn);
    EXPECT_TRUE(Marked(THiglightType::Suggest).empty());
}

TEST_F(GameTest, HintsCanBeDisabled)
{
    host.Hints = false;
    Click("e2");
    host.Log.clear();
    game.ShowHint();
    // Disabled hints only notify; the selection's move marks stay.
    EXPECT_EQ(host.Log, (Log{"notify Hints are disabled."}));
    EXPECT_EQ(Marked(THiglightType::Move), Cells({"e3", "e4"}));
}

TEST_F(GameTest, KingCaptureGuardStopsTheMove)
{
    // Only a hand-made saved game can leave a king open to capture.
    Load("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1");
    // Black's king already stands on the open file with White to move, so the rook lists e8 as a
    // target.
    Click("e1");
    ASSERT_TRUE(std::count(game.PossibleMoves.begin(), game.PossibleMoves.end(), Sq("e8")));
    const TBoard before = game.Board;
    // The release reports the error and changes nothing: board, selection and turn stay as they
    // were.
    const Log log = Click("e8");
    EXPECT_EQ(log, (Log{"error HOLD UP! | Something is not right, you should not be able to take "
                        "the king."}));
    EXPECT_EQ(game.Board, before);
    EXPECT_EQ(game.SelectedCell, Sq("e1"));
    EXPECT_EQ(game.Turn, TPieceColor::White);

    // Called directly, the same guard aborts with platform::EAbort.
    EXPECT_THROW(game.MakeMove(Sq("e1"), Sq("e8")), platform::EAbort);
}

TEST_F(GameTest, NewGameResetsTheStateButNotLeftoverColours)
{
    Click("e2");
    Click("e4");
    // Set by hand so that NewGame can be seen clearing it along with the board's LastMove piece.
    game.Board.Player(TPieceColor::White).KingMoved = true;
    game.NewGame();
    EXPECT_TRUE(game.GameActive);
    EXPECT_EQ(game.Turn, TPieceColor::White);
    EXPECT_EQ(game.SelectedCell, NoCell);
    EXPECT_FALSE(game.Board.Player(TPieceColor::White).KingMoved);
    EXPECT_EQ(game.Board.LastMove.Cell.Piece, TPiece::Empty);
    // The vacated e4 keeps its colour; only pieces are placed anew.
    EXPECT_EQ(game.Board.At(Sq("e4")), (TCell{TPiece::Empty, TPieceColor::White}));
}

#include <gtest/gtest.h>

#include <random>

#include "chess/rules/move_rules.h"
#include "tests/chess/rules/rules_test_util.h"

using namespace chess;
using chess_test::Board;
using chess_test::Sq;

namespace {

TPointList Sqs(std::initializer_list<const char*> names)
{
    TPointList points;
    for (const char* n : names)
        points.push_back(Sq(n));
    return points;
}

bool Contains(const TPointList& list, TPoint p)
{
    return std::find(list.begin(), list.end(), p) != list.end();
}

// The attack test by its definition: some piece of the other colour has the first king among
// its candidate targets.
bool ReferenceInCheck(const TBoard& board, TPieceColor c)
{
    const TPoint king = FindKing(board, c);
    if (king == NoCell)
        return false;
    for (TPoint cell : GetColorCells(board, OppositeColor(c)))
        if (Contains(GetPieceMoves(board, cell), king))
            return true;
    return false;
}

// The legality filter by its definition, on top of ReferenceInCheck.
TPointList ReferenceLegalMoves(const TBoard& board, TPoint p)
{
    const TCell mover = board.At(p);
    TPointList moves = GetPieceMoves(board, p);
    for (int i = static_cast<int>(moves.size()) - 1; i >= 0; --i) {
        TBoard scratch;
        CopyBoard(scratch, board);
        ApplyMove(scratch, p, moves[i]);
        if (ReferenceInCheck(scratch, mover.Color))
            moves.erase(moves.begin() + i);
    }
    if (mover.Piece == TPiece::King) {
        const TPointList afterStep2 = moves;
        const bool inCheck = ReferenceInCheck(board, mover.Color);
        std::erase_if(moves, [&](TPoint t) {
            const int dx = t.X - p.X;
            if (dx != 2 && dx != -2)
                return false;
            return inCheck || !Contains(afterStep2, {p.X + dx / 2, p.Y});
        });
    }
    return moves;
}

TBoard EmptyBoard() { return Board("8/8/8/8/8/8/8/8 w - - 0 1"); }

} // namespace

TEST(MoveRulesTest, StartPositionLayoutAndColorCells)
{
    TBoard board = EmptyBoard();
    board.Cells[3][3] = {TPiece::Empty, TPieceColor::Black}; // a vacated cell keeps its colour
    board.LastMove = {{TPiece::Pawn, TPieceColor::Black}, {1, 6}, {1, 4}};
    board.Player(TPieceColor::White).KingMoved = true;
    SetupStartPosition(board);

    EXPECT_EQ(board.Cells[0][3], (TCell{TPiece::Queen, TPieceColor::White}));
    EXPECT_EQ(board.Cells[7][4], (TCell{TPiece::King, TPieceColor::Black}));
    EXPECT_EQ(board.Cells[3][3], (TCell{TPiece::Empty, TPieceColor::Black}));
    EXPECT_EQ(board.LastMove.Cell.Piece, TPiece::Empty);
    EXPECT_EQ(board.LastMove.ToCell, (TPoint{1, 4})); // the rest of LastMove is left alone
    EXPECT_FALSE(board.Player(TPieceColor::White).KingMoved);

    const TPointList black = GetColorCells(board, TPieceColor::Black);
    ASSERT_EQ(black.size(), 17u);
    EXPECT_EQ(black.front(), (TPoint{3, 3})); // row-major: the vacated cell comes first
    EXPECT_TRUE(GetPieceMoves(board, black.front()).empty());
    EXPECT_EQ(black[1], (TPoint{0, 6}));
    EXPECT_EQ(FindKing(board, TPieceColor::White), Sq("e1"));
    EXPECT_EQ(FindKing(EmptyBoard(), TPieceColor::White), NoCell);
}

TEST(MoveRulesTest, CandidateTargetsComeInTheFixedOrderPerPiece)
{
    struct Case {
        const char* fen;
        const char* from;
        TPointList expected;
    };
    const Case cases[] = {
        {"8/8/8/8/3R4/8/8/8 w - - 0 1", "d4",
         Sqs({"e4", "f4", "g4", "h4", "c4", "b4", "a4", "d5", "d6", "d7", "d8", "d3", "d2", "d1"})},
        // A slide stops after a capture and before an own piece.
        {"8/8/3p4/8/1P1B4/8/8/8 w - - 0 1", "d4",
         Sqs({"e5", "f6", "g7", "h8", "c3", "b2", "a1", "e3", "f2", "g1", "c5", "b6", "a7"})},
        {"8/8/8/3p4/1P1Q4/8/8/8 w - - 0 1", "d4",
         Sqs({"e5", "f6", "g7", "h8", "c3", "b2", "a1", "e3", "f2", "g1", "c5",
              "b6", "a7", "e4", "f4", "g4", "h4", "c4", "d5", "d3", "d2", "d1"})},
        {"8/8/8/8/3N4/8/8/8 w - - 0 1", "d4",
         Sqs({"f5", "f3", "b5", "b3", "e6", "c6", "e2", "c2"})},
        {"8/8/8/8/8/8/8/N7 w - - 0 1", "a1", Sqs({"c2", "b3"})},
        {"8/8/8/8/3K4/8/8/8 w - - 0 1", "d4",
         Sqs({"e5", "e4", "e3", "d5", "d3", "c5", "c4", "c3"})},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", Sqs({"f2", "f1", "e2", "d2", "d1", "g1", "c1"})},
        {"8/8/8/8/8/8/4P3/8 w - - 0 1", "e2", Sqs({"e3", "e4"})},
        {"8/8/8/8/8/3p1p2/4P3/8 w - - 0 1", "e2", Sqs({"e3", "e4", "f3", "d3"})},
        {"8/8/8/8/8/4p3/4P3/8 w - - 0 1", "e2", TPointList{}},      // blocked in front
        {"8/8/8/8/4p3/8/4P3/8 w - - 0 1", "e2", Sqs({"e3"})},       // blocked two ahead
        {"8/4p3/8/8/8/8/8/8 b - - 0 1", "e7", Sqs({"e6", "e5"})},   // Black moves down
        {"8/8/8/3pP3/8/8/8/8 w - d6 0 1", "e5", Sqs({"e6", "d6"})}, // en passant last
        {"8/8/8/8/8/8/8/8 w - - 0 1", "e4", TPointList{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPieceMoves(Board(c.fen), Sq(c.from)), c.expected) << c.fen << " " << c.from;
}

TEST(MoveRulesTest, EnPassantOnlyRightAfterTheDoubleStepAndRemovesThePassedPawn)
{
    TBoard board = Board("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    ApplyMove(board, Sq("d7"), Sq("d5"));
    EXPECT_EQ(GetLegalMoves(board, Sq("e5")), Sqs({"e6", "d6"}));

    TBoard later = board;
    ApplyMove(later, Sq("e1"), Sq("e2"));
    ApplyMove(later, Sq("e8"), Sq("e7"));
    EXPECT_EQ(GetLegalMoves(later, Sq("e5")), Sqs({"e6"}));

    ApplyMove(board, Sq("e5"), Sq("d6"));
    EXPECT_EQ(board.At(Sq("d6")), (TCell{TPiece::Pawn, TPieceColor::White}));
    EXPECT_EQ(board.At(Sq("d5")).Piece, TPiece::Empty);
    EXPECT_EQ(board.At(Sq("e5")).Piece, TPiece::Empty);
}

TEST(MoveRulesTest, EnPassantNeedsTheEnemyPawnWhereLastMoveLeftIt)
{
    // A hand-made LastMove may name a double step that the board does not show; the capture
    // would then delete whatever stands beside the pawn.
    TBoard board = Board("4k3/8/8/3KP3/8/8/8/8 w - - 0 1");
    board.LastMove = {{TPiece::Pawn, TPieceColor::Black}, Sq("d7"), Sq("d5")};
    EXPECT_EQ(GetPieceMoves(board, Sq("e5")), Sqs({"e6"}));

    // Nor does a pawn take its own side's double step.
    TBoard own = Board("4k3/8/8/8/3Pp3/8/8/4K3 b - - 0 1");
    own.LastMove = {{TPiece::Pawn, TPieceColor::Black}, Sq("e6"), Sq("e4")};
    own.Cells[3][3].Color = TPieceColor::Black;
    EXPECT_EQ(GetPieceMoves(own, Sq("e4")), Sqs({"e3"}));
}

TEST(MoveRulesTest, CastlingMovesTheRookAndGivesUpTheRights)
{
    TBoard board = Board("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ApplyMove(board, Sq("e1"), Sq("g1"));
    EXPECT_EQ(board.At(Sq("f1")), (TCell{TPiece::Rook, TPieceColor::White}));
    EXPECT_EQ(board.At(Sq("h1")).Piece, TPiece::Empty);
    EXPECT_TRUE(board.Player(TPieceColor::White).KingMoved);

    ApplyMove(board, Sq("e8"), Sq("c8"));
    EXPECT_EQ(board.At(Sq("d8")), (TCell{TPiece::Rook, TPieceColor::Black}));
    EXPECT_EQ(board.At(Sq("a8")).Piece, TPiece::Empty);
    EXPECT_TRUE(board.Player(TPieceColor::Black).KingMoved);
}

// Each case is a position where castling in the named direction must not be offered.
TEST(MoveRulesTest, CastlingFollowsTheRulesOfChess)
{
    struct Case {
        const char* why;
        const char* fen;
        const char* forbidden; // target of the castling that must not be offered
        const char* allowed;   // the other side, still offered (or nullptr)
    };
    const Case cases[] = {
        {"king in check", "4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", "g1", nullptr},
        {"piece on column 1", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "c1", "g1"},
        {"no rook on the corner", "4k3/8/8/8/8/8/8/4K2R w KQ - 0 1", "c1", "g1"},
        {"enemy piece on the corner", "4k3/8/8/8/8/8/8/n3K2R w KQ - 0 1", "c1", "g1"},
        {"passing cell attacked", "4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "g1", "c1"},
        {"target cell attacked", "4k3/8/8/8/8/8/2r5/R3K2R w KQ - 0 1", "c1", "g1"},
        {"right gone", "4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", "g1", "c1"},
    };
    for (const Case& c : cases) {
        const TBoard board = Board(c.fen);
        const TPointList moves = GetLegalMoves(board, Sq("e1"));
        EXPECT_FALSE(Contains(moves, Sq(c.forbidden))) << c.why;
        if (c.allowed) {
            EXPECT_TRUE(Contains(moves, Sq(c.allowed))) << c.why;
        }
    }

    // An attacked b1 does not matter: the king never crosses it.
    EXPECT_TRUE(
        Contains(GetLegalMoves(Board("4k3/8/8/8/8/8/1r6/R3K3 w Q - 0 1"), Sq("e1")), Sq("c1")));

    // A king off its home cell never castles, even with clean flags (and the corner as target
    // region stays on the board).
    TBoard offHome = Board("4k3/8/8/8/8/8/8/R6K w - - 0 1");
    offHome.Player(TPieceColor::White) = {};
    EXPECT_EQ(GetLegalMoves(offHome, Sq("h1")), Sqs({"h2", "g2", "g1"}));
}

TEST(MoveRulesTest, CastlingRightsFollowTheCornerRooks)
{
    // A rook leaving another cell of column 0 or 7 keeps the rights.
    TBoard board = Board("4k3/8/8/8/R6R/8/8/R3K2R w KQ - 0 1");
    ApplyMove(board, Sq("a4"), Sq("b4"));
    ApplyMove(board, Sq("h4"), Sq("g4"));
    EXPECT_EQ(board.Player(TPieceColor::White), (TPlayerData{false, false, false}));

    // The corner rook leaving its corner gives up its side only.
    ApplyMove(board, Sq("a1"), Sq("a2"));
    EXPECT_EQ(board.Player(TPieceColor::White), (TPlayerData{false, true, false}));
    ApplyMove(board, Sq("a2"), Sq("a1")); // coming back does not restore it
    EXPECT_FALSE(Contains(GetLegalMoves(board, Sq("e1")), Sq("c1")));
    EXPECT_TRUE(Contains(GetLegalMoves(board, Sq("e1")), Sq("g1")));

    // A capture on the corner ends that side's right, even when another rook comes later.
    TBoard taken = Board("4k3/7r/8/8/8/8/8/R3K2R b KQ - 0 1");
    ApplyMove(taken, Sq("h7"), Sq("h1"));
    EXPECT_EQ(taken.Player(TPieceColor::White), (TPlayerData{false, false, true}));
    taken.Cells[0][7] = {TPiece::Rook, TPieceColor::White}; // another rook arrives
    EXPECT_FALSE(Contains(GetLegalMoves(taken, Sq("e1")), Sq("g1")));
    EXPECT_TRUE(Contains(GetLegalMoves(taken, Sq("e1")), Sq("c1")));
}

TEST(MoveRulesTest, AttackTestSpecialBoards)
{
    // A colour without a king is never in check.
    EXPECT_FALSE(IsInCheck(Board("8/8/8/8/8/8/8/q6Q w - - 0 1"), TPieceColor::White));

    // Only the first king in row-major order counts.
    TBoard twoKings = Board("4k2r/8/8/8/8/8/8/K6K w - - 0 1");
    EXPECT_FALSE(IsInCheck(twoKings, TPieceColor::White)); // a1 is first, h1 is attacked
    twoKings = Board("r3k3/8/8/8/8/8/8/K6K w - - 0 1");
    EXPECT_TRUE(IsInCheck(twoKings, TPieceColor::White));

    // Pawns attack only diagonally; a vacated cell of the enemy colour attacks nothing.
    EXPECT_FALSE(IsInCheck(Board("8/8/8/8/4p3/4K3/8/8 w - - 0 1"), TPieceColor::White));
    EXPECT_TRUE(IsInCheck(Board("8/8/8/8/3p4/4K3/8/8 w - - 0 1"), TPieceColor::White));
    EXPECT_FALSE(IsInCheck(Board("8/8/8/8/8/8/4K3/3p4 w - - 0 1"), TPieceColor::White));
    TBoard vacated = Board("8/8/8/8/8/8/8/r3K3 w - - 0 1");
    ApplyMove(vacated, Sq("a1"), Sq("a8"));
    EXPECT_EQ(vacated.At(Sq("a1")).Color, TPieceColor::Black);
    EXPECT_FALSE(IsInCheck(vacated, TPieceColor::White));
}

// The outward attack test and the cached king of the legality filter must agree with the
// definitions on any board: odd colours, stray kings, vacated cells and arbitrary LastMoves.
TEST(MoveRulesTest, FastPathsAgreeWithTheDefinitionsOnRandomBoards)
{
    std::mt19937 rng(12345);
    const TPiece pieces[] = {TPiece::Empty, TPiece::Rook, TPiece::Knight, TPiece::Bishop,
                             TPiece::Queen, TPiece::King, TPiece::Pawn};
    int checks = 0;
    for (int round = 0; round < 3000; ++round) {
        TBoard board;
        const int density = 3 + static_cast<int>(rng() % 10);
        for (auto& row : board.Cells)
            for (TCell& cell : row) {
                cell.Color = static_cast<TPieceColor>(rng() % 3);
                cell.Piece = rng() % 16 < static_cast<unsigned>(density) ? pieces[1 + rng() % 6]
                                                                         : TPiece::Empty;
                if (cell.Piece != TPiece::Empty && rng() % 8 != 0 &&
                    cell.Color == TPieceColor::None)
                    cell.Color = static_cast<TPieceColor>(1 + rng() % 2);
            }
        for (TPieceColor c : {TPieceColor::Black, TPieceColor::White})
            if (rng() % 2)
                board.Cells[c == TPieceColor::White ? 0 : 7][4] = {TPiece::King, c};
        for (int i = 1; i < 3; ++i)
            board.PlayerData[i] = {rng() % 3 == 0, rng() % 3 == 0, rng() % 3 == 0};
        const int lx = static_cast<int>(rng() % 8);
        const int ly = rng() % 2 ? 3 : 4;
        board.LastMove = {
            {TPiece::Pawn, static_cast<TPieceColor>(rng() % 3)}, {lx, ly == 3 ? 1 : 6}, {lx, ly}};

        for (TPieceColor c : {TPieceColor::None, TPieceColor::Black, TPieceColor::White}) {
            const bool expected = ReferenceInCheck(board, c);
            ASSERT_EQ(IsInCheck(board, c), expected) << WriteFen(board, c);
            checks += expected;
        }
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(GetLegalMoves(board, {x, y}), ReferenceLegalMoves(board, {x, y}))
                    << WriteFen(board, TPieceColor::White) << " at " << x << "," << y;
    }
    EXPECT_GT(checks, 500); // the boards do exercise the attack test
}

TEST(MoveRulesTest, HelpersOnPointsAndBoards)
{
    EXPECT_EQ(OppositeColor(TPieceColor::Black), TPieceColor::White);
    EXPECT_EQ(OppositeColor(TPieceColor::White), TPieceColor::Black);
    EXPECT_EQ(OppositeColor(TPieceColor::None), TPieceColor::None);
    EXPECT_TRUE(IsOnBoard({0, 7}));
    EXPECT_FALSE(IsOnBoard({8, 0}));
    EXPECT_FALSE(IsOnBoard({0, -1}));

    EXPECT_EQ(GetLinePoints({5, 0}, {6, 0}), (TPointList{{5, 0}, {6, 0}}));
    EXPECT_EQ(GetLinePoints({3, 7}, {1, 7}), (TPointList{{3, 7}, {2, 7}, {1, 7}}));
    EXPECT_TRUE(GetLinePoints({2, 2}, {2, 2}).empty());
    // Off-axis steps round halves to even: 0, 0.5, 1, 1.5, 2 -> 0, 0, 1, 2, 2.
    EXPECT_EQ(GetLinePoints({0, 0}, {4, 2}), (TPointList{{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}}));

    const TBoard start = Board(std::string(StartFen));
    EXPECT_TRUE(AreCellsEmpty(start, {}));
    EXPECT_TRUE(AreCellsEmpty(start, Sqs({"e4", "d5"})));
    EXPECT_FALSE(AreCellsEmpty(start, Sqs({"e4", "e2"})));

    TBoard dest = EmptyBoard();
    dest.LastMove = {{TPiece::Rook, TPieceColor::Black}, {1, 1}, {2, 2}};
    TBoard src = start;
    src.Player(TPieceColor::Black).KingMoved = true;
    src.LastMove = {{TPiece::Pawn, TPieceColor::White}, {3, 3}, {4, 4}};
    CopyBoard(dest, src);
    EXPECT_EQ(dest.Cells, src.Cells);
    EXPECT_TRUE(dest.Player(TPieceColor::Black).KingMoved);
    EXPECT_EQ(dest.LastMove.Cell.Piece, TPiece::Rook); // not copied

    SwapCells(dest, Sq("a1"), Sq("a3"));
    EXPECT_EQ(dest.At(Sq("a3")), (TCell{TPiece::Rook, TPieceColor::White}));
    ClearBoard(dest);
    EXPECT_EQ(dest.At(Sq("a3")), (TCell{TPiece::Empty, TPieceColor::White}));

    EXPECT_TRUE(HasLegalMoves(start, TPieceColor::White));
    // Stalemate: Black to move has nothing.
    EXPECT_FALSE(HasLegalMoves(Board("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"), TPieceColor::Black));
}

#include <gtest/gtest.h>

#include "chess/ui/move_suggester.h"
#include "tests/chess/ui/game_window_support.h"

using namespace game_ui_test;

namespace {

class MoveSuggesterTest : public GameWindowTest {
protected:
    std::vector<std::string> Marked() const
    {
        std::vector<std::string> cells;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (Form->Game().CellVisuals[y][x].Higlighted == THiglightType::Suggest)
                    cells.push_back(CellName({x, y}));
        return cells;
    }
};

} // namespace

TEST_F(MoveSuggesterTest, ShiftHMarksTheEnginesMoveInsteadOfThePiecesThatCanMove)
{
    // White mates at once with the queen on f7.
    SetPosition("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4");
    Key('H', platform::backend::kShift);
    EXPECT_TRUE(Marked().empty()); // no plain hint meanwhile
    ASSERT_TRUE(WaitUntil([&] { return !Marked().empty(); })) << Form->NotificationText();
    EXPECT_EQ(Marked(), (std::vector<std::string>{"h5", "f7"}));
    // A mark only: the move is still the player's to make.
    EXPECT_EQ(At("h5").Piece, TPiece::Queen);

    // Plain H still marks the pieces that can move.
    Key('H');
    EXPECT_GT(Marked().size(), 2u);
}

TEST_F(MoveSuggesterTest, AnAnswerForAnEarlierPositionIsDropped)
{
    Key('H', platform::backend::kShift);
    Move("e2", "e4"); // the position changes before the engine answers
    Key('H', platform::backend::kShift);
    // Only the answer for the position after e4 is shown: a black move.
    ASSERT_TRUE(WaitUntil([&] { return !Marked().empty(); })) << Form->NotificationText();
    const auto marked = Marked();
    ASSERT_EQ(marked.size(), 2u);
    int black = 0;
    for (const std::string& cell : marked)
        black += At(cell).Color == TPieceColor::Black && At(cell).Piece != TPiece::Empty;
    EXPECT_EQ(black, 1) << marked[0] << " " << marked[1];
}

// The game window and a dialog on a scaled desktop: frames of device pixels, the designed
// logical sizes, and clicks on cells and buttons hit as they do at scale 1.

#include <cmath>

#include "platform/ui/display_scale.h"
#include "tests/chess/ui/game_window_support.h"

namespace game_ui_test {
namespace {

class ScaledGameWindowTest : public GameWindowTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override
    {
        platform::SetDisplayScaleForTesting(GetParam());
        GameWindowTest::SetUp();
    }
    void TearDown() override { platform::SetDisplayScaleForTesting(0); }
};

platform::backend::HeadlessWindow& WindowOf(TCustomForm& F)
{
    return *test_support::Headless().Find(F.Window()->Id());
}

TEST_P(ScaledGameWindowTest, WindowAndDialogAreScaleTimesTheirSizeAndClicksHitCellsAndButtons)
{
    const double s = GetParam();
    EXPECT_EQ(Form->ClientWidth(), 1019);
    EXPECT_EQ(Form->ClientHeight(), 738);
    EXPECT_EQ(WindowOf(*Form).FrameWidth(), std::lround(1019 * s));
    EXPECT_EQ(WindowOf(*Form).FrameHeight(), std::lround(738 * s));

    Move("e2", "e4");
    EXPECT_EQ(At("e4").Piece, TPiece::Pawn);
    EXPECT_EQ(At("e2").Piece, TPiece::Empty);

    SetPosition("7k/1P6/8/8/8/8/8/K7 w - - 0 1");
    int width = 0, frameWidth = 0, frameHeight = 0;
    AnswerDialog([&](TCustomForm& d) {
        width = d.ClientWidth();
        frameWidth = WindowOf(d).FrameWidth();
        frameHeight = WindowOf(d).FrameHeight();
        test_support::Click(d, "KnightButton");
    });
    Move("b7", "b8");
    EXPECT_EQ(width, 534);
    EXPECT_EQ(frameWidth, std::lround(534 * s));
    EXPECT_EQ(frameHeight, std::lround(420 * s));
    EXPECT_EQ(At("b8").Piece, TPiece::Knight) << "the dialog's button was hit";
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledGameWindowTest, ::testing::Values(1.0, 1.25, 1.5, 2.0));

} // namespace
} // namespace game_ui_test

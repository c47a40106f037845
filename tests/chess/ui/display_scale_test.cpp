// The game window and a dialog on a scaled desktop: frames of device pixels, the designed
// logical sizes, and clicks on cells and buttons hit as they do at scale 1; the board picture
// rendered at device resolution.

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/display_scale.h"
#include "tav/visual/button.h"
#include "tests/chess/ui/game_window_support.h"
#include "tests/support/scaled_frame.h"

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
    // The default pictures nearer the screen's pixels: the @2x files from 1.5 on.
    const int set = s >= 1.5 ? 2 : 1;
    EXPECT_EQ(Form->Textures()[chess::txBoard]->Width(), 940 * set);
    EXPECT_EQ(Form->Background->Picture()->Width(), 1920 * set);

    Move("e2", "e4");
    EXPECT_EQ(At("e4").Piece, TPiece::Pawn);
    EXPECT_EQ(At("e2").Piece, TPiece::Empty);

    SetPosition("7k/1P6/8/8/8/8/8/K7 w - - 0 1");
    int width = 0, frameWidth = 0, frameHeight = 0, pictureWidth = 0;
    AnswerDialog([&](TCustomForm& d) {
        width = d.ClientWidth();
        if (auto* queen = dynamic_cast<tav::CButton*>(d.FindComponent("QueenButton")))
            pictureWidth = queen->BPicture()->Width();
        frameWidth = WindowOf(d).FrameWidth();
        frameHeight = WindowOf(d).FrameHeight();
        test_support::Click(d, "KnightButton");
    });
    Move("b7", "b8");
    EXPECT_EQ(width, 534);
    EXPECT_EQ(pictureWidth, 256 * set);
    EXPECT_EQ(frameWidth, std::lround(534 * s));
    EXPECT_EQ(frameHeight, std::lround(420 * s));
    EXPECT_EQ(At("b8").Piece, TPiece::Knight) << "the dialog's button was hit";
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledGameWindowTest, ::testing::Values(1.0, 1.25, 1.5, 2.0));

class ScaledBoardTest : public GameWindowTest {
protected:
    void TearDown() override { platform::SetDisplayScaleForTesting(0); }

    // The board's part of the window's frame, with the window made afresh at Scale.
    test_support::Frame BoardFrame(double Scale)
    {
        platform::SetDisplayScaleForTesting(Scale);
        Start();
        const platform::TRect board = Form->BoardRect();
        const platform::TPoint origin = Form->DrawBox->ClientToParent({0, 0}, Form);
        return test_support::FramePart(*Form, std::lround((origin.X + board.Left) * Scale),
                                       std::lround((origin.Y + board.Top) * Scale),
                                       std::lround(board.Width() * Scale),
                                       std::lround(board.Height() * Scale));
    }

    // The notification box's part of the frame, shown on a window made afresh at Scale.
    test_support::Frame NotificationFrame(double Scale)
    {
        platform::SetDisplayScaleForTesting(Scale);
        Start();
        Form->ShowNotification("Saved game!");
        Form->Repaint();
        test_support::Serve();
        const platform::TRect box = Form->NotificationRect();
        const platform::TPoint origin = Form->DrawBox->ClientToParent({0, 0}, Form);
        return test_support::FramePart(*Form, std::lround((origin.X + box.Left) * Scale),
                                       std::lround((origin.Y + box.Top) * Scale),
                                       std::lround(box.Width() * Scale),
                                       std::lround(box.Height() * Scale));
    }
};

TEST_F(ScaledBoardTest, AtTwiceTheScaleTheNotificationIsRenderedAtDeviceResolution)
{
    const test_support::Frame one = NotificationFrame(1.0);
    const platform::TRect box1 = Form->NotificationRect();
    const test_support::Frame two = NotificationFrame(2.0);
    // The box keeps its logical size; its bitmap holds the device pixels behind it.
    EXPECT_EQ(Form->NotificationRect().Width(), box1.Width());
    EXPECT_EQ(Form->NotificationRect().Height(), box1.Height());
    EXPECT_EQ(Form->NotificationBitmap().Width(), 2 * box1.Width());
    ASSERT_GT(one.width, 100);
    ASSERT_EQ(two.width, 2 * one.width);
    // The text and the frame's edges.
    EXPECT_TRUE(test_support::RenderedAtDeviceResolution(one, two));
}

TEST_F(ScaledBoardTest, AtTwiceTheScaleTheBoardIsRenderedAtDeviceResolutionAndCopiedOneToOne)
{
    const test_support::Frame one = BoardFrame(1.0);
    const test_support::Frame two = BoardFrame(2.0);
    const int w1 = one.width, h1 = one.height, w2 = two.width, h2 = two.height;
    ASSERT_GT(w1, 100);
    ASSERT_EQ(w2, 2 * w1);
    ASSERT_EQ(h2, 2 * h1);

    // The board picture holds device pixels, and the frame shows them as they are.
    const platform::TBitmap& picture = Form->BoardView().Picture();
    ASSERT_EQ(picture.Width(), w2);
    ASSERT_EQ(picture.Height(), h2);
    int opaque = 0, same = 0;
    for (int y = 0; y < h2; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.ScanLine(y));
        for (int x = 0; x < w2; ++x)
            if (row[x] >> 24 == 0xFF) {
                ++opaque;
                same += (row[x] & 0xFFFFFF) == two.At(x, y);
            }
    }
    EXPECT_GT(opaque, w2 * h2 / 2);
    EXPECT_GT(same, opaque * 99 / 100) << "copied 1:1, not resampled";

    // Pieces and coordinate letters have edges of their own at 2x, not the 1x picture's pixels
    // doubled: the two differ in many places, and some 2x2 blocks are uneven.
    const auto c = test_support::CompareWithDoubled(one, two);
    EXPECT_GT(c.differing, w2 * h2 / 4);
    EXPECT_GT(c.unevenBlocks, w1 * h1 / 10);
}

} // namespace
} // namespace game_ui_test

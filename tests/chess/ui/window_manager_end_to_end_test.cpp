// The real Chess program under a window manager (openbox on a private X server), and its
// dialogs' hand-back of the keys without one. What is checked is what the X server has: where
// the window really is during and after a drag of its title bar, its place over full-screen
// round trips, and what the manager reads of the settings dialog.

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include "tests/support/test_env.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb.h"

// Last: Xlib's macros would clash with the names above.
#include "tests/support/x_server.h"

using namespace test_support;

namespace {

constexpr int ScreenW = 1600, ScreenH = 1000;
constexpr int DialogW = 640, DialogH = 525; // the settings dialog

// The settings button of the button bar, in client coordinates of a window of that size:
// squares as high as the bar less 5 pixels above and below, the first 25 pixels in and 30
// before the rest, which lie 10 apart. The hidden ones answer at their resting places.
std::pair<int, int> SettingsButton(int w, int h)
{
    const int bar = h / 14, side = bar - 10;
    const int left = 25 + side + 30 + (side + 10) * 4;
    (void)w;
    return {left + side / 2, h - bar + 5 + side / 2};
}

class ChessWindowTest : public testing::Test {
protected:
    void StartChess()
    {
        ASSERT_TRUE(x_.Running()) << "Xvfb could not start";
        server_.emplace(x_.Display());
        ASSERT_TRUE(server_->Open());
        std::filesystem::current_path(BinaryDir()); // .\Assets
        output_ = (TempDir() / "chess.out").string();
        chess_ = Spawn({(BinaryDir() / "Chess").string()},
                       {x_.DisplayEnv(), "PLATFORM_UI_BACKEND=sdl"}, output_);
        ASSERT_GT(chess_, 0);
        ASSERT_TRUE(WaitFor([&] { return (window_ = server_->Find("Chess")) != 0; }))
            << ReadFile(output_);
        // Wait until the window sits still where it was placed.
        ASSERT_TRUE(Settles()) << ReadFile(output_);
    }
    void TearDown() override
    {
        if (chess_ > 0) {
            kill(chess_, SIGTERM);
            waitpid(chess_, nullptr, 0);
        }
    }

    WindowGeometry Where(::Window w) const
    {
        return server_->Geometry(w).value_or(WindowGeometry{-9999, -9999, 0, 0});
    }
    WindowGeometry Where() const { return Where(window_); }
    // Drags the title bar by (200, 115) and checks the window during the drag and after a later
    // click elsewhere; returns where it is.
    WindowGeometry DragTitleBar()
    {
        const WindowGeometry start = Where();
        const int x = start.x + 400, y = start.y + 15;
        PressAndMove(x_, x, y, 200, 115);
        const WindowGeometry moved{start.x + 200, start.y + 115, start.width, start.height};
        EXPECT_TRUE(HoldUntil(x_, x + 200, y + 115, [&] { return Where() == moved; }))
            << "during the drag: at " << Where() << ", expected " << moved << "\n"
            << ReadFile(output_);
        Release(x_);
        ClickAt(x_, 30, ScreenH - 30); // the bare desktop
        EXPECT_TRUE(Settles());
        EXPECT_EQ(Where(), moved) << "after a click elsewhere";
        return moved;
    }
    // The window is at `expected`, within the usual wait.
    void ExpectAt(const WindowGeometry& expected, const char* what)
    {
        EXPECT_TRUE(WaitFor([&] { return Where() == expected; }, std::chrono::seconds(5)))
            << what << ": at " << Where() << ", expected " << expected << "\n"
            << ReadFile(output_);
    }
    // The window keeps one place for a moment.
    bool Settles()
    {
        return test_support::Settles([&] { return Where(); });
    }
    void ClickInWindow(int cx, int cy)
    {
        const WindowGeometry g = Where();
        ClickAt(x_, g.x + cx, g.y + cy);
    }
    void Key(const char* key) { x_.Tool({"key", key}); }

    // Opens the settings dialog from the button bar; 0 when it does not show.
    ::Window OpenSettings()
    {
        const WindowGeometry g = Where();
        const auto [bx, by] = SettingsButton(g.width, g.height);
        ClickInWindow(bx, by);
        ::Window dialog = 0;
        WaitFor([&] { return (dialog = server_->Find("SettingsForm")) != 0; });
        return dialog;
    }
    void CloseSettings(::Window dialog)
    {
        const WindowGeometry d = Where(dialog);
        ClickAt(x_, d.x + 480 + 130 / 2, d.y + 455 + 46 / 2); // "Close"
        EXPECT_TRUE(WaitFor([&] { return server_->Find("SettingsForm") == 0; }))
            << ReadFile(output_);
    }

    Xvfb x_{std::to_string(ScreenW) + "x" + std::to_string(ScreenH) + "x24"};
    std::optional<XServer> server_;
    std::string output_;
    pid_t chess_ = -1;
    ::Window window_ = 0;
};

class ChessUnderWindowManager : public ChessWindowTest {
protected:
    void SetUp() override
    {
        if (!ProgramInstalled("openbox"))
            GTEST_SKIP() << "openbox is not installed";
        ASSERT_TRUE(x_.Running()) << "Xvfb could not start";
        XServer probe(x_.Display());
        manager_.emplace(x_, (TempDir() / "openbox.out").string(),
                         [&] { return probe.ManagerRunning(); });
        ASSERT_TRUE(manager_->Running()) << ReadFile(TempDir() / "openbox.out");
        ASSERT_NO_FATAL_FAILURE(StartChess());
    }

    std::optional<WindowManager> manager_;
};

} // namespace

TEST_F(ChessUnderWindowManager, TitleBarDragsFullScreenComesBackAndSettingsIsItsDialog)
{
    EXPECT_EQ(server_->Class(window_), "Chess/Chess");

    // The drag a user makes on the bare title bar: the manager moves the window while the
    // button is held, and a later click elsewhere leaves it where it was put.
    const WindowGeometry moved = DragTitleBar();
    ASSERT_FALSE(HasFailure());

    // Full screen and back, twice: the place and size come back to the pixel.
    ClickInWindow(500, 40); // the background under the title bar takes the keys
    const WindowGeometry full{0, 0, ScreenW, ScreenH};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Key("F11");
        ExpectAt(full, "full screen");
        Key("F11");
        ExpectAt(moved, "back from full screen");
    }

    // The settings dialog: a dialog of the game's window to the manager, centred on it.
    const ::Window dialog = OpenSettings();
    ASSERT_NE(dialog, 0u) << ReadFile(output_);
    EXPECT_EQ(server_->TransientFor(dialog), window_);
    EXPECT_EQ(server_->Atoms(dialog, "_NET_WM_WINDOW_TYPE"),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"});
    const auto states = server_->Atoms(dialog, "_NET_WM_STATE");
    EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end());
    const WindowGeometry d = Where(dialog);
    EXPECT_EQ(d, (WindowGeometry{moved.x + (moved.width - DialogW) / 2,
                                 moved.y + (moved.height - DialogH) / 2, DialogW, DialogH}));
    // While it is open the game's title bar does not drag the game.
    PressAndMove(x_, moved.x + 400, moved.y + 15, 100, 60);
    Release(x_);
    ASSERT_TRUE(Settles());
    EXPECT_EQ(Where(), moved);

    // Closed, it leaves the keys with the game: F11 reaches it.
    CloseSettings(dialog);
    EXPECT_TRUE(WaitFor([&] { return server_->Focus() == window_; }));
    Key("F11");
    ExpectAt(full, "full screen after the dialog");
}

// Without a manager the program moves its window itself and gives the keys back itself.
TEST_F(ChessWindowTest, WithoutWindowManagerTheTitleBarDragsAndDialogsGiveTheKeysBack)
{
    ASSERT_NO_FATAL_FAILURE(StartChess());
    const WindowGeometry moved = DragTitleBar();
    ASSERT_FALSE(HasFailure());

    const ::Window dialog = OpenSettings();
    ASSERT_NE(dialog, 0u) << ReadFile(output_);
    EXPECT_EQ(server_->TransientFor(dialog), window_);
    CloseSettings(dialog);
    EXPECT_TRUE(WaitFor([&] { return server_->Focus() == window_; }));
    Key("F11");
    ExpectAt((WindowGeometry{0, 0, ScreenW, ScreenH}), "full screen after the dialog");
    Key("F11");
    ExpectAt(moved, "back from full screen");
}

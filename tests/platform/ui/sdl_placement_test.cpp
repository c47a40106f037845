/*
 * Runs placement_demo on a 1600 x 900 Xvfb with the SDL back end and reads from the X server where
 * its windows really are, by title. Each click on the main window, 100 pixels per column, opens a
 * modal dialog. The test records where the dialog is and then closes it with a click at its
 * corner. It checks dialogs centred on the owner, on the main form and on the screen, and a dialog
 * at a fixed place. It repeats the checks after the main window is moved, and after it enters and
 * leaves full screen. Clicks go through xdotool, are retried because one can be lost after a modal
 * dialog closes, and are spaced with short sleeps.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include "tests/support/test_env.h"
#include "tests/support/x_server.h"
#include "tests/support/xvfb.h"

using namespace test_support;

namespace {

using Geometry = WindowGeometry;

// Reads where the X server really has a top-level window, by its title.
class Windows {
public:
    explicit Windows(const std::string& display) : server_(display) {}
    bool Open() const { return server_.Open(); }
    // Looks the title up and returns that window's geometry, or nothing when no such window
    // exists.
    std::optional<Geometry> Find(const std::string& title) const
    {
        return server_.Geometry(server_.Find(title));
    }
    // Polls until the window's presence matches shown, or the timeout runs out. When waiting for
    // it to go, success returns an empty geometry. Either way the last geometry read is returned.
    std::optional<Geometry>
    WaitFor(const std::string& title, bool shown = true,
            std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        std::optional<Geometry> g;
        test_support::WaitFor(
            [&] {
                g = Find(title);
                return g.has_value() == shown;
            },
            timeout);
        return g;
    }
    void Move(const std::string& title, int x, int y) const
    {
        server_.Move(server_.Find(title), x, y);
    }

private:
    XServer server_;
};

// The screen size passed to Xvfb below and used as the screen-centre target. kDialogW and kDialogH
// are the sizes every dialog must have.
constexpr int kScreenW = 1600, kScreenH = 900;
constexpr int kDialogW = 200, kDialogH = 120;

class SdlPlacement : public ::testing::Test {
protected:
    // Start the demo and wait for its main window before any test runs. Its output is kept so that
    // failures can print it.
    void SetUp() override
    {
        ASSERT_TRUE(x_.Running()) << "Xvfb could not start";
        server_.emplace(x_.Display());
        ASSERT_TRUE(server_->Open());
        output_ = (TempDir() / "placement_demo.out").string();
        pid_ = Spawn({(BinaryDir() / "placement_demo").string()},
                     {x_.DisplayEnv(), "PLATFORM_UI_BACKEND=sdl"}, output_);
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(server_->WaitFor("Placement main")) << ReadFile(output_);
    }
    // pid_ stays -1 if the spawn never happened, so a failed SetUp does not signal an unrelated
    // process.
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

    // Returns an all-default Geometry when the window is not found, so comparisons fail instead of
    // crashing.
    Geometry Main() const { return server_->WaitFor("Placement main").value_or(Geometry{}); }

    // Clicks a column of the main window and returns where the dialog it opens really is.
    std::optional<Geometry> OpenDialog(int column)
    {
        const Geometry m = Main();
        std::optional<Geometry> g;
        // A click that follows the closing of a modal dialog is sometimes lost on its way
        // through the window system; one more click then opens the dialog.
        for (int attempt = 0; attempt < 3 && !g; ++attempt) {
            // Column c is clicked at 100c + 50 across and 200 down in the window: column 0 at 50,
            // column 3 at 350.
            Click(m.x + column * 100 + 50, m.y + 200);
            // The first attempt waits 4 s; later attempts, after a click that may have been lost,
            // wait 10 s.
            g = server_->WaitFor("Placement dialog", true, std::chrono::seconds(attempt ? 10 : 4));
        }
        if (g && std::getenv("SCREENSHOT_DIR"))
            x_.Screenshot(std::string(std::getenv("SCREENSHOT_DIR")) + "/placement-" +
                          std::to_string(column) + ".png");
        if (g) {
            // The close click may be lost the same way; the dialog must be gone before the
            // next step, and the program a moment to give the input back to its owner.
            for (int attempt = 0; attempt < 3 && server_->Find("Placement dialog"); ++attempt) {
                // A click 10 pixels inside the dialog's corner closes it; up to three tries, until
                // the server no longer lists it.
                Click(g->x + 10, g->y + 10);
                server_->WaitFor("Placement dialog", false, std::chrono::seconds(4));
            }
            // Gives the program time to return input to the owner window before the next click.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return g;
    }
    void Click(int x, int y)
    {
        x_.Tool({"mousemove", std::to_string(x), std::to_string(y)});
        // Lets the pointer move reach the program before the button is pressed.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        x_.Tool({"click", "1"});
    }
    // A click right after a modal dialog closed can be lost the same way: click again until
    // the change shows.
    template <class F> bool ClickUntil(int x, int y, F changed)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Click(x, y);
            if (WaitFor(changed, std::chrono::seconds(10)))
                return true;
        }
        return false;
    }
    void ExpectCentredOn(const std::optional<Geometry>& dialog, const Geometry& on,
                         const char* what)
    {
        ASSERT_TRUE(dialog.has_value()) << what << ": no dialog\n" << ReadFile(output_);
        EXPECT_EQ(dialog->width, kDialogW) << what;
        EXPECT_EQ(dialog->height, kDialogH) << what;
        // For a 600 x 400 main window at (300, 200): x = 300 + (600 - 200) / 2 = 500 and y = 200 +
        // (400 - 120) / 2 = 340.
        EXPECT_EQ(dialog->x, on.x + (on.width - kDialogW) / 2) << what;
        EXPECT_EQ(dialog->y, on.y + (on.height - kDialogH) / 2) << what;
    }

    // Xvfb with a 1600 x 900 screen at 24 bits per pixel.
    Xvfb x_{std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24"};
    std::optional<Windows> server_;
    std::string output_;
    pid_t pid_ = -1;
};

} // namespace

TEST_F(SdlPlacement, DialogsOpenAtEveryDesignedPlace)
{
    const Geometry m = Main();
    EXPECT_EQ(m.x, 300);
    EXPECT_EQ(m.y, 200);
    EXPECT_EQ(m.width, 600);
    EXPECT_EQ(m.height, 400);
    ExpectCentredOn(OpenDialog(0), m, "owner's centre");
    ExpectCentredOn(OpenDialog(1), m, "main form's centre");
    // The screen's centre is (1600 - 200) / 2 = 700 across and (900 - 120) / 2 = 390 down.
    ExpectCentredOn(OpenDialog(2), Geometry{0, 0, kScreenW, kScreenH}, "screen centre");
    const auto designed = OpenDialog(3);
    ASSERT_TRUE(designed.has_value());
    EXPECT_EQ(designed->x, 123);
    EXPECT_EQ(designed->y, 77);
}

TEST_F(SdlPlacement, DialogsFollowTheMainWindowWhenItMoves)
{
    // The move goes through the X server, not the program, so the program learns the new position
    // only from the window system.
    server_->Move("Placement main", 850, 420);
    ASSERT_TRUE(WaitFor([&] { return Main().x == 850 && Main().y == 420; }));
    ExpectCentredOn(OpenDialog(1), Main(), "main form's centre after a move");
    ExpectCentredOn(OpenDialog(0), Main(), "owner's centre after a move");
    ExpectCentredOn(OpenDialog(1), Main(), "main form's centre after a move, again");
}

TEST_F(SdlPlacement, DialogsReturnToTheWindowRestoredFromFullScreen)
{
    const Geometry before = Main();
    // The click at 450 across, 200 down switches the window to full screen. That is done when its
    // width equals the screen's.
    ASSERT_TRUE(ClickUntil(before.x + 450, before.y + 200, [&] {
        return Main().width == kScreenW;
    })) << "full screen";
    ExpectCentredOn(OpenDialog(0), Main(), "owner's centre in full screen");
    // In full screen the window starts at the screen's origin, so the same spot is clicked in
    // screen coordinates. This switches it back to its old width.
    ASSERT_TRUE(ClickUntil(450, 200, [&] { return Main().width == before.width; })) << "back";
    const Geometry after = Main();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    ExpectCentredOn(OpenDialog(0), after, "owner's centre after full screen");
}

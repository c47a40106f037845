// The popups demo on a private X server, driven with real pointer and key input.

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <utility>

#include "tests/support/test_env.h"
#include "tests/support/x_server.h"
#include "tests/support/xvfb.h"

using namespace test_support;

namespace {

// Starts the popups demo under its own Xvfb display for each test, captures its output to a file
// and waits for its main window; the tests then drive it through the X tool and read its printed
// lines.
class PopupsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // x_ is started by its member initializer, so the server is already up, or has failed,
        // when SetUp runs.
        ASSERT_TRUE(x_.Running()) << "Xvfb could not start";
        output_ = (TempDir() / "popups_demo.out").string();
        scratch_ = (TempDir() / "xdotool.out").string();
        // The demo gets this display and the SDL backend; its output goes to output_, which the
        // failure messages print.
        pid_ = Spawn({(BinaryDir() / "popups_demo").string()},
                     {x_.DisplayEnv(), "PLATFORM_UI_BACKEND=sdl"}, output_);
        ASSERT_GT(pid_, 0);
        window_ = x_.WaitForWindow("Popups demo", scratch_);
        ASSERT_FALSE(window_.empty()) << ReadFile(output_);
    }
    void TearDown() override
    {
        if (pid_ > 0) {
            // Sends SIGTERM, then waitpid reaps the demo so no child process outlives the test.
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    bool Printed(const std::string& line)
    {
        // Matches a whole printed line including its newline, polling the output file for up to 10
        // seconds.
        return WaitFor([&] { return ReadText(output_).find(line + "\n") != std::string::npos; },
                       std::chrono::seconds(10));
    }

    // Xvfb screen spec: 1024 by 768 at 24-bit depth.
    Xvfb x_{"1024x768x24"};
    pid_t pid_ = -1;
    std::string output_, scratch_, window_;
};

} // namespace

TEST_F(PopupsEndToEnd, RightClickOpensTheMenuAndTheKeyboardPicksFromASubMenu)
{
    ASSERT_EQ(x_.Tool({"mousemove", "--window", window_, "100", "100"}), 0);
    // click 1 presses the left button to focus the window; click 3 presses the right one, which
    // opens the menu.
    ASSERT_EQ(x_.Tool({"click", "1"}), 0); // the window takes the keyboard
    ASSERT_EQ(x_.Tool({"click", "3"}), 0);
    ASSERT_FALSE(x_.WaitForWindow("Popup Menu", scratch_).empty()) << ReadText(output_);
    // Copy; past Paste (disabled) and the separator to Options; into its sub-menu; Zoom.
    for (const char* key : {"Down", "Down", "Right"}) {
        ASSERT_EQ(x_.Tool({"key", key}), 0);
        // The pauses let the demo handle each key before the next one arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    ASSERT_EQ(x_.Tool({"key", "Down"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(x_.Tool({"key", "Return"}), 0);
    EXPECT_TRUE(Printed("picked: Zoom")) << ReadText(output_);
    // Success means the search finds no visible window titled exactly Popup Menu, so every menu
    // window has closed; the streamed text is only the failure message.
    EXPECT_TRUE(WaitFor([&] {
        return x_.Tool({"search", "--onlyvisible", "--name", "^Popup Menu$"}, scratch_) != 0;
    })) << "the menus stay open after the pick";
}

TEST_F(PopupsEndToEnd, ADialogFromTheMenuIsAnsweredWithEnter)
{
    ASSERT_EQ(x_.Tool({"mousemove", "--window", window_, "100", "100"}), 0);
    ASSERT_EQ(x_.Tool({"click", "1"}), 0);
    ASSERT_EQ(x_.Tool({"click", "3"}), 0);
    ASSERT_FALSE(x_.WaitForWindow("Popup Menu", scratch_).empty()) << ReadText(output_);
    // Copy, Options, Ask
    for (const char* key : {"Down", "Down", "Down", "Return"}) {
        ASSERT_EQ(x_.Tool({"key", key}), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    EXPECT_TRUE(Printed("picked: Ask")) << ReadText(output_);
    // The dialog's window has an empty caption: it is the other shown window of the program.
    std::string dialog;
    // Lists the demo's visible windows, one id per line in scratch_, and keeps an id that is not
    // the main window; returns false until one appears.
    auto found = [&] {
        if (x_.Tool({"search", "--onlyvisible", "--pid", std::to_string(pid_)}, scratch_) != 0)
            return false;
        const std::string all = ReadText(scratch_);
        std::size_t start = 0;
        while (start < all.size()) {
            const std::size_t end = all.find('\n', start);
            const std::string id = all.substr(start, end - start);
            if (!id.empty() && id != window_)
                dialog = id;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return !dialog.empty();
    };
    ASSERT_TRUE(WaitFor(found)) << ReadText(output_);
    // Gives the dialog time to map before it takes focus and receives Return.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(x_.Tool({"windowfocus", dialog}), 0);
    ASSERT_EQ(x_.Tool({"key", "Return"}), 0);
    EXPECT_TRUE(Printed("answer: 6")) << ReadText(output_);
}

// Without a compositor the server cuts the corners out of the window's shape: the screen shows
// the demo's window there, and the accent outline just inside.
TEST_F(PopupsEndToEnd, TheMenuWindowHasItsCornersCutOut)
{
    XServer server(x_.Display());
    ASSERT_TRUE(server.Open());
    ASSERT_EQ(x_.Tool({"mousemove", "--window", window_, "100", "100"}), 0);
    ASSERT_EQ(x_.Tool({"click", "3"}), 0);
    ASSERT_FALSE(x_.WaitForWindow("Popup Menu", scratch_).empty()) << ReadText(output_);
    std::optional<WindowGeometry> menu;
    std::optional<Capture> screen;
    // Grabbed pixels are row-major: the index is y * width + x.
    auto at = [&](int x, int y) { return screen->pixels[std::size_t(y) * screen->width + x]; };
    // Until the menu's first frame is on the screen.
    ASSERT_TRUE(WaitFor([&] {
        menu = server.Geometry(server.Find("Popup Menu"));
        screen = server.Grab(server.Root());
        // The frame is up once the menu is taller than 100 pixels and its top-middle pixel differs
        // from the screen just left of the menu.
        return menu && screen && menu->height > 100 &&
               at(menu->x + menu->width / 2, menu->y) != at(menu->x - 1, menu->y);
    })) << ReadText(output_);
    const int left = menu->x, top = menu->y, right = menu->x + menu->width - 1,
              bottom = menu->y + menu->height - 1;
    // The pixel just left of the menu at mid height stands for what lies behind it; each corner
    // must show that same pixel.
    const std::uint32_t behind = at(left - 1, top + menu->height / 2);
    for (auto [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}})
        EXPECT_EQ(at(x, y), behind) << x << "," << y;
    // The top-middle pixel is the outline; the left and right edge midpoints must match it.
    const std::uint32_t border = at(left + menu->width / 2, top);
    EXPECT_NE(border, behind);
    EXPECT_EQ(at(left, top + menu->height / 2), border);
    EXPECT_EQ(at(right, top + menu->height / 2), border);
}

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <vector>

#include "platform/ui/x11_capture.h"
#include "tests/support/test_env.h"
#include "tests/support/xvfb.h"

using namespace test_support;

namespace {

std::uint32_t At(const platform::backend::Picture& p, int x, int y)
{
    return p.pixels[static_cast<std::size_t>(y) * p.width + x] & 0xFFFFFF;
}

// Pixels of the title's line (20..300 x 20..50) that are not the form's colour: its text.
std::vector<std::uint32_t> TitleLine(const platform::backend::Picture& p)
{
    std::vector<std::uint32_t> line;
    for (int y = 20; y < 50; ++y)
        for (int x = 20; x < 300; ++x)
            line.push_back(At(p, x, y));
    return line;
}

} // namespace

// A real window on a private X server, clicked with a real pointer event.
TEST(SdlEndToEnd, RealPointerClickReachesTheButton)
{
    Xvfb x;
    ASSERT_TRUE(x.Running()) << "Xvfb could not start";
    const std::string log = (TempDir() / "clicks.txt").string();
    const std::string output = (TempDir() / "ui_demo.out").string();
    const pid_t demo = Spawn({(BinaryDir() / "ui_demo").string(), log},
                             {x.DisplayEnv(), "PLATFORM_UI_BACKEND=sdl"}, output);
    ASSERT_GT(demo, 0);

    const std::string id = x.WaitForWindow("UI demo", (TempDir() / "window-id.txt").string());
    ASSERT_FALSE(id.empty()) << ReadFile(output);

    // The frames reach the server: the form's colour, and the title in white over it.
    const platform::backend::Picture before = platform::x11::CaptureWindow(x.Display(), "UI demo");
    ASSERT_EQ(before.width, 320);
    ASSERT_EQ(before.height, 200);
    EXPECT_EQ(At(before, 5, 190), 0x102040u);
    const std::vector<std::uint32_t> titleBefore = TitleLine(before);
    EXPECT_GT(std::count(titleBefore.begin(), titleBefore.end(), 0xFFFFFFu), 20);

    // The button lies at (100, 100) with size 120 x 40 in the window.
    ASSERT_EQ(x.Tool({"mousemove", "--window", id, "160", "120"}), 0);
    ASSERT_EQ(x.Tool({"click", "1"}), 0);
    EXPECT_TRUE(WaitFor([&] { return ReadFile(log) == "click\n"; })) << ReadFile(output);

    // The new title arrives as a change of part of the window; the rest stays as it was.
    platform::backend::Picture after;
    EXPECT_TRUE(WaitFor([&] {
        after = platform::x11::CaptureWindow(x.Display(), "UI demo");
        return after.width == 320 && TitleLine(after) != titleBefore;
    }));
    if (after.width == 320) {
        EXPECT_EQ(At(after, 5, 190), 0x102040u);
    }

    if (const char* dir = std::getenv("SCREENSHOT_DIR"))
        x.Screenshot(std::string(dir) + "/ui-demo.png");

    kill(demo, SIGTERM);
    int status = 0;
    waitpid(demo, &status, 0);
}

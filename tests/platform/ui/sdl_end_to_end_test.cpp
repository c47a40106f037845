#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>

#include "tests/support/test_env.h"
#include "tests/support/xvfb.h"

using namespace test_support;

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

    // The button lies at (100, 100) with size 120 x 40 in the window.
    ASSERT_EQ(x.Tool({"mousemove", "--window", id, "160", "120"}), 0);
    ASSERT_EQ(x.Tool({"click", "1"}), 0);
    EXPECT_TRUE(WaitFor([&] { return ReadFile(log) == "click\n"; })) << ReadFile(output);

    if (const char* dir = std::getenv("SCREENSHOT_DIR"))
        x.Screenshot(std::string(dir) + "/ui-demo.png");

    kill(demo, SIGTERM);
    int status = 0;
    waitpid(demo, &status, 0);
}

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/wait.h>

#include "tests/support/test_env.h"
#include "tests/support/xvfb.h"

using namespace test_support;

// When its X server goes away (a logout, a crashed server) a program ends at once and says why;
// it must not go on to shut SDL down through the dead connection, which can wait forever.
TEST(SdlDisplayLost, ProgramEndsWhenItsXServerGoesAway)
{
    std::optional<Xvfb> x{std::in_place};
    ASSERT_TRUE(x->Running()) << "Xvfb could not start";
    const std::string output = (TempDir() / "placement_demo.out").string();
    const pid_t pid = Spawn({(BinaryDir() / "placement_demo").string()},
                            {x->DisplayEnv(), "PLATFORM_UI_BACKEND=sdl"}, output);
    ASSERT_GT(pid, 0);
    ASSERT_FALSE(x->WaitForWindow("Placement main", (TempDir() / "xdotool.out").string()).empty())
        << ReadFile(output);

    x.reset();
    int status = 0;
    const bool ended =
        WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(30));
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "still running after its display went away\n" << ReadFile(output);
    ASSERT_TRUE(WIFEXITED(status)) << ReadFile(output);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(output).find("The connection to the display was lost."), std::string::npos);
}

#include "tav/console.h"

#include "tests/support/spawn.h"
#include "tests/support/test_env.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tav {
namespace {

namespace fs = std::filesystem;

// The inner run of ConsoleCalledUnderAShell sets this to the file for its answer.
constexpr const char* kProbeVariable = "TAV_CONSOLE_PROBE";

TEST(SysConsole, ConsoleCalledUnderAShell)
{
    if (const char* answer = std::getenv(kProbeVariable)) {
        test_support::WriteFile(answer, sysconsole::ConsoleCalled() ? "1" : "0");
        return;
    }
    // Run this very test again as the child of a shell.
    const fs::path answer = test_support::TempDir() / "answer.txt";
    ::setenv(kProbeVariable, answer.c_str(), 1);
    const int code = test_support::Run(
        {"/bin/sh", "-c", "\"$0\" --gtest_filter=SysConsole.ConsoleCalledUnderAShell; exit $?",
         fs::read_symlink("/proc/self/exe").string()});
    ::unsetenv(kProbeVariable);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(test_support::ReadFile(answer), "1");
}

TEST(SysConsole, NotCalledFromAConsoleUnderAnotherProgram)
{
    // A child of this test program: its parent is no shell.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool called = sysconsole::ConsoleCalled();
        const bool connected = sysconsole::Connect(false);
        ::_exit(called ? 1 : connected ? 2 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SysConsole, QuickOutputWritesOnlyWhenConnected)
{
    // Whatever started this test program, a forced connection writes; after Disconnect the
    // next line connects again only from a console.
    sysconsole::Disconnect();
    EXPECT_TRUE(sysconsole::Connect(true));
    EXPECT_FALSE(sysconsole::Connect(true));
    testing::internal::CaptureStdout();
    sysconsole::QuickOutput("line");
    sysconsole::QuickOutput("");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "line\n\n");

    sysconsole::Disconnect();
    testing::internal::CaptureStdout();
    sysconsole::QuickOutput("maybe");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), sysconsole::ConsoleCalled() ? "maybe\n" : "");
    sysconsole::Disconnect();
}

} // namespace
} // namespace tav

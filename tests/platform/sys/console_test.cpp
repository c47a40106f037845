/*
 * Tests console detection. It checks which program names count as shells and whether the probe
 * program reports a shell parent when started under sh but not when started straight from this
 * test binary. It also checks that the parent process can be named and that WriteConsoleLine
 * writes whole lines to standard output.
 */
#include "platform/sys/console.h"

#include "tests/platform/sys/probe_support.h"
#include "tests/support/spawn.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(Console, ShellNamesAreRecognisedInAnyCase)
{
    // Names are judged by their last path component, in Unix or Windows form and ignoring case; a
    // trailing slash, a longer name such as bash5, pwsh.exe and empty input are all rejected.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"bash", true},
        {"/usr/bin/bash", true},
        {"/bin/sh", true},
        {"dash", true},
        {"zsh", true},
        {"fish", true},
        {"ksh", true},
        {"tcsh", true},
        {"csh", true},
        {R"(C:\Windows\System32\CMD.EXE)", true},
        {R"(C:\Windows\System32\WindowsPowerShell\v1.0\PowerShell.exe)", true},
        {"pwsh.exe", false},
        {"explorer.exe", false},
        {"bash5", false},
        {"/usr/bin/bash/", false},
        {"platform_sys_tests", false},
        {"", false},
    };
    for (const auto& [name, shell] : cases)
        EXPECT_EQ(IsConsoleProgramName(name), shell) << name;
}

TEST(Console, StartedFromAShellButNotFromAnotherProgram)
{
    const fs::path underShell = test_support::TempDir() / "shell.txt";
    // The trailing commands keep sh from replacing itself with the probe.
    ASSERT_EQ(test_support::Run({"/bin/sh", "-c", "\"$0\" console \"$1\"; status=$?; exit $status",
                                 probe::Program().string(), underShell.string()}),
              0);
    // The probe writes 1 on its first line when its parent is a shell; only that line is compared.
    EXPECT_EQ(test_support::ReadFile(underShell).substr(0, 2), "1\n");

    const fs::path underTests = test_support::TempDir() / "tests.txt";
    ASSERT_EQ(test_support::Run({probe::Program().string(), "console", underTests.string()}), 0);
    // Started directly by this test binary, the probe's parent is platform_sys_tests, which is no
    // shell, so it writes 0 followed by that name.
    EXPECT_EQ(test_support::ReadFile(underTests), "0\nplatform_sys_tests\n");
}

TEST(Console, ParentOfThisProcessIsKnown)
{
    EXPECT_FALSE(ParentProcessName().empty());
    // The path may be unavailable, but when it is known its file name must agree with the reported
    // name.
    if (!ParentProcessPath().empty()) {
        EXPECT_EQ(fs::path(ParentProcessPath()).filename(), ParentProcessName());
    }
}

TEST(Console, LinesGoToStandardOutput)
{
    testing::internal::CaptureStdout();
    WriteConsoleLine("first");
    WriteConsoleLine("");
    // Each call appends a newline, so an empty line still writes one.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "first\n\n");
}

} // namespace
} // namespace platform

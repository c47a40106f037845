/*
 * Checks RunAndWait and RunElevatedAndWait, which start a program, wait for it to finish and
 * report whether it started, its exit code, the signal that killed it, or an error. Shell builds a
 * request that runs a script through /bin/sh -c. The elevated path runs the request through the
 * program named by PLATFORM_ELEVATE_COMMAND, which ElevationCommand reports. The test installs a
 * script in that role that writes its arguments to a file and then execs them.
 */
#include "platform/sys/process_wait.h"

#include "tests/support/test_env.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The script is passed as a single argv entry after -c, so its spaces and quotes reach the shell
// unchanged.
StartRequest Shell(const std::string& script)
{
    StartRequest request;
    request.file = "/bin/sh";
    request.arguments = {"-c", script};
    return request;
}

TEST(ProcessWait, ReturnsTheExitCodeInTheRequestedFolder)
{
    const fs::path folder = test_support::TempDir() / "work dir";
    fs::create_directories(folder);
    // pwd writes to a relative file, so finding out.txt inside folder proves the requested
    // directory was used. Exit status 7 checks that the exit code is passed back.
    StartRequest request = Shell("pwd > out.txt; exit 7");
    request.directory = folder.string();
    const WaitResult result = RunAndWait(request);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(result.exitCode, 7);
    // The folder name contains a space, so this also shows that the directory is not split into
    // words.
    EXPECT_EQ(test_support::ReadFile(folder / "out.txt"), folder.string() + "\n");

    // The shell kills itself with SIGKILL, so there is no exit code (-1) and the signal field
    // holds 9.
    const WaitResult killed = RunAndWait(Shell("kill -9 $$"));
    ASSERT_TRUE(killed.started);
    EXPECT_EQ(killed.exitCode, -1);
    EXPECT_EQ(killed.signal, 9);
}

TEST(ProcessWait, FailuresToStartAreReported)
{
    StartRequest missing;
    missing.file = (test_support::TempDir() / "no-such-program").string();
    // A program that does not exist is reported as not started, not as a run that exited with some
    // code.
    EXPECT_FALSE(RunAndWait(missing).started);

    StartRequest badFolder = Shell("exit 0");
    badFolder.directory = (test_support::TempDir() / "no-such-folder").string();
    const WaitResult result = RunAndWait(badFolder);
    EXPECT_FALSE(result.started);
    // The error text names the folder that could not be entered.
    EXPECT_NE(result.error.find("no-such-folder"), std::string::npos) << result.error;
}

TEST(ProcessWait, ElevatedStartGoesThroughTheConfiguredCommandAndWaits)
{
    // The stand-in records its arguments and runs them, as pkexec does once the user agrees.
    const fs::path elevate = test_support::TempDir() / "fake-pkexec";
    const fs::path record = test_support::TempDir() / "record.txt";
    // printf with '%s\n' writes each argument on its own line, so the recorded file lists the argv
    // that the elevation command received.
    test_support::WriteFile(elevate, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record.string() +
                                         "\"\nexec \"$@\"\n");
    // owner_all replaces the permission bits with read, write and execute for the owner, which
    // makes the script runnable.
    fs::permissions(elevate, fs::perms::owner_all);
    ::setenv("PLATFORM_ELEVATE_COMMAND", elevate.c_str(), 1);
    EXPECT_EQ(ElevationCommand(), elevate.string());

    const fs::path folder = test_support::TempDir() / "where";
    fs::create_directories(folder);
    StartRequest request = Shell("echo \"$HOME\" > home.txt; exit 4");
    request.directory = folder.string();
    const WaitResult result = RunElevatedAndWait(request);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(result.exitCode, 4);
    // HOME in the elevated program matches the test's HOME, so the environment carries through the
    // elevation command.
    EXPECT_EQ(test_support::ReadFile(folder / "home.txt"), std::string(std::getenv("HOME")) + "\n");
    const std::string args = test_support::ReadFile(record);
    // rfind(..., 0) == 0 is a prefix check. The elevated command line must begin with /usr/bin/env
    // -C folder --, so the working directory travels as env's -C option, and -- ends env's options
    // before the program's own arguments.
    EXPECT_EQ(args.rfind("/usr/bin/env\n-C\n" + folder.string() + "\n--\n", 0), 0u) << args;

    ::setenv("PLATFORM_ELEVATE_COMMAND", (test_support::TempDir() / "none").c_str(), 1);
    // If the configured elevation command does not exist, nothing starts.
    EXPECT_FALSE(RunElevatedAndWait(request).started);
    ::unsetenv("PLATFORM_ELEVATE_COMMAND");
}

} // namespace
} // namespace platform

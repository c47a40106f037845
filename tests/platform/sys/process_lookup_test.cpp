/*
 * Tests the process lookup functions on real copies of the probe program, started with
 * StartDetached in wait mode. The copies are found by program name, by the folder they run from
 * and by PID, and ForceEndIfRunning ends one only when its program file matches. The Ended guard
 * ends each probe even when an assertion fails first.
 */
#include "platform/sys/process.h"
#include "platform/sys/process_lookup.h"
#include "platform/sys/shell.h"

#include "tests/platform/sys/probe_support.h"
#include "tests/support/test_env.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// A copy of the probe program in Folder, started so that it waits.
std::int32_t StartCopy(const fs::path& folder, const std::string& name)
{
    // Copying the probe into the test folder gives the process a program path and name chosen by
    // the test.
    fs::create_directories(folder);
    fs::copy_file(probe::Program(), folder / name);
    StartRequest request;
    request.file = (folder / name).string();
    request.arguments = {"wait"};
    request.shown = false;
    const StartResult result = StartDetached(request);
    EXPECT_TRUE(result.started) << result.error;
    return result.pid;
}

bool Has(const std::vector<RunningProgram>& list, std::int32_t pid)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const RunningProgram& p) { return p.pid == pid; });
}

// Force-ends the process when the test leaves its scope, so a waiting probe does not outlive the
// test.
struct Ended {
    std::int32_t pid;
    ~Ended() { EndProcess(pid, EndMode::Force); }
};

TEST(ProcessLookup, FindsProgramsByTheirRealFileEvenWhenDeleted)
{
    const fs::path folder = test_support::TempDir() / "Install Folder";
    const std::int32_t pid = StartCopy(folder / "bin", "game-probe");
    Ended guard{pid};
    // The program path may take a moment to appear after the start, so it is polled.
    ASSERT_TRUE(
        probe::WaitFor([&] { return ProgramFileOf(pid) == (folder / "bin/game-probe").string(); }));

    EXPECT_TRUE(Has(FindProcessesByProgramName("game-probe"), pid));
    // The name must match whole, so the prefix "game-prob" does not find it.
    EXPECT_FALSE(Has(FindProcessesByProgramName("game-prob"), pid));
    // The folder may end in a backslash but must match a whole folder, so "Install" does not
    // contain "Install Folder".
    EXPECT_TRUE(Has(ProcessesRunningFrom(folder.string() + "\\"), pid));
    EXPECT_FALSE(Has(ProcessesRunningFrom((test_support::TempDir() / "Install").string()), pid));

    // Reached through a link to the folder.
    fs::create_symlink(folder, test_support::TempDir() / "via-link");
    EXPECT_TRUE(Has(ProcessesRunningFrom((test_support::TempDir() / "via-link").string()), pid));

    // The kernel marks a deleted program file; the name is still the file's own.
    fs::remove(folder / "bin/game-probe");
    EXPECT_EQ(ProgramFileOf(pid), (folder / "bin/game-probe").string());
    EXPECT_TRUE(Has(FindProcessesByProgramName("game-probe"), pid));
    EXPECT_TRUE(Has(ProcessesRunningFrom(folder.string()), pid));
}

TEST(ProcessLookup, ForceEndChecksTheProgramFirst)
{
    const fs::path folder = test_support::TempDir() / "app";
    const std::int32_t pid = StartCopy(folder, "probe-a");
    Ended guard{pid};
    ASSERT_TRUE(probe::WaitFor([&] { return !ProgramFileOf(pid).empty(); }));
    const std::string file = ProgramFileOf(pid);

    // A mismatched program path leaves the process running and returns false. The matching path
    // ends it, and a second call, or PID 0, returns false.
    EXPECT_FALSE(ForceEndIfRunning(pid, (folder / "other").string()));
    EXPECT_TRUE(ProcessById(pid).has_value());
    EXPECT_TRUE(ForceEndIfRunning(pid, file));
    EXPECT_TRUE(probe::WaitFor([&] { return !ProcessById(pid).has_value(); }));
    EXPECT_FALSE(ForceEndIfRunning(pid, file));
    EXPECT_FALSE(ForceEndIfRunning(0, file));
}

TEST(ProcessLookup, ParentOfThisProcess)
{
    EXPECT_EQ(ParentProcessOf(::getpid()), ::getppid());
    // A PID with no process gives 0.
    EXPECT_EQ(ParentProcessOf(1 << 30), 0);
}

} // namespace
} // namespace platform

/*
 * Exercises the process helpers: listing all processes, looking one up by pid, ending it politely
 * or by force, the administrator check with its environment override, and deleting a file once a
 * given process has ended. StartWaitingProbe launches the probe program detached with a "wait"
 * argument and a marker, so a test can recognise it by its command line. Gone reports that
 * ProcessById no longer finds a pid. Ending a process and the delayed delete take effect later, so
 * the tests wait for the result with probe::WaitFor.
 */
#include "platform/sys/process.h"
#include "platform/sys/shell.h"

#include "tests/platform/sys/probe_support.h"
#include "tests/support/test_env.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
// returning void. The pid is returned even if the start failed, so callers check that it is
// positive themselves.
std::int32_t StartWaitingProbe(const std::string& marker)
{
    StartRequest request;
    request.file = probe::Program().string();
    request.arguments = {"wait", marker};
    request.shown = false;
    const StartResult result = StartDetached(request);
    EXPECT_TRUE(result.started) << result.error;
    return result.pid;
}

// Used as the condition for probe::WaitFor after EndProcess.
bool Gone(std::int32_t pid) { return !ProcessById(pid).has_value(); }

TEST(Process, SnapshotListsThisProcessWithItsFileName)
{
    const auto snapshot = ProcessSnapshot();
    const ProcessInfo* self = nullptr;
    // Scans the whole snapshot for the test binary's own pid. If the pid were missing, self would
    // stay null and the ASSERT below would stop the test.
    for (const ProcessInfo& info : snapshot)
        if (info.pid == ::getpid())
            self = &info;
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->module, "platform_sys_tests");
    // Compared against the canonical /proc/self/exe, so fileName must be the resolved path of the
    // executable and not a path as typed.
    EXPECT_EQ(fs::path(self->fileName), fs::canonical("/proc/self/exe"));
    EXPECT_EQ(self->parentPid, ::getppid());
    EXPECT_GE(self->threads, 1);
    EXPECT_NE(self->command.find("platform_sys_tests"), std::string::npos);
    // Other processes are there too (at least our parent).
    EXPECT_GT(snapshot.size(), 1u);
}

TEST(Process, UnknownProcessIsNotFound)
{
    // Covers three cases: zero, a negative pid, and 1 << 30 (1073741824), which is above the
    // largest pid Linux allows.
    EXPECT_FALSE(ProcessById(0).has_value());
    EXPECT_FALSE(ProcessById(-5).has_value());
    EXPECT_FALSE(ProcessById(1 << 30).has_value());
    // Ending a pid that does not exist reports failure instead of succeeding silently.
    EXPECT_FALSE(EndProcess(1 << 30, EndMode::Force));
}

TEST(Process, StartedProbeCanBeFoundAndEnded)
{
    // Each mode gets its own probe, because the previous one has already been ended.
    for (const EndMode mode : {EndMode::Polite, EndMode::Force}) {
        const std::int32_t pid = StartWaitingProbe("marker-for-end");
        ASSERT_GT(pid, 0);
        const auto info = ProcessById(pid);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->module, "process_probe");
        EXPECT_EQ(fs::path(info->fileName), fs::canonical(probe::Program()));
        // The command line is expected to hold the arguments joined by spaces, so the "wait"
        // argument and the marker show up as one substring.
        EXPECT_NE(info->command.find("wait marker-for-end"), std::string::npos);
        // Detached: the probe is not our child.
        EXPECT_NE(info->parentPid, ::getpid());

        EXPECT_TRUE(EndProcess(pid, mode));
        // The process may still be listed just after EndProcess returns, so the test waits until
        // the lookup fails.
        EXPECT_TRUE(probe::WaitFor([&] { return Gone(pid); }));
    }
}

// The override variable decides the result: "1" means true, "0" means false, and any other text or
// an unset variable falls back to checking for an effective uid of 0.
TEST(Process, AdministratorTestFollowsTheOverride)
{
    ::setenv("PLATFORM_IS_ADMIN", "1", 1);
    EXPECT_TRUE(IsAdministrator());
    ::setenv("PLATFORM_IS_ADMIN", "0", 1);
    EXPECT_FALSE(IsAdministrator());
    ::setenv("PLATFORM_IS_ADMIN", "maybe", 1);
    EXPECT_EQ(IsAdministrator(), ::geteuid() == 0);
    ::unsetenv("PLATFORM_IS_ADMIN");
    EXPECT_EQ(IsAdministrator(), ::geteuid() == 0);
}

TEST(Process, DelayedDeleteWaitsForTheProcessToEnd)
{
    // A name that would run commands if it ever reached a shell.
    const fs::path dir = test_support::TempDir() / "it's \"here\"";
    const fs::path file = dir / "a'; touch pwned; \"$(touch pwned2)\" `touch pwned3`.exe";
    test_support::WriteFile(file, "binary");

    const std::int32_t pid = StartWaitingProbe("delete-after");
    ASSERT_GT(pid, 0);
    // The third argument is the delay. It is short here so that the file would be gone long before
    // 300 ms if the delete ignored the running process.
    ASSERT_TRUE(DeleteFileAfterProcessEnds(file.string(), pid, std::chrono::milliseconds(50)));

    // While the process runs the file stays.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // 300 ms is six times the 50 ms delay, yet the file must still exist while the probe lives.
    EXPECT_TRUE(fs::exists(file));

    ASSERT_TRUE(EndProcess(pid, EndMode::Force));
    EXPECT_TRUE(probe::WaitFor([&] { return !fs::exists(file); }));
    // Checks both the file's folder and the working directory, the two places where a command
    // hidden in the name would create its marker files.
    for (const char* name : {"pwned", "pwned2", "pwned3"}) {
        EXPECT_FALSE(fs::exists(dir / name));
        EXPECT_FALSE(fs::exists(fs::current_path() / name));
    }
}

TEST(Process, DelayedDeleteOfAnEndedProcessDeletesAfterTheDelay)
{
    const fs::path file = test_support::TempDir() / "old copy.exe";
    test_support::WriteFile(file, "x");
    // No process has pid 1 << 30, so the delete only waits out the 10 ms delay and then removes
    // the file.
    ASSERT_TRUE(DeleteFileAfterProcessEnds(file.string(), 1 << 30, std::chrono::milliseconds(10)));
    EXPECT_TRUE(probe::WaitFor([&] { return !fs::exists(file); }));
}

} // namespace
} // namespace platform

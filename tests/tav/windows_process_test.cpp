/*
 * Tests the process helpers against real processes. RunningProcesses must list this test binary
 * with its module name, resolved executable path, parent PID and thread count. Probe programs
 * started with ShellRun must show up in that list and end after CloseProcess or KillProcess, and
 * they must receive their parameters split by the Windows command-line rules. ShellRun as
 * administrator with an empty PATH must start nothing, and IsAdministrator must follow the
 * PLATFORM_IS_ADMIN environment value.
 */
#include "tav/windows_process.h"

#include "tests/platform/sys/probe_support.h"
#include "tests/support/test_env.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tav {
namespace {

namespace fs = std::filesystem;

// Returns the first probe process whose command line holds the token, or nullptr. The pointer
// points into list, so the list must outlive it.
const TProcess* FindByCommand(const std::vector<TProcess>& list, const std::string& token)
{
    for (const TProcess& process : list)
        if (process.Module == "process_probe" && process.Command.find(token) != std::string::npos)
            return &process;
    return nullptr;
}

TEST(WindowsProcess, RunningProcessesListsThisProcess)
{
    const auto list = RunningProcesses();
    const auto self = std::find_if(list.begin(), list.end(),
                                   [](const TProcess& p) { return p.PID == ::getpid(); });
    ASSERT_NE(self, list.end());
    EXPECT_EQ(self->Module, "tav_tests");
    // /proc/self/exe is canonicalised before the compare, so FileName is expected with its
    // symlinks resolved.
    EXPECT_EQ(fs::path(self->FileName), fs::canonical("/proc/self/exe"));
    EXPECT_EQ(self->ParentPID, ::getppid());
    EXPECT_GE(self->Threads, 1);
}

TEST(WindowsProcess, StartedProgramCanBeFoundAndEnded)
{
    // CloseProcess asks politely, KillProcess forces; the probe ends on either.
    for (const bool force : {false, true}) {
        // Each round uses its own token, so the search never finds the probe started in the other
        // round.
        const std::string token = force ? "kill-me" : "close-me";
        ShellRun(probe::Program().string(), false, "wait " + token, "", false);
        const TProcess* found = nullptr;
        std::vector<TProcess> list;
        ASSERT_TRUE(probe::WaitFor([&] {
            list = RunningProcesses();
            return (found = FindByCommand(list, token)) != nullptr;
        }));
        const TProcess process = *found;
        // force picks KillProcess, otherwise CloseProcess. The process counts as ended once no
        // probe with the token is listed.
        force ? process.KillProcess() : process.CloseProcess();
        EXPECT_TRUE(probe::WaitFor([&] { return !FindByCommand(RunningProcesses(), token); }));
    }
}

TEST(WindowsProcess, ShellRunSplitsParametersByTheWindowsRules)
{
    const fs::path folder = test_support::TempDir() / "start in";
    fs::create_directories(folder);
    const fs::path out = test_support::TempDir() / "dump.txt";
    // Quotes group C:\Program Files\App into one argument, and a backslash-escaped quote survives
    // inside say"hi". $(touch pwned) and ;ls arrive as plain text with no shell running them,
    // which the missing pwned file in the start folder confirms. The folder name "start in" also
    // checks that a blank in the working folder is kept.
    ShellRun(probe::Program().string(), true,
             "dump \"" + out.string() +
                 R"x(" /PID "123" "C:\Program Files\App" say\"hi\" ünï "$(touch pwned)" ;ls)x",
             folder.string(), false);
    ASSERT_TRUE(probe::WaitForFile(out));
    const probe::Dump dump = probe::ReadDump(out);
    EXPECT_EQ(dump.args, (std::vector<std::string>{"/PID", "123", R"(C:\Program Files\App)",
                                                   R"(say"hi")", "ünï", "$(touch pwned)", ";ls"}));
    EXPECT_EQ(fs::path(dump.cwd), folder);
    EXPECT_FALSE(fs::exists(folder / "pwned"));
}

TEST(WindowsProcess, ShellRunAsAdministratorWithoutPkexecRunsNothing)
{
    const fs::path emptyBin = test_support::TempDir() / "empty-bin";
    fs::create_directories(emptyBin);
    ::setenv("PATH", emptyBin.c_str(), 1);
    const fs::path out = test_support::TempDir() / "dump.txt";
    ShellRun(probe::Program().string(), true, "dump \"" + out.string() + "\"", "", true);
    // The start is refused before anything runs, so there is nothing to wait for.
    EXPECT_FALSE(fs::exists(out));
}

TEST(WindowsProcess, IsAdministratorFollowsTheOverride)
{
    ::setenv("PLATFORM_IS_ADMIN", "1", 1);
    EXPECT_TRUE(IsAdministrator());
    ::setenv("PLATFORM_IS_ADMIN", "0", 1);
    EXPECT_FALSE(IsAdministrator());
}

} // namespace
} // namespace tav

// The whole chain as a user runs it: the uninstaller inside the install folder is started from
// a terminal, hands over to its temporary copy, waits for it and ends with its exit code; the
// copy removes the application and then its own file.

#include "tests/uninstaller/fixture.h"

#include "platform/sys/process.h"
#include "platform/sys/process_lookup.h"
#include "platform/sys/shell.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace uninstall_test {
namespace {

bool TemporaryCopiesLeft()
{
    // The comparison of rfind at position 0 is a starts-with test, so any file or folder whose
    // name begins with the prefix counts.
    for (const auto& entry : fs::directory_iterator(test_support::TempDir()))
        if (entry.path().filename().string().rfind("tavs-uninstaller-", 0) == 0)
            return true;
    return false;
}

bool WaitUntilCopiesAreGone()
{
    // Polls every 10 ms for about 10 seconds, because the copy may still be removing itself after
    // the run has returned; the last check gives the answer whether the loop ran out or not.
    for (int i = 0; i < 1000 && TemporaryCopiesLeft(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !TemporaryCopiesLeft();
}

fs::path InstallWithUninstaller(Install& install)
{
    install.Create();
    install.WriteReport();
    const fs::path program = install.folder / "TavsUninstaller";
    // The uninstaller runs from inside the install folder, as a user's copy would, so it has to
    // hand over to a temporary copy.
    fs::copy_file(Uninstaller(), program);
    return program;
}

TEST(UninstallerEndToEnd, SilentRunFromTheInstallFolderRemovesTheApplicationAndItsCopy)
{
    Install install;
    const fs::path program = InstallWithUninstaller(install);
    const Result result =
        RunProgram({"-silent"}, true, {"PLATFORM_IS_ADMIN=0"}, program, install.folder);
    EXPECT_EQ(result.code, 0) << result.output;
    // The exact console text: a blank line, then three notice lines.
    EXPECT_EQ(result.output, "\n"
                             "(!) User Install Type: false\n"
                             "(!) Uninstall type: silent\n"
                             "(!) Successfully uninstalled!\n");
    EXPECT_FALSE(fs::exists(install.folder));
    EXPECT_FALSE(fs::exists(install.data));
    EXPECT_FALSE(fs::exists(install.menu));
    EXPECT_FALSE(fs::exists(install.desktop));
    EXPECT_FALSE(install.RecordExists());
    // Checked last, since the copy may still be deleting itself when the run returns.
    EXPECT_TRUE(WaitUntilCopiesAreGone());
}

TEST(UninstallerEndToEnd, WithTheGameRunningTheRunFailsWithCodeTwo)
{
    Install install;
    const fs::path program = InstallWithUninstaller(install);
    platform::StartRequest request;
    request.file = install.exe.string();
    request.arguments = {"wait"};
    request.shown = false;
    const platform::StartResult game = platform::StartDetached(request);
    ASSERT_TRUE(game.started);
    // Waits up to about 5 seconds until the game can be looked up by its process number, so the
    // uninstaller does not start before the game shows as running.
    for (int i = 0; i < 500 && platform::ProgramFileOf(game.pid).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const Result result = RunProgram({"-silent", "-r", "InstallReport.ini"}, true,
                                     {"PLATFORM_IS_ADMIN=0"}, program, install.folder);
    // Ended straight after the run and before the checks, so a failed check cannot leave the game
    // running.
    platform::EndProcess(game.pid, platform::EndMode::Force);
    EXPECT_EQ(result.code, 2) << result.output;
    EXPECT_NE(result.output.find("<!> Error: an error occured\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(install.exe));
    EXPECT_TRUE(fs::exists(install.data));
    // The install folder and the data stay, but the menu shortcut and the registry record are
    // already gone.
    EXPECT_FALSE(fs::exists(install.menu));
    EXPECT_FALSE(install.RecordExists());
    EXPECT_TRUE(WaitUntilCopiesAreGone());
}

// However the temporary copy ends, it takes its file and its private folder with it.
TEST(UninstallerEndToEnd, EveryEndingOfTheTemporaryCopyDeletesIt)
{
    // A script that exits with code 126 at once, passed as the elevation command so that every
    // elevation request fails.
    const fs::path pkexec = test_support::TempDir() / "deny-pkexec";
    test_support::WriteFile(pkexec, "#!/bin/sh\nexit 126\n");
    fs::permissions(pkexec, fs::perms::owner_all);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string userInstall;
        std::string elevate;
        int code;
    };
    // Help ends with 0 under a report with User Install 1; the others set User Install to 0 and
    // end with 1, once with the failing script and once with an elevation command that does not
    // exist.
    for (const Case& c : {Case{"help", {"-help"}, "1", pkexec.string(), 0},
                          Case{"elevation declined", {"-silent"}, "0", pkexec.string(), 1},
                          Case{"elevation declined, window", {}, "0", pkexec.string(), 1},
                          Case{"no way to elevate, window", {}, "0", "/nonexistent/pkexec", 1}}) {
        Install install;
        install.entries["Installation/User Install"] = c.userInstall;
        const fs::path program = InstallWithUninstaller(install);
        const Result result = RunProgram(
            c.args, true, {"PLATFORM_IS_ADMIN=0", "PLATFORM_ELEVATE_COMMAND=" + c.elevate}, program,
            install.folder);
        EXPECT_EQ(result.code, c.code) << c.what << "\n" << result.output;
        EXPECT_TRUE(WaitUntilCopiesAreGone()) << c.what;
        // The application's program file stays in every case, since no case gets as far as
        // removing it.
        EXPECT_TRUE(fs::exists(install.folder / "Game")) << c.what;
        // Every case builds its install at the same place, so the folder is cleared before the
        // next one.
        fs::remove_all(install.folder);
    }
}

} // namespace
} // namespace uninstall_test

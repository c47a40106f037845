#include "uninstaller/main_unit.h"
#include "uninstaller/uninstall_steps.h"

#include "tests/uninstaller/fixture.h"

#include "platform/sys/process.h"
#include "platform/sys/process_lookup.h"
#include "platform/sys/registry_store.h"
#include "platform/sys/shell.h"

#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace uninstall_test {
namespace {

using uninstaller::State;

// Every path below Root, as a sorted set.
std::set<std::string> Listing(const fs::path& root)
{
    std::set<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it)
        paths.insert(it->path().string());
    return paths;
}

// Loads Install's report into a fresh run state (as FindInstallReport would) and runs the
// three steps; the console lines they wrote are returned.
std::string RunSteps(const Install& install, bool removeData = true)
{
    install.WriteReport(test_support::TempDir() / "report.ini");
    uninstaller::ResetState();
    State().ProgramFile = (test_support::TempDir() / "TavsUninstaller").string();
    State().FromConsole = true;
    uninstaller::LoadInstallReport((test_support::TempDir() / "report.ini").string());
    State().AppOptions.RemoveProgramData = removeData;
    testing::internal::CaptureStdout();
    for (int step = 0; step <= 4; ++step)
        uninstaller::UninstallStep(step);
    return testing::internal::GetCapturedStdout();
}

TEST(UninstallSteps, RemoveWhatTheReportNamesAndNothingElse)
{
    Install install;
    install.Create();
    test_support::WriteFile(install.home / ".config/Tavrin Software/Other/keep.ini", "k");
    test_support::WriteFile(install.home / ".local/share/applications/Other.desktop", "k");
    test_support::WriteFile(install.home / "Desktop/Game.txt", "k");
    const std::set<std::string> before = Listing(install.home);

    EXPECT_EQ(RunSteps(install), "");
    EXPECT_FALSE(State().ErrorOccurred);
    EXPECT_TRUE(State().Succeeded);
    EXPECT_FALSE(install.RecordExists());

    std::set<std::string> gone;
    for (const std::string& path : before)
        if (!fs::exists(fs::symlink_status(path)))
            gone.insert(path);
    for (const std::string& path : gone)
        EXPECT_TRUE(path.rfind(install.folder.string(), 0) == 0 ||
                    path.rfind(install.data.string(), 0) == 0 || path == install.menu ||
                    path == install.desktop)
            << "deleted: " << path;
    EXPECT_EQ(Listing(install.home).size(), before.size() - gone.size());
    EXPECT_TRUE(fs::exists(install.home / ".config/Tavrin Software/Other/keep.ini"));
}

TEST(UninstallSteps, ShortcutsDataFolderAndMissingPartsFollowTheReport)
{
    Install install;
    install.Create();
    install.entries["Configuration/Shortcut-Desktop"] = "0";
    EXPECT_EQ(RunSteps(install, false), "");
    EXPECT_TRUE(State().Succeeded);
    EXPECT_FALSE(fs::exists(install.menu));
    EXPECT_TRUE(fs::exists(install.desktop));
    EXPECT_TRUE(fs::exists(install.data / "settings.ini"));

    // A ".lnk" of the name goes as well; parts that are not there are no failure.
    test_support::WriteFile(install.home / ".local/share/applications/Game.lnk", "");
    install.entries["Application/Data Path"] = (install.home / "no-such-data").string();
    install.entries["Installation/Registry Record"] = "";
    EXPECT_EQ(RunSteps(install), "");
    EXPECT_TRUE(State().Succeeded);
    EXPECT_FALSE(fs::exists(install.home / ".local/share/applications/Game.lnk"));
}

TEST(UninstallSteps, AShortcutThatCannotBeDeletedFailsTheRun)
{
    Install install;
    install.Create();
    fs::remove(install.menu);
    test_support::WriteFile(install.menu / "inside", "a folder in the shortcut's place");
    const std::string lines = RunSteps(install);
    EXPECT_EQ(lines, "<!> Cannot delete " + install.home.string() +
                         "/.local/share/applications\\Game.desktop\n");
    EXPECT_TRUE(State().ErrorOccurred);
    EXPECT_FALSE(State().Succeeded);
    EXPECT_FALSE(fs::exists(install.folder)); // the other steps still ran
}

TEST(UninstallSteps, LinksAreNeverFollowedOutOfTheInstallFolder)
{
    Install install;
    install.Create();
    const fs::path outside = test_support::TempDir() / "outside";
    test_support::WriteFile(outside / "precious.txt", "precious");
    fs::create_symlink(outside / "precious.txt", install.folder / "link-to-file");
    fs::create_symlink(outside, install.folder / "Assets/link-to-folder");
    EXPECT_EQ(RunSteps(install), "");
    EXPECT_TRUE(State().Succeeded);
    EXPECT_FALSE(fs::exists(install.folder));
    EXPECT_EQ(test_support::ReadFile(outside / "precious.txt"), "precious");

    // The data folder named through a link: the link goes, the folder it names stays.
    Install second;
    second.Create();
    fs::create_symlink(outside, second.home / "data-link");
    second.entries["Application/Data Path"] = (second.home / "data-link").string();
    EXPECT_EQ(RunSteps(second), "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(second.home / "data-link")));
    EXPECT_EQ(test_support::ReadFile(outside / "precious.txt"), "precious");
}

TEST(UninstallSteps, FoldersThatWereNeverTheApplicationsAreRefused)
{
    const fs::path home = test_support::HomeDir();
    const std::vector<std::string> refused = {
        "relative/Game",
        "Game",
        "/",
        "/opt",
        "/usr/lib/x86_64-linux-gnu",
        "/etc/Game",
        "/var/lib",
        home.string(),
        home.string() + "/",
        home.string() + "/.config",
        home.string() + "/.local/share",
        home.string() + "/.local",
        home.string() + "/.cache",
        home.string() + "/Desktop",
        home.string() + "/Documents/",
        home.string() + "/.local/share/applications",
        home.string() + "/Game/../.config",
        test_support::TempDir().string(),
        (test_support::TestRoot() / "state/registry").string(),
        (test_support::TestRoot() / "state").string(),
        test_support::TestRoot().string(),
    };
    for (const std::string& path : refused) {
        Install install;
        install.Create();
        install.entries["Application/Install Path"] = path;
        const std::string lines = RunSteps(install);
        EXPECT_EQ(lines.rfind("<!> Refused to delete " + path + ": ", 0), 0u) << lines;
        EXPECT_TRUE(State().ErrorOccurred) << path;
        EXPECT_FALSE(State().Succeeded) << path;
        EXPECT_TRUE(fs::exists(install.data / "settings.ini")) << path;
        EXPECT_TRUE(fs::exists(install.folder / "Game")) << path;
    }
    // Refused as the data folder too, while the install folder still goes.
    Install install;
    install.Create();
    install.entries["Application/Data Path"] = home.string() + "/.config";
    RunSteps(install);
    EXPECT_TRUE(State().ErrorOccurred);
    EXPECT_FALSE(fs::exists(install.folder));
    EXPECT_TRUE(fs::exists(install.data / "settings.ini"));

    // A link in a parent folder does not hide the home folder.
    fs::create_symlink(home, test_support::TempDir() / "home-link");
    Install linked;
    linked.Create();
    linked.entries["Application/Install Path"] =
        (test_support::TempDir() / "home-link/.config").string();
    RunSteps(linked);
    EXPECT_TRUE(State().ErrorOccurred);
    EXPECT_TRUE(fs::exists(home / ".config"));
}

TEST(UninstallSteps, AnInstallFolderInUseStaysAndTheDataFolderIsNotTouched)
{
    Install install;
    install.Create();
    platform::StartRequest request;
    request.file = install.exe.string();
    request.arguments = {"wait"};
    request.shown = false;
    const platform::StartResult game = platform::StartDetached(request);
    ASSERT_TRUE(game.started) << game.error;
    for (int i = 0; i < 500 && platform::ProgramFileOf(game.pid).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const std::string lines = RunSteps(install);
    platform::EndProcess(game.pid, platform::EndMode::Force);
    EXPECT_EQ(lines, "<!> " + install.folder.string() + " is in use by " + install.exe.string() +
                         " (process " + std::to_string(game.pid) + ")\n");
    EXPECT_TRUE(State().ErrorOccurred);
    EXPECT_FALSE(State().Succeeded);
    EXPECT_TRUE(fs::exists(install.folder / "Assets/board.png"));
    EXPECT_TRUE(fs::exists(install.data / "settings.ini"));
    // Shortcuts and the record went: step 1 and step 3 are not held by step 2.
    EXPECT_FALSE(fs::exists(install.menu));
    EXPECT_FALSE(install.RecordExists());
}

TEST(UninstallSteps, RegistryHiveNamesAreExact)
{
    platform::registry::SetElevationOverride(true);
    struct Case {
        const char* hive;
        platform::HKEY removedFrom;
    };
    for (const Case c :
         {Case{"HKLM", platform::HKEY_LOCAL_MACHINE},
          Case{"HKEY_LOCAL_MACHINE", platform::HKEY_LOCAL_MACHINE},
          Case{"hklm", platform::HKEY_CURRENT_USER}, Case{"", platform::HKEY_CURRENT_USER},
          Case{"HKCU", platform::HKEY_CURRENT_USER}}) {
        Install install;
        install.Create(platform::HKEY_CURRENT_USER);
        install.Create(platform::HKEY_LOCAL_MACHINE);
        install.entries["Installation/Registry HIVE"] = c.hive;
        RunSteps(install);
        EXPECT_TRUE(State().Succeeded) << c.hive;
        const platform::HKEY other = c.removedFrom == platform::HKEY_CURRENT_USER
                                         ? platform::HKEY_LOCAL_MACHINE
                                         : platform::HKEY_CURRENT_USER;
        EXPECT_FALSE(install.RecordExists(c.removedFrom)) << c.hive;
        EXPECT_TRUE(install.RecordExists(other)) << c.hive;
    }
}

TEST(UninstallSteps, RegistryRecordsThatAreNotOneApplicationsAreRefused)
{
    for (const char* record :
         {"Software", "Software\\", "\\Software\\\\",
          "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
          "software\\microsoft\\windows\\currentversion\\uninstall\\", "Software\\Microsoft"}) {
        Install install;
        install.Create();
        install.entries["Installation/Registry Record"] = record;
        const std::string lines = RunSteps(install);
        EXPECT_EQ(lines.rfind("<!> Refused to delete the registry key ", 0), 0u) << lines;
        EXPECT_TRUE(State().ErrorOccurred) << record;
        EXPECT_TRUE(install.RecordExists()) << record;
    }
    for (const char* nothing : {"", "\\", "\\\\\\"}) {
        Install install;
        install.Create();
        install.entries["Installation/Registry Record"] = nothing;
        EXPECT_EQ(RunSteps(install), "");
        EXPECT_TRUE(State().Succeeded) << nothing;
        EXPECT_TRUE(install.RecordExists());
    }
}

TEST(UninstallSteps, RunningApplicationIsFoundByFileNameAndEndedOnlyIfStillTheSame)
{
    Install install;
    install.Create();
    install.WriteReport(test_support::TempDir() / "report.ini");
    uninstaller::ResetState();
    uninstaller::LoadInstallReport((test_support::TempDir() / "report.ini").string());
    EXPECT_FALSE(uninstaller::AppIsRunning());

    // A program of the same file name from another folder counts.
    const fs::path elsewhere = test_support::TempDir() / "elsewhere/Game";
    fs::create_directories(elsewhere.parent_path());
    fs::copy_file(Probe(), elsewhere);
    platform::StartRequest request;
    request.file = elsewhere.string();
    request.arguments = {"wait"};
    request.shown = false;
    const platform::StartResult game = platform::StartDetached(request);
    ASSERT_TRUE(game.started);
    bool running = false;
    for (int i = 0; i < 500 && !(running = uninstaller::AppIsRunning()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(running);
    EXPECT_EQ(State().RunningApp.PID, game.pid);
    EXPECT_EQ(State().RunningApp.Module, "Game");
    EXPECT_EQ(State().RunningApp.FileName, elsewhere.string());

    State().RunningApp.FileName = install.exe.string(); // as if the number had been reused
    EXPECT_FALSE(uninstaller::TerminateRunningApp());
    EXPECT_TRUE(platform::ProcessById(game.pid).has_value());
    State().RunningApp.FileName = elsewhere.string();
    EXPECT_TRUE(uninstaller::TerminateRunningApp());
    for (int i = 0; i < 500 && uninstaller::AppIsRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(uninstaller::AppIsRunning());
}

} // namespace
} // namespace uninstall_test

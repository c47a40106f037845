/*
 * Tests the uninstaller's steps inside this process. Each test builds an installed application
 * with the fixture's Install, writes its report, loads it into a fresh run state, calls
 * UninstallStep for steps 0 to 4 and captures standard output. The checks cover what is deleted
 * and what stays, and the guard that refuses folders, registry records and desktop files that were
 * never the application's. They also cover how links and ".." are resolved before a path is
 * judged, and how programs running from the install folder are found and ended. State() is one
 * shared run state, so every run begins with ResetState, and probes a test starts are ended so
 * that later tests do not find them.
 */
#include "uninstaller/desktop_files.h"
#include "uninstaller/main_unit.h"
#include "uninstaller/uninstall_steps.h"

#include "tests/uninstaller/fixture.h"

#include "platform/sys/process.h"
#include "platform/sys/process_lookup.h"
#include "platform/sys/registry_store.h"
#include "platform/sys/shell.h"

#include <chrono>
#include <gtest/gtest.h>
#include <pwd.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace uninstall_test {
namespace {

using uninstaller::State;

// Every path below Root, as a sorted set.
std::set<std::string> Listing(const fs::path& root)
{
    // Without follow_directory_symlink the iterator lists a link to a folder but does not enter
    // it, so files outside the home reached through links are never part of the listing.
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
    // The report is loaded from the temporary folder, so the install folder itself holds no report
    // during these runs.
    install.WriteReport(test_support::TempDir() / "report.ini");
    uninstaller::ResetState();
    // The uninstaller's own file is placed outside the install folder for these runs.
    State().ProgramFile = (test_support::TempDir() / "TavsUninstaller").string();
    // The run counts as started from a console, and the notices the tests expect are read back
    // from captured standard output.
    State().FromConsole = true;
    uninstaller::LoadInstallReport((test_support::TempDir() / "report.ini").string());
    // Set after the report is loaded, so it replaces whatever value the load gave it.
    State().AppOptions.RemoveProgramData = removeData;
    testing::internal::CaptureStdout();
    // All five steps are called in order whatever the earlier ones did, so one failing step does
    // not keep the later ones from running.
    for (int step = 0; step <= 4; ++step)
        uninstaller::UninstallStep(step);
    return testing::internal::GetCapturedStdout();
}

TEST(UninstallSteps, RemoveWhatTheReportNamesAndNothingElse)
{
    Install install;
    install.Create();
    // A second application's data under the same parent folder, another menu entry, and a desktop
    // file with the same stem but another extension; none of them may be deleted.
    test_support::WriteFile(install.home / ".config/Tavrin Software/Other/keep.ini", "k");
    test_support::WriteFile(install.home / ".local/share/applications/Other.desktop", "k");
    test_support::WriteFile(install.home / "Desktop/Game.txt", "k");
    const std::set<std::string> before = Listing(install.home);

    // An empty capture means no step printed a notice or an error.
    EXPECT_EQ(RunSteps(install), "");
    EXPECT_FALSE(State().ErrorOccurred);
    EXPECT_TRUE(State().Succeeded);
    EXPECT_FALSE(install.RecordExists());

    // The folders made for the install go once empty, up to the first protected folder; the
    // company folder that still holds another application's data stays.
    const fs::path programs = install.home / ".local/share/Programs";
    std::set<std::string> gone;
    // symlink_status is used so that a link whose target is missing still counts as present.
    for (const std::string& path : before)
        if (!fs::exists(fs::symlink_status(path)))
            gone.insert(path);
    // Every deleted path must lie inside the install or data folder, be one of the two shortcuts,
    // or be one of the two parent folders that became empty.
    for (const std::string& path : gone)
        EXPECT_TRUE(path.rfind(install.folder.string(), 0) == 0 ||
                    path.rfind(install.data.string(), 0) == 0 || path == install.menu ||
                    path == install.desktop || path == programs / "Tavrin Software" ||
                    path == programs)
            << "deleted: " << path;
    // The listing shrank by exactly the deleted paths, so nothing new was created either.
    EXPECT_EQ(Listing(install.home).size(), before.size() - gone.size());
    EXPECT_FALSE(fs::exists(programs));
    // The applications folder still holds Other.desktop, so it must stay.
    EXPECT_TRUE(fs::exists(install.home / ".local/share/applications"));
    EXPECT_TRUE(fs::exists(install.home / ".config/Tavrin Software/Other/keep.ini"));
}

TEST(UninstallSteps, ShortcutsDataFolderAndMissingPartsFollowTheReport)
{
    Install install;
    install.Create();
    // The shortcut file exists on disk, but the report now says no desktop shortcut was made, so
    // the steps must leave it alone.
    install.entries["Configuration/Shortcut-Desktop"] = "0";
    // With RemoveProgramData off, the data folder and its settings stay.
    EXPECT_EQ(RunSteps(install, false), "");
    EXPECT_TRUE(State().Succeeded);
    EXPECT_FALSE(fs::exists(install.menu));
    EXPECT_TRUE(fs::exists(install.desktop));
    EXPECT_TRUE(fs::exists(install.data / "settings.ini"));

    // A ".lnk" of the name goes as well; parts that are not there are no failure.
    test_support::WriteFile(install.home / ".local/share/applications/Game.lnk", "");
    // A data folder that does not exist and an empty record must not count as failures.
    install.entries["Application/Data Path"] = (install.home / "no-such-data").string();
    install.entries["Installation/Registry Record"] = "";
    EXPECT_EQ(RunSteps(install), "");
    EXPECT_TRUE(State().Succeeded);
    EXPECT_FALSE(fs::exists(install.home / ".local/share/applications/Game.lnk"));
}

TEST(UninstallSteps, DesktopFilesAreOnlyIconsAndSoftwareCentreFilesOfTheInstallsDataFolder)
{
    // The user case sets UserInstall; the system case leaves the options as constructed, and the
    // cases below pair it with paths under /usr/local/share.
    uninstaller::TAppOptions user;
    user.UserInstall = true;
    uninstaller::TAppOptions system;
    const std::string home = (test_support::HomeDir() / ".local/share").string();
    const struct {
        const uninstaller::TAppOptions& options;
        std::string path;
        bool taken;
    } cases[] = {
        {user, home + "/icons/hicolor/48x48/apps/Game.png", true},
        {user, home + "/icons/hicolor/512x512/apps/Game.png", true},
        {user, home + "/icons/hicolor/scalable/apps/Game.svg", true},
        {user, home + "/metainfo/io.example.Game.metainfo.xml", true},
        {system, "/usr/local/share/icons/hicolor/16x16/apps/Game.png", true},
        {system, "/usr/local/share/metainfo/Game.metainfo.xml", true},
        // Another folder than the install's own
        {user, "/usr/local/share/icons/hicolor/48x48/apps/Game.png", false},
        {system, home + "/icons/hicolor/48x48/apps/Game.png", false},
        {user, home + "/../../.bashrc", false},
        {user, home + "/icons/hicolor/48x48/apps/../../../../.bashrc", false},
        {user, home + "/icons/hicolor/48x48/apps//Game.png", false},
        {user, home + "/icons/hicolor/48x48/apps/./Game.png", false},
        {user, home + "x/icons/hicolor/48x48/apps/Game.png", false},
        // Files of other kinds
        {user, home + "/icons/hicolor/48x48/apps/Game.desktop", false},
        {user, home + "/icons/hicolor/scalable/apps/Game.png", false},
        {user, home + "/icons/hicolor/48x32/apps/Game.png", false},
        {user, home + "/icons/hicolor/48x48/mimetypes/Game.png", false},
        {user, home + "/icons/Adwaita/48x48/apps/Game.png", false},
        {user, home + "/icons/hicolor/48x48/apps", false},
        {user, home + "/metainfo/Game.xml", false},
        {user, home + "/applications/Game.desktop", false},
        {user, "", false},
    };
    // An empty refusal text means the path is accepted.
    for (const auto& c : cases)
        EXPECT_EQ(uninstaller::DesktopFileRefusal(c.options, c.path).empty(), c.taken) << c.path;
}

TEST(UninstallSteps, StepOneRemovesTheListedDesktopFilesAndRefusesTheRest)
{
    Install install;
    install.Create();
    const fs::path share = install.home / ".local/share";
    const fs::path icon = share / "icons/hicolor/48x48/apps/Game.png";
    const fs::path svg = share / "icons/hicolor/scalable/apps/Game.svg";
    const fs::path metainfo = share / "metainfo/Game.metainfo.xml";
    const fs::path kept = share / "icons/hicolor/48x48/apps/Other.png";
    const fs::path bashrc = install.home / ".bashrc";
    for (const fs::path& file : {icon, svg, metainfo, kept, bashrc})
        test_support::WriteFile(file, "x");
    // A link in the icon's place goes as a link; what it points at stays.
    fs::remove(svg);
    // The scalable icon's place now holds a link to the .bashrc file; the step must remove the
    // link and leave .bashrc unchanged.
    fs::create_symlink(bashrc, svg);
    install.entries["Desktop Files/Icon 48x48"] = icon.string();
    install.entries["Desktop Files/Icon scalable"] = svg.string();
    install.entries["Desktop Files/Metainfo"] = metainfo.string();
    install.entries["Desktop Files/Missing"] =
        (share / "icons/hicolor/16x16/apps/Game.png").string();
    // This entry leaves the allowed folders through "..", and it is this refusal that fails the
    // run below.
    install.entries["Desktop Files/Escape"] = (share / "metainfo/../../../.bashrc").string();

    const std::string output = RunSteps(install);
    EXPECT_FALSE(fs::exists(fs::symlink_status(icon)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(svg)));
    // Parent folders emptied by the removals are removed as well.
    EXPECT_FALSE(fs::exists(share / "icons/hicolor/scalable")) << "emptied by the removal";
    EXPECT_FALSE(fs::exists(share / "metainfo"));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(test_support::ReadFile(bashrc), "x");
    EXPECT_NE(output.find("<!> Refused to delete " +
                          (share / "metainfo/../../../.bashrc").string() + ": not a plain path"),
              std::string::npos)
        << output;
    // One refusal marks the whole run as failed even though every accepted file was still removed.
    EXPECT_TRUE(State().ErrorOccurred);
    EXPECT_FALSE(State().Succeeded);
}

TEST(UninstallSteps, AShortcutThatCannotBeDeletedFailsTheRun)
{
    Install install;
    install.Create();
    fs::remove(install.menu);
    // A folder with a file inside now stands where the menu shortcut's file was, so the shortcut
    // step cannot remove it.
    test_support::WriteFile(install.menu / "inside", "a folder in the shortcut's place");
    const std::string lines = RunSteps(install);
    // The expected text joins the applications folder and the file name with a backslash, as the
    // uninstaller prints it, and this is the only line printed.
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
    // Links inside the install folder point at a file and a folder outside it; deleting the
    // install folder must remove only the links.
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
    // Here the data folder itself is a link; the link must go while the folder it points to keeps
    // its file.
    second.entries["Application/Data Path"] = (second.home / "data-link").string();
    EXPECT_EQ(RunSteps(second), "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(second.home / "data-link")));
    EXPECT_EQ(test_support::ReadFile(outside / "precious.txt"), "precious");
}

TEST(UninstallSteps, FoldersThatWereNeverTheApplicationsAreRefused)
{
    const fs::path home = test_support::HomeDir();
    // Relative paths, the root and system folders, the home folder and its standard subfolders, a
    // path whose ".." leads back to .config, and the test's own temporary and state folders.
    std::vector<std::string> refused = {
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
    // These extra paths are refused only when the test runs as root.
    std::vector<std::string> refusedAsRoot;
    if (::geteuid() == 0) {
        // Run as root, nothing below the shared system folders or in another user's home.
        refusedAsRoot = {"/usr/local/share/Game", "/var/lib/Game/data"};
        // A home of "/" or shorter is skipped, because the path built from it would not lie inside
        // another user's home.
        if (const passwd* other = ::getpwnam("nobody");
            other && other->pw_dir && std::string(other->pw_dir).size() > 1)
            refusedAsRoot.push_back(std::string(other->pw_dir) + "/Game");
    }
    refused.insert(refused.end(), refusedAsRoot.begin(), refusedAsRoot.end());
    for (const std::string& path : refused) {
        Install install;
        install.Create();
        install.entries["Application/Install Path"] = path;
        const std::string lines = RunSteps(install);
        // Only the start of the message is fixed; the reason after the colon differs from path to
        // path.
        EXPECT_EQ(lines.rfind("<!> Refused to delete " + path + ": ", 0), 0u) << lines;
        EXPECT_TRUE(State().ErrorOccurred) << path;
        EXPECT_FALSE(State().Succeeded) << path;
        // When the install folder is refused, the data folder is kept too, and the real install
        // stays untouched.
        EXPECT_TRUE(fs::exists(install.data / "settings.ini")) << path;
        EXPECT_TRUE(fs::exists(install.folder / "Game")) << path;
    }
    // Refused as the data folder too, while the install folder still goes.
    Install install;
    install.Create();
    // A refused data folder fails the run, yet the install folder is still deleted.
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

// Paths whose dots or links lead somewhere else than their text says: judged and deleted
// where the system really takes them.
TEST(UninstallSteps, DotsAfterALinkAreJudgedWhereTheyLead)
{
    const fs::path home = test_support::HomeDir();
    struct Case {
        const char* key;
        const char* linkTo; // below home; "" for home itself
        const char* tail;
    };
    // "Documents/.." through the link leads to the home folder, and so does "." through a link to
    // the home folder itself.
    for (const Case c : {Case{"Application/Install Path", "Documents", "/.."},
                         Case{"Application/Install Path", "", "/."},
                         Case{"Application/Data Path", "Documents", "/.."},
                         Case{"Application/Data Path", "", "/."}}) {
        Install install;
        install.Create();
        test_support::WriteFile(home / "Documents/letter.txt", "keep");
        const fs::path lnk = test_support::TempDir() / "scratch/lnk";
        fs::create_directories(lnk.parent_path());
        // The link left by the previous case is removed first; fs::remove on a missing path
        // returns false without throwing.
        fs::remove(lnk);
        fs::create_symlink(home / c.linkTo, lnk);
        install.entries[c.key] = lnk.string() + c.tail;
        const std::string lines = RunSteps(install);
        // The message names the path as written, then the home folder it resolves to.
        EXPECT_EQ(lines.rfind("<!> Refused to delete " + lnk.string() + c.tail + ": it is " +
                                  home.string() + ", ",
                              0),
                  0u)
            << lines;
        EXPECT_TRUE(State().ErrorOccurred);
        // When the install path is the refused one, the real install folder is never named and
        // stays; when the data path is refused, the install folder still goes.
        EXPECT_EQ(fs::exists(install.folder), std::string(c.key) == "Application/Install Path");
        EXPECT_TRUE(fs::exists(install.data / "settings.ini"));
        EXPECT_EQ(test_support::ReadFile(home / "Documents/letter.txt"), "keep");
        // The link itself is never removed.
        EXPECT_TRUE(fs::is_symlink(lnk));
    }
}

TEST(UninstallSteps, AFolderSwappedForALinkAfterTheCheckIsNotWhereTheDeleteGoes)
{
    const fs::path home = test_support::HomeDir();
    test_support::WriteFile(home / "Documents/letter.txt", "keep");
    Install install;
    install.Create();
    // The data folder's parent is swapped for a link to the home after the data folder was
    // opened and judged: the folder judged is the one deleted, found where it was moved to.
    const fs::path base = test_support::TempDir() / "scratch";
    test_support::WriteFile(base / "Documents/data/settings.ini", "x");
    install.entries["Application/Data Path"] = (base / "Documents/data").string();
    std::string judged;
    // The hook receives the resolved path after it has been judged. For the data folder only, it
    // moves the parent away, puts a link to the home folder in its place and creates a home data
    // folder that a fresh lookup of the path text would reach.
    uninstaller::SetResolvedHook([&](const std::string& real) {
        if (real != fs::canonical(base / "Documents/data").string())
            return;
        judged = real;
        fs::rename(base / "Documents", base / "moved");
        fs::create_symlink(home, base / "Documents");
        fs::create_directories(home / "data");
        test_support::WriteFile(home / "data/mine.txt", "keep");
    });
    const std::string lines = RunSteps(install);
    // Cleared so that the hook cannot act in later runs.
    uninstaller::SetResolvedHook(nullptr);
    EXPECT_EQ(lines, "");
    EXPECT_TRUE(State().Succeeded);
    EXPECT_FALSE(judged.empty());
    // The folder that was judged is deleted at the place it was moved to.
    EXPECT_FALSE(fs::exists(base / "moved/data"));
    // Nothing reached through the new link is touched.
    EXPECT_EQ(test_support::ReadFile(home / "data/mine.txt"), "keep");
    EXPECT_EQ(test_support::ReadFile(home / "Documents/letter.txt"), "keep");
}

TEST(UninstallSteps, AnInstallFolderThatIsALinkGoesWithTheFilesBehindIt)
{
    Install install;
    install.Create();
    const fs::path real = test_support::TempDir() / "scratch/real-install";
    fs::create_directories(real.parent_path());
    fs::rename(install.folder, real);
    // The install folder is moved away and a link to it is left in its old place.
    fs::create_symlink(real, install.folder);
    EXPECT_EQ(RunSteps(install), "");
    EXPECT_TRUE(State().Succeeded);
    // Both the folder behind the link and the link itself go.
    EXPECT_FALSE(fs::exists(real));
    EXPECT_FALSE(fs::exists(fs::symlink_status(install.folder)));

    // A link to a folder the guard refuses: neither the link nor what it leads to is touched.
    Install second;
    second.Create();
    fs::remove_all(second.folder);
    // The install folder's place now holds a link to the home folder, which the guard refuses.
    fs::create_symlink(second.home, second.folder);
    const std::string lines = RunSteps(second);
    EXPECT_EQ(lines.rfind("<!> Refused to delete " + second.folder.string() + ": it is " +
                              second.home.string() + ", ",
                          0),
              0u)
        << lines;
    EXPECT_TRUE(fs::is_symlink(second.folder));
    EXPECT_TRUE(fs::exists(second.data / "settings.ini"));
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
    // Waits up to about 5 seconds for the started probe to become visible by its process number.
    for (int i = 0; i < 500 && platform::ProgramFileOf(game.pid).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const std::string lines = RunSteps(install);
    platform::EndProcess(game.pid, platform::EndMode::Force);
    // The only notice printed names the install folder, the running program file and its process
    // number.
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
    // Only the exact text "HKLM" or "HKEY_LOCAL_MACHINE" picks the machine hive; the lower-case
    // form and the empty value fall back to the current user's.
    for (const Case c :
         {Case{"HKLM", platform::HKEY_LOCAL_MACHINE},
          Case{"HKEY_LOCAL_MACHINE", platform::HKEY_LOCAL_MACHINE},
          Case{"hklm", platform::HKEY_CURRENT_USER}, Case{"", platform::HKEY_CURRENT_USER},
          Case{"HKCU", platform::HKEY_CURRENT_USER}}) {
        Install install;
        install.Create(platform::HKEY_CURRENT_USER);
        // A record is made in both hives, so the one that disappears shows which hive was picked.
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
    // The root, ancestors of the uninstall key and the uninstall key itself, in other letter case
    // and with extra backslashes.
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
    // Values made only of backslashes, or empty, name no record, so nothing is removed and the run
    // still succeeds.
    for (const char* nothing : {"", "\\", "\\\\\\"}) {
        Install install;
        install.Create();
        install.entries["Installation/Registry Record"] = nothing;
        EXPECT_EQ(RunSteps(install), "");
        EXPECT_TRUE(State().Succeeded) << nothing;
        EXPECT_TRUE(install.RecordExists());
    }
}

platform::StartResult StartProbe(const fs::path& program)
{
    fs::create_directories(program.parent_path());
    // Copied only when missing, because the install's program file already exists after Create.
    if (!fs::exists(program))
        fs::copy_file(Probe(), program);
    platform::StartRequest request;
    request.file = program.string();
    request.arguments = {"wait"};
    request.shown = false;
    // Waits up to about 5 seconds until the probe can be looked up, then returns the start result
    // even if it never appeared.
    const platform::StartResult started = platform::StartDetached(request);
    for (int i = 0; i < 500 && platform::ProgramFileOf(started.pid).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return started;
}

// Ends the probes a test started, whatever way the test leaves: a probe left running would be
// found by every later test that looks for running programs.
struct ProbeReaper {
    // A number of 0 or less, as from a failed start, is skipped.
    std::vector<std::int32_t> pids;
    ~ProbeReaper()
    {
        // Only numbers that still name a process are ended.
        for (const std::int32_t pid : pids)
            if (pid > 0 && platform::ProcessById(pid))
                platform::EndProcess(pid, platform::EndMode::Force);
    }
};

TEST(UninstallSteps, TheRunningApplicationIsWhatRunsFromTheInstallFolderNotANamesake)
{
    ProbeReaper reaper;
    Install install;
    install.Create();
    install.WriteReport(test_support::TempDir() / "report.ini");
    uninstaller::ResetState();
    uninstaller::LoadInstallReport((test_support::TempDir() / "report.ini").string());
    // Nothing has been started from the install folder yet.
    EXPECT_FALSE(uninstaller::AppIsRunning());

    // A program of the same file name from another folder is not the application.
    const platform::StartResult namesake = StartProbe(test_support::TempDir() / "elsewhere/Game");
    // Recorded before the ASSERT, so the probe is still ended if the start check fails.
    reaper.pids.push_back(namesake.pid);
    ASSERT_TRUE(namesake.started);
    EXPECT_FALSE(uninstaller::AppIsRunning());

    // Every program file inside the install folder counts, whatever its name.
    const platform::StartResult game = StartProbe(install.exe);
    const platform::StartResult helper = StartProbe(install.folder / "Assets/helper");
    reaper.pids.insert(reaper.pids.end(), {game.pid, helper.pid});
    ASSERT_TRUE(game.started && helper.started);
    ASSERT_TRUE(uninstaller::AppIsRunning());
    std::set<std::pair<std::int32_t, std::string>> found;
    // Module holds only the file name, so the helper in the Assets folder appears as "helper".
    for (const tav::TProcess& p : State().RunningApps)
        found.insert({p.PID, p.Module});
    EXPECT_EQ(found, (std::set<std::pair<std::int32_t, std::string>>{{game.pid, "Game"},
                                                                     {helper.pid, "helper"}}));

    // Each is ended only while its number still runs the program file it was found with.
    State().RunningApps.front().FileName = (test_support::TempDir() / "elsewhere/Game").string();
    EXPECT_TRUE(uninstaller::TerminateRunningApp());
    // AppIsRunning is called again on each pass of the loop, and the loop stops once RunningApps
    // holds one entry or fewer.
    for (int i = 0; i < 500 && uninstaller::AppIsRunning() && State().RunningApps.size() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(State().RunningApps.size(), 1u);
    // The list now describes the one remaining program with its real file, so this call ends it.
    EXPECT_TRUE(uninstaller::TerminateRunningApp());
    for (int i = 0; i < 500 && uninstaller::AppIsRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(uninstaller::AppIsRunning());
    // Files of the same name in another folder are never ended.
    EXPECT_TRUE(platform::ProcessById(namesake.pid).has_value()) << "the namesake still runs";
}

} // namespace
} // namespace uninstall_test

// The uninstaller as its callers meet it: the real program, started from a shell or not, with
// its exit code and its console lines.

#include "tests/uninstaller/fixture.h"

#include "platform/sys/registry_store.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace uninstall_test {
namespace {

// The exact lines -help prints, including the empty line before the dashes and the empty line at
// the end. Tests compare the output to this text as a whole.
const std::string HelpLines = "Avalabile Parameters:\n"
                              "\n"
                              "------------------------\n"
                              "-help -> Shows this information\n"
                              "-silent -> Uninstalls the program in the background with no GUI\n"
                              "-start -> Starts the instalation process after opening the program\n"
                              "-auto-close -> Close the uninstaller after the operation completed\n"
                              "-keep-app-data -> Keeps the program's data folder\n"
                              "-auto-delete -> Auto-delete installer when closed\n"
                              "-r <filename> -> Load installer report\n"
                              "-dry-run -> Lists what would be removed or refused, removes "
                              "nothing\n"
                              "\n";

// A report in a folder of its own, outside the install folder.
fs::path ReportOutside(const Install& install)
{
    // Every call writes to the same path, so a later report replaces the earlier one.
    const fs::path report = test_support::TempDir() / "reports/InstallReport.ini";
    install.WriteReport(report);
    return report;
}

TEST(UninstallerCommandLine, HelpFromAConsolePrintsEveryLine)
{
    Install install;
    const fs::path report = ReportOutside(install);
    // The switch is matched with a hyphen or a slash and in any case, so all three forms print the
    // same help and end with 0.
    for (const char* help : {"-help", "/HELP", "-Help"}) {
        const Result result = RunProgram({"-r", report.string(), help});
        EXPECT_EQ(result.code, 0) << help;
        EXPECT_EQ(result.output, HelpLines) << help;
    }
}

TEST(UninstallerCommandLine, WithoutConsoleOrDisplayMessagesGoToStandardError)
{
    Install install;
    const fs::path report = ReportOutside(install);
    // The run gets false as its second argument, and the UI backend and both display variables are
    // emptied. Its messages then come out with a "Help: " or "Error: " prefix, as the checks below
    // show.
    const std::vector<std::string> noDisplay = {
        "PLATFORM_UI_BACKEND=", "DISPLAY=", "WAYLAND_DISPLAY="};
    const Result help = RunProgram({"-r", report.string(), "-help"}, false, noDisplay);
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.output.rfind("Help: Avalabile Parameters:\n", 0), 0u) << help.output;

    // A report path that does not exist ends the run with 10 and a single Error line.
    const Result missing = RunProgram({"-r", (test_support::TempDir() / "none.ini").string()},
                                      false, noDisplay, Uninstaller(), test_support::TempDir());
    EXPECT_EQ(missing.code, 10);
    EXPECT_EQ(missing.output,
              "Error: The uninstaller cannot start as there is no install report file avalabile\n");
}

TEST(UninstallerCommandLine, ReportOfAnotherVersionEndsWithTenEvenForHelp)
{
    // Each of these versions is refused, including one with a leading blank and a trailing x, and
    // so is a report with no version key at all (nullptr). The refusal comes before -help is
    // handled.
    for (const char* version :
         std::vector<const char*>{"1.0", "1.0.0.0", "2.0.0", " 1.0.0x", nullptr}) {
        Install install;
        if (version)
            install.entries["Report/Report Version"] = version;
        else
            install.entries.erase("Report/Report Version");
        const fs::path report = ReportOutside(install);
        const Result result = RunProgram({"-r", report.string(), "-help"});
        EXPECT_EQ(result.code, 10) << (version ? version : "(missing)");
        EXPECT_EQ(result.output,
                  "The installer report version is mismatched. Installation cannot continue\n");
    }
    // With no -r at all the program finds no report, and even -help ends with 10.
    const Result none = RunProgram({"-help"}, true, {}, Uninstaller(), test_support::TempDir());
    EXPECT_EQ(none.code, 10);
    EXPECT_EQ(none.output,
              "The uninstaller cannot start as there is no install report file avalabile\n");
}

TEST(UninstallerCommandLine, AReportThatNamesNoInstallFolderIsAReportError)
{
    Install install;
    install.Create();
    // An Install Path line for the real folder. The second case uses it to show that a path placed
    // in a second [Application] section does not count.
    const std::string folder = "Install Path=" + install.folder.string() + "\r\n";
    struct Case {
        const char* what;
        std::string application; // the report's text after [Report]
        const char* message;
    };
    const Case cases[] = {
        {"no [Application]", "[Installation]\r\nUser Install=1\r\n",
         "The install report has no [Application] section. Uninstall cannot continue\n"},
        {"Install Path only in a second [Application]",
         "[Application]\r\nName=Game\r\n[Installation]\r\nUser Install=1\r\n[Application]\r\n" +
             folder,
         "The install report has more than one [Application] section. Uninstall cannot "
         "continue\n"},
        {"empty Install Path", "[Application]\r\nName=Game\r\nInstall Path=\r\n",
         "The install report names no install folder (Install Path is empty). Uninstall cannot "
         "continue\n"},
    };
    for (const Case& c : cases) {
        const fs::path report = test_support::TempDir() / "reports/InstallReport.ini";
        // Every report starts with the same [Report] header and version 1.0.0, so only the text
        // after it differs. The install folder must survive each case because the report is
        // refused before anything is removed.
        test_support::WriteFile(report, "[Report]\r\nReport Version=1.0.0\r\n" + c.application);
        const Result result =
            RunProgram({"-r", report.string(), "-silent"}, true, {"PLATFORM_IS_ADMIN=0"});
        EXPECT_EQ(result.code, 10) << c.what;
        EXPECT_EQ(result.output, c.message) << c.what;
        EXPECT_TRUE(fs::exists(install.folder / "Game")) << c.what;
    }
}

TEST(UninstallerCommandLine, DryRunListsWhatWouldGoAndRemovesNothing)
{
    Install install;
    install.Create();
    const fs::path elsewhere = test_support::TempDir() / "elsewhere";
    fs::create_directories(elsewhere);
    // Data Path reaches the home folder through a symlink and a trailing /., so the program must
    // resolve the link to see that it names home and refuse it.
    fs::create_symlink(test_support::HomeDir(), elsewhere / "lnk");
    install.entries["Application/Data Path"] = (elsewhere / "lnk/.").string();
    const fs::path report = ReportOutside(install);
    // Both switch forms must print the same listing and end with 0. The listing has one line per
    // action in order: the two shortcuts, the install folder by its canonical path, the refused
    // data folder with its reason, then the registry key under HKEY_CURRENT_USER.
    for (const char* form : {"-dry-run", "/dry-run"}) {
        const Result result = RunProgram({"-r", report.string(), form}, true,
                                         {"PLATFORM_IS_ADMIN=0", "DISPLAY=", "WAYLAND_DISPLAY="});
        EXPECT_EQ(result.code, 0) << result.output;
        const std::string home = test_support::HomeDir().string();
        EXPECT_EQ(result.output,
                  "remove shortcut " + home + "/.local/share/applications/Game.desktop\n" +
                      "remove shortcut " + home + "/Desktop/Game.desktop\n" +
                      "remove install folder " + fs::canonical(install.folder).string() + "\n" +
                      "refuse data folder " + (elsewhere / "lnk/.").string() + ": it is " +
                      fs::canonical(home).string() + ", a folder of the user or the system\n" +
                      "remove registry key HKEY_CURRENT_USER\\" + UninstallKey + "\n")
            << form;
    }
    // After both dry runs, the folder, both shortcuts and the registry record are all still
    // present.
    EXPECT_TRUE(fs::exists(install.folder / "Game"));
    EXPECT_TRUE(fs::exists(install.menu));
    EXPECT_TRUE(fs::exists(install.desktop));
    EXPECT_TRUE(install.RecordExists());
}

TEST(UninstallerCommandLine, SilentUserInstallFromAConsole)
{
    Install install;
    install.Create();
    const fs::path report = ReportOutside(install);
    // PLATFORM_IS_ADMIN=0 makes this a non-administrator run. It must end with 0 and exactly these
    // lines, with the install folder, the data folder and the record all gone.
    const Result result =
        RunProgram({"-r", report.string(), "-silent"}, true, {"PLATFORM_IS_ADMIN=0"});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.output, "\n"
                             "(!) User Install Type: false\n"
                             "(!) Uninstall type: silent\n"
                             "(!) Successfully uninstalled!\n");
    EXPECT_FALSE(fs::exists(install.folder));
    EXPECT_FALSE(fs::exists(install.data));
    EXPECT_FALSE(install.RecordExists());

    // As administrator the user-install line is left out.
    Install again;
    again.Create();
    const Result admin =
        RunProgram({"-r", ReportOutside(again).string(), "/SILENT"}, true, {"PLATFORM_IS_ADMIN=1"});
    EXPECT_EQ(admin.code, 0);
    EXPECT_EQ(admin.output, "\n(!) Uninstall type: silent\n(!) Successfully uninstalled!\n");
}

TEST(UninstallerCommandLine, ExitCodes)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> report; // changes to the report
        std::vector<std::string> env;
        int code;
        const char* outputStart;
    };
    // Window modes with no display end with 1. A relative Install Path is refused, and the run
    // ends with 2. An all-users install that still lacks rights under -force ends with 1. Each
    // case checks the exit code and that the output begins with outputStart.
    const std::vector<Case> cases = {
        {"window mode without a display",
         {},
         {},
         {"PLATFORM_IS_ADMIN=0", "PLATFORM_UI_BACKEND=", "DISPLAY=", "WAYLAND_DISPLAY="},
         1,
         "\nTavsUninstaller: the uninstaller window cannot open (No display"},
        {"start mode without a display",
         {"-start"},
         {},
         {"PLATFORM_IS_ADMIN=0", "PLATFORM_UI_BACKEND=", "DISPLAY=", "WAYLAND_DISPLAY="},
         1,
         "\n(!) User Install Type: false\n(!) Uninstall type: normal\n"},
        {"failed uninstall",
         {"-silent"},
         {{"Application/Install Path", "relative/Game"}},
         {"PLATFORM_IS_ADMIN=0"},
         2,
         "\n(!) User Install Type: false\n(!) Uninstall type: silent\n"
         "<!> Refused to delete relative/Game: not a full path\n"
         "<!> Error: an error occured\n"},
        {"all users, still no rights after elevating",
         {"-silent", "-force"},
         {{"Installation/User Install", "0"}},
         {"PLATFORM_IS_ADMIN=0"},
         1,
         "\nThe uninstaller needs administrator rights"},
    };
    for (const Case& c : cases) {
        Install install;
        install.Create();
        for (const auto& [key, value] : c.report)
            install.entries[key] = value;
        // The lambda calls ReportOutside after the loop above has changed the entries, so the
        // report holds the case's changes. It returns -r and that report first, then the case's
        // own arguments.
        const Result result = RunProgram(
            [&] {
                std::vector<std::string> args{"-r", ReportOutside(install).string()};
                args.insert(args.end(), c.args.begin(), c.args.end());
                return args;
            }(),
            true, c.env);
        EXPECT_EQ(result.code, c.code) << c.what << "\n" << result.output;
        // rfind from position 0 returns 0 only when the output starts with outputStart, so this is
        // a prefix check.
        EXPECT_EQ(result.output.rfind(c.outputStart, 0), 0u) << c.what << "\n" << result.output;
    }
}

TEST(UninstallerCommandLine, SwitchForms)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        bool removed, dataKept;
    };
    // As administrator and with no display, the silent forms remove the folder and end with 0.
    // Unrecognised forms fall back to the window mode, end with 1 and leave everything in place.
    // -silent wins over -start in either order, and -keep-app-data in any form or case keeps the
    // data folder.
    const std::vector<Case> cases = {
        {{"/SILENT"}, 0, true, false},
        {{"--silent"}, 1, false, true}, // two hyphens: no switch, so the window mode
        {{"silent"}, 1, false, true},
        {{"-start", "-silent"}, 0, true, false},
        {{"-silent", "-start"}, 0, true, false},
        {{"-silent", "-keep-app-data"}, 0, true, true},
        {{"/Keep-App-Data", "-Silent"}, 0, true, true},
    };
    for (const Case& c : cases) {
        Install install;
        install.Create();
        std::vector<std::string> args{"-r", ReportOutside(install).string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Without a display the window modes end at once.
        const Result result = RunProgram(
            args, true,
            {"PLATFORM_IS_ADMIN=1", "PLATFORM_UI_BACKEND=", "DISPLAY=", "WAYLAND_DISPLAY="});
        // A label for failure messages made from the case's first one or two switches.
        const std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(result.code, c.code) << what << "\n" << result.output;
        EXPECT_EQ(!fs::exists(install.folder), c.removed) << what;
        EXPECT_EQ(fs::exists(install.data), c.dataKept) << what;
    }
}

TEST(UninstallerCommandLine, AutoDeleteRemovesTheProgramFileAfterItEnds)
{
    Install install;
    install.Create();
    // The program is copied into a folder of its own, so deleting the running file leaves the
    // built program in place.
    const fs::path copy = test_support::TempDir() / "elsewhere/TavsUninstaller";
    fs::create_directories(copy.parent_path());
    fs::copy_file(Uninstaller(), copy);
    const Result result =
        RunProgram({"-r", ReportOutside(install).string(), "/AD", "-silent"}, true, {}, copy);
    EXPECT_EQ(result.code, 0) << result.output;
    // The file goes only after the program has ended, so the test polls up to 1000 times at 10 ms,
    // about ten seconds in all.
    for (int i = 0; i < 1000 && fs::exists(copy); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(copy.parent_path())); // not a private run folder: it stays
}

// Elevation goes through a stand-in for pkexec that records how it was called, then grants the
// rights (or, with DENY, refuses as pkexec does when the user cancels).
fs::path FakeElevation()
{
    // The script appends each argument on its own line to elevated.txt in $TMPDIR and exits with
    // 126 when DENY is set. Otherwise it runs the command with PLATFORM_IS_ADMIN=1.
    const fs::path script = test_support::TempDir() / "fake-pkexec";
    test_support::WriteFile(script, "#!/bin/sh\n"
                                    "printf '%s\\n' \"$@\" >> \"$TMPDIR/elevated.txt\"\n"
                                    "[ -n \"$DENY\" ] && exit 126\n"
                                    "PLATFORM_IS_ADMIN=1 exec \"$@\"\n");
    // owner_all gives the owner read, write and execute, so the script can be started directly.
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

TEST(UninstallerCommandLine, AllUsersInstallRestartsElevatedAndReportsTheOutcome)
{
    platform::registry::SetElevationOverride(true);
    // Passed to each run below, so that elevation goes through the script written above.
    const std::string elevate = "PLATFORM_ELEVATE_COMMAND=" + FakeElevation().string();

    Install install;
    // User Install 0 and the HKLM hive make this an all-users install recorded under
    // HKEY_LOCAL_MACHINE, which a non-administrator run must elevate for.
    install.entries["Installation/User Install"] = "0";
    install.entries["Installation/Registry HIVE"] = "HKLM";
    install.Create(platform::HKEY_LOCAL_MACHINE);
    const fs::path report = ReportOutside(install);

    // Window mode: the elevated copy is started and the first process ends with 3 (the copy
    // has no display, so it does not wait on a window).
    const Result window = RunProgram(
        {"-r", report.string(), "/Keep-App-Data", "with blank"}, true,
        {"PLATFORM_IS_ADMIN=0", elevate, "PLATFORM_UI_BACKEND=", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(window.code, 3) << window.output;
    const std::string call = test_support::ReadFile(test_support::TempDir() / "elevated.txt");
    // The recorded call shows the restart: the program path, then -alluser and -force put in
    // front, then the original arguments. /Keep-App-Data appears as -Keep-App-Data, and "with
    // blank" stays one argument.
    EXPECT_NE(call.find(Uninstaller().string() + "\n-alluser\n-force\n-r\n" + report.string() +
                        "\n-Keep-App-Data\nwith blank\n"),
              std::string::npos)
        << call;

    // Declined in a window mode: said so (a dialog without a console), and ended with 1.
    const Result windowDeclined =
        RunProgram({"-r", report.string()}, true, {"PLATFORM_IS_ADMIN=0", elevate, "DENY=1"});
    EXPECT_EQ(windowDeclined.code, 1) << windowDeclined.output;
    EXPECT_EQ(windowDeclined.output,
              "\nThe uninstaller needs administrator rights to remove an application installed for "
              "all users, and did not get them\n");

    // Declined: nothing removed, and a silent caller learns it.
    const Result declined = RunProgram({"-r", report.string(), "-silent"}, true,
                                       {"PLATFORM_IS_ADMIN=0", elevate, "DENY=1"});
    // A refused elevation leaves both the folder and the HKEY_LOCAL_MACHINE record in place.
    EXPECT_EQ(declined.code, 1) << declined.output;
    EXPECT_TRUE(fs::exists(install.folder));
    EXPECT_TRUE(install.RecordExists(platform::HKEY_LOCAL_MACHINE));

    // Granted: the elevated copy removes everything and its code comes back.
    const Result granted =
        RunProgram({"-r", report.string(), "-silent"}, true, {"PLATFORM_IS_ADMIN=0", elevate});
    // The first process ends with the elevated copy's code, 0, and its output includes the copy's
    // success line.
    EXPECT_EQ(granted.code, 0) << granted.output;
    EXPECT_NE(granted.output.find("(!) Successfully uninstalled!\n"), std::string::npos)
        << granted.output;
    EXPECT_FALSE(fs::exists(install.folder));
    EXPECT_FALSE(fs::exists(install.menu));
    EXPECT_FALSE(install.RecordExists(platform::HKEY_LOCAL_MACHINE));
}

} // namespace
} // namespace uninstall_test

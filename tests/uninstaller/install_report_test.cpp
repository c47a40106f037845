#include "uninstaller/install_report.h"
#include "uninstaller/main_unit.h"

#include "tests/uninstaller/fixture.h"

#include "platform/sys/process_cmdline.h"
#include "platform/ui/forms.h"

#include <gtest/gtest.h>

namespace uninstall_test {
namespace {

using uninstaller::State;

// The search, run in this process as if the program lay in ProgramFolder and was started in
// WorkingFolder with Args. Returns the exit code it ended with, or -1 when it went on.
int Find(const fs::path& programFolder, const fs::path& workingFolder,
         std::vector<std::string> args, std::string* message = nullptr)
{
    uninstaller::ResetState();
    State().ProgramFile = (programFolder / "TavsUninstaller").string();
    args.insert(args.begin(), "TavsUninstaller");
    platform::SetCommandLine(args);
    fs::create_directories(workingFolder);
    fs::current_path(workingFolder);
    platform::SetMessageBoxHook([&](const std::string& text, const std::string& caption) {
        if (message)
            *message = caption + ": " + text;
        return platform::IDOK;
    });
    try {
        uninstaller::FindInstallReport();
        return -1;
    } catch (const uninstaller::TProcessEnd& end) {
        return end.Code;
    }
}

struct Search : ::testing::Test {
    fs::path program = test_support::TempDir() / "program";
    fs::path work = test_support::TempDir() / "work";
    void Report(const fs::path& path, const std::string& name)
    {
        Install install;
        install.entries["Application/Name"] = name;
        install.WriteReport(path);
    }
};

TEST_F(Search, ReportBesideTheProgramWinsOverTheWorkingFolder)
{
    Report(program / "InstallReport.ini", "beside");
    Report(work / "InstallReport.ini", "working");
    EXPECT_EQ(Find(program, work, {}), -1);
    EXPECT_EQ(State().AppOptions.AppName, "beside");
    EXPECT_EQ(State().ReportFile, program.string() + "\\InstallReport.ini");
    EXPECT_TRUE(State().AppOptions.RemoveProgramData);

    // "-R" is no report switch: the report beside the program is used.
    Report(work / "other.ini", "named");
    EXPECT_EQ(Find(program, work, {"-R", (work / "other.ini").string()}), -1);
    EXPECT_EQ(State().AppOptions.AppName, "beside");
    // "-r" and "/r" are.
    EXPECT_EQ(Find(program, work, {"/r", (work / "other.ini").string()}), -1);
    EXPECT_EQ(State().AppOptions.AppName, "named");
    EXPECT_EQ(Find(program, work, {"-silent", "-r", "other.ini", "-r", "x"}), -1);
    EXPECT_EQ(State().AppOptions.AppName, "named");
}

TEST_F(Search, MissingReportFallsBackToTheWorkingFolderNotTheProgramFolder)
{
    Report(program / "InstallReport.ini", "beside");
    Report(work / "InstallReport-old.ini", "old copy");
    EXPECT_EQ(Find(program, work, {"-r", (work / "missing.ini").string()}), -1);
    EXPECT_EQ(State().AppOptions.AppName, "old copy");
    EXPECT_EQ(State().ReportFile, ".\\InstallReport-old.ini");

    // Nothing beside the program either: the working folder's file is used.
    fs::remove(program / "InstallReport.ini");
    EXPECT_EQ(Find(program, work, {}), -1);
    EXPECT_EQ(State().AppOptions.AppName, "old copy");

    // Only a folder of that name, or a name in other case: no report.
    fs::remove(work / "InstallReport-old.ini");
    fs::create_directories(work / "InstallReport.d");
    Report(work / "installreport.ini", "lower case");
    std::string message;
    EXPECT_EQ(Find(program, work, {}, &message), 10);
    EXPECT_EQ(message,
              "Error: The uninstaller cannot start as there is no install report file avalabile");
}

TEST_F(Search, ValuesDefaultsAndVersion)
{
    test_support::WriteFile(program / "InstallReport.ini",
                            "[report]\r\nREPORT VERSION=1.0.0\r\n"
                            "[Application]\r\nName=Chess\r\nInstall Path=/opt/x\r\n"
                            "[Configuration]\r\nShortcut-Menu=7\r\nShortcut-Desktop=yes\r\n"
                            "[Installation]\r\nRegistry HIVE=HKLM\r\n");
    EXPECT_EQ(Find(program, work, {}), -1);
    const uninstaller::TAppOptions& o = State().AppOptions;
    EXPECT_EQ(o.AppName, "Chess");
    EXPECT_EQ(o.InstallPath, "/opt/x");
    EXPECT_EQ(o.AppDataPath, "");
    EXPECT_TRUE(o.CreateStartMenu);
    EXPECT_FALSE(o.CreateDesktop); // not an integer: the default
    EXPECT_FALSE(o.UserInstall);   // missing: installed for all users
    EXPECT_EQ(o.RegistryHIVE, "HKLM");
    EXPECT_EQ(uninstaller::ReportFormatVersion(), "1.0.0");

    test_support::WriteFile(program / "InstallReport.ini", "[Report]\r\nReport Version=1.0\r\n");
    std::string message;
    EXPECT_EQ(Find(program, work, {}, &message), 10);
    EXPECT_EQ(message,
              "Error: The installer report version is mismatched. Installation cannot continue");
}

} // namespace
} // namespace uninstall_test

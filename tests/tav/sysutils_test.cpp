/*
 * Tests the command-line helpers over a parameter list set through platform::SetCommandLine.
 * ParamText returns one argument, turning a slash switch such as /r into -r while the paths in the
 * list keep their slash. ParamIndex finds a switch by name in any case, and AllParams joins the
 * arguments into one text. The last test starts the probe program through ShellRun with that text
 * and checks that the probe receives exactly the ParamText values.
 */
#include "tav/sysutils.h"

#include "platform/sys/process_cmdline.h"
#include "tav/windows_process.h"
#include "tests/platform/sys/probe_support.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

namespace fs = std::filesystem;

// Puts a program path in front as index 0, so the given params start at index 1 as they would in a
// real argv.
void SetParams(std::vector<std::string> params)
{
    params.insert(params.begin(), "/opt/app/TavsUninstaller");
    platform::SetCommandLine(std::move(params));
}

TEST(SysUtils, ParamTextWritesASlashSwitchWithAHyphen)
{
    SetParams({"/r", "-Silent", "", "C:\\Program Files\\App\\InstallReport.ini", "/tmp",
               "/home/user/InstallReport.ini", "/", "ünï"});
    // Index 0, -1 and 9, one past the last argument, all give an empty text.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, ""},
        {-1, ""},
        {1, "-r"},
        {2, "-Silent"},
        {3, ""},
        {4, "C:\\Program Files\\App\\InstallReport.ini"},
        // Absolute paths stay paths.
        {5, "/tmp"},
        {6, "/home/user/InstallReport.ini"},
        {7, "/"},
        {8, "ünï"},
        {9, ""},
    };
    for (const auto& [index, text] : cases)
        EXPECT_EQ(ParamText(index), text) << "index " << index;
}

TEST(SysUtils, ParamIndexFindsASwitchWithOneHyphenOrSlashInAnyCase)
{
    SetParams({"--silent", "silent", "-", "/HELP", "-AD", "-r", "-ad"});
    // The first match wins, so "ad" finds -AD at 5 rather than -ad at 7. Only one leading hyphen
    // or slash is stripped, so --silent answers to "-silent" but not to "silent", and a bare "-"
    // never matches the empty name.
    const std::vector<std::pair<std::string, int>> cases = {
        {"help", 4}, {"ad", 5}, {"r", 6}, {"silent", -1}, {"start", -1}, {"", -1}, {"-silent", 1},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(ParamIndex(name), index) << name;
    EXPECT_TRUE(HasParam("help"));
    EXPECT_FALSE(HasParam("silent"));
}

TEST(SysUtils, AllParamsQuotesWhatHoldsABlank)
{
    // Only an argument that holds a blank is wrapped in double quotes, and slash switches come out
    // in their hyphen form.
    SetParams({"-r", "C:\\Program Files\\App\\InstallReport.ini"});
    EXPECT_EQ(AllParams(), "-r \"C:\\Program Files\\App\\InstallReport.ini\"");
    SetParams({"/silent", "-ad"});
    EXPECT_EQ(AllParams(), "-silent -ad");
    SetParams({});
    EXPECT_EQ(AllParams(), "");
}

TEST(SysUtils, AllParamsArriveAsTheSameParametersInTheStartedProgram)
{
    // Quotes, a trailing backslash, non-ASCII text and shell syntax must each reach the probe as
    // the same single argument.
    const std::vector<std::string> params = {
        "/silent",        "-r",      "/tmp/my dir/Install Report.ini",
        "say \"hi\"",     "ünïcödé", "C:\\dir with blank\\",
        "$(touch pwned)", "a;b"};
    SetParams(params);
    const fs::path out = test_support::TempDir() / "dump.txt";
    ShellRun(probe::Program().string(), false, "dump \"" + out.string() + "\" " + AllParams(), "",
             false);
    ASSERT_TRUE(probe::WaitForFile(out));
    std::vector<std::string> expected;
    // The expected list is built from ParamText, so it holds the hyphen forms rather than the raw
    // params.
    for (int i = 1; i <= static_cast<int>(params.size()); ++i)
        expected.push_back(ParamText(i));
    EXPECT_EQ(expected.front(), "-silent");
    EXPECT_EQ(probe::ReadDump(out).args, expected);
}

} // namespace
} // namespace tav

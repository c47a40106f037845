/*
 * Checks path helpers against the test environment's seeded home folder, temporary folder and
 * registry. It covers token and shell-prefix expansion, the per-user folders, application data
 * paths with and without folder creation, and the reported system version and user name. Expected
 * values join the seeded folders, written with slashes, to the backslash-separated parts the
 * helpers append.
 */
#include "platform/core/exceptions.h"
#include "platform/sys/environment.h"
#include "platform/sys/files.h"
#include "platform/sys/registry.h"
#include "tav/files.h"
#include "tav/windows.h"
#include "tests/support/test_env.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tav;

namespace {

std::string Home() { return test_support::HomeDir().string(); }
std::string Temp() { return test_support::TempDir().string(); }

TEST(ExpandEnvironmentTokens, ScanningRules)
{
    ::setenv("TAV_A", "alpha", 1);
    ::setenv("TAV_B", "beta", 1);
    ::setenv("TAV_EMPTY", "", 1);
    // Tokens are %NAME% pairs looked up without regard to case. Unset or empty variables and
    // unpaired percent signs stay as written, and each pair is replaced where it occurs.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"no tokens here", "no tokens here"},
        {"%TEMP%\\", Temp() + "\\"},
        {"%temp%\\x", Temp() + "\\x"},
        {"%TAV_A%\\%TAV_B%", "alpha\\beta"},
        {"%NO_SUCH_VAR%\\x", "%NO_SUCH_VAR%\\x"},
        {"%TAV_EMPTY%", "%TAV_EMPTY%"},
        {"%TAV_A%;%TAV_A%", "alpha;alpha"}, // once per candidate
        {"%TAV_A%%TAV_A%", "alphaalpha"},
        {"50% off %TAV_A%", "50% off alpha"}, // "% off %" names nothing, then "%TAV_A%"
        {"%", "%"},
        {"%%", "%%"},
        {"%TAV_A", "%TAV_A"},
        {"%tav_a% and %TAV_A%", "alpha and alpha"},
        {"%TAV_A%%", "alpha%"},
        {"%APPDATA%\\Tavrin Software\\Chess\\", Home() + "/.config\\Tavrin Software\\Chess\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandEnvironmentTokens(c.in), c.out) << c.in;
}

TEST(ExpandShellPrefixes, RegistryFoldersAndCase)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"shell:desktop\\x.lnk", Home() + "/Desktop\\x.lnk"},
        {"shell:DESKTOP", Home() + "/Desktop"},
        {"Shell:Desktop", "Shell:Desktop"}, // the prefix test is case-sensitive
        {"shell:programs\\App", Home() + "/.local/share/applications\\App"},
        {"shell:common appdata", test_support::TestRoot().string() + "/state/ProgramData"},
        {"shell:nothing", "shell:nothing"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandShellPrefixes(c.in), c.out) << c.in;
    // ExpandFolderPath applies the shell prefix and the token expansion together.
    EXPECT_EQ(ExpandFolderPath("shell:personal\\%USERNAME%\\"),
              Home() + "/Documents\\" + platform::GetEnvironmentVariable("USERNAME") + "\\");
}

TEST(UserShellFolder, SeededFolders)
{
    const struct {
        TUserFolder folder;
        std::string path;
    } cases[] = {
        {TUserFolder::Profile, Home()},
        {TUserFolder::Desktop, Home() + "/Desktop"},
        {TUserFolder::Documents, Home() + "/Documents"},
        {TUserFolder::Downloads, Home() + "/Downloads"},
        {TUserFolder::Programs, Home() + "/.local/share/applications"},
        {TUserFolder::AppData, Home() + "/.config"},
        {TUserFolder::LocalAppData, Home() + "/.local/share"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserShellFolder(c.folder), c.path) << static_cast<int>(c.folder);

    platform::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User "
                            "Shell Folders",
                            false));
    // Removing the registry value behind NetworkShortcuts makes that folder an empty string.
    ASSERT_TRUE(reg.DeleteValue("NetHood"));
    EXPECT_EQ(UserShellFolder(TUserFolder::NetworkShortcuts), "");
}

TEST(AppDataPath, FoldersAndCreation)
{
    const std::string config = Home() + "/.config";
    const struct {
        std::string company;
        TAppDataKind kind;
        std::string path;
    } cases[] = {
        {"Tavrin Software", TAppDataKind::Roaming, config + "\\Tavrin Software\\Chess\\"},
        {"Tavrin Software", TAppDataKind::Local,
         Home() + "/.local/share\\Tavrin Software\\Chess\\"},
        {"Tavrin Software", TAppDataKind::LocalLow,
         Home() + "\\AppData\\LocalLow\\Tavrin Software\\Chess\\"},
        {"", TAppDataKind::Roaming, config + "\\Chess\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppDataPath("Chess", c.company, c.kind, false), c.path);
        // With CreateFolders false, none of the folders exists afterwards.
        EXPECT_FALSE(platform::DirectoryExists(c.path)) << "created with CreateFolders off";
    }
    EXPECT_FALSE(fs::exists(config + "/Tavrin Software"));

    // This call supplies the company itself and passes true, so the nested folders are created on
    // disk.
    const std::string made = MakerAppDataPath("Chess", TAppDataKind::Roaming, true);
    EXPECT_EQ(made, config + "\\Tavrin Software\\Chess\\");
    EXPECT_TRUE(fs::is_directory(config + "/Tavrin Software/Chess"));

    // A path that cannot be created raises the input/output error.
    test_support::WriteFile(config + "/Blocked", "a file, not a folder");
    // A file stands where a folder must go, so creation fails with EInOutError.
    EXPECT_THROW(AppDataPath("Chess", "Blocked", TAppDataKind::Roaming, true),
                 platform::EInOutError);
}

TEST(AppDataPath, OldSystemsUseDocumentsAndSettings)
{
    // Version 5.1 sends every kind to the same older profile path. The override is cleared at the
    // end so later tests see the real version.
    OverrideWindowsVersionNumber(5.1f);
    const std::string expected = "/\\Documents and Settings\\" + CurrentUserName() +
                                 "\\Application Data\\Tavrin Software\\Chess\\";
    for (TAppDataKind kind : {TAppDataKind::Local, TAppDataKind::Roaming, TAppDataKind::LocalLow})
        EXPECT_EQ(MakerAppDataPath("Chess", kind, false), expected);
    OverrideWindowsVersionNumber(std::nullopt);
}

TEST(Windows, VersionAndUser)
{
    EXPECT_FLOAT_EQ(WindowsVersionNumber(), 10.0f);
    ::setenv("USER", "someone-else", 1); // the system is asked, not the environment
    // USER is changed first, so a match with the account database shows the name does not come
    // from the environment.
    EXPECT_EQ(CurrentUserName(), ::getpwuid(::geteuid())->pw_name);
}

} // namespace

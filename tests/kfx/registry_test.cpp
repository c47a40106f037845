/*
 * Tests for the kfx registry wrapper FXRegistry: how it chooses a hive compared with the tav
 * TWinRegistry, how it reports failures through LastError and the tav registry message hook, the
 * FXQuickReg key and value helpers, and registry modes. The fixture writes a different "Where"
 * string under the same subkey in both the current-user and local-machine hives, so reading it
 * reveals which hive a location reached. A last test checks that the kfx shell-folder and
 * path-expansion helpers give the same answers as the tav ones.
 */
#include <gtest/gtest.h>

#include "kfx/files.h"
#include "kfx/registry.h"
#include "tav/files.h"
#include "tav/registry.h"

using namespace kfx;

namespace {

class FXRegistryTest : public testing::Test {
protected:
    // The hook collects message text instead of showing it. TearDown removes it, because the
    // lambda captures this fixture and would otherwise outlive it.
    void SetUp() override
    {
        tav::SetRegistryMessageHook([this](const std::string& text) { messages.push_back(text); });
        tav::TWinRegistry setup;
        setup.CreateKey("HKEY_CURRENT_USER\\Software\\Tavrin\\Probe");
        setup.CreateKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tavrin\\Probe");
        setup.WriteStringValue("HKEY_CURRENT_USER\\Software\\Tavrin\\Probe", "Where", "user");
        setup.WriteStringValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tavrin\\Probe", "Where", "machine");
    }
    void TearDown() override { tav::SetRegistryMessageHook(nullptr); }
    std::vector<std::string> messages;
};

} // namespace

// Where the same location leads the two wrappers.
TEST_F(FXRegistryTest, FirstSegmentNamesAHiveOnlyAsOneOfTheFiveLongNames)
{
    struct Case {
        const char* location;
        const char* fx;  // FXRegistry's answer
        const char* tav; // TWinRegistry's answer
    };
    // FXRegistry takes the first segment as a hive only when it is one of the full upper-case
    // names, optionally after "Computer\\". A short, lower-case or unknown name gives an empty
    // string, and a path with no hive reads the current user. TWinRegistry reaches the machine
    // value for every variant listed here.
    const Case cases[] = {
        {"HKEY_CURRENT_USER\\Software\\Tavrin\\Probe", "user", "user"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Tavrin\\Probe", "machine", "machine"},
        {"Computer\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Tavrin\\Probe", "machine", "machine"},
        {"HKLM\\SOFTWARE\\Tavrin\\Probe", "", "machine"},
        {"hkey_local_machine\\SOFTWARE\\Tavrin\\Probe", "", "machine"},
        {"HKEY_MACHINE\\SOFTWARE\\Tavrin\\Probe", "", "machine"},
        {"Software\\Tavrin\\Probe", "user", "user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        FXRegistry fx;
        // Both wrappers have their error reporting turned off, so the misses in the table add
        // nothing to messages.
        fx.SetErrorMessage(false);
        EXPECT_EQ(fx.GetStringValue(c.location, "Where"), c.fx);
        tav::TWinRegistry reg;
        reg.SetErrorKind(tav::TRegistryErrorKind::Disabled);
        EXPECT_EQ(reg.GetStringValue(c.location, "Where"), c.tav);
    }
    // With a manual hive, automatic detection is off, and a path without a hive name is read from
    // the hive that was set.
    FXRegistry manual;
    manual.SetManualHive(platform::HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(manual.AutomaticHive());
    EXPECT_EQ(manual.GetStringValue("SOFTWARE\\Tavrin\\Probe", "Where"), "machine");
}

// A new FXRegistry starts with reNone and messages on. Reading a missing integer returns 0, sets
// reReadError, and sends exactly one message through the hook, with the text checked below.
TEST_F(FXRegistryTest, FailuresSetLastErrorAndShowTheMessageUnlessSilenced)
{
    FXRegistry fx;
    EXPECT_EQ(fx.LastError(), reNone);
    EXPECT_TRUE(fx.ErrorMessage());
    EXPECT_EQ(fx.GetIntValue("HKEY_CURRENT_USER\\Software\\Tavrin\\Probe", "Missing"), 0);
    EXPECT_EQ(fx.LastError(), reReadError);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Windows Registry Error: Cannot read from the Windows Registry");

    // A success leaves the last error as it was.
    EXPECT_EQ(fx.GetStringValue("HKEY_CURRENT_USER\\Software\\Tavrin\\Probe", "Where"), "user");
    EXPECT_EQ(fx.LastError(), reReadError);

    // A silenced instance still records reReadError, but the message count stays at the single
    // earlier message.
    FXRegistry quiet;
    quiet.SetErrorMessage(false);
    EXPECT_EQ(quiet.GetIntValue("HKEY_CURRENT_USER\\Software\\Tavrin\\Probe", "Missing"), 0);
    EXPECT_EQ(quiet.LastError(), reReadError);
    EXPECT_EQ(messages.size(), 1u);
}

// RenameKey takes only the new last segment: "Quicker" replaces "Quick" under the same parent,
// which is why the renamed key is key + "er". Reading a value after it has been deleted gives an
// empty string.
TEST_F(FXRegistryTest, QuickRegAndModes)
{
    const std::string key = "HKEY_CURRENT_USER\\Software\\Tavrin\\Quick";
    EXPECT_FALSE(FXQuickReg::KeyExists(key));
    EXPECT_TRUE(FXQuickReg::CreateKey(key));
    EXPECT_TRUE(FXQuickReg::KeyExists(key));
    EXPECT_TRUE(FXQuickReg::RenameKey(key, "Quicker"));
    EXPECT_TRUE(FXQuickReg::KeyExists(key + "er"));
    EXPECT_TRUE(FXQuickReg::DeleteKey(key + "er"));
    EXPECT_FALSE(FXQuickReg::KeyExists(key + "er"));
    EXPECT_TRUE(FXQuickReg::GetValueExists("HKEY_CURRENT_USER\\Software\\Tavrin\\Probe", "Where"));
    EXPECT_TRUE(FXQuickReg::DeleteValue("HKEY_CURRENT_USER\\Software\\Tavrin\\Probe", "Where"));
    EXPECT_EQ(FXQuickReg::GetStringValue("HKEY_CURRENT_USER\\Software\\Tavrin\\Probe", "Where"),
              "");

    // The mode reads rmUnloaded until WinModeLoaded is called; afterwards it reads rmWindows64.
    FXRegistry fx;
    EXPECT_EQ(fx.RegistryMode(), rmUnloaded);
    EXPECT_TRUE(fx.WinModeLoaded());
    EXPECT_EQ(fx.RegistryMode(), rmWindows64);
}

// Each of the five folders must be non-empty and equal to the tav answer, and %TEMP% must expand
// the same way in both.
TEST(KfxFilesTest, ShellFoldersMatchTheControlLibrary)
{
    for (const auto folder : {TUserFolder::Profile, TUserFolder::AppData, TUserFolder::Desktop,
                              TUserFolder::Programs, TUserFolder::Downloads}) {
        EXPECT_EQ(kfx::UserShellFolder(folder), tav::UserShellFolder(folder));
        EXPECT_FALSE(kfx::UserShellFolder(folder).empty());
    }
    EXPECT_EQ(kfx::ExpandFolderPath("%TEMP%\\x"), tav::ExpandFolderPath("%TEMP%\\x"));
}

/*
 * Checks how settings are read at start-up and written on close through an INI file in the data
 * folder. ProcessSettings writes when its last argument is false and reads when it is true.
 * Reading keeps the current value for a missing or non-integer key and treats any other non-zero
 * integer as on. Keys count only under their own section and match in any case.
 * ReadSettingsAtStart also applies full screen through a toggle callback; the fixture counts its
 * calls and flips the flag there. When applying a setting throws, the error dialog is shown and
 * the values not yet applied are left alone.
 */
#include "chess/storage/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "chess/storage/data_folder.h"
#include "platform/sys/files.h"
#include "tests/chess/storage/storage_test_util.h"
#include "tests/support/test_env.h"

using namespace chess;
namespace fs = std::filesystem;

namespace {

class SettingsTest : public testing::Test {
protected:
    storage_test::RecordingHost host;
    std::string folder;
    TSettings settings;
    // The number of times ReadSettingsAtStart called the full-screen toggle.
    int toggles = 0;

    void SetUp() override { folder = ResolveDataFolder(); }

    fs::path IniFile() const { return platform::NativePath(folder + "settings.ini"); }

    // The window's full-screen toggle flips the flag itself.
    std::function<void()> Toggle()
    {
        return [this] {
            ++toggles;
            settings.Fullscreen = !settings.Fullscreen;
        };
    }
};

TEST_F(SettingsTest, FirstStartUsesTheDefaultsAndClosingWritesThem)
{
    ReadSettingsAtStart(settings, folder, host, Toggle());
    EXPECT_TRUE(host.Log.empty());
    EXPECT_EQ(toggles, 0);
    // The file is first written on close, by ProcessSettings with false.
    EXPECT_FALSE(fs::exists(IniFile())); // reading creates nothing
    EXPECT_TRUE(settings.EnableAnimations);
    EXPECT_TRUE(settings.EnableSound);
    EXPECT_TRUE(settings.EnableHints);
    EXPECT_TRUE(settings.AutosaveGame);
    EXPECT_FALSE(settings.Fullscreen);
    EXPECT_EQ(settings.TexturesFolder, ".\\Assets");

    // Not in the INI text below, and a later read leaves it as it is.
    settings.AutosaveGame = false; // never stored
    ProcessSettings(settings, folder, false);
    EXPECT_EQ(test_support::ReadFile(IniFile()), "[Application]\r\n"
                                                 "Fullscreen=0\r\n"
                                                 "\r\n"
                                                 "[Options]\r\n"
                                                 "Enable Animations=1\r\n"
                                                 "Enable Sound Effects=1\r\n"
                                                 "Textures Folder=.\\Assets\r\n"
                                                 "Enable hints=1\r\n");
}

TEST_F(SettingsTest, StoredValuesComeBack)
{
    TSettings stored;
    stored.EnableAnimations = false;
    stored.EnableSound = false;
    stored.EnableHints = false;
    stored.Fullscreen = true;
    stored.TexturesFolder = "/home/ann/My Textures";
    ProcessSettings(stored, folder, false);

    settings.AutosaveGame = true;
    ReadSettingsAtStart(settings, folder, host, Toggle());
    // The stored full screen differs from the current one, so the toggle is called once to switch.
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(settings.Fullscreen);
    EXPECT_FALSE(settings.EnableAnimations);
    EXPECT_FALSE(settings.EnableSound);
    EXPECT_FALSE(settings.EnableHints);
    EXPECT_EQ(settings.TexturesFolder, "/home/ann/My Textures");
    EXPECT_TRUE(settings.AutosaveGame);
    EXPECT_TRUE(host.Log.empty());
}

TEST_F(SettingsTest, ValuesAreReadAsIntegersWithTheCurrentValueAsDefault)
{
    struct Case {
        const char* file;
        bool sound, animations, hints, fullscreen;
    };
    // Each expected value is either read from the file or the TSettings default kept: "yes",
    // "true" and an empty value keep the default, while 7 turns full screen on.
    const Case cases[] = {
        {"[Options]\nEnable Sound Effects=0\n", false, true, true, false},
        {"[Options]\nEnable Sound Effects=yes\n", true, true, true, false},
        {"[Options]\nEnable Sound Effects=\nEnable hints=-3\n", true, true, true, false},
        {"[options]\nENABLE ANIMATIONS=0\nenable hints=0\n", true, false, false, false},
        {"[Application]\nFullscreen=7\n", true, true, true, true},
        {"[Application]\nFullscreen=true\n", true, true, true, false},
        // Keys under the wrong section do not count.
        {"[Application]\nEnable Sound Effects=0\n[Options]\nFullscreen=1\n", true, true, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test_support::WriteFile(IniFile(), c.file);
        settings = TSettings{};
        ProcessSettings(settings, folder, true);
        EXPECT_EQ(settings.EnableSound, c.sound);
        EXPECT_EQ(settings.EnableAnimations, c.animations);
        EXPECT_EQ(settings.EnableHints, c.hints);
        EXPECT_EQ(settings.Fullscreen, c.fullscreen);
        EXPECT_EQ(settings.TexturesFolder, ".\\Assets");
    }

    // A missing key keeps what the variable holds, not the start value.
    test_support::WriteFile(IniFile(), "[Options]\nEnable hints=1\n");
    settings.EnableSound = false;
    settings.TexturesFolder = "elsewhere";
    ProcessSettings(settings, folder, true);
    EXPECT_FALSE(settings.EnableSound);
    EXPECT_EQ(settings.TexturesFolder, "elsewhere");
}

TEST_F(SettingsTest, AnErrorWhileReadingShowsTheDialogAndKeepsWhatWasRead)
{
    test_support::WriteFile(IniFile(), "[Application]\nFullscreen=1\n"
                                       "[Options]\nEnable Sound Effects=0\n");
    // The toggle throws before the Options section is applied, so sound keeps its default.
    ReadSettingsAtStart(settings, folder, host, [] { throw std::runtime_error("no screen"); });
    EXPECT_EQ(host.Log, std::vector<std::string>{
                            "error Settings error | The app settings could not be loaded."});
    EXPECT_TRUE(settings.EnableSound); // not reached
}

TEST_F(SettingsTest, AFolderWithALineBreakStaysOneValue)
{
    settings.TexturesFolder = "/tmp/a\n[Options]\nEnable Sound Effects=0";
    ProcessSettings(settings, folder, false);
    TSettings read;
    ProcessSettings(read, folder, true);
    EXPECT_TRUE(read.EnableSound);
    // Each line break is stored as a space, so the embedded section line does not become a key of
    // its own.
    EXPECT_EQ(read.TexturesFolder, "/tmp/a [Options] Enable Sound Effects=0");
}

TEST_F(SettingsTest, WritingIntoAMissingFolderRaises)
{
    // Writing does not create a missing folder and raises instead.
    EXPECT_ANY_THROW(ProcessSettings(settings, folder + "missing/", false));
}

} // namespace

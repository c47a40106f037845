/*
 * Tests the registry-backed theme queries of kfx and tav against a current-user store file that
 * each test starts fresh. Table rows set up a present, missing or unreadable key or value, then
 * compare accent colour and dark-theme answers. The rows run in order on one store. TearDown
 * requires that no query showed a message or an error box. A last test covers the platform version
 * and build checks under overrides.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "kfx/utilities.h"
#include "platform/sys/desktop_settings.h"
#include "platform/sys/registry.h"
#include "platform/ui/forms.h"
#include "tav/registry.h"
#include "tav/windows.h"
#include "tav/windows/theme_api.h"
#include "tests/support/test_env.h"

namespace {

const char* const Personalize = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
const char* const Dwm = "Software\\Microsoft\\Windows\\DWM";

// The store as a test leaves it: the key may be gone, the value missing or set.
void SetValue(const char* key, const char* name, std::optional<std::uint32_t> value,
              bool dropKey = false)
{
    platform::TRegistry registry(platform::KEY_ALL_ACCESS);
    registry.SetRootKey(platform::HKEY_CURRENT_USER);
    // With dropKey set, the whole key is removed, and name and value are ignored.
    if (dropKey) {
        registry.DeleteKey(key);
        return;
    }
    ASSERT_TRUE(registry.OpenKey(key, true));
    if (value)
        registry.WriteInteger(name, static_cast<int>(*value));
    else
        registry.DeleteValue(name);
}

// The file that holds the test's current-user hive under the test root.
std::filesystem::path UserStore()
{
    return test_support::TestRoot() / "state" / "registry" / "HKEY_CURRENT_USER.reg";
}

void BreakTheStore()
{
    // Overwrites the store with content that cannot be parsed as a registry file, so later reads
    // fail.
    test_support::WriteFile(UserStore(), "\x01\x02 this is no registry file [[[\n");
}

class ThemeQueriesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A table may end on a broken store, which stays refused; each test starts on a new one.
        std::filesystem::remove(UserStore());
        platform::ResetDesktopSettingsState();
        platform::SyncIfChanged(); // the first look mirrors; from here the test owns the values
        tav::SetRegistryMessageHook([this](const std::string& text) { messages.push_back(text); });
    }
    void TearDown() override
    {
        tav::SetRegistryMessageHook(nullptr);
        EXPECT_TRUE(messages.empty()) << "a theme query showed a message";
        EXPECT_EQ(platform::Application().ErrorBoxCount(), 0);
    }
    std::vector<std::string> messages;
};

} // namespace

// The alpha byte is ignored: 0xFF and 0xC4 give the same colour. A missing value, a missing key
// and an unreadable store all fall back to the same default pair. The broken store is the last
// row, since it stays refused for the rest of the test.
TEST_F(ThemeQueriesTest, AccentColourTable)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;
        platform::TColor plain;
        platform::TColor bright;
    };
    const Case cases[] = {
        {"alpha 0xFF", [] { SetValue(Dwm, "AccentColor", 0xFFD77800u); }, 0xD77800, 0xFFAA32},
        {"alpha 0xC4", [] { SetValue(Dwm, "AccentColor", 0xC4D77800u); }, 0xD77800, 0xFFAA32},
        {"value missing", [] { SetValue(Dwm, "AccentColor", std::nullopt); }, 0xD77800, 0xFFAA32},
        {"key missing", [] { SetValue(Dwm, "", std::nullopt, true); }, 0xD77800, 0xFFAA32},
        {"other colour", [] { SetValue(Dwm, "AccentColor", 0xFF422DE6u); }, 0x422DE6, 0x745FFF},
        {"unreadable store", BreakTheStore, 0xD77800, 0xFFAA32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        EXPECT_EQ(kfx::SystemAccentColor(false), c.plain);
        EXPECT_EQ(kfx::SystemAccentColor(true), c.bright);
    }
}

// AppsUseLightTheme of 1 means light and 0 means dark in both libraries, and 7 reads as dark in
// both. When the value or key is missing, or the store is unreadable, kfx answers light while tav
// answers dark.
TEST_F(ThemeQueriesTest, DarkThemeQueriesTable)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;
        bool fluentDark;  // kfx::SystemDarkTheme
        bool libraryDark; // tav::AppsUseDarkTheme
    };
    const Case cases[] = {
        {"light", [] { SetValue(Personalize, "AppsUseLightTheme", 1); }, false, false},
        {"other value", [] { SetValue(Personalize, "AppsUseLightTheme", 7); }, true, true},
        {"value missing", [] { SetValue(Personalize, "AppsUseLightTheme", std::nullopt); }, false,
         true},
        {"key missing", [] { SetValue(Personalize, "", std::nullopt, true); }, false, true},
        {"dark", [] { SetValue(Personalize, "AppsUseLightTheme", 0); }, true, true},
        {"unreadable store", BreakTheStore, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        EXPECT_EQ(kfx::SystemDarkTheme(), c.fluentDark);
        EXPECT_EQ(tav::AppsUseDarkTheme(), c.libraryDark);
    }
    EXPECT_FALSE(tav::HighContrastActive());
}

// Each row overrides the version and build, then checks dark-mode support and the theme API
// startup. Version 6.3 fails even at a high build, and 11.0 with build 1 supports dark mode but
// does not start the API.
TEST(ThemeApiTest, BuildTests)
{
    struct Case {
        float version;
        int build;
        bool darkModeSupported;
        bool startup;
    };
    const Case cases[] = {
        {10.0f, 19045, true, true},  {10.0f, 17763, true, true}, {10.0f, 17134, false, false},
        {6.3f, 19045, false, false}, {11.0f, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " build " << c.build);
        tav::OverrideWindowsVersionNumber(c.version);
        tav::OverrideWindowsBuildNumber(c.build);
        EXPECT_EQ(tav::DarkModeSupported(), c.darkModeSupported);
        EXPECT_EQ(tav::ThemeApiStartup(), c.startup);
    }
    tav::OverrideWindowsVersionNumber(10.0f);
    tav::OverrideWindowsBuildNumber(18362);
    EXPECT_TRUE(tav::BuildAtLeast(18362));
    EXPECT_FALSE(tav::BuildAtLeast(18363));
    // Clearing both overrides returns the build to the one the test environment reports.
    tav::OverrideWindowsVersionNumber(std::nullopt);
    tav::OverrideWindowsBuildNumber(std::nullopt);
    EXPECT_EQ(tav::WindowsBuildNumber(), 19045);
}

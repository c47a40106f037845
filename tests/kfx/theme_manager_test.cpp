/*
 * Tests FXThemeManager against a fake desktop settings INI file, named through
 * PLATFORM_DESKTOP_SETTINGS, with time kept on the fake clock. FluentForm counts the UpdateTheme
 * calls it receives; PlainForm counts colourisation broadcasts. Tick moves the clock one monitor
 * interval and pumps messages twice. Each test gets the manager through ThemeManager(), and
 * TearDown frees it before deleting the forms.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kfx/linker.h"
#include "kfx/theme_manager.h"
#include "platform/core/clock.h"
#include "platform/core/messages.h"
#include "platform/sys/desktop_settings.h"
#include "platform/ui/forms.h"
#include "tests/support/test_env.h"

using namespace kfx;
using platform::TColor;

namespace {

// A fluent form as far as the theme manager sees one: it counts its updates.
class FluentForm : public platform::TForm, public FXControl {
public:
    explicit FluentForm(platform::TComponent* owner) : platform::TForm(owner) {}
    bool IsContainer() override { return true; }
    // Records the call and its flag, then runs onUpdate, which lets a test act in the middle of
    // the manager's pass over the forms.
    void UpdateTheme(bool UpdateChildren) override
    {
        ++updates;
        lastChildren = UpdateChildren;
        if (onUpdate)
            onUpdate();
    }
    TColor Background() override { return 0; }

    int updates = 0;
    bool lastChildren = false;
    std::function<void()> onUpdate;
};

// A plain form that counts the colourisation-change broadcasts it receives.
class PlainForm : public platform::TForm {
public:
    explicit PlainForm(platform::TComponent* owner) : platform::TForm(owner) {}
    // Every message still goes on to the base Dispatch; only the colourisation change is counted.
    void Dispatch(platform::TMessage& message) override
    {
        if (message.Msg == platform::WM_DWMCOLORIZATIONCOLORCHANGED)
            ++colorizationMessages;
        platform::TForm::Dispatch(message);
    }
    int colorizationMessages = 0;
};

// The desktop is an INI fake the test rewrites; time is the fake clock.
class ThemeManagerTest : public testing::Test {
protected:
    // The INI file is written before the variable points at it. The desktop state is then reset so
    // the next read takes this file, and pending messages are drained.
    void SetUp() override
    {
        fake = test_support::TempDir() / "desktop.ini";
        SetDesktop(false);
        ::setenv("PLATFORM_DESKTOP_SETTINGS", fake.c_str(), 1);
        platform::ResetDesktopSettingsState();
        platform::Application().ProcessMessages();
    }
    // The manager is freed before the forms are deleted. Setting the variable to "none" detaches
    // later code from the temporary file.
    void TearDown() override
    {
        FreeThemeManager();
        delete fluentA;
        delete fluentB;
        delete plain;
        platform::Application().ProcessMessages();
        ::setenv("PLATFORM_DESKTOP_SETTINGS", "none", 1);
    }

    // Writes the two settings the manager reads: the colour scheme and the accent colour.
    void SetDesktop(bool dark, const char* accent = "#0078D7")
    {
        test_support::WriteFile(fake, std::string("ColorScheme=") + (dark ? "dark" : "light") +
                                          "\nAccentColor=" + accent + "\n");
    }
    void MakeForms()
    {
        fluentA = new FluentForm(platform::Application().Root());
        fluentB = new FluentForm(platform::Application().Root());
        plain = new PlainForm(platform::Application().Root());
    }
    // One poll of the manager's monitor.
    void Tick()
    {
        // 100 ms matches the monitor's interval, which the creation test checks.
        clock->AdvanceMs(100);
        platform::Application().ProcessMessages();
        platform::Application().ProcessMessages(); // what the tick posted
    }

    platform::FakeClockScope clock;
    std::filesystem::path fake;
    FluentForm* fluentA = nullptr;
    FluentForm* fluentB = nullptr;
    PlainForm* plain = nullptr;
};

} // namespace

// Hover and press move each channel of the accent by 0x19, clamped. 0xFFAA32 becomes 0xFFC34B for
// hover (AA + 19 = C3, 32 + 19 = 4B, FF stays) and 0xE69119 for press.
TEST_F(ThemeManagerTest, CreationTakesTheDesktopAndBuildsTheColourSets)
{
    SetDesktop(true, "#0078D7");
    FXThemeManager& tm = ThemeManager();
    EXPECT_TRUE(tm.DarkTheme());
    EXPECT_EQ(tm.DarkThemeMode(), FXDarkSetting::Auto);
    EXPECT_TRUE(tm.AutoAccentColor());
    EXPECT_EQ(tm.AccentColor(), 0xFFAA32); // 0xD77800 lightened by 50, clamped
    EXPECT_EQ(tm.SystemColor().BackGround(), 0x202020);
    EXPECT_EQ(tm.SystemColor().ForeGround(), 0xFFFFFF);
    EXPECT_EQ(tm.SystemColor().BackGroundInterior(), 0x2B2B2B);
    EXPECT_EQ(tm.SystemColor().Accent(), tm.AccentColor());
    EXPECT_EQ(tm.SystemColorSet().Accent(), tm.AccentColor());
    EXPECT_EQ(tm.SystemGrayControl().Accent(), tm.AccentColor());
    EXPECT_EQ(tm.SystemAccentInteractStates().None(), 0xFFAA32);
    EXPECT_EQ(tm.SystemAccentInteractStates().Hover(), 0xFFC34B);
    EXPECT_EQ(tm.SystemAccentInteractStates().Press(), 0xE69119);
    EXPECT_EQ(tm.SystemToolTip().LightBackGround(), 0xF3F3F3);
    EXPECT_EQ(tm.FormFont, "Segoe UI");
    EXPECT_EQ(tm.FormFontHeight, 22);
    EXPECT_EQ(tm.LargeFontHeight, -20);
    EXPECT_FALSE(tm.IconFont.empty());
    ASSERT_NE(tm.RegistryMonitor(), nullptr);
    EXPECT_EQ(tm.RegistryMonitor()->Interval(), 100u);
    EXPECT_EQ(tm.GetThemePrimaryColor(), 0x000000);
}

// A poll with nothing changed sends no update. Flipping the desktop to dark reaches each fluent
// form exactly once, with children included, and the plain form once by broadcast. Later polls
// send nothing until the desktop flips back, which gives the second update and the second
// broadcast.
TEST_F(ThemeManagerTest, DesktopFlipReachesEveryFluentFormOnceWithinOnePoll)
{
    MakeForms();
    FXThemeManager& tm = ThemeManager();
    ASSERT_FALSE(tm.DarkTheme());
    Tick();
    EXPECT_EQ(fluentA->updates, 0); // nothing changed, nothing sent

    SetDesktop(true);
    Tick();
    EXPECT_TRUE(tm.DarkTheme());
    EXPECT_EQ(tm.SystemColor().BackGround(), 0x202020);
    EXPECT_EQ(tm.SystemColor().ForeGround(), 0xFFFFFF);
    EXPECT_EQ(fluentA->updates, 1);
    EXPECT_TRUE(fluentA->lastChildren);
    EXPECT_EQ(fluentB->updates, 1);
    // The plain form is no fluent control; it hears the desktop's colourisation broadcast.
    EXPECT_EQ(plain->colorizationMessages, 1);

    Tick();
    Tick();
    EXPECT_EQ(fluentA->updates, 1);
    SetDesktop(false);
    Tick();
    EXPECT_FALSE(tm.DarkTheme());
    EXPECT_EQ(tm.SystemColor().BackGround(), 0xF3F3F3);
    EXPECT_EQ(fluentA->updates, 2);
    EXPECT_EQ(plain->colorizationMessages, 2);
}

// ForceDark applies at once with one update and ignores the desktop's flips. Returning to Auto
// keeps the theme until the next poll reads the light desktop. ForceLight while already light
// sends no update.
TEST_F(ThemeManagerTest, ForceDarkHoldsAndAutoRestoresAtTheNextPoll)
{
    MakeForms();
    FXThemeManager& tm = ThemeManager();
    tm.SetDarkThemeMode(FXDarkSetting::ForceDark);
    EXPECT_TRUE(tm.DarkTheme());
    EXPECT_EQ(fluentA->updates, 1);
    SetDesktop(true);
    Tick();
    SetDesktop(false);
    Tick();
    EXPECT_TRUE(tm.DarkTheme());
    EXPECT_EQ(fluentA->updates, 1);

    tm.SetDarkThemeMode(FXDarkSetting::Auto);
    EXPECT_TRUE(tm.DarkTheme()); // Auto asks nobody at once
    EXPECT_EQ(fluentA->updates, 1);
    Tick();
    EXPECT_FALSE(tm.DarkTheme());
    EXPECT_EQ(fluentA->updates, 2);

    tm.SetDarkThemeMode(FXDarkSetting::ForceLight); // already light: no update
    EXPECT_EQ(fluentA->updates, 2);
}

// fluentA's update deletes fluentB and pumps messages, so the pass must skip the freed form.
// Setting fluentB to null keeps TearDown from deleting it again.
TEST_F(ThemeManagerTest, FormClosedDuringTheUpdateIsSkipped)
{
    MakeForms();
    FXThemeManager& tm = ThemeManager();
    fluentA->onUpdate = [this] {
        delete fluentB;
        fluentB = nullptr;
        platform::Application().ProcessMessages();
    };
    tm.SetDarkTheme(true);
    EXPECT_EQ(fluentA->updates, 1);
    EXPECT_EQ(fluentB, nullptr);
}

// Setting an accent by hand turns automatic accent off; its hover is 0x123456 plus 0x19 per
// channel, giving 0x2B4D6F. Turning automatic accent back on reads the desktop's new accent, and
// the update resets FormFont.
TEST_F(ThemeManagerTest, AccentColourAndFontsFollowTheirRules)
{
    FXThemeManager& tm = ThemeManager();
    tm.SetAccentColor(0x123456);
    EXPECT_FALSE(tm.AutoAccentColor());
    EXPECT_EQ(tm.SystemColor().Accent(), 0x123456);
    EXPECT_EQ(tm.SystemAccentInteractStates().Hover(), 0x2B4D6F);

    SetDesktop(false, "#E62D42");
    tm.FormFont = "Comic";
    tm.SetAutoAccentColor(true);
    EXPECT_EQ(tm.AccentColor(), 0x745FFF); // 0x422DE6 + 50, clamped
    EXPECT_EQ(tm.FormFont, "Segoe UI");    // every update resets the fonts
}

// A measured update does nothing until a full 1000 ms have passed since the last update. At 999 ms
// nothing happens, at 1000 ms it updates, and an immediate repeat does nothing.
TEST_F(ThemeManagerTest, MeasuredUpdateWaitsForAWholeSecond)
{
    MakeForms();
    FXThemeManager& tm = ThemeManager();
    tm.SetDarkTheme(true);
    ASSERT_EQ(fluentA->updates, 1);
    clock->AdvanceMs(999);
    tm.MeasuredUpdateSettings();
    EXPECT_EQ(fluentA->updates, 1);
    clock->AdvanceMs(1);
    tm.MeasuredUpdateSettings();
    EXPECT_EQ(fluentA->updates, 2);
    tm.MeasuredUpdateSettings();
    EXPECT_EQ(fluentA->updates, 2);
}

// The theme is dark here, so ThemeColorFromSets reads the dark entries. Indices 0 to 3 give
// accent, foreground, background and interior, index 3 being the 0x111111 just set. An index of 4,
// or a plain FXColorSets asked for index 3, gives 0.
TEST_F(ThemeManagerTest, LoadColorSetAndThemeColorFromSets)
{
    FXThemeManager& tm = ThemeManager();
    tm.SetDarkTheme(true);
    FXColorSet resolved;
    tm.LoadColorSet(resolved);
    EXPECT_EQ(resolved.BackGround(), 0x202020);
    EXPECT_EQ(resolved.Accent(), tm.AccentColor());
    FXCompleteColorSets custom;
    custom.SetDarkBackGroundInterior(0x111111);
    EXPECT_EQ(ThemeColorFromSets(custom, 0), 0xD47800);
    EXPECT_EQ(ThemeColorFromSets(custom, 1), 0xFFFFFF);
    EXPECT_EQ(ThemeColorFromSets(custom, 2), 0x202020);
    EXPECT_EQ(ThemeColorFromSets(custom, 3), 0x111111);
    EXPECT_EQ(ThemeColorFromSets(FXColorSets(), 3), 0);
    EXPECT_EQ(ThemeColorFromSets(custom, 4), 0);
}

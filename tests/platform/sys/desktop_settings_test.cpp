/*
 * Tests how ReadDesktopSettings gathers the dark, accent, high-contrast and wallpaper answers from
 * several desktop sources, and how SyncIfChanged mirrors them into the registry and notifies a
 * listener. The fixture first silences sources through the environment and an empty data folder,
 * and then each case enables exactly one. ResetDesktopSettingsState runs on both sides so cached
 * answers never carry over between cases. Accents are compared as 0x00BBGGRR words: kdeglobals
 * 61,174,233 becomes 0xE9AE3D, #3584E4 becomes 0xE48435, and 0xD77800 is expected whenever no
 * source gives an accent.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/sys/desktop_settings.h"
#include "platform/sys/registry.h"
#include "tests/support/test_env.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The config folder under the test home, where the kdeglobals, GTK and GLib files of each case are
// written.
fs::path Config() { return test_support::HomeDir() / ".config"; }

// Every source but the one a case sets up is silent: no bus, no schemas, no files.
class DesktopSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ::unsetenv("PLATFORM_DESKTOP_SETTINGS");
        ::unsetenv("GTK_THEME");
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv("XDG_RUNTIME_DIR", test_support::TempDir().c_str(), 1);
        // An empty XDG_DATA_DIRS folder means GSettings finds no schemas, and the keyfile backend
        // keeps it off any dconf store.
        const fs::path noSchemas = test_support::TestRoot() / "no-data-dirs";
        fs::create_directories(noSchemas);
        ::setenv("XDG_DATA_DIRS", noSchemas.c_str(), 1);
        ::unsetenv("GSETTINGS_SCHEMA_DIR");
        ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
        ResetDesktopSettingsState();
    }
    void TearDown() override
    {
        // Removes the files the cases write, then sets PLATFORM_DESKTOP_SETTINGS to none so
        // whatever runs after the fixture reads no desktop at all.
        fs::remove_all(Config() / "kdeglobals");
        fs::remove_all(Config() / "gtk-3.0");
        ::setenv("PLATFORM_DESKTOP_SETTINGS", "none", 1);
        ::unsetenv("GTK_THEME");
        ResetDesktopSettingsState();
    }
};

// One table row: a label for the trace, the setup that enables one source, and the settings
// expected from it.
struct SourceCase {
    const char* name;
    std::function<void()> setUp;
    DesktopSettings expected;
};

// Fields are brace-initialised in declaration order, with the wallpaper and style defaulting to
// empty.
DesktopSettings Settings(bool dark, std::uint32_t accent, bool contrast = false,
                         std::string wallpaper = "", std::string style = "")
{
    return {dark, accent, contrast, std::move(wallpaper), std::move(style)};
}

void Write(const fs::path& path, const std::string& text) { test_support::WriteFile(path, text); }

} // namespace

TEST_F(DesktopSettingsTest, EachFieldComesFromTheFirstSourceThatAnswers)
{
    const fs::path fake = test_support::TempDir() / "desktop.ini";
    // The window background 32,35,38 is dark, and the accent 61,174,233 is expected as 0xE9AE3D.
    const std::string kdeDark = "[General]\nAccentColor=61,174,233\n\n[Colors:Window]\n"
                                "BackgroundNormal=32,35,38\n";
    const SourceCase cases[] = {
        {"nothing answers", [] {}, Settings(false, 0xD77800)},
        {"none silences every desktop",
         [&] {
             Write(Config() / "kdeglobals", kdeDark);
             ::setenv("GTK_THEME", "Adwaita:dark", 1);
             ::setenv("PLATFORM_DESKTOP_SETTINGS", "none", 1);
         },
         Settings(false, 0xD77800)},
        {"INI fake",
         [&] {
             Write(fake, "[Desktop]\nColorScheme=prefer-dark\nAccentColor=#3584E4\n"
                         "HighContrast=1\nWallpaper=/pictures/hills.png\n");
             ::setenv("PLATFORM_DESKTOP_SETTINGS", fake.c_str(), 1);
         },
         Settings(true, 0xE48435, true, "/pictures/hills.png")},
        {"INI fake alone: other desktops stay out",
         [&] {
             // #zz0000 is not hex, so the accent falls back; kdeglobals' dark theme is not used,
             // because once a fake file is named it is the only source.
             Write(fake, "AccentColor=#zz0000\nColorScheme=light\n");
             Write(Config() / "kdeglobals", kdeDark);
             ::setenv("PLATFORM_DESKTOP_SETTINGS", fake.c_str(), 1);
         },
         Settings(false, 0xD77800)},
        {"missing INI fake",
         [&] { ::setenv("PLATFORM_DESKTOP_SETTINGS", (fake.string() + ".gone").c_str(), 1); },
         Settings(false, 0xD77800)},
        {"kdeglobals: dark window background, accent",
         [&] { Write(Config() / "kdeglobals", kdeDark); }, Settings(true, 0xE9AE3D)},
        {"kdeglobals: light window background wins over GTK_THEME",
         [&] {
             // kdeglobals is consulted before GTK_THEME, so its light window background gives Dark
             // false despite GTK_THEME asking for dark.
             Write(Config() / "kdeglobals", "[Colors:Window]\nBackgroundNormal=239,240,241\n");
             ::setenv("GTK_THEME", "Adwaita:dark", 1);
         },
         Settings(false, 0xD77800)},
        {"GTK_THEME dark", [] { ::setenv("GTK_THEME", "Adwaita:dark", 1); },
         Settings(true, 0xD77800)},
        {"GTK_THEME high contrast", [] { ::setenv("GTK_THEME", "HighContrast", 1); },
         Settings(false, 0xD77800, true)},
        {"settings.ini prefers dark",
         [&] {
             Write(Config() / "gtk-3.0/settings.ini",
                   "[Settings]\ngtk-application-prefer-dark-theme=true\n");
         },
         Settings(true, 0xD77800)},
        {"settings.ini dark theme name",
         [&] { Write(Config() / "gtk-3.0/settings.ini", "[Settings]\ngtk-theme-name=Arc-Dark\n"); },
         Settings(true, 0xD77800)},
        {"GSettings keyfile without installed schemas is skipped",
         [&] {
             // With no schemas installed the keyfile is never read, so its prefer-dark has no
             // effect.
             Write(Config() / "glib-2.0/settings/keyfile",
                   "[org/gnome/desktop/interface]\ncolor-scheme='prefer-dark'\n");
         },
         Settings(false, 0xD77800)},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown and then SetUp clear the environment, files and cached state between rows,
        // because TEST_F wraps the whole loop only once.
        TearDown();
        SetUp();
        c.setUp();
        const DesktopSettings got = ReadDesktopSettings();
        EXPECT_EQ(got.Dark, c.expected.Dark);
        EXPECT_EQ(got.Accent, c.expected.Accent);
        EXPECT_EQ(got.HighContrast, c.expected.HighContrast);
        EXPECT_EQ(got.Wallpaper, c.expected.Wallpaper);
    }
}

// GSettings through the keyfile backend in the test's own config folder, with the installed
// GNOME schemas.
TEST_F(DesktopSettingsTest, GSettingsKeyfileAnswersDarkContrastAndWallpaper)
{
    ::setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
    // Reading the keyfile needs the installed interface schema, so the test is skipped without it.
    if (!fs::exists("/usr/share/glib-2.0/schemas/org.gnome.desktop.interface.gschema.xml"))
        GTEST_SKIP() << "gsettings-desktop-schemas is not installed (scripts/bootstrap.sh)";
    Write(Config() / "glib-2.0/settings/keyfile",
          "[org/gnome/desktop/interface]\ncolor-scheme='prefer-dark'\n\n"
          "[org/gnome/desktop/a11y/interface]\nhigh-contrast=true\n\n"
          "[org/gnome/desktop/background]\n"
          "picture-uri='file:///usr/share/backgrounds/day.png'\n"
          "picture-uri-dark='file:///usr/share/backgrounds/night%20sky.png'\n"
          "picture-options='zoom'\n");
    // kdeglobals supplies only an accent, and 200,100,50 becomes 0x3264C8.
    Write(Config() / "kdeglobals", "[General]\nAccentColor=200,100,50\n");
    const DesktopSettings got = ReadDesktopSettings();
    EXPECT_TRUE(got.Dark);
    EXPECT_TRUE(got.HighContrast);
    EXPECT_EQ(got.Wallpaper, "/usr/share/backgrounds/night sky.png");
    EXPECT_EQ(got.WallpaperStyle, "zoom");
    // This GNOME has no accent colour key: the next source answers.
    EXPECT_EQ(got.Accent, 0x3264C8u);
}

// The registry mirror: written once per change of the desktop, never without one.
TEST_F(DesktopSettingsTest, MirrorWritesOncePerChangeAndTellsTheListener)
{
    const fs::path fake = test_support::TempDir() / "desktop.ini";
    // #0078D7 in 0x00BBGGRR form is 0xD77800, which matches the store's seeded accent, so the
    // first sync has nothing to write.
    Write(fake, "ColorScheme=light\nAccentColor=#0078D7\n");
    ::setenv("PLATFORM_DESKTOP_SETTINGS", fake.c_str(), 1);
    int heard = 0;
    SetDesktopChangeListener([&] { ++heard; });

    auto readValue = [](const char* key, const char* name) {
        // Opens the key read-only and returns the value unsigned, so DWM's 0xFF top byte compares
        // correctly.
        TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_CURRENT_USER);
        EXPECT_TRUE(registry.OpenKeyReadOnly(key));
        return static_cast<std::uint32_t>(registry.ReadInteger(name));
    };
    const char* personalize = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    const char* dwm = "Software\\Microsoft\\Windows\\DWM";

    EXPECT_FALSE(SyncIfChanged()); // the first look: the seeded store already agrees
    EXPECT_EQ(DesktopMirrorWrites(), 0);
    EXPECT_EQ(readValue(personalize, "AppsUseLightTheme"), 1u);
    // The DWM accent carries 0xFF above the 0x00BBGGRR value.
    EXPECT_EQ(readValue(dwm, "AccentColor"), 0xFFD77800u);

    Write(fake, "ColorScheme=dark\nAccentColor=#0078D7\n");
    EXPECT_TRUE(SyncIfChanged());
    EXPECT_EQ(DesktopMirrorWrites(), 1);
    EXPECT_EQ(readValue(personalize, "AppsUseLightTheme"), 0u);
    EXPECT_EQ(heard, 1);

    // Nothing changed, or the file was rewritten with the same answer: no write, no news.
    EXPECT_FALSE(SyncIfChanged());
    // prefer-dark and a lower-case accent parse to the same settings as before, so the comparison
    // is made on the parsed answer rather than the file text.
    Write(fake, "ColorScheme=prefer-dark\nAccentColor=#0078d7\n");
    EXPECT_FALSE(SyncIfChanged());
    EXPECT_EQ(DesktopMirrorWrites(), 1);
    EXPECT_EQ(heard, 1);

    // A value someone else wrote stays until the desktop changes again.
    {
        TRegistry registry(KEY_ALL_ACCESS);
        registry.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(personalize, false));
        registry.WriteInteger("AppsUseLightTheme", 1);
    }
    // SyncIfChanged compares the desktop with its own last answer, not with the store, so the
    // outside value survives.
    EXPECT_FALSE(SyncIfChanged());
    EXPECT_EQ(readValue(personalize, "AppsUseLightTheme"), 1u);

    Write(fake, "ColorScheme=dark\nAccentColor=#E62D42\n");
    EXPECT_TRUE(SyncIfChanged());
    EXPECT_EQ(readValue(dwm, "AccentColor"), 0xFF422DE6u);
    EXPECT_EQ(readValue(personalize, "AppsUseLightTheme"), 0u);
    // The count rising from 1 to 3 means this sync wrote two values: the new accent and the dark
    // flag restored over the outside write.
    EXPECT_EQ(DesktopMirrorWrites(), 3);
    EXPECT_EQ(heard, 2);
    // Cleared because the listener captures the local heard by reference.
    SetDesktopChangeListener(nullptr);
}

// A store that cannot be read or written costs the mirror nothing but its writes.
TEST_F(DesktopSettingsTest, UnwritableStoreIsNoFailure)
{
    const fs::path fake = test_support::TempDir() / "desktop.ini";
    Write(fake, "ColorScheme=dark\n");
    ::setenv("PLATFORM_DESKTOP_SETTINGS", fake.c_str(), 1);
    const fs::path state = test_support::TestRoot() / "state";
    fs::create_directories(state);
    // A plain file sitting where the registry folder is expected leaves the store unusable.
    Write(state / "registry", "a file where the registry folder should be");
    EXPECT_NO_THROW(SyncIfChanged());
    // Reading the desktop still works; only the mirror's writes are lost.
    EXPECT_TRUE(CurrentDesktopSettings().Dark);
    EXPECT_EQ(DesktopMirrorWrites(), 0);
}

/*
 * Runs a theme watcher program inside a private D-Bus session and flips the GNOME colour-scheme
 * key with gsettings once the watcher has reported its start. It then checks the watcher's output
 * for the light start, the dark theme update and the colourisation message. OnPath and
 * DconfBackendInstalled only decide whether the machine can run the test at all.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/spawn.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Splits PATH on ':' and tests each directory for the program; an unset PATH gives false, and an
// empty entry joins to a bare relative name, so it tests the current directory.
bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        if (fs::exists(fs::path(rest.substr(0, colon)) / program))
            return true;
        // With no colon left, the last entry has just been tested, so rest empties and the loop
        // ends.
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

bool DconfBackendInstalled()
{
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/gio/modules",
                            "/usr/lib/aarch64-linux-gnu/gio/modules", "/usr/lib/gio/modules"})
        if (fs::exists(fs::path(dir) / "libdconfsettings.so"))
            return true;
    return false;
}

} // namespace

// The whole chain on a real (private) session bus: gsettings flips the desktop to dark, the
// settings service notices, the theme manager's poll updates the fluent form and the
// colourisation broadcast reaches it.
TEST(DesktopThemeSession, GsettingsFlipReachesAFluentForm)
{
    // A missing tool or schema skips the test rather than failing it.
    if (!OnPath("dbus-run-session") || !OnPath("gsettings") || !DconfBackendInstalled() ||
        !fs::exists("/usr/share/glib-2.0/schemas/org.gnome.desktop.interface.gschema.xml"))
        GTEST_SKIP() << "needs dbus, gsettings, dconf and the GNOME schemas (scripts/bootstrap.sh)";
    const fs::path watch = test_support::BinaryDir() / "theme_watch";
    ASSERT_TRUE(fs::exists(watch));
    const fs::path out = test_support::TempDir() / "watch.txt";
    // The watcher is $0 and its output file $1: nothing of them is read as shell text.
    const std::string script =
        "\"$0\" --seconds 30 --until-change >\"$1\" 2>&1 & "
        "i=0; until grep -q '^start' \"$1\" 2>/dev/null || [ $i -ge 300 ]; do "
        "sleep 0.1; i=$((i+1)); done; "
        "gsettings set org.gnome.desktop.interface color-scheme prefer-dark; wait $!";
    // The script starts the watcher in the background, polls up to 300 times at 0.1 s for a line
    // beginning with start, then sets the key and waits for the watcher to exit.
    const int rc = test_support::Run(
        {"dbus-run-session", "--", "sh", "-c", script, watch.string(), out.string()},
        {"PLATFORM_DESKTOP_SETTINGS=", "GSETTINGS_BACKEND=dconf",
         "XDG_RUNTIME_DIR=" + test_support::TempDir().string(),
         "XDG_DATA_DIRS=/usr/local/share:/usr/share"},
        (test_support::TempDir() / "session.txt").string());
    // Read before the checks so each failure message carries the watcher's output.
    const std::string lines = test_support::ReadFile(out);
    EXPECT_EQ(rc, 0) << test_support::ReadFile(test_support::TempDir() / "session.txt");
    EXPECT_NE(lines.find("start: light"), std::string::npos) << lines;
    EXPECT_NE(lines.find("UpdateTheme: dark, background 202020"), std::string::npos) << lines;
    EXPECT_NE(lines.find("WM_DWMCOLORIZATIONCOLORCHANGED"), std::string::npos) << lines;
}

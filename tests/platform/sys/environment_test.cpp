/*
 * Checks that GetEnvironmentVariable and FindEnvironmentVariable match Windows variable names in
 * any case. When such a variable is unset, its value is derived from the test home, temporary and
 * state folders, and a variable that is really set wins. Each test sets or unsets the variables it
 * relies on, because the process environment is shared.
 */
#include "platform/sys/environment.h"
#include "tests/support/test_env.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(Environment, DerivesWindowsNamesInAnyCase)
{
    const std::string home = test_support::HomeDir().string();
    const std::string state = test_support::TestRoot().string() + "/state";
    ::unsetenv("USERPROFILE");
    ::unsetenv("APPDATA");
    ::unsetenv("TEMP");
    ::setenv("USER", "ann", 1);
    // Each name, in varied case, is paired with the value expected once USERPROFILE, APPDATA and
    // TEMP are unset and USER is ann. Unknown names, the empty name and a name holding '=' give
    // empty text.
    const struct {
        const char* name;
        std::string value;
    } cases[] = {
        {"USERPROFILE", home},
        {"userprofile", home},
        {"APPDATA", home + "/.config"},
        {"AppData", home + "/.config"},
        {"LOCALAPPDATA", home + "/.local/share"},
        {"TEMP", test_support::TempDir().string()},
        {"tmp", test_support::TempDir().string()},
        {"SYSTEMROOT", "/"},
        {"SystemDrive", "/"},
        {"PROGRAMDATA", state + "/ProgramData"},
        {"USERNAME", "ann"},
        {"NO_SUCH_VARIABLE_HERE", ""},
        {"", ""},
        {"A=B", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetEnvironmentVariable(c.name), c.value) << c.name;
    // An unknown name gives empty text from GetEnvironmentVariable but no value at all from
    // FindEnvironmentVariable, which is how an unset variable is told from one set to empty.
    EXPECT_FALSE(FindEnvironmentVariable("NO_SUCH_VARIABLE_HERE").has_value());
}

TEST(Environment, DefaultsWhenXdgIsUnset)
{
    const std::string home = test_support::HomeDir().string();
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("TMPDIR");
    ::unsetenv("PLATFORM_STATE_ROOT");
    EXPECT_EQ(GetEnvironmentVariable("APPDATA"), home + "/.config");
    EXPECT_EQ(GetEnvironmentVariable("LOCALAPPDATA"), home + "/.local/share");
    // With TMPDIR unset, TEMP falls back to /tmp instead of the test's temporary folder.
    EXPECT_EQ(GetEnvironmentVariable("TEMP"), "/tmp");
    EXPECT_EQ(GetEnvironmentVariable("PROGRAMDATA"), "/var/lib/tavrin/ProgramData");
}

TEST(Environment, SetVariableWinsOverDerivedOne)
{
    ::setenv("APPDATA", "/srv/appdata", 1);
    EXPECT_EQ(GetEnvironmentVariable("appdata"), "/srv/appdata");
    ::setenv("MixedCase", "exact", 1);
    ::setenv("MIXEDCASE", "upper", 1);
    // An exact-case match is taken before a case-insensitive one: with both spellings set, each
    // name returns its own value.
    EXPECT_EQ(GetEnvironmentVariable("MixedCase"), "exact");
    EXPECT_EQ(GetEnvironmentVariable("MIXEDCASE"), "upper");
    ::setenv("EMPTY_ONE", "", 1);
    // A variable set to empty text still counts as present.
    ASSERT_TRUE(FindEnvironmentVariable("empty_one").has_value());
    EXPECT_EQ(*FindEnvironmentVariable("empty_one"), "");
}

} // namespace

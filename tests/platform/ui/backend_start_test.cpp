#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/backend.h"

using namespace platform::backend;

namespace {

// Each case runs in a fresh process: the backend is opened once per program.
class BackendStartTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// What Current() raises, or "opened <name> <width>x<height>".
std::string Open()
{
    try {
        Backend& b = Current();
        const platform::TRect screen = b.ScreenRect();
        return std::string("opened ") + b.Name() + " " + std::to_string(screen.Width()) + "x" +
               std::to_string(screen.Height());
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace

// An early start without a display changes nothing for the program: Current() raises the
// same one-line error it raises without one, and asking again tries again.
TEST_F(BackendStartTest, WithoutADisplayTheEarlyStartRaisesTheUsualErrorAtCurrent)
{
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("PLATFORM_UI_BACKEND", "sdl", 1);
            const std::string plain = Open();
            StartEarly();
            const std::string early = Open();
            const std::string again = Open();
            std::fprintf(stderr, "[%s]\n[%s]\n[%s]\n", plain.c_str(), early.c_str(), again.c_str());
            std::exit(plain == early && early == again && !Started() ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "\\[No display: DISPLAY is not set");
}

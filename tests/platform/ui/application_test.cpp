#include <gtest/gtest.h>

#include "platform/ui/backends/headless/headless_backend.h"
#include "platform/ui/forms.h"

using namespace platform;

// A program that ended while it started (its main form gave up in OnCreate, as the game does
// after its second texture error) must not flash its window before it exits.
TEST(ApplicationRun, ATerminatedApplicationNeverShowsItsMainForm)
{
    TForm* form = nullptr;
    Application().CreateForm(form);
    Application().Terminate();
    Application().Run();
    EXPECT_FALSE(form->WindowVisible());
    if (auto* headless = backend::Headless()) {
        for (auto* window : headless->Windows())
            EXPECT_FALSE(window->Visible());
    }
}

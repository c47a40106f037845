/*
 * Tests LoadSaveFormPosition, which with a true third argument reads a form's bounds and window
 * state from the Positions section of an INI file and with false writes them; the fourth argument
 * marks a save made while the form is closing. The fixture fixes a 1920 x 1080 headless screen and
 * deletes the INI file before each case. It also records every form made by NewForm so that
 * TearDown can free it. Load tests write the file first and call the function, and many then Show
 * and Serve before checking state, so the window system has handled the change. Stored reads a
 * saved integer back through a fresh TIniFile.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/ini_file.h"
#include "platform/ui/backends/headless/headless_backend.h"
#include "platform/ui/forms.h"
#include "tav/sysutils.h"
#include "tests/support/test_env.h"

using namespace platform;
using tav::LoadSaveFormPosition;

namespace {

class FormPositionFixture : public testing::Test {
protected:
    void SetUp() override
    {
        backend::Current();
        // A fixed screen size gives the centring and off-screen cases known numbers; a test may
        // change it, as the first one does.
        backend::Headless()->SetScreenSize(1920, 1080);
        path = (test_support::TempDir() / "form-positions.ini").string();
        std::filesystem::remove(path); // when the cases share one process
    }
    void TearDown() override
    {
        // Every form made by NewForm is freed here, and the message queue is then drained so
        // nothing from this case is still pending in the next.
        for (TForm* f : forms)
            delete f;
        Application().ProcessMessages();
    }
    TForm* NewForm(int width = 400, int height = 300)
    {
        auto* form = new TForm(Application().Root());
        // The starting bounds (10, 20) differ from every stored place, so a test can tell the
        // window's own values from loaded ones.
        form->SetBounds(10, 20, width, height);
        forms.push_back(form);
        return form;
    }
    void Serve() { Application().ProcessMessages(); }
    // -999 is the default so that a key that was never written shows up as a distinct value in a
    // failed expectation.
    int Stored(const char* key) { return TIniFile(path).ReadInteger("Positions", key, -999); }
    void WriteFile(const std::string& text) { test_support::WriteFile(path, text); }

    std::string path;
    std::vector<TForm*> forms;
};

} // namespace

TEST_F(FormPositionFixture, WithoutAFileTheWindowIsCentredOnThePrimaryScreen)
{
    // Odd sizes make the halving inexact, which checks that the rounding goes toward zero.
    backend::Headless()->SetScreenSize(1921, 1081);
    TForm* form = NewForm(400, 301);
    // Maximised before loading, to show that a load without a file also puts the window back to
    // normal.
    form->SetWindowState(wsMaximized);
    LoadSaveFormPosition(*form, path, true, false);
    // (1921 - 400) / 2 and (1081 - 301) / 2, rounding toward zero.
    EXPECT_EQ(form->BoundsRect(), Bounds(760, 390, 400, 301));
    EXPECT_EQ(form->WindowState(), wsNormal);
    // Reading creates no file.
    EXPECT_TRUE(test_support::ReadFile(path).empty());
}

TEST_F(FormPositionFixture, StoredStateAndBoundsAreRead)
{
    struct Case {
        const char* state;
        TWindowState expected;
    };
    // Minimised opens normal; a number that is no state opens normal too.
    const Case cases[] = {{"0", wsNormal}, {"1", wsNormal}, {"2", wsMaximized}, {"7", wsNormal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        WriteFile(std::string("[Positions]\r\nLeft=120\r\nTop=80\r\nWidth=640\r\nHeight=480\r\n"
                              "State=") +
                  c.state + "\r\n");
        // A new form for each case; the fixture frees them all at the end.
        TForm* form = NewForm();
        LoadSaveFormPosition(*form, path, true, false);
        // The loaded state is checked only after the window is shown and messages are served.
        form->Show();
        Serve();
        EXPECT_EQ(form->WindowState(), c.expected);
        EXPECT_EQ(form->NormalBounds(), Bounds(120, 80, 640, 480));
    }
}

TEST_F(FormPositionFixture, MissingOrBrokenValuesKeepTheWindowsOwn)
{
    // Left cannot be parsed and Top, Height and State are absent, so only Width (500) is applied;
    // the window keeps (10, 20), height 300 and normal state.
    WriteFile("[Positions]\r\nLeft=abc\r\nWidth=500\r\n");
    TForm* form = NewForm(400, 300);
    LoadSaveFormPosition(*form, path, true, false);
    EXPECT_EQ(form->BoundsRect(), Bounds(10, 20, 500, 300));
    EXPECT_EQ(form->WindowState(), wsNormal);
}

TEST_F(FormPositionFixture, SavedMaximisedKeepsTheNormalBounds)
{
    TForm* form = NewForm();
    form->SetBounds(100, 50, 400, 300);
    form->Show();
    form->SetWindowState(wsMaximized);
    Serve();
    ASSERT_EQ(form->BoundsRect(), Bounds(0, 0, 1920, 1080)); // the window system filled the screen

    // Closing: stored maximised with the bounds it had before.
    LoadSaveFormPosition(*form, path, false, true);
    EXPECT_EQ(Stored("State"), 2);
    EXPECT_EQ(Stored("Left"), 100);
    EXPECT_EQ(Stored("Top"), 50);
    EXPECT_EQ(Stored("Width"), 400);
    EXPECT_EQ(Stored("Height"), 300);

    // Next run: opens maximised, and restoring gives those bounds back.
    TForm* next = NewForm();
    LoadSaveFormPosition(*next, path, true, false);
    next->Show();
    Serve();
    EXPECT_EQ(next->WindowState(), wsMaximized);
    // Opened maximised, the window fills the screen; the stored bounds only return once it is
    // restored below.
    EXPECT_EQ(next->BoundsRect(), Bounds(0, 0, 1920, 1080));
    next->SetWindowState(wsNormal);
    Serve();
    EXPECT_EQ(next->WindowState(), wsNormal);
    EXPECT_EQ(next->BoundsRect(), Bounds(100, 50, 400, 300));
}

TEST_F(FormPositionFixture, SavingWithoutClosingPutsTheStateBack)
{
    TForm* form = NewForm();
    form->SetBounds(100, 50, 400, 300);
    form->Show();
    form->SetWindowState(wsMaximized);
    Serve();
    // A save that is not closing writes the normal bounds, then puts the window back in its
    // maximised state, which the Serve after it lets the window system apply.
    LoadSaveFormPosition(*form, path, false, false);
    Serve();
    EXPECT_EQ(Stored("Left"), 100);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    EXPECT_EQ(form->BoundsRect(), Bounds(0, 0, 1920, 1080));
}

TEST_F(FormPositionFixture, MinimisedSaveKeepsStateAndAlphaSettings)
{
    TForm* form = NewForm();
    form->SetBounds(100, 50, 400, 300);
    form->SetAlphaBlend(false);
    form->SetAlphaBlendValue(200);
    form->Show();
    form->SetWindowState(wsMinimized);
    Serve();

    LoadSaveFormPosition(*form, path, false, false);
    Serve();
    EXPECT_EQ(Stored("State"), 1);
    EXPECT_EQ(Stored("Left"), 100);
    EXPECT_EQ(Stored("Height"), 300);
    EXPECT_EQ(form->WindowState(), wsMinimized);
    EXPECT_FALSE(form->AlphaBlend());
    EXPECT_EQ(form->AlphaBlendValue(), 200);
    // While minimised, the backend window stays fully opaque after the save, in line with
    // AlphaBlend being off.
    EXPECT_EQ(backend::Headless()->Find(form->Window()->Id())->Opacity(), 255);

    // Closing leaves it normal and invisible: nobody sees the last state change.
    LoadSaveFormPosition(*form, path, false, true);
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_TRUE(form->AlphaBlend());
    EXPECT_EQ(form->AlphaBlendValue(), 0);
}

TEST_F(FormPositionFixture, WritesTheDocumentedLayout)
{
    TForm* form = NewForm();
    // A negative Left is written as it is; the file holds State, Left, Top, Width and Height in
    // that order, each line ending in CRLF.
    form->SetBounds(-5, 7, 401, 302);
    LoadSaveFormPosition(*form, path, false, true);
    EXPECT_EQ(test_support::ReadFile(path),
              "[Positions]\r\nState=0\r\nLeft=-5\r\nTop=7\r\nWidth=401\r\nHeight=302\r\n");
}

// A place stored on a monitor that is gone (or under another display scale) opens the window
// centred on the primary screen; a window still reachable on some monitor stays where it was.
TEST_F(FormPositionFixture, AStoredPlaceOffEveryMonitorComesBackOnScreen)
{
    struct Case {
        int left, top;
        TPoint expected;
    };
    // The screen is 1920 x 1080, the window 640 x 480: centred is (640, 300).
    const Case cases[] = {
        {120, 80, {120, 80}},       {5000, 3000, {640, 300}}, {-2000, 10, {640, 300}},
        {1888, 1048, {1888, 1048}}, // 32 x 32 pixels still on the screen
        {1889, 100, {640, 300}},    // 31 pixels wide is not enough
        {-608, -448, {-608, -448}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        // No State key is written, so only the place decides the outcome. For (1888, 1048), 1920 -
        // 1888 = 32 columns and 1080 - 1048 = 32 rows stay visible. For (-608, -448), -608 + 640 =
        // 32 and -448 + 480 = 32.
        WriteFile("[Positions]\r\nLeft=" + std::to_string(c.left) +
                  "\r\nTop=" + std::to_string(c.top) + "\r\nWidth=640\r\nHeight=480\r\n");
        TForm* form = NewForm();
        LoadSaveFormPosition(*form, path, true, false);
        EXPECT_EQ(form->BoundsRect(), Bounds(c.expected.X, c.expected.Y, 640, 480));
    }
}

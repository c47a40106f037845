// The real wizard window on the headless backend: its form file, the texts it fills in, and a
// whole uninstall clicked through like a user, with the real steps on an installed application.

#include "uninstaller/install_report.h"
#include "uninstaller/main_unit.h"
#include "uninstaller/uninstall_steps.h"
#include "uninstaller/uninstaller_form.h"

#include "kfx/button.h"
#include "kfx/dialogs.h"
#include "kfx/panel.h"
#include "platform/ui/display_scale.h"
#include "platform/ui/keys.h"

#include "tests/support/scaled_frame.h"
#include "tests/support/ui_driver.h"
#include "tests/support/xvfb.h"
#include "tests/uninstaller/fixture.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace uninstall_test {
namespace {

using uninstaller::State;
using uninstaller::TUninstaller;

class UninstallerFormTest : public testing::Test {
protected:
    // Deleting a null pointer does nothing, so this is harmless when Open never ran or when a test
    // has already deleted the form and reset the pointer itself.
    ~UninstallerFormTest() override { delete form; }

    // The shared State is reset first, so nothing from an earlier test carries over. It is then
    // loaded from this install's report and given RemoveProgramData, all before the form is
    // created.
    void Open(Install& install)
    {
        install.WriteReport(test_support::TempDir() / "report.ini");
        uninstaller::ResetState();
        uninstaller::LoadInstallReport((test_support::TempDir() / "report.ini").string());
        State().AppOptions.RemoveProgramData = true;
        platform::Application().CreateForm(form);
        form->Show();
        SettleOn(1);
    }

    // Serves the loop until page P is shown and its slide has ended. The slide's worker hands
    // every step to this thread, so the loop is served without pauses.
    void SettleOn(int P)
    {
        // The page is polled about once a millisecond for up to 20 seconds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool settled = false;
        while (!settled && std::chrono::steady_clock::now() < end) {
            test_support::Serve();
            // All three conditions must hold together. The page number alone is not enough,
            // because it can change before the slide has finished and before Next is enabled
            // again.
            settled = State().CurrentPage == P && !form->PanelAnimate->Running() &&
                      form->Navigation_Next->Enabled();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // An ASSERT inside a helper returns only from the helper, so callers that need to stop
        // must check for a fatal failure. The message names the page that was reached.
        ASSERT_TRUE(settled) << "page " << int(State().CurrentPage);
        // One more pass after settling, so events queued during the last check are handled before
        // the test reads the form.
        test_support::Serve();
    }

    void ClickNext()
    {
        // Aims at the button's centre in form coordinates, using integer halves: a button at Left
        // 10 with Width 41 is clicked at x 30.
        const auto* b = form->Navigation_Next;
        test_support::Click(*form, b->Left() + b->Width() / 2, b->Top() + b->Height() / 2);
    }

    // Null until Open or CreateForm assigns it. The helpers dereference it, so they need the form
    // to be open.
    TUninstaller* form = nullptr;
};

TEST_F(UninstallerFormTest, OpensOnTheWelcomePageWithTheApplicationsName)
{
    Install install;
    install.Create();
    // With the data folder removed, the option to remove program data must stay hidden.
    fs::remove_all(install.data);
    Open(install);
    EXPECT_EQ(form->Caption(), "Game Uninstaller");
    EXPECT_EQ(form->ClientWidth(), 734);
    EXPECT_EQ(form->ClientHeight(), 461);
    EXPECT_EQ(form->Program_Title->Text(), "Welcome to Game uninstaller");
    EXPECT_FALSE(form->Option_RemoveProgramData->Visible()) << "no data folder";
    EXPECT_EQ(form->Navigation_Next->Text(), "Uninstall");
    // Exactly one of the five pages is visible.
    for (int page = 1; page <= 5; ++page)
        EXPECT_EQ(form->Page(page)->Visible(), page == 1) << page;
    EXPECT_EQ(form->Page(1)->Left(), 0) << "slid all the way in";
    EXPECT_EQ(form->Cover_Image->Picture()->Width(), 225);
}

// On a scaled desktop the welcome page keeps its designed size in logical pixels, its frame is
// the scale times that, and its buttons are hit where they are drawn.
class ScaledUninstallerFormTest : public UninstallerFormTest,
                                  public testing::WithParamInterface<double> {
protected:
    // The scale is set before the test body calls Open, so the form is created under it. TearDown
    // sets it back to 0 so later tests are not run scaled.
    void SetUp() override { platform::SetDisplayScaleForTesting(GetParam()); }
    void TearDown() override { platform::SetDisplayScaleForTesting(0); }
};

TEST_P(ScaledUninstallerFormTest, TheWelcomePageIsScaleTimesItsSizeAndItsButtonIsHit)
{
    const double s = GetParam();
    Install install;
    install.Create();
    Open(install);
    EXPECT_EQ(form->ClientWidth(), 734);
    EXPECT_EQ(form->ClientHeight(), 461);
    const auto* w = test_support::Headless().Find(form->Window()->Id());
    // lround rounds half away from zero: at 1.25, 734 gives 917.5 and becomes 918, while 461 gives
    // 576.25 and becomes 576.
    EXPECT_EQ(w->FrameWidth(), std::lround(734 * s));
    EXPECT_EQ(w->FrameHeight(), std::lround(461 * s));
    // The pictures nearer the screen's pixels, drawn over the designed areas.
    const int set = s >= 1.5 ? 2 : 1;
    EXPECT_EQ(form->Cover_Image->Picture()->Width(), 225 * set);
    EXPECT_EQ(form->Cover_Image->Picture()->Height(), 433 * set);
    EXPECT_EQ(form->Welcome_Picture->Picture()->Width(), 80 * set);
    EXPECT_EQ(form->Success_Picture->Picture()->Width(), 45 * set);
    EXPECT_EQ(form->Cover_Image->Width(), 225);
    EXPECT_EQ(form->Welcome_Picture->Width(), 80);
    // Next, labelled Uninstall on the welcome page, goes straight to page 3.
    ClickNext();
    SettleOn(3);
    EXPECT_EQ(State().CurrentPage, 3);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledUninstallerFormTest, testing::Values(1.0, 1.25, 1.5, 2.0));

TEST_F(UninstallerFormTest, AtTwiceTheScaleTheWelcomeTextsAreRenderedAtDeviceResolution)
{
    Install install;
    install.Create();
    // The welcome title (a fluent text box) and the Uninstall button, as the frame shows them.
    auto shoot = [&](double s, kfx::FXWindowsControl* (*pick)(TUninstaller&)) {
        platform::SetDisplayScaleForTesting(s);
        Open(install);
        const kfx::FXWindowsControl* c = pick(*form);
        // The control's top-left in the form's logical pixels. Multiplied by s it gives device
        // pixels: x 100 at scale 2 becomes 200.
        const platform::TPoint p = c->ClientToParent({0, 0}, form);
        form->Repaint(); // a frame of the settled page
        test_support::Serve();
        const test_support::Frame f =
            test_support::FramePart(*form, std::lround(p.X * s), std::lround(p.Y * s),
                                    std::lround(c->Width() * s), std::lround(c->Height() * s));
        delete form;
        form = nullptr;
        test_support::Serve();
        platform::SetDisplayScaleForTesting(0);
        return f;
    };
    using Pick = kfx::FXWindowsControl* (*)(TUninstaller&);
    // Lambdas without captures convert to plain function pointers, which is what lets them sit in
    // one array of Pick.
    const Pick picks[] = {
        [](TUninstaller& f) -> kfx::FXWindowsControl* { return f.Program_Title; },
        [](TUninstaller& f) -> kfx::FXWindowsControl* { return f.Navigation_Next; }};
    for (const Pick pick : picks) {
        SCOPED_TRACE(pick == picks[0] ? "title" : "button");
        const test_support::Frame one = shoot(1.0, pick);
        const test_support::Frame two = shoot(2.0, pick);
        // The width is an integer, so lround(w * 2) is exactly 2w. If this fails, the two shots
        // did not cover the same control.
        ASSERT_EQ(two.width, 2 * one.width);
        EXPECT_TRUE(test_support::RenderedAtDeviceResolution(one, two));
    }
}

TEST_F(UninstallerFormTest, ClickingUninstallThenCloseRemovesTheApplication)
{
    Install install;
    install.Create();
    Open(install);
    // Unlike the welcome test, the data folder exists here, so the option is shown.
    EXPECT_TRUE(form->Option_RemoveProgramData->Visible());
    ClickNext();
    SettleOn(3);
    // Next is hidden while the uninstall page runs its steps.
    EXPECT_FALSE(form->Navigation_Next->Visible());
    SettleOn(4);
    EXPECT_EQ(form->Navigation_Next->Text(), "Close");
    EXPECT_EQ(form->Uninstall_Progress->Value(), 100);
    EXPECT_FALSE(fs::exists(install.folder));
    EXPECT_FALSE(fs::exists(install.data));
    EXPECT_FALSE(install.RecordExists());
    EXPECT_FALSE(form->Page(3)->Visible()) << "the old page is hidden after the slide";

    // On page 4 Next reads Close. Clicking it finishes the run with exit code 0 and hides the
    // form.
    ClickNext();
    test_support::Serve();
    EXPECT_TRUE(State().Finishing);
    EXPECT_EQ(State().ExitCode, 0);
    EXPECT_FALSE(form->Visible());
}

// The window closed while step 2 deletes a deep tree: the deletion and step 3 finish first,
// the window says so, and only then does it close, with the outcome as exit code.
TEST_F(UninstallerFormTest, ClosedWhileFilesAreDeletedTheUninstallFinishesFirst)
{
    Install install;
    install.Create();
    fs::path deep = install.folder / "Assets";
    // Forty nested levels with 25 files each, 1000 files in all, so that deletion is still running
    // when the window is closed.
    for (int level = 0; level < 40; ++level) {
        deep /= "level" + std::to_string(level);
        for (int f = 0; f < 25; ++f)
            test_support::WriteFile(deep / ("file" + std::to_string(f)), "x");
    }
    std::atomic<bool> reached{false}, release{false};
    // The hook flags that it was reached and then blocks its caller until release is set.
    // Meanwhile the test thread keeps serving the loop through until.
    uninstaller::SetResolvedHook([&](const std::string&) {
        reached = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    Open(install);
    ClickNext();
    // Serves the loop and checks done up to 20000 times, about 20 seconds or more, then returns a
    // final check.
    const auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            test_support::Serve();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    ASSERT_TRUE(until([&] { return reached.load(); }));
    // Closing while step 2 is blocked must not hide the window; it only switches it to the
    // finishing captions.
    form->Close();
    test_support::Serve();
    EXPECT_TRUE(form->Visible()) << "closed in the middle of step 2";
    EXPECT_EQ(form->Uninstall_Caption->Caption(), "Finishing the uninstall....");
    EXPECT_EQ(form->Caption(), "Game Uninstaller - finishing");
    release = true;
    EXPECT_TRUE(until([&] { return !form->Visible(); }));
    // Cleared so that a later test's steps do not call into this test's dead locals.
    uninstaller::SetResolvedHook(nullptr);
    EXPECT_TRUE(State().Finishing);
    EXPECT_EQ(State().ExitCode, 0);
    EXPECT_FALSE(fs::exists(install.folder));
    EXPECT_FALSE(fs::exists(install.data));
    EXPECT_FALSE(install.RecordExists());
}

// Opened on the uninstall page ("-start"), one page shows at a time; a failure's page names
// what stayed and why.
TEST_F(UninstallerFormTest, StartedOnTheUninstallPageEndsOnAFailurePageThatSaysWhy)
{
    Install install;
    install.Create();
    // A data path equal to the home directory is refused, which sends the run to failure page 5.
    install.entries["Application/Data Path"] = test_support::HomeDir().string();
    install.WriteReport(test_support::TempDir() / "report.ini");
    uninstaller::ResetState();
    uninstaller::LoadInstallReport((test_support::TempDir() / "report.ini").string());
    State().AppOptions.RemoveProgramData = true;
    // Open is written out here by hand so that StartPage can be set before the form is created.
    State().StartPage = 3;
    platform::Application().CreateForm(form);
    form->Show();
    SettleOn(3);
    for (int page = 1; page <= 5; ++page)
        EXPECT_EQ(form->Page(page)->Visible(), page == 3) << page;
    SettleOn(5);
    for (int page = 1; page <= 5; ++page)
        EXPECT_EQ(form->Page(page)->Visible(), page == 5) << page;
    // rfind with position 0 equals 0 only when the text starts with the prefix; the reason follows
    // the colon.
    EXPECT_EQ(form->Fail_Details->Text().rfind(
                  "Refused to delete " + test_support::HomeDir().string() + ": ", 0),
              0u)
        << form->Fail_Details->Text();
    EXPECT_FALSE(fs::exists(install.folder));
    // Steps 2 and 3 still run after the refused deletion.
    EXPECT_FALSE(install.RecordExists()) << "step 3 still ran";
}

// Messages are fluent dialogs over the wizard while it is shown, on their own before it is.
TEST_F(UninstallerFormTest, MessageDialogsAreFluentDialogsOverTheVisibleWizard)
{
    Install install;
    install.Create();
    Open(install);
    struct Seen {
        platform::TCustomForm* parent;
        std::string title, text;
        int buttons;
    };
    std::vector<Seen> seen;
    // Called for each dialog shown. It counts the FXButton children of the footer and presses
    // Return, which closes the dialog so that ShowMessageDialog returns IDOK.
    State().MessageDialogShown = [&](kfx::FXDialogBox& d) {
        int buttons = 0;
        for (platform::TControl* c : d.ButtonFooter->ControlList())
            buttons += dynamic_cast<kfx::FXButton*>(c) != nullptr;
        seen.push_back({d.ParentForm(), d.Title(), d.Text(), buttons});
        test_support::Key(*d.Form, platform::VK_RETURN);
    };
    EXPECT_EQ(uninstaller::ShowMessageDialog("Error", "Over the wizard", platform::MB_OK),
              platform::IDOK);
    // Once the wizard is hidden, the next dialog must have no parent form.
    form->Hide();
    EXPECT_EQ(uninstaller::ShowMessageDialog("Help", "Alone", platform::MB_OK), platform::IDOK);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].parent, form);
    EXPECT_EQ(seen[0].title, "Error");
    EXPECT_EQ(seen[0].text, "Over the wizard");
    EXPECT_EQ(seen[0].buttons, 1);
    EXPECT_EQ(seen[1].parent, nullptr);
    EXPECT_EQ(seen[1].title, "Help");
}

} // namespace
} // namespace uninstall_test

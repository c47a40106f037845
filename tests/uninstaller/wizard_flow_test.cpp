// The wizard's page flow on the fake clock, against a recording window and scripted work: which
// pages show in which order, what the timer ticks do, and how the window ends.

#include "uninstaller/main_unit.h"
#include "uninstaller/wizard_flow.h"

#include "tests/support/test_env.h"

#include "platform/core/application_core.h"
#include "platform/core/clock.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using uninstaller::State;

// Remembers what the flow asked of the window; closing runs the close query like a form.
class RecordingView : public uninstaller::TWizardView {
public:
    // The flow passes only the file name: with ExeLocation /opt/Game/Game.bin, the processes page
    // is expected to get "Game.bin".
    void SetProcessName(const std::string& Name) override { processName = Name; }
    // The flow reads this when the welcome page is left, so a test that clears checked before
    // GoNext sees RemoveProgramData become false.
    bool RemoveDataChecked() const override { return checked; }
    void SetRemoveDataChecked(bool Value) override { checked = Value; }
    void SetRemoveDataVisible(bool Value) override { checkVisible = Value; }
    void SetNextButton(bool Visible, const std::string& Text) override
    {
        nextVisible = Visible;
        nextText = Text;
    }
    // Each slide appends the new page to pages and the pair (New, Old) to slides. The first page
    // of a run therefore appears as (1, 0), and pages lists every page in the order shown.
    void SlideIn(int New, int Old) override
    {
        pages.push_back(New);
        slides.push_back({New, Old});
    }
    // Every value the flow sets is kept, so a test can compare the whole progress history, for
    // example {0, 33, 67, 100}.
    void SetProgress(int Value) override { progress.push_back(Value); }
    bool WindowVisible() const override { return visible; }
    void ShowFinishing() override { finishing = true; }
    void SetProblems(const std::vector<std::string>& Lines) override { problems = Lines; }
    // This acts like a form's close button. The attempt is counted even when refused, and the
    // window only hides if FormCloseQuery sets canClose, which starts false. flow must point at
    // the live flow before this is called.
    void CloseWindow() override
    {
        ++closes;
        bool canClose = false;
        flow->FormCloseQuery(canClose);
        if (canClose)
            visible = false;
    }

    // Open sets this; a fresh RecordingView holds null again until the next Open.
    uninstaller::TWizardFlow* flow = nullptr;
    std::string processName;
    bool checked = false;
    bool checkVisible = false;
    bool nextVisible = false;
    std::string nextText;
    std::vector<int> pages;
    std::vector<std::pair<int, int>> slides;
    std::vector<int> progress;
    // The window starts shown, and only CloseWindow clears this, after the flow's close query
    // agrees.
    bool visible = true;
    int closes = 0;
    bool finishing = false;
    std::vector<std::string> problems;
};

class WizardFlowTest : public testing::Test {
protected:
    // Each test starts from reset global state and a scripted TWizardWork whose callbacks read and
    // write these fields. A test steers the flow by setting running, failStep1, deleteSucceeds and
    // release.
    WizardFlowTest()
    {
        uninstaller::ResetState();
        State().AppOptions.AppName = "Game";
        State().AppOptions.ExeLocation = "/opt/Game/Game.bin";
        State().AppOptions.AppDataPath = (test_support::HomeDir() / "data").string();
        State().AppOptions.RemoveProgramData = true;
        work.AppIsRunning = [this] { return running.load(); };
        // Records each step run on the loop. Step 3 marks success only when no earlier step set
        // ErrorOccurred, so a failed step 1 or a failed deletion leaves Succeeded false.
        work.RunStep = [this](int step) {
            steps.push_back(step);
            if (step == 1 && failStep1)
                State().ErrorOccurred = true;
            if (step == 3 && !State().ErrorOccurred)
                State().Succeeded = true;
        };
        // This runs on the deletion worker, so apart from the problem list it is handed, it
        // touches only atomics. It spins in 1 ms sleeps while release is false, which lets a test
        // hold step 2 in the middle of the deletion.
        work.DeleteFiles = [this](const uninstaller::TAppOptions& options,
                                  std::vector<std::string>* problems) {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Records the option as the worker received it, after any change made through the
            // welcome page's check box.
            removedData = options.RemoveProgramData;
            deleteRan = true;
            if (!deleteSucceeds)
                problems->push_back("/opt/Game is in use by /opt/Game/Game.bin (process 7)");
            return deleteSucceeds.load();
        };
        // Terminating simply ends the scripted process, so the next AppIsRunning call returns
        // false.
        work.TerminateApp = [this] { running = false; };
        app.ProcessMessages();
    }

    void Open()
    {
        // view.flow is set before FormCreate so that any CloseWindow from then on reaches this
        // flow; FormCreate shows the start page.
        flow = std::make_unique<uninstaller::TWizardFlow>(view, work);
        view.flow = flow.get();
        flow->FormCreate();
    }

    // One timer interval, then whatever the deletion worker reports back.
    void Tick()
    {
        // 750 ms is the timer interval. If the tick started or is waiting on the deletion worker,
        // messages are pumped in 1 ms steps until the worker's report is taken, for at most about
        // 2000 ms. If it still runs after that, the assertion fails the test.
        clock->AdvanceMs(750);
        app.ProcessMessages();
        for (int i = 0; i < 2000 && flow->FilesStepRunning(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            app.ProcessMessages();
        }
        ASSERT_FALSE(flow->FilesStepRunning());
    }

    platform::FakeClockScope clock;
    platform::TApplicationCore app;
    RecordingView view;
    uninstaller::TWizardWork work;
    std::unique_ptr<uninstaller::TWizardFlow> flow;
    // These atomics are shared with the deletion worker thread.
    std::atomic<bool> running{false};
    std::atomic<bool> deleteSucceeds{true};
    std::atomic<bool> release{true}; // step 2's deletion may end
    std::atomic<bool> deleteRan{false};
    bool failStep1 = false;
    std::vector<int> steps;
    bool removedData = false;
};

// Without a running application, GoNext skips page 2. Each timer tick does one step: step 1, then
// step 2 on the worker (the deletion only, with no RunStep call), then step 3, then the success
// page. Progress rises by thirds: 0, 33, then 200 / 3 = 66.7 shown as 67, then 100.
TEST_F(WizardFlowTest, UninstallRunsTheStepsOnePerTickAndEndsOnTheSuccessPage)
{
    Open();
    EXPECT_EQ(view.pages, std::vector<int>{1});
    EXPECT_EQ(view.slides.front(), std::make_pair(1, 0));
    EXPECT_TRUE(view.nextVisible);
    EXPECT_EQ(view.nextText, "Uninstall");

    flow->GoNext();
    EXPECT_EQ(view.pages, (std::vector<int>{1, 3}));
    EXPECT_EQ(view.slides.back(), std::make_pair(3, 1));
    EXPECT_FALSE(view.nextVisible);

    Tick();
    EXPECT_EQ(steps, std::vector<int>{1});
    Tick(); // step 2 runs on the worker
    EXPECT_EQ(steps, std::vector<int>{1});
    EXPECT_TRUE(removedData);
    Tick();
    EXPECT_EQ(steps, (std::vector<int>{1, 3}));
    EXPECT_EQ(view.pages.back(), 3);
    Tick();
    EXPECT_EQ(view.pages, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(view.progress, (std::vector<int>{0, 33, 67, 100}));
    EXPECT_TRUE(view.nextVisible);
    EXPECT_EQ(view.nextText, "Close");
    // The result page stops the timer, so a further tick adds no progress value.
    EXPECT_FALSE(flow->UninstallTick().Enabled());
    Tick();
    EXPECT_EQ(view.progress.size(), 4u) << "the timer stopped with the result page";
}

// While AppIsRunning is true, the flow shows page 2 with the timer off. GoNext stays there until
// the process has ended, and only GoNext, not TerminateClick, moves on to page 3 and starts the
// timer.
TEST_F(WizardFlowTest, RunningApplicationHoldsTheProcessesPageUntilItHasEnded)
{
    running = true;
    Open();
    flow->GoNext();
    EXPECT_EQ(view.pages, (std::vector<int>{1, 2}));
    EXPECT_EQ(view.processName, "Game.bin");
    EXPECT_EQ(view.nextText, "Next");
    EXPECT_FALSE(flow->UninstallTick().Enabled());

    flow->GoNext(); // still running: stays
    Tick();
    EXPECT_EQ(view.pages, (std::vector<int>{1, 2}));
    EXPECT_TRUE(steps.empty());

    flow->TerminateClick();
    EXPECT_EQ(view.pages.size(), 2u) << "terminating does not move on by itself";
    flow->GoNext();
    EXPECT_EQ(view.pages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(view.slides.back(), std::make_pair(3, 2));
    EXPECT_TRUE(flow->UninstallTick().Enabled());
}

// The second tick's deletion sets the failure, but it only shows on the third tick, which still
// runs step 3. Progress never reaches 100, and Succeeded stays false because RunStep saw
// ErrorOccurred.
TEST_F(WizardFlowTest, FailedDeletionShowsTheFailurePageOnTheThirdTickAndStillRunsStepThree)
{
    deleteSucceeds = false;
    Open();
    flow->GoNext();
    Tick();
    Tick();
    EXPECT_TRUE(State().ErrorOccurred);
    EXPECT_EQ(view.pages.back(), 3);
    Tick();
    EXPECT_EQ(view.pages.back(), 5);
    EXPECT_EQ(view.nextText, "Close");
    EXPECT_EQ(steps, (std::vector<int>{1, 3}));
    EXPECT_EQ(view.progress, (std::vector<int>{0, 33, 67}));
    EXPECT_FALSE(State().Succeeded);
    Tick();
    EXPECT_EQ(view.pages.back(), 5);
}

// Each case builds a fresh state, view and flow. After four ticks, GoNext on the result page
// ("Close") finishes with exit code 0 on page 4 or 2 on page 5, and closes the window once.
TEST_F(WizardFlowTest, CloseOnTheResultPageEndsWithItsExitCode)
{
    struct Case {
        bool deleteSucceeds;
        int page;
        int exitCode;
    };
    for (const Case c : {Case{true, 4, 0}, Case{false, 5, 2}}) {
        SCOPED_TRACE(c.page);
        uninstaller::ResetState();
        steps.clear();
        view = RecordingView{};
        deleteSucceeds = c.deleteSucceeds;
        Open();
        flow->GoNext();
        for (int i = 0; i < 4; ++i)
            Tick();
        ASSERT_EQ(view.pages.back(), c.page);
        EXPECT_TRUE(view.visible);

        flow->GoNext();
        EXPECT_TRUE(State().Finishing);
        EXPECT_EQ(State().ExitCode, c.exitCode);
        EXPECT_FALSE(view.visible);
        EXPECT_EQ(view.closes, 1);
        flow.reset();
    }
}

// StartPage 3 skips the welcome page, but a running application still diverts to page 2, where the
// timer stays off.
TEST_F(WizardFlowTest, StartPageThreeGoesThroughTheProcessesPageWhenTheApplicationRuns)
{
    for (const bool appRuns : {false, true}) {
        SCOPED_TRACE(appRuns);
        uninstaller::ResetState();
        State().StartPage = 3;
        view = RecordingView{};
        running = appRuns;
        Open();
        EXPECT_EQ(view.pages, std::vector<int>{appRuns ? 2 : 3});
        EXPECT_EQ(flow->UninstallTick().Enabled(), !appRuns);
        flow.reset();
    }
}

// The check box shows only when the data folder exists, and starts with the command-line value.
// Only GoNext from page 1 copies a cleared box into RemoveProgramData; with StartPage 3 the
// command-line value stands. Two ticks reach step 2, whose deletion records the value it received.
TEST_F(WizardFlowTest, CheckBoxFollowsTheCommandLineAndDecidesOverTheDataFolder)
{
    struct Case {
        const char* name;
        bool dataFolder;      // the data folder exists
        bool fromCommandLine; // RemoveProgramData after the command line ("-keep-app-data": false)
        int startPage;
        bool userClears; // the user clears the box on the welcome page
        bool expectVisible;
        bool expectRemove;
    };
    const Case cases[] = {
        {"default", true, true, 1, false, true, true},
        {"box cleared", true, true, 1, true, true, false},
        {"-keep-app-data", true, false, 1, false, true, false},
        {"-keep-app-data -start", true, false, 3, false, true, false},
        {"no data folder", false, true, 1, false, false, true},
        {"no data folder, -keep-app-data", false, false, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uninstaller::ResetState();
        const fs::path data = test_support::HomeDir() / "data";
        // Each case starts with the data folder absent and creates it only when the case asks for
        // it.
        fs::remove_all(data);
        if (c.dataFolder)
            fs::create_directories(data);
        State().AppOptions.AppDataPath = data.string();
        State().AppOptions.RemoveProgramData = c.fromCommandLine;
        State().StartPage = static_cast<std::uint8_t>(c.startPage);
        view = RecordingView{};
        Open();
        EXPECT_EQ(view.checkVisible, c.expectVisible);
        EXPECT_EQ(view.checked, c.fromCommandLine);
        if (c.userClears)
            view.checked = false;
        if (c.startPage == 1)
            flow->GoNext();
        EXPECT_EQ(State().AppOptions.RemoveProgramData, c.expectRemove);
        Tick();
        Tick();
        EXPECT_EQ(removedData, c.expectRemove);
        flow.reset();
    }
}

// Closing on page 3 before the first tick is granted at once, with exit code 1 and no step run.
TEST_F(WizardFlowTest, ClosingBeforeStepOneEndsAtOnceWithNothingRemoved)
{
    Open();
    flow->GoNext();
    view.CloseWindow(); // the title bar's close button, before the first tick
    EXPECT_TRUE(State().Finishing);
    EXPECT_EQ(State().ExitCode, 1);
    EXPECT_FALSE(view.visible);
    EXPECT_EQ(view.closes, 2) << "FinishAndExit closes the window again";
    EXPECT_TRUE(steps.empty());
}

// Closed while the steps run (before, during and after step 2's deletion), the window stays
// until the last step has run, and the exit code tells what they did.
TEST_F(WizardFlowTest, ClosingMidUninstallFinishesTheStepsFirst)
{
    // In each case release starts false, so the deletion blocks. It is freed just before a third
    // tick, and with three ticks the worker's report is awaited before closing.
    struct Case {
        const char* name;
        int ticksBeforeClose;
        bool deleteSucceeds;
        int exitCode;
    };
    for (const Case c :
         {Case{"after step 1", 1, true, 0}, Case{"during step 2", 2, true, 0},
          Case{"during a failing step 2", 2, false, 2}, Case{"after step 2", 3, true, 0}}) {
        SCOPED_TRACE(c.name);
        uninstaller::ResetState();
        steps.clear();
        view = RecordingView{};
        deleteSucceeds = c.deleteSucceeds;
        deleteRan = false;
        release = false;
        Open();
        flow->GoNext();
        for (int i = 0; i < c.ticksBeforeClose; ++i) {
            // With release still false at the second tick, step 2 is held inside DeleteFiles until
            // here, the third tick.
            if (i == 2)
                release = true;
            clock->AdvanceMs(750);
            app.ProcessMessages();
        }
        if (c.ticksBeforeClose == 3) {
            for (int i = 0; i < 2000 && flow->FilesStepRunning(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                app.ProcessMessages();
            }
        }
        // Closing shows the finishing state. With step 2 unfinished, the close query refuses, so
        // the window stays and State().Finishing is still false.
        view.CloseWindow();
        EXPECT_TRUE(view.finishing);
        if (c.ticksBeforeClose < 3) {
            EXPECT_TRUE(view.visible) << "closed with step 2 unfinished";
            EXPECT_FALSE(State().Finishing);
        }
        release = true;
        // The clock is not advanced here, so step 3 and the close come from the worker's report
        // alone, not from timer ticks. The failing case then ends with exit code 2.
        for (int i = 0; i < 2000 && view.visible; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            app.ProcessMessages(); // no ticks: the clock stands still
        }
        EXPECT_FALSE(view.visible);
        EXPECT_TRUE(deleteRan);
        EXPECT_EQ(steps, (std::vector<int>{1, 3}));
        EXPECT_TRUE(State().Finishing);
        EXPECT_EQ(State().ExitCode, c.exitCode);
        EXPECT_FALSE(flow->FilesStepRunning());
        flow.reset();
    }
}

// With step 1 failed, the second tick shows page 5 with State().Problems while step 2's deletion
// still runs. Auto-close only hides the window after the third tick has run step 3, and then exits
// with code 2.
TEST_F(WizardFlowTest, AFailedFirstStepStillRunsEveryStepAsSilentModeDoes)
{
    for (const bool autoClose : {false, true}) {
        SCOPED_TRACE(autoClose);
        uninstaller::ResetState();
        steps.clear();
        view = RecordingView{};
        deleteRan = false;
        failStep1 = true;
        State().AutoClose = autoClose;
        State().Problems = {"Cannot delete /home/u/Desktop/Game.desktop"};
        Open();
        flow->GoNext();
        Tick();
        Tick(); // the failure shows at once; step 2 still runs
        EXPECT_EQ(view.pages.back(), 5);
        EXPECT_EQ(view.problems, State().Problems);
        EXPECT_TRUE(deleteRan);
        EXPECT_EQ(view.visible, true) << "auto-close waits for the last step";
        Tick();
        EXPECT_EQ(steps, (std::vector<int>{1, 3}));
        EXPECT_FALSE(flow->UninstallTick().Enabled());
        EXPECT_EQ(view.visible, !autoClose);
        if (autoClose) {
            EXPECT_EQ(State().ExitCode, 2);
        }
        flow.reset();
    }
}

// Pressing Close on the failure page while step 2 is held keeps the window open. Once the deletion
// is released, message pumping alone runs step 3 and closes the window with exit code 2.
TEST_F(WizardFlowTest, CloseOnAnEarlyFailurePageWaitsForTheLastStep)
{
    failStep1 = true;
    release = false;
    Open();
    flow->GoNext();
    Tick();
    clock->AdvanceMs(750);
    app.ProcessMessages(); // failure page, step 2 deleting
    ASSERT_EQ(view.pages.back(), 5);
    flow->GoNext(); // "Close"
    EXPECT_TRUE(view.visible);
    release = true;
    for (int i = 0; i < 2000 && view.visible; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        app.ProcessMessages();
    }
    EXPECT_FALSE(view.visible);
    EXPECT_EQ(steps, (std::vector<int>{1, 3}));
    EXPECT_EQ(State().ExitCode, 2);
}

// FinishSteps is called with step 2 held on the worker. It waits for the held deletion, which a
// second thread releases after 20 ms, and then runs step 3 itself, so success is set without any
// tick.
TEST_F(WizardFlowTest, FinishingWithoutTheLoopWaitsForTheDeletionAndRunsTheLastStep)
{
    release = false;
    Open();
    flow->GoNext();
    Tick();
    clock->AdvanceMs(750);
    app.ProcessMessages();
    ASSERT_TRUE(flow->FilesStepRunning());
    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    State().FinishSteps(); // as the program does when its loop ends without the window
    releaser.join();
    EXPECT_FALSE(flow->FilesStepRunning());
    EXPECT_TRUE(deleteRan);
    EXPECT_EQ(steps, (std::vector<int>{1, 3}));
    EXPECT_TRUE(State().Succeeded);
    app.ProcessMessages(); // the worker's report was taken back: nothing runs twice
    EXPECT_EQ(steps, (std::vector<int>{1, 3}));
}

// With AutoClose and a clean run, the fourth tick shows page 4 and closes the window itself with
// exit code 0.
TEST_F(WizardFlowTest, AutoCloseClosesTheWindowOnceTheResultPageIsShown)
{
    State().AutoClose = true;
    Open();
    flow->GoNext();
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_EQ(view.pages.back(), 4);
    EXPECT_FALSE(view.visible);
    EXPECT_EQ(State().ExitCode, 0);
}

// While step 2 is held, four more ticks leave the progress at {0, 33}. After release, the first
// Tick takes the worker's report and the second runs step 3, giving 67.
TEST_F(WizardFlowTest, TicksWaitForTheDeletionWithoutBlockingTheLoop)
{
    release = false;
    Open();
    flow->GoNext();
    clock->AdvanceMs(750);
    app.ProcessMessages();
    clock->AdvanceMs(750);
    app.ProcessMessages(); // step 2 starts and the loop returns at once
    EXPECT_TRUE(flow->FilesStepRunning());
    for (int i = 0; i < 4; ++i) {
        clock->AdvanceMs(750);
        app.ProcessMessages();
    }
    EXPECT_EQ(view.progress, (std::vector<int>{0, 33})) << "no tick while the deletion runs";
    release = true;
    Tick();
    Tick();
    EXPECT_EQ(view.progress, (std::vector<int>{0, 33, 67}));
}

} // namespace

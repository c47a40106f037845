/*
 * Runs the wizard's pages and the three uninstall steps through a TWizardView and a TWizardWork
 * set of functions. A 750 ms timer runs one step per tick. Step 2 runs on a worker thread with the
 * timer stopped; its result is posted back to the main thread, collected there, and the ticks
 * resume. The constructor puts hooks in State() so that main-unit code can query or close the
 * window and finish the steps, and the destructor removes them.
 */
#include "uninstaller/wizard_flow.h"

#include "uninstaller/main_unit.h"
#include "uninstaller/uninstall_steps.h"

#include "platform/core/application_core.h"
#include "platform/sys/files.h"

#include <cmath>
#include <set>

namespace uninstaller {

TWizardWork TWizardWork::Real()
{
    TWizardWork work;
    work.AppIsRunning = [] { return uninstaller::AppIsRunning(); };
    work.RunStep = [](int step) { UninstallStep(step); };
    work.DeleteFiles = [](const TAppOptions& options, std::vector<std::string>* problems) {
        return UninstallFiles(options, problems);
    };
    work.TerminateApp = [] { TerminateRunningApp(); };
    return work;
}

namespace {

// The program files found running, each name once; the report's program without a list.
std::string RunningProgramNames()
{
    const TMainUnit& s = State();
    std::string names;
    std::set<std::string> seen;
    // Each module name appears once, in the order found: modules app, helper, app give "app,
    // helper".
    for (const tav::TProcess& process : s.RunningApps)
        if (seen.insert(process.Module).second)
            names += (names.empty() ? "" : ", ") + process.Module;
    return names.empty() ? platform::ExtractFileName(s.AppOptions.ExeLocation) : names;
}

} // namespace

TWizardFlow::TWizardFlow(TWizardView& View, TWizardWork Work, platform::TTimer* Tick)
    : FView(View), FWork(std::move(Work)),
      FOwnTick(Tick ? nullptr : std::make_unique<platform::TTimer>(nullptr)),
      FUninstallTick(Tick ? Tick : FOwnTick.get())
{
    FUninstallTick->SetEnabled(false);
    FUninstallTick->SetInterval(750);
    FUninstallTick->OnTimer = [this](platform::TObject*) { UninstallTickTimer(); };
    TMainUnit& s = State();
    // These hooks capture this, so the destructor must clear them before the flow is gone.
    s.WindowVisible = [this] { return FView.WindowVisible(); };
    s.CloseWindow = [this] { FView.CloseWindow(); };
    s.FinishSteps = [this] { FinishStepsNow(); };
}

TWizardFlow::~TWizardFlow()
{
    // The worker writes FFilesOutcome and posts calls bound to this, so it is joined and its
    // queued call dropped before the flow goes.
    if (FWorker.joinable())
        FWorker.join();
    platform::TApplicationCore::RemovePosted(this);
    TMainUnit& s = State();
    s.WindowVisible = nullptr;
    s.CloseWindow = nullptr;
    s.FinishSteps = nullptr;
}

void TWizardFlow::FormCreate()
{
    const TMainUnit& s = State();
    FView.SetRemoveDataVisible(platform::DirectoryExists(s.AppOptions.AppDataPath));
    FView.SetRemoveDataChecked(s.AppOptions.RemoveProgramData);
    ShowPage(s.StartPage);
}

void TWizardFlow::FormCloseQuery(bool& CanClose)
{
    CanClose = true;
    if (State().Finishing)
        return;
    if (StepsUnderWay()) {
        // A step cut midway leaves the application half removed and the caller told nothing
        // true: the steps finish first, then the window closes with their outcome.
        FInCloseQuery = true;
        // FInCloseQuery keeps EndUninstall from closing the window inside this query. If the steps
        // have not ended, for example because step 2 is on its worker, the close is refused.
        // FilesStepDone then runs the rest and EndUninstall closes the window.
        RequestFinish();
        FInCloseQuery = false;
        if (!FEnded) {
            CanClose = false;
            return;
        }
    }
    FinishAndExit();
}

void TWizardFlow::RequestFinish()
{
    if (!FCloseRequested) {
        FCloseRequested = true;
        FView.ShowFinishing();
    }
    RunRemainingSteps();
}

void TWizardFlow::RunRemainingSteps()
{
    // The timer is off so that ticks do not interleave. Ticks run in place until the end, or until
    // FilesStepRunning holds, after which the worker's report resumes them.
    FUninstallTick->SetEnabled(false);
    while (!FEnded && !FilesStepRunning())
        UninstallTickTimer();
}

void TWizardFlow::FinishStepsNow()
{
    FUninstallTick->SetEnabled(false);
    FInCloseQuery = true; // nothing to close from here: the caller ends the process
    for (;;) {
        // A started worker whose report has not arrived is joined here, and its queued
        // FilesStepDone is removed so that the outcome is not collected twice.
        if (FWorker.joinable() && !FWorkerDone) {
            // Its report may still be queued; the outcome is taken here instead.
            CollectFilesStep();
            platform::TApplicationCore::RemovePosted(this);
            continue;
        }
        if (!StepsUnderWay())
            break;
        FCloseRequested = true;
        UninstallTickTimer();
    }
    FInCloseQuery = false;
}

void TWizardFlow::GoNext() { ShowPage(NextPage(State().CurrentPage)); }

void TWizardFlow::TerminateClick()
{
    if (FWork.TerminateApp)
        FWork.TerminateApp();
}

void TWizardFlow::ShowPage(int P)
{
    TMainUnit& s = State();
    if (P == 0)
        return;
    // Page 3 is never reached while the application runs: page 2 shows the program names instead.
    if (P == 3 && FWork.AppIsRunning()) {
        FView.SetProcessName(RunningProgramNames());
        ShowPage(2);
        return;
    }
    if (P == 1)
        FView.SetRemoveDataChecked(s.AppOptions.RemoveProgramData);
    if (P == 3) {
        // The checkbox is stored before the ticks start, because the files step copies AppOptions
        // when it begins.
        s.AppOptions.RemoveProgramData = FView.RemoveDataChecked();
        FUninstallTick->SetEnabled(true);
    }
    const int old = s.CurrentPage;
    s.CurrentPage = static_cast<std::uint8_t>(P);
    FView.SetNextButton(P != 3, P == 4 || P == 5 ? "Close" : P == 1 ? "Uninstall" : "Next");
    FView.SlideIn(P, old);
}

int TWizardFlow::NextPage(int P)
{
    switch (P) {
    case 1:
        // Page 2 is skipped here; ShowPage(3) diverts there when the application is running.
        return 3;
    case 2:
        return FWork.AppIsRunning() ? 0 : 3;
    case 4:
    case 5:
        // Close on page 4 or 5 sets AutoClose. Steps still running are finished first, and
        // EndUninstall then closes the window.
        State().AutoClose = true;
        // The failure page can show while the last steps still run: they end first.
        if (StepsUnderWay())
            RequestFinish();
        else
            CloseIfAutoClose();
        return 0;
    default:
        return P + 1;
    }
}

void TWizardFlow::UninstallTickTimer()
{
    TMainUnit& s = State();
    // Progress is taken before the count moves: counts 0, 1, 2 and 3 show 0, 33, 67 and 100.
    FView.SetProgress(static_cast<int>(std::lround(s.StepCounter / 3.0 * 100)));
    ++s.StepCounter;
    // Ticks 1 and 3 run steps 1 and 3, tick 2 starts step 2 on the worker, and tick 4 ends the
    // uninstall.
    if (s.StepCounter > 3) {
        EndUninstall();
        return;
    }
    // The failure page shows on the first tick after an error is recorded, before any step that is
    // left runs.
    if (s.ErrorOccurred && !FFailureShown) {
        FFailureShown = true;
        ShowResultPage(5);
    }
    if (s.StepCounter == 2) {
        StartFilesStep();
        return;
    }
    FWork.RunStep(s.StepCounter);
    // With the failure page already shown, step 3 ends the run at once instead of waiting one more
    // tick.
    if (s.StepCounter == 3 && FFailureShown)
        EndUninstall();
}

void TWizardFlow::ShowResultPage(int P)
{
    if (!FView.WindowVisible())
        return;
    if (P == 5)
        FView.SetProblems(State().Problems);
    ShowPage(P);
}

void TWizardFlow::EndUninstall()
{
    FEnded = true;
    FUninstallTick->SetEnabled(false);
    if (FFailureShown)
        FView.SetProblems(State().Problems); // the last step may have added to them
    else
        ShowResultPage(State().ErrorOccurred ? 5 : 4);
    // Inside the close query the close under way completes by itself.
    if ((State().AutoClose || FCloseRequested) && !FInCloseQuery)
        FView.CloseWindow();
}

void TWizardFlow::StartFilesStep()
{
    // The ticks wait for the deletion: the next one comes 750 ms after it reports back.
    FUninstallTick->SetEnabled(false);
    FWorkerDone = false;
    // The worker gets copies of the options and of DeleteFiles, so it reads no run state.
    FFilesOutcome = {};
    // The outcome is the worker's until the join; read only after it.
    FWorker = std::thread([this, options = State().AppOptions, work = FWork.DeleteFiles] {
        FFilesOutcome.Complete = work(options, &FFilesOutcome.Problems);
        // Posted under this key so that RemovePosted can drop it when the outcome is taken
        // elsewhere.
        platform::TApplicationCore::Post([this] { FilesStepDone(); }, this);
    });
}

void TWizardFlow::CollectFilesStep()
{
    FWorker.join();
    FWorkerDone = true;
    TMainUnit& s = State();
    if (!FFilesOutcome.Complete)
        s.ErrorOccurred = true;
    s.Problems.insert(s.Problems.end(), FFilesOutcome.Problems.begin(),
                      FFilesOutcome.Problems.end());
}

void TWizardFlow::FilesStepDone()
{
    CollectFilesStep();
    if (FEnded)
        return;
    // If a close was asked for meanwhile, the rest runs in place; otherwise the next tick comes
    // one interval later.
    if (FCloseRequested)
        RunRemainingSteps();
    else
        FUninstallTick->SetEnabled(true);
}

} // namespace uninstaller

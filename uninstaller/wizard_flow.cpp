#include "uninstaller/wizard_flow.h"

#include "uninstaller/main_unit.h"
#include "uninstaller/uninstall_steps.h"

#include "platform/core/application_core.h"
#include "platform/sys/files.h"

#include <cmath>

namespace uninstaller {

TWizardWork TWizardWork::Real()
{
    TWizardWork work;
    work.AppIsRunning = [] { return uninstaller::AppIsRunning(); };
    work.RunStep = [](int step) { UninstallStep(step); };
    work.DeleteFiles = [](const TAppOptions& options) { return UninstallFiles(options); };
    work.TerminateApp = [] { TerminateRunningApp(); };
    return work;
}

TWizardFlow::TWizardFlow(TWizardView& View, TWizardWork Work, platform::TTimer* Tick)
    : FView(View), FWork(std::move(Work)),
      FOwnTick(Tick ? nullptr : std::make_unique<platform::TTimer>(nullptr)),
      FUninstallTick(Tick ? Tick : FOwnTick.get())
{
    FUninstallTick->SetEnabled(false);
    FUninstallTick->SetInterval(750);
    FUninstallTick->OnTimer = [this](platform::TObject*) { UninstallTickTimer(); };
    TMainUnit& s = State();
    s.WindowVisible = [this] { return FView.WindowVisible(); };
    s.CloseWindow = [this] { FView.CloseWindow(); };
}

TWizardFlow::~TWizardFlow()
{
    if (FWorker.joinable())
        FWorker.join();
    platform::TApplicationCore::RemovePosted(this);
    TMainUnit& s = State();
    s.WindowVisible = nullptr;
    s.CloseWindow = nullptr;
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
    if (!State().Finishing)
        FinishAndExit();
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
    if (P == 3 && FWork.AppIsRunning()) {
        FView.SetProcessName(platform::ExtractFileName(s.AppOptions.ExeLocation));
        ShowPage(2);
        return;
    }
    if (P == 1)
        FView.SetRemoveDataChecked(s.AppOptions.RemoveProgramData);
    if (P == 3) {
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
        return 3;
    case 2:
        return FWork.AppIsRunning() ? 0 : 3;
    case 4:
    case 5:
        State().AutoClose = true;
        CloseIfAutoClose();
        return 0;
    default:
        return P + 1;
    }
}

void TWizardFlow::UninstallTickTimer()
{
    TMainUnit& s = State();
    FView.SetProgress(static_cast<int>(std::lround(s.StepCounter / 3.0 * 100)));
    ++s.StepCounter;
    if (s.StepCounter > 3 || s.ErrorOccurred)
        EndUninstall();
    if (s.StepCounter == 2)
        StartFilesStep();
    else
        FWork.RunStep(s.StepCounter);
}

void TWizardFlow::EndUninstall()
{
    FEnded = true;
    FUninstallTick->SetEnabled(false);
    if (FView.WindowVisible())
        ShowPage(State().ErrorOccurred ? 5 : 4);
    if (State().AutoClose)
        FView.CloseWindow();
}

void TWizardFlow::StartFilesStep()
{
    // The ticks wait for the deletion: the next one comes 750 ms after it reports back.
    FUninstallTick->SetEnabled(false);
    FWorkerDone = false;
    FWorker = std::thread([this, options = State().AppOptions, work = FWork.DeleteFiles] {
        const bool complete = work(options);
        platform::TApplicationCore::Post([this, complete] { FilesStepDone(complete); }, this);
    });
}

void TWizardFlow::FilesStepDone(bool Complete)
{
    FWorker.join();
    FWorkerDone = true;
    if (!Complete)
        State().ErrorOccurred = true;
    if (!FEnded)
        FUninstallTick->SetEnabled(true);
}

} // namespace uninstaller

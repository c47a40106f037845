#pragma once

// The wizard window's page flow: which page follows which, the uninstall timer that runs one
// step per tick, and how the window ends. It drives the window through TWizardView, so that
// the flow runs (and is tested) without any controls, on the fake clock.
//
// Step 2 deletes whole folders and may take far longer than a frame: its deletion runs on a
// worker thread while the timer pauses, and the timer goes on 750 ms after the worker reports
// back on the UI thread. Every other step, and all run state, stay on the UI thread. Once step
// 1 has run, every step runs, as in silent mode: a failure shows the failure page at once, but
// the remaining steps still run, and closing the window waits for them.

#include "uninstaller/install_report.h"
#include "uninstaller/main_unit.h"

#include "platform/core/timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace uninstaller {

// What the flow asks of the window. Pages are numbered by their Tag (1 to 5).
class TWizardView {
public:
    virtual ~TWizardView() = default;

    virtual void SetProcessName(const std::string& Name) = 0;
    virtual bool RemoveDataChecked() const = 0;
    virtual void SetRemoveDataChecked(bool Value) = 0;
    virtual void SetRemoveDataVisible(bool Value) = 0;
    // Navigation_Next for the page being shown.
    virtual void SetNextButton(bool Visible, const std::string& Text) = 0;
    // Slides page New in over page Old (0: none).
    virtual void SlideIn(int New, int Old) = 0;
    virtual void SetProgress(int Value) = 0;
    virtual bool WindowVisible() const = 0;
    // The window was closed while the steps run: they finish first, and the window says so.
    virtual void ShowFinishing() = 0;
    // What the run left and why, for the failure page.
    virtual void SetProblems(const std::vector<std::string>& Lines) = 0;
    // Closes the window as its close button does (the close query runs).
    virtual void CloseWindow() = 0;
};

// The work behind the pages; tests replace it.
struct TWizardWork {
    std::function<bool()> AppIsRunning;
    std::function<void(int Step)> RunStep; // steps 1 and 3, on the UI thread
    // Step 2, on a worker; what stayed and why goes to Problems.
    std::function<bool(const TAppOptions& Options, std::vector<std::string>* Problems)> DeleteFiles;
    std::function<void()> TerminateApp;
    // The real steps of uninstall_steps.h.
    static TWizardWork Real();
};

class TWizardFlow {
public:
    // Tick is the window's uninstall timer; without one the flow makes its own.
    explicit TWizardFlow(TWizardView& View, TWizardWork Work = TWizardWork::Real(),
                         platform::TTimer* Tick = nullptr);
    // Waits for a running deletion: a folder is never left half deleted by our own exit.
    ~TWizardFlow();
    TWizardFlow(const TWizardFlow&) = delete;
    TWizardFlow& operator=(const TWizardFlow&) = delete;

    // ---- Event handlers ------------------------------------------------------------------------
    // The check box's visibility and state, then the start page.
    void FormCreate();
    // The first close ends the program through FinishAndExit. While the steps run, closing
    // waits for them: the remaining steps run at once and the window closes after the last.
    void FormCloseQuery(bool& CanClose);
    void GoNext();
    void TerminateClick();
    void UninstallTickTimer();

    // ---- Pages ---------------------------------------------------------------------------------
    void ShowPage(int P);
    // The page after P; 0 means stay.
    int NextPage(int P);
    void EndUninstall();

    platform::TTimer& UninstallTick() { return *FUninstallTick; }
    // Step 2's deletion is still running on its worker.
    bool FilesStepRunning() const { return FWorker.joinable() && !FWorkerDone; }
    // Step 1 has run and the last step has not.
    bool StepsUnderWay() const { return State().StepCounter >= 1 && !FEnded; }
    // Runs every remaining step on this thread, waiting for a running deletion; for an end
    // that cannot wait for the loop (the display went away).
    void FinishStepsNow();

private:
    struct TFilesOutcome {
        bool Complete = false;
        std::vector<std::string> Problems;
    };
    void StartFilesStep();
    void FilesStepDone();
    // Joins the worker and takes its outcome into the run state.
    void CollectFilesStep();
    // Runs the steps that are left without waiting for ticks, up to a running deletion.
    void RunRemainingSteps();
    void RequestFinish();
    void ShowResultPage(int P);

    TWizardView& FView;
    TWizardWork FWork;
    std::unique_ptr<platform::TTimer> FOwnTick;
    platform::TTimer* FUninstallTick;
    std::thread FWorker;
    TFilesOutcome FFilesOutcome;
    bool FWorkerDone = false; // UI thread only: set by the posted report
    bool FEnded = false;
    bool FFailureShown = false; // the failure page came before the last step
    bool FCloseRequested = false;
    bool FInCloseQuery = false;
};

} // namespace uninstaller

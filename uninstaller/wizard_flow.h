#pragma once

// The wizard window's page flow: which page follows which, the uninstall timer that runs one
// step per tick, and how the window ends. It drives the window through TWizardView, so that
// the flow runs (and is tested) without any controls, on the fake clock.
//
// Step 2 deletes whole folders and may take far longer than a frame: its deletion runs on a
// worker thread while the timer pauses, and the timer goes on 750 ms after the worker reports
// back on the UI thread. Every other step, and all run state, stay on the UI thread.

#include "uninstaller/install_report.h"

#include "platform/core/timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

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
    // Closes the window as its close button does (the close query runs).
    virtual void CloseWindow() = 0;
};

// The work behind the pages; tests replace it.
struct TWizardWork {
    std::function<bool()> AppIsRunning;
    std::function<void(int Step)> RunStep;                       // steps 1 and 3, on the UI thread
    std::function<bool(const TAppOptions& Options)> DeleteFiles; // step 2, on a worker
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
    // Closing is always allowed; the first close ends the program through FinishAndExit.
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

private:
    void StartFilesStep();
    void FilesStepDone(bool Complete);

    TWizardView& FView;
    TWizardWork FWork;
    std::unique_ptr<platform::TTimer> FOwnTick;
    platform::TTimer* FUninstallTick;
    std::thread FWorker;
    bool FWorkerDone = false; // UI thread only: set by the posted report
    bool FEnded = false;
};

} // namespace uninstaller

#pragma once

// The three uninstall steps (1 shortcuts, 2 folders, 3 registry record), the running
// application's test and its forced end. They work on the run state of MainUnit and need no
// window: silent mode runs them in a row, the wizard one per timer tick.

#include "uninstaller/install_report.h"

#include <functional>
#include <string>
#include <vector>

namespace uninstaller {

// Performs step 1, 2 or 3; other numbers do nothing. Failures set ErrorOccurred; step 3 sets
// Succeeded when no step failed.
void UninstallStep(int Step);

// Step 2's work: deletes the install folder, then (when asked) the data folder. True when both
// are gone; what stayed and why is added to Problems. Touches no run state, so it may run on a
// worker thread.
bool UninstallFiles(const TAppOptions& Options, std::vector<std::string>* Problems = nullptr);

// Lists, one line each, every shortcut, folder and registry key a run would remove or refuse,
// with the reason; removes nothing.
void DryRun(const std::function<void(const std::string& Line)>& Line);

// Called between opening and judging a folder and deleting it, with its real path (tests).
void SetResolvedHook(std::function<void(const std::string& RealPath)> Hook);

// Deletes the report's registry key with everything below it. True when it is gone (or never
// was); false when it could not be deleted or was refused.
bool RemoveRegistryRecord();

// Whether a process runs a program file from inside the install folder (the real path of the
// process's program file, not its name); stores them all in RunningApps, the first also in
// RunningApp. This process and the copies of it it waits for do not count.
bool AppIsRunning();

// Ends every process of RunningApps by force, each only while it still runs the same program
// file. True when any was signalled.
bool TerminateRunningApp();

} // namespace uninstaller

#pragma once

// The three uninstall steps (1 shortcuts, 2 folders, 3 registry record), the running
// application's test and its forced end. They work on the run state of MainUnit and need no
// window: silent mode runs them in a row, the wizard one per timer tick.

#include "uninstaller/install_report.h"

namespace uninstaller {

// Performs step 1, 2 or 3; other numbers do nothing. Failures set ErrorOccurred; step 3 sets
// Succeeded when no step failed.
void UninstallStep(int Step);

// Step 2's work: deletes the install folder, then (when asked) the data folder. True when both
// are gone. Touches no run state, so it may run on a worker thread.
bool UninstallFiles(const TAppOptions& Options);

// Deletes the report's registry key with everything below it. True when it is gone (or never
// was); false when it could not be deleted or was refused.
bool RemoveRegistryRecord();

// Whether a process runs a program file of the application's name; stores the first one found
// in RunningApp.
bool AppIsRunning();

// Ends RunningApp by force, when that process still runs the same program file. True when it
// was signalled.
bool TerminateRunningApp();

} // namespace uninstaller

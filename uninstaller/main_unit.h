#pragma once

// MainUnit: the uninstaller's run state, shared by the start-up, the uninstall steps and the
// wizard window, and the start-up itself: the command line, the hand-over to a temporary copy
// and to an elevated copy, the console lines and the way the program ends.
//
// Exit codes: 0 help shown, or uninstalled; 1 ended without uninstalling; 2 the uninstall
// failed (something named by the report is left); 3 (window modes) an elevated copy was
// started; 10 no install report, or one of another version. A run that hands over to a
// temporary copy waits for it and ends with its code, and so does a silent run that hands
// over to an elevated copy.

#include "uninstaller/install_report.h"

#include "tav/windows_process.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kfx {
class FXDialogBox;
}

namespace uninstaller {

// Thrown by the operations that end the process; main() returns its code. Not an
// std::exception, so that no handler for errors takes it for one.
struct TProcessEnd {
    int Code;
};

enum class TRunMode : std::uint8_t { None, Start, Silent };

struct TMainUnit {
    TAppOptions AppOptions;
    std::string ReportFile;
    bool IsAdmin = false;
    bool AutoDelete = false;
    bool AutoClose = false;
    std::uint8_t StartPage = 1;
    std::uint8_t CurrentPage = 0;
    int StepCounter = 0;
    bool ErrorOccurred = false;
    bool Succeeded = false;
    bool Finishing = false;
    bool SelfDeleteScheduled = false;
    tav::TProcess RunningApp;
    // Every process found running a program from the install folder (RunningApp is the first).
    std::vector<tav::TProcess> RunningApps;
    // What the run left and why, one line each (the failure page lists them).
    std::vector<std::string> Problems;

    // The running program's file (its copies hand this on).
    std::string ProgramFile;
    // Started from a console: the parent is a shell, or a copy of this program that was.
    bool FromConsole = false;
    TRunMode Mode = TRunMode::None;
    int ExitCode = 0;
    // Set by the wizard window while it is shown; FinishAndExit closes it instead of ending.
    std::function<bool()> WindowVisible;
    std::function<void()> CloseWindow;
    // Set by the wizard window: runs the steps that are left, waiting for a running one, so
    // that the process never ends in the middle of a step.
    std::function<void()> FinishSteps;
    // Called with each message dialog once it runs (tests answer it; with it set the dialog
    // also runs on the headless backend).
    std::function<void(kfx::FXDialogBox&)> MessageDialogShown;
};

// The process-wide run state; ResetState gives a fresh one (tests).
TMainUnit& State();
void ResetState();

// The help text: lines separated (and ended) by carriage returns.
extern const char* const HelpText;

// The whole start-up: report, relocation, command line, then the silent steps or the window.
// Returns the exit code.
int RunUninstaller();

// Whether this process was started from a console, looking through the copies of itself that
// handed over to it.
bool DetectConsole();

void RelocateToTemp();
void ParseCommandLine();
bool NeedsElevation();
[[noreturn]] void RestartElevated(const std::string& Extra);
void ConsoleMessage(const std::string& Text);
[[noreturn]] void FatalStartError(const std::string& Message, int Code);
// Shows a message box with an OK button; without a display it writes "Title: Text" to
// standard error instead, so that nothing waits for a dialog nobody sees.
int ShowMessageDialog(const std::string& Title, const std::string& Text, unsigned Buttons);
void CloseIfAutoClose();
void FinishAndExit();

// The folder prefix of the private folders the temporary copies run from.
inline constexpr const char* TempFolderPrefix = "tavs-uninstaller-";
inline constexpr const char* TempProgramName = "uninstaller_temp.exe";

} // namespace uninstaller

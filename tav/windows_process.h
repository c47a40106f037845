#pragma once

// The process helpers of the system utility unit: the list of running processes, ending one,
// the administrator test and starting a program through the shell.

#include <cstdint>
#include <string>
#include <vector>

namespace tav {

struct TProcess {
    std::string Module;   // program file name, no folder
    std::string FileName; // full path; empty when the process cannot be inspected
    std::string Command;  // command line where readable
    std::int32_t PID = 0;
    std::int32_t ParentPID = 0;
    std::int32_t Modules = 0; // no counterpart in the process list here: always 0
    std::int32_t Threads = 0;
    std::int32_t Priority = 0;
    std::int32_t Flags = 0; // no counterpart in the process list here: always 0

    // Asks the process to end (SIGTERM). Neither method waits or reports the outcome.
    void CloseProcess() const;
    // Forces the process to end (SIGKILL).
    void KillProcess() const;
};

// Every running process, this one included.
std::vector<TProcess> RunningProcesses();

bool IsAdministrator();

// Starts FileName with the verb "runas" when AsAdministrator is set, else "open"; hidden unless
// Show. Parameters is split into arguments by the Windows command-line rules and handed over
// as a vector, never through a shell. An empty Directory keeps the caller's folder. Failures
// are not reported.
void ShellRun(const std::string& FileName, bool Show, const std::string& Parameters,
              const std::string& Directory, bool AsAdministrator);

} // namespace tav

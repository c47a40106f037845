/*
 * Wraps the platform's process and shell calls. RunningProcesses copies a process snapshot into
 * TProcess records. The two end methods send a polite or a forced end to the stored PID. ShellRun
 * fills a start request and hands it to ShellExecute.
 */
#include "tav/windows_process.h"

#include "platform/sys/process.h"
#include "platform/sys/shell.h"
#include "platform/sys/shell_cmdline.h"

namespace tav {

void TProcess::CloseProcess() const { platform::EndProcess(PID, platform::EndMode::Polite); }

void TProcess::KillProcess() const { platform::EndProcess(PID, platform::EndMode::Force); }

std::vector<TProcess> RunningProcesses()
{
    std::vector<TProcess> result;
    // Each snapshot entry is taken by non-const reference so that its strings can be moved rather
    // than copied.
    for (platform::ProcessInfo& info : platform::ProcessSnapshot()) {
        TProcess process;
        process.Module = std::move(info.module);
        process.FileName = std::move(info.fileName);
        process.Command = std::move(info.command);
        process.PID = info.pid;
        process.ParentPID = info.parentPid;
        process.Threads = info.threads;
        process.Priority = info.priority;
        result.push_back(std::move(process));
    }
    return result;
}

bool IsAdministrator() { return platform::IsAdministrator(); }

void ShellRun(const std::string& FileName, bool Show, const std::string& Parameters,
              const std::string& Directory, bool AsAdministrator)
{
    platform::StartRequest request;
    request.file = FileName;
    // Split here so that each argument reaches the program as one vector element.
    request.arguments = platform::SplitCommandLine(Parameters);
    request.directory = Directory;
    request.shown = Show;
    platform::ShellExecute(AsAdministrator ? platform::ShellVerb::RunAs : platform::ShellVerb::Open,
                           request);
}

} // namespace tav

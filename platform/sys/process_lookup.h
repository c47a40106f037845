#pragma once

// Finding processes by the program file they run, and ending one by force only while it still
// runs that program. The program file is the process's executable link in /proc: what the
// kernel runs, not what the process calls itself (argv[0] and the short name can be anything).
// A program file deleted or replaced while it runs keeps its old path; the " (deleted)" the
// kernel adds is not part of it. Processes of other users cannot be inspected without rights
// and are not found.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct RunningProgram {
    std::int32_t pid = 0;
    std::string fileName; // full path of the program file
};

// The program file of a process; empty when it is gone or cannot be inspected.
std::string ProgramFileOf(std::int32_t pid);

// Processes whose program file's name (no folder) equals Name exactly, in /proc order.
std::vector<RunningProgram> FindProcessesByProgramName(const std::string& name);

// Processes whose program file lies inside Folder (at any depth). Folder is compared as
// given and as the system resolves it, so a folder reached through a link is found too.
std::vector<RunningProgram> ProcessesRunningFrom(const std::string& folder);

// SIGKILL to Pid, but only when it still runs ProgramFile: a process number reused by another
// program in between is left alone. The check and the signal go through a pidfd, so the
// number cannot change hands between them. False when nothing was signalled.
bool ForceEndIfRunning(std::int32_t pid, const std::string& programFile);

// The parent of a process; 0 when unknown.
std::int32_t ParentProcessOf(std::int32_t pid);

} // namespace platform

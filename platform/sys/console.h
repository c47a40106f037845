#pragma once

// "Started from a console": the parent process is a command shell. The list holds the usual
// POSIX shells and, for programs that carry their platform's names, "cmd.exe" and
// "powershell.exe". Lines for the console simply go to standard output, which a program
// started from a shell already shares with it.

#include <string>
#include <string_view>

namespace platform {

// Full path of the parent process's program file; empty when it cannot be read.
std::string ParentProcessPath();

// File name of the parent's program: from its path, or the process list's name when the path
// cannot be read.
std::string ParentProcessName();

// Whether a program file name or path (either separator) names a command shell; compared in
// lower case.
bool IsConsoleProgramName(std::string_view nameOrPath);

bool StartedFromConsole();

// Writes Text and a line break to standard output and flushes it.
void WriteConsoleLine(std::string_view text);

} // namespace platform

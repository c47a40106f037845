#pragma once

// Starting a program as a child of this process and waiting for its exit code: the hand-over
// between copies of a program that must report the copy's outcome to whoever started the
// first one. Unlike the detached shell start, the child keeps this process as its parent
// (pkexec refuses to run for a process whose parent has gone) and shares its standard
// streams. Arguments travel as a vector to execve(); nothing goes through a shell.

#include "platform/sys/shell.h"

#include <string>
#include <vector>

namespace platform {

struct WaitResult {
    bool started = false;
    int exitCode = -1; // the child's exit status; -1 when it did not start or was killed
    int signal = 0;    // the signal that ended it, if one did
    std::string error; // why it did not start
};

// Runs Request.file (a path, or a name looked up in PATH) with Request.arguments in
// Request.directory and waits until it ends. Request.shown false sends its standard streams to
// /dev/null.
WaitResult RunAndWait(const StartRequest& request);

// The program that starts another one with administrator rights: PLATFORM_ELEVATE_COMMAND
// when set (tests put a stand-in there), else pkexec from PATH. Empty when there is none.
std::string ElevationCommand();

// The elevated start, waited for: the elevation command runs /usr/bin/env, which restores the
// working folder and the variables of ElevatedEnvironment() (pkexec clears the environment)
// and runs the program. The result is the elevation command's: pkexec ends with the program's
// exit code, or with 126 or 127 when the user declined or may not elevate.
WaitResult RunElevatedAndWait(const StartRequest& request);

} // namespace platform

#pragma once

// Starting programs the way the desktop shell does: detached from the caller (the caller never
// waits, and the started program outlives it), optionally hidden, in a working folder, and on
// request elevated. Arguments always travel as a vector straight to execve(); no text is ever
// given to a shell, so blanks, quotes or shell characters in a path or an argument stay what
// they are.
//
// "open": an executable file (looked up in PATH when the name has no slash) is run; anything
// else that exists, or a URL, is handed to xdg-open.
// "runas": the executable is run through pkexec, with /usr/bin/env restoring the working folder
// and the variables listed by ElevatedEnvironment() (pkexec clears the environment). Without
// pkexec the start fails; it never falls back to running the program unelevated.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class ShellVerb { Open, RunAs };

struct StartRequest {
    std::string file;
    std::vector<std::string> arguments;
    std::string directory; // empty: the caller's working folder
    bool shown = true;     // false: standard input, output and error go to /dev/null
};

struct StartResult {
    bool started = false;
    std::int32_t pid = 0; // of the started program (of pkexec for "runas")
    std::string error;    // why it did not start
    explicit operator bool() const { return started; }
};

// Runs an executable file detached. File is a path, or a name looked up in PATH.
StartResult StartDetached(const StartRequest& request);

// The shell start with a verb, as described above.
StartResult ShellExecute(ShellVerb verb, const StartRequest& request);

// The full path of an executable named Name in PATH; empty when there is none.
std::string FindProgram(const std::string& name);

// The variables an elevated start carries over (those that are set): the display, the user's
// folders, the locale and this platform's own settings.
std::vector<std::string> ElevatedEnvironment();

// The argument vector that runs the resolved program through the elevation command: env sets
// the working folder and the kept variables, which pkexec clears. Empty, with error set, when
// the program cannot be started that way.
std::vector<std::string> ElevatedArgv(const std::string& elevate, const std::string& program,
                                      const StartRequest& request, std::string& error);

} // namespace platform

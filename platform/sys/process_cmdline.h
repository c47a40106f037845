#pragma once

// The command line of this program. main() hands its argv over once with SetCommandLine; a
// program (or a test) that never does so reads /proc/self/cmdline instead.

#include <string>
#include <vector>

namespace platform {

// Takes the program's arguments; argv[0] is the program as it was started.
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(std::vector<std::string> arguments);

// Number of parameters after the program name.
int ParamCount();

// Parameter Index (1 = first); 0 gives the full path of the running program file. Empty past the
// last parameter or for a negative index.
std::string ParamStr(int index);

// Full path of the running program file (/proc/self/exe), or argv[0] when that cannot be read.
std::string ProgramFile();

} // namespace platform

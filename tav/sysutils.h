#pragma once

// Reading switches from the program's command line and passing the command line on; keeping a
// window's place between runs.

#include <string>

namespace platform {
class TCustomForm;
}

namespace tav {

// Parameter Index (1 = first) with a leading "/" written as "-"; empty past the last one. A
// parameter that starts with "/" but is a path (another "/" follows, or it names an existing
// file or folder) is left as it stands, so absolute paths survive.
std::string ParamText(int Index);

// Index of the first parameter that is the switch Name (lower case) written with one "-" or
// "/" in any mix of capitals; -1 when there is none.
int ParamIndex(const std::string& Name);

bool HasParam(const std::string& Name);

// All parameters as one text for another program: each as ParamText gives it, quoted by the
// Windows rules when it holds a blank or a quote, joined by single blanks.
std::string AllParams();

// Reads (Load) or writes the window's normal-state bounds and its state in the "Positions"
// section of the INI file IniPath. Reading: without the file the window is centred on the
// primary screen; it never opens minimised. Writing: Closing says the window is about to close
// and need not be put back into its previous state. Errors of the file are the caller's.
void LoadSaveFormPosition(platform::TCustomForm& Form, const std::string& IniPath, bool Load,
                          bool Closing);

} // namespace tav

#pragma once

// The fluent framework's folder helpers: the control library's expansions, and the user's
// shell folders read through FXQuickReg.

#include <string>

#include "tav/files.h"

namespace kfx {

using tav::TUserFolder;

std::string ExpandFolderPath(const std::string& text);
std::string ExpandShellPrefixes(const std::string& text);
std::string ExpandEnvironmentTokens(const std::string& text);
// The expanded path of the current user's shell folder; empty when its value is missing.
std::string UserShellFolder(TUserFolder folder);

} // namespace kfx

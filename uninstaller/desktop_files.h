#pragma once

// The files an install puts into the desktop's shared folders besides its shortcuts: the
// program icon in the hicolor icon theme and the software-centre description. The report lists
// them in its "Desktop Files" section (one key per file; the key names are free), and step 1
// removes them with the shortcuts. Only files of those two kinds, in the data folder of the
// install (the user's for a user install, /usr/local/share otherwise), are taken.

#include "uninstaller/install_report.h"

#include <functional>
#include <string>
#include <vector>

namespace uninstaller {

// Why the listed Path must stay, or empty when it is a file step 1 may delete.
std::string DesktopFileRefusal(const TAppOptions& Options, const std::string& Path);

// Deletes every listed file that exists, then the folders left empty by it below the data
// folder, and refreshes the icon theme's cache when the theme has one. What was refused or
// could not be deleted is added to Problems; true when everything listed is gone.
bool RemoveDesktopFiles(const TAppOptions& Options, std::vector<std::string>& Problems);

// After a menu entry has gone: the desktop's cache of which entry opens which file type is
// rebuilt when Folder holds one, so that it names no entry that is not there any more.
void RefreshMenuCache(const std::string& Folder);

// One line for every listed file a run would delete or refuse (the dry run).
void ListDesktopFiles(const TAppOptions& Options,
                      const std::function<void(const std::string& Line)>& Line);

} // namespace uninstaller

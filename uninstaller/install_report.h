#pragma once

// The install report: the INI file the maker's installer leaves in the application's folder,
// the only thing the uninstaller knows about the application it removes.

#include <string>
#include <vector>

namespace uninstaller {

struct TAppOptions {
    std::string AppName;
    std::string InstallPath;
    std::string AppDataPath;
    std::string ExeLocation;
    bool UserInstall = false;
    std::string RegistryRecord;
    std::string RegistryHIVE;
    bool CreateStartMenu = false;
    bool CreateDesktop = false;
    bool RemoveProgramData = false;
    // The values of the "Desktop Files" section: icons and the like in the desktop's shared
    // folders (desktop_files.h).
    std::vector<std::string> DesktopFiles;
};

// "1.0.0": major, minor and maintenance of the report format (the build number is left out).
std::string ReportFormatVersion();

// Finds the report (after "-r", beside the program, or a file of the working folder whose name
// holds "InstallReport"), sets ReportFile, fills AppOptions and sets RemoveProgramData; ends
// the process with code 10 when there is none or it has another version.
void FindInstallReport();

// Fills AppOptions from the report at Path; ends the process with code 10 on a version
// mismatch.
void LoadInstallReport(const std::string& Path);

} // namespace uninstaller

/*
 * Locates the install report and copies its entries into the TAppOptions held by State().
 * FindInstallReport chooses the file in this order: the path after "-r", then InstallReport.ini
 * beside the program, then a matching file in the working folder. It then calls LoadInstallReport,
 * which checks the format version, the [Application] section count and the install path before
 * storing any value. Each failed check goes through FatalStartError with code 10, which ends the
 * process by throwing, so later lines run only for a report that passed.
 */
#include "uninstaller/install_report.h"

#include "uninstaller/main_unit.h"

#include "platform/sys/files.h"
#include "platform/sys/ini_file.h"
#include "platform/sys/process_cmdline.h"
#include "tav/sysutils.h"

#include <dirent.h>

namespace uninstaller {

namespace {

struct TVersion {
    int Major, Minor, Maintenance, Build;
};
// Build never reaches the version string; ReportFormatVersion uses only the first three parts.
constexpr TVersion ReportVersion{1, 0, 0, 0};

// The first plain file of the working folder whose name holds "InstallReport", in the order
// the file system lists them, as ".\<name>"; empty when there is none.
std::string FindReportInWorkingFolder()
{
    DIR* dir = ::opendir(".");
    if (!dir)
        return {};
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string path = std::string(".\\") + entry->d_name;
        if (path.find("InstallReport") == std::string::npos)
            continue;
        // Folders are skipped by d_type, and FileExists is asked as well, since d_type can be
        // DT_UNKNOWN on some file systems.
        if (entry->d_type == DT_DIR || !platform::FileExists(path))
            continue;
        found = path;
        break;
    }
    ::closedir(dir);
    return found;
}

} // namespace

std::string ReportFormatVersion()
{
    return std::to_string(ReportVersion.Major) + "." + std::to_string(ReportVersion.Minor) + "." +
           std::to_string(ReportVersion.Maintenance);
}

void FindInstallReport()
{
    TMainUnit& s = State();
    const int count = platform::ParamCount();
    for (int i = 1; i <= count; ++i) {
        // Only the first "-r" counts, and the parameter after it is taken as the report path.
        if (tav::ParamText(i) == "-r") {
            s.ReportFile = tav::ParamText(i + 1);
            break;
        }
    }
    if (s.ReportFile.empty())
        s.ReportFile =
            platform::IncludeTrailingPathDelimiter(platform::ExtractFileDir(s.ProgramFile)) +
            "InstallReport.ini";
    // The working folder is searched only when the chosen file is missing, so an existing -r path
    // or a report beside the program wins.
    if (!platform::FileExists(s.ReportFile)) {
        const std::string local = FindReportInWorkingFolder();
        if (!local.empty())
            s.ReportFile = local;
    }
    if (!platform::FileExists(s.ReportFile))
        FatalStartError("The uninstaller cannot start as there is no install report file avalabile",
                        10);
    LoadInstallReport(s.ReportFile);
    // This is set after loading; ParseCommandLine sets it again from -keep-app-data, in the
    // dry-run path as well.
    s.AppOptions.RemoveProgramData = true;
}

void LoadInstallReport(const std::string& Path)
{
    TAppOptions& o = State().AppOptions;
    const platform::TIniFile ini(Path, platform::MaxReportFileBytes);
    if (ini.ReadString("Report", "Report Version", "") != ReportFormatVersion())
        FatalStartError("The installer report version is mismatched. Installation cannot continue",
                        10);
    // Without exactly one folder to remove, an uninstall would end as a success that removed
    // nothing (or, reading only the first of two sections, not what the report means).
    const std::size_t applications = ini.SectionCount("Application");
    if (applications != 1)
        FatalStartError(applications == 0
                            ? "The install report has no [Application] section. Uninstall cannot "
                              "continue"
                            : "The install report has more than one [Application] section. "
                              "Uninstall cannot continue",
                        10);
    // Checked before any value is stored, so AppOptions stays untouched when the report is
    // refused.
    if (ini.ReadString("Application", "Install Path", "").empty())
        FatalStartError("The install report names no install folder (Install Path is empty). "
                        "Uninstall cannot continue",
                        10);
    o.AppName = ini.ReadString("Application", "Name", "");
    o.InstallPath = ini.ReadString("Application", "Install Path", "");
    o.AppDataPath = ini.ReadString("Application", "Data Path", "");
    o.ExeLocation = ini.ReadString("Application", "Executable", "");
    o.CreateStartMenu = ini.ReadBool("Configuration", "Shortcut-Menu", false);
    o.CreateDesktop = ini.ReadBool("Configuration", "Shortcut-Desktop", false);
    // These three keep their current values as defaults when the report lacks the key.
    o.UserInstall = ini.ReadBool("Installation", "User Install", o.UserInstall);
    o.RegistryRecord = ini.ReadString("Installation", "Registry Record", o.RegistryRecord);
    o.RegistryHIVE = ini.ReadString("Installation", "Registry HIVE", o.RegistryHIVE);
    // Cleared first, so a second load does not append to an earlier list; only values are kept,
    // not key names, and empty values are dropped.
    o.DesktopFiles.clear();
    for (const std::string& key : ini.ReadSection("Desktop Files"))
        if (std::string file = ini.ReadString("Desktop Files", key, ""); !file.empty())
            o.DesktopFiles.push_back(std::move(file));
}

} // namespace uninstaller

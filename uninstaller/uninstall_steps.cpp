#include "uninstaller/uninstall_steps.h"

#include "uninstaller/folder_guard.h"
#include "uninstaller/main_unit.h"

#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/sys/process_lookup.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_store.h"
#include "platform/sys/tree_delete.h"
#include "platform/sys/user_identity.h"
#include "tav/files.h"
#include "tav/registry.h"

#include <algorithm>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace uninstaller {

namespace {

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(platform::NativePath(path).c_str(), &st) == 0;
}

// A shortcut name must stay inside its folder.
bool SafeName(const std::string& name)
{
    return name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

void Step1Shortcuts()
{
    TMainUnit& s = State();
    const TAppOptions& o = s.AppOptions;
    if (o.AppName.empty())
        return;
    if (!SafeName(o.AppName)) {
        ConsoleMessage("<!> Refused to delete the shortcuts of \"" + o.AppName +
                       "\": the name holds a folder");
        s.ErrorOccurred = true;
        return;
    }
    // Shortcuts belong to the user who asked for the uninstall, also in an elevated copy.
    platform::TActAsUser asUser(platform::ElevatingUser());
    const struct {
        bool wanted;
        tav::TUserFolder folder;
    } places[] = {{o.CreateStartMenu, tav::TUserFolder::Programs},
                  {o.CreateDesktop, tav::TUserFolder::Desktop}};
    for (const auto& place : places) {
        if (!place.wanted)
            continue;
        const std::string folder =
            platform::IncludeTrailingPathDelimiter(tav::UserShellFolder(place.folder));
        for (const char* extension : {".lnk", ".desktop"}) {
            const std::string shortcut = folder + o.AppName + extension;
            if (Exists(shortcut) && !platform::DeleteFile(shortcut)) {
                ConsoleMessage("<!> Cannot delete " + shortcut);
                s.ErrorOccurred = true;
            }
        }
    }
}

// This process and the copies of it waiting for it do not hold the folder.
std::set<std::int32_t> OwnProcesses()
{
    std::set<std::int32_t> own;
    for (std::int32_t pid = platform::CurrentProcessId(); pid > 1 && own.size() < 64;
         pid = platform::ParentProcessOf(pid))
        own.insert(pid);
    return own;
}

// Deletes one folder named by the report. True when it is gone afterwards (or never was).
bool DeleteReportedFolder(const std::string& path, bool checkInUse)
{
    if (path.empty())
        return true;
    const std::string refusal = FolderRefusal(path);
    if (!refusal.empty()) {
        ConsoleMessage("<!> Refused to delete " + path + ": " + refusal);
        return false;
    }
    const std::string native = platform::NativePath(platform::ExcludeTrailingPathDelimiter(path));
    struct stat st {};
    if (::lstat(native.c_str(), &st) != 0)
        return true;
    if (!S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode))
        return true; // not a folder: nothing of the application's to delete here
    if (checkInUse && S_ISDIR(st.st_mode)) {
        // Linux lets us delete a running program's files, and the program would write its
        // data back when it ends: a folder with a running program counts as in use.
        const std::set<std::int32_t> own = OwnProcesses();
        for (const platform::RunningProgram& program : platform::ProcessesRunningFrom(native)) {
            if (own.count(program.pid))
                continue;
            ConsoleMessage("<!> " + path + " is in use by " + program.fileName + " (process " +
                           std::to_string(program.pid) + ")");
            return false;
        }
    }
    const platform::TreeDeleteResult result = platform::DeleteFolderTree(native);
    if (!result.complete)
        ConsoleMessage("<!> Cannot delete " +
                       (result.firstFailure.empty() ? path : result.firstFailure));
    return result.complete;
}

void Step2Files()
{
    if (!UninstallFiles(State().AppOptions))
        State().ErrorOccurred = true;
}

void Step3Records()
{
    TMainUnit& s = State();
    try {
        if (!RemoveRegistryRecord())
            s.ErrorOccurred = true;
    } catch (const std::exception&) {
        s.ErrorOccurred = true;
    }
    if (!s.ErrorOccurred)
        s.Succeeded = true;
}

} // namespace

void UninstallStep(int Step)
{
    switch (Step) {
    case 1:
        Step1Shortcuts();
        break;
    case 2:
        Step2Files();
        break;
    case 3:
        Step3Records();
        break;
    default:
        break;
    }
}

bool UninstallFiles(const TAppOptions& Options)
{
    try {
        if (!DeleteReportedFolder(Options.InstallPath, true))
            return false;
        if (Options.RemoveProgramData) {
            platform::TActAsUser asUser(platform::ElevatingUser());
            if (!DeleteReportedFolder(Options.AppDataPath, false))
                return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool RemoveRegistryRecord()
{
    const TAppOptions& o = State().AppOptions;
    if (o.RegistryRecord.find_first_not_of('\\') == std::string::npos)
        return true;
    const std::string refusal = RegistryKeyRefusal(o.RegistryRecord);
    if (!refusal.empty()) {
        ConsoleMessage("<!> Refused to delete the registry key " + o.RegistryRecord + ": " +
                       refusal);
        return false;
    }
    const platform::HKEY hive =
        tav::TWinRegistry::StringToHive(o.RegistryHIVE, platform::HKEY_CURRENT_USER);
    // The user's hive is the user's file: an elevated copy writes it as that user.
    std::optional<platform::UserIdentity> user;
    if (hive == platform::HKEY_CURRENT_USER || hive == platform::HKEY_CLASSES_ROOT)
        user = platform::ElevatingUser();
    platform::TActAsUser asUser(user);
    platform::TRegistry registry(platform::KEY_ALL_ACCESS | platform::KEY_WOW64_64KEY);
    registry.SetRootKey(hive);
    if (!registry.KeyExists(o.RegistryRecord))
        return true;
    registry.DeleteKey(o.RegistryRecord);
    return !registry.KeyExists(o.RegistryRecord);
}

bool AppIsRunning()
{
    TMainUnit& s = State();
    if (!platform::FileExists(s.AppOptions.ExeLocation))
        return false;
    const std::string name = platform::ExtractFileName(s.AppOptions.ExeLocation);
    if (name.empty())
        return false;
    const std::vector<platform::RunningProgram> found = platform::FindProcessesByProgramName(name);
    if (found.empty())
        return false;
    tav::TProcess process;
    process.Module = name;
    process.FileName = found.front().fileName;
    process.PID = found.front().pid;
    if (const auto info = platform::ProcessById(process.PID)) {
        process.Command = info->command;
        process.ParentPID = info->parentPid;
        process.Threads = info->threads;
        process.Priority = info->priority;
    }
    s.RunningApp = process;
    return true;
}

bool TerminateRunningApp()
{
    const tav::TProcess& app = State().RunningApp;
    return platform::ForceEndIfRunning(app.PID, app.FileName);
}

} // namespace uninstaller

#include "uninstaller/uninstall_steps.h"

#include "uninstaller/desktop_files.h"
#include "uninstaller/folder_guard.h"
#include "uninstaller/main_unit.h"

#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/sys/process_lookup.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_store.h"
#include "platform/sys/resolved_path.h"
#include "platform/sys/tree_delete.h"
#include "platform/sys/user_identity.h"
#include "tav/files.h"
#include "tav/registry.h"

#include <algorithm>
#include <functional>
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

std::function<void(const std::string&)>& ResolvedHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

// A console line, kept for the failure page too.
void Problem(std::vector<std::string>* problems, const std::string& text)
{
    ConsoleMessage("<!> " + text);
    if (problems)
        problems->push_back(text);
}

// A shortcut name must stay inside its folder.
bool SafeName(const std::string& name)
{
    return name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

const char* const SystemApplicationsFolder = "/usr/local/share/applications";

// The shortcut files the report names, in the folders of the user who asked for the uninstall.
std::vector<std::string> ReportedShortcuts(const TAppOptions& o)
{
    std::vector<std::string> shortcuts;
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
        for (const char* extension : {".lnk", ".desktop"})
            shortcuts.push_back(folder + o.AppName + extension);
    }
    return shortcuts;
}

// An install for all users has its menu entry in the system's applications folder.
std::string SystemMenuShortcut(const TAppOptions& o)
{
    return o.CreateStartMenu && !o.UserInstall
               ? std::string(SystemApplicationsFolder) + "/" + o.AppName + ".desktop"
               : std::string();
}

bool DeleteShortcut(const std::string& shortcut)
{
    if (Exists(shortcut) && !platform::DeleteFile(shortcut)) {
        Problem(&State().Problems, "Cannot delete " + shortcut);
        return false;
    }
    return true;
}

const char* const UnsafeShortcutName = "the name holds a folder";

void Step1Shortcuts()
{
    TMainUnit& s = State();
    const TAppOptions& o = s.AppOptions;
    if (o.AppName.empty())
        return;
    if (!SafeName(o.AppName)) {
        Problem(&s.Problems,
                "Refused to delete the shortcuts of \"" + o.AppName + "\": " + UnsafeShortcutName);
        s.ErrorOccurred = true;
        return;
    }
    {
        // Shortcuts belong to the user who asked for the uninstall, also in an elevated copy.
        platform::TActAsUser asUser(platform::ElevatingUser());
        for (const std::string& shortcut : ReportedShortcuts(o))
            if (!DeleteShortcut(shortcut))
                s.ErrorOccurred = true;
        if (o.CreateStartMenu && o.UserInstall)
            RefreshMenuCache(platform::ExcludeTrailingPathDelimiter(
                tav::UserShellFolder(tav::TUserFolder::Programs)));
    }
    if (const std::string shortcut = SystemMenuShortcut(o); !shortcut.empty()) {
        if (!DeleteShortcut(shortcut))
            s.ErrorOccurred = true;
        RefreshMenuCache(SystemApplicationsFolder);
    }
    std::vector<std::string> problems;
    if (!RemoveDesktopFiles(o, problems))
        s.ErrorOccurred = true;
    for (const std::string& problem : problems)
        Problem(&s.Problems, problem);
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

// One folder named by the report, opened once and judged on where it really is. The install
// folder named by a link is the folder behind it (and then the link); any other link named by
// the report is removed as a link.
struct TFolderVerdict {
    platform::TResolvedPath Entry;
    bool Nothing = false; // nothing of the application's there: missing, or not a folder
    std::string Refusal;  // why it must stay, as a whole line
    std::string Reason;   // the same, short
};

TFolderVerdict JudgeReportedFolder(const std::string& path, bool installFolder)
{
    TFolderVerdict verdict;
    if (path.empty()) {
        verdict.Nothing = true;
        return verdict;
    }
    const auto refuse = [&](const std::string& reason) {
        verdict.Reason = reason;
        verdict.Refusal = "Refused to delete " + path + ": " + reason;
    };
    if (const std::string refusal = FolderRefusal(path); !refusal.empty()) {
        refuse(refusal);
        return verdict;
    }
    verdict.Entry = platform::TResolvedPath::Resolve(path, installFolder);
    const platform::TResolvedPath& entry = verdict.Entry;
    if (!entry.Error().empty()) {
        verdict.Reason = "cannot be opened: " + entry.Error();
        verdict.Refusal = "Cannot open " + path + ": " + entry.Error();
        return verdict;
    }
    if (entry.Missing() || (!entry.IsFolder() && !entry.IsLink())) {
        verdict.Nothing = true;
        return verdict;
    }
    std::string refusal = RealFolderRefusal(entry.RealPath());
    if (refusal.empty() && entry.ThroughLink())
        refusal = RealFolderRefusal(entry.LinkPath());
    if (!refusal.empty()) {
        refuse(refusal);
        return verdict;
    }
    if (installFolder && entry.IsFolder()) {
        // Linux lets us delete a running program's files, and the program would write its
        // data back when it ends: a folder with a running program counts as in use.
        const std::set<std::int32_t> own = OwnProcesses();
        for (const platform::RunningProgram& program :
             platform::ProcessesRunningFrom(entry.RealPath())) {
            if (own.count(program.pid))
                continue;
            verdict.Reason =
                "in use by " + program.fileName + " (process " + std::to_string(program.pid) + ")";
            verdict.Refusal = path + " is " + verdict.Reason;
            break;
        }
    }
    return verdict;
}

// Deletes what the verdict allows, through its handles. True when it is gone afterwards (or
// never was).
bool DeleteReportedFolder(const std::string& path, bool installFolder,
                          std::vector<std::string>* problems)
{
    TFolderVerdict verdict = JudgeReportedFolder(path, installFolder);
    if (!verdict.Refusal.empty()) {
        Problem(problems, verdict.Refusal);
        return false;
    }
    if (verdict.Nothing)
        return true;
    if (ResolvedHook())
        ResolvedHook()(verdict.Entry.RealPath());
    const platform::TreeDeleteResult result = verdict.Entry.Delete();
    if (!result.complete) {
        Problem(problems,
                "Cannot delete " + (result.firstFailure.empty() ? path : result.firstFailure));
        return false;
    }
    // The folders made for it ("Tavrin Software") go too once empty, up to the first folder
    // the guard protects.
    verdict.Entry.RemoveEmptyParents(
        [](const std::string& real) { return !RealFolderRefusal(real).empty(); });
    return true;
}

void Step2Files()
{
    if (!UninstallFiles(State().AppOptions, &State().Problems))
        State().ErrorOccurred = true;
}

void Step3Records()
{
    TMainUnit& s = State();
    const std::string& record = s.AppOptions.RegistryRecord;
    try {
        if (!RemoveRegistryRecord()) {
            s.ErrorOccurred = true;
            if (RegistryKeyRefusal(record).empty())
                Problem(&s.Problems, "Cannot delete the registry key " + record);
        }
    } catch (const std::exception& error) {
        s.ErrorOccurred = true;
        Problem(&s.Problems, "Cannot delete the registry key " + record + ": " + error.what());
    }
    if (!s.ErrorOccurred)
        s.Succeeded = true;
}

// The hive the report's record lives in. The user's hive is the user's file: an elevated copy
// reads and writes it as that user.
platform::HKEY RecordHive()
{
    return tav::TWinRegistry::StringToHive(State().AppOptions.RegistryHIVE,
                                           platform::HKEY_CURRENT_USER);
}

std::optional<platform::UserIdentity> HiveUser(platform::HKEY Hive)
{
    if (Hive == platform::HKEY_CURRENT_USER || Hive == platform::HKEY_CLASSES_ROOT)
        return platform::ElevatingUser();
    return std::nullopt;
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

bool UninstallFiles(const TAppOptions& Options, std::vector<std::string>* Problems)
{
    try {
        if (!DeleteReportedFolder(Options.InstallPath, true, Problems))
            return false;
        if (Options.RemoveProgramData) {
            platform::TActAsUser asUser(platform::ElevatingUser());
            if (!DeleteReportedFolder(Options.AppDataPath, false, Problems))
                return false;
        }
        return true;
    } catch (const std::exception& error) {
        Problem(Problems, error.what());
        return false;
    }
}

void DryRun(const std::function<void(const std::string&)>& Line)
{
    const TAppOptions& o = State().AppOptions;
    {
        platform::TActAsUser asUser(platform::ElevatingUser());
        if (!o.AppName.empty() && !SafeName(o.AppName))
            Line("refuse shortcuts \"" + o.AppName + "\": " + UnsafeShortcutName);
        else if (!o.AppName.empty())
            for (const std::string& shortcut : ReportedShortcuts(o))
                if (Exists(shortcut))
                    Line("remove shortcut " + platform::NativePath(shortcut));
    }
    if (const std::string shortcut = SystemMenuShortcut(o);
        SafeName(o.AppName) && !shortcut.empty() && Exists(shortcut))
        Line("remove shortcut " + shortcut);
    ListDesktopFiles(o, Line);
    const auto folder = [&](const std::string& path, bool installFolder, const char* what) {
        const TFolderVerdict verdict = JudgeReportedFolder(path, installFolder);
        if (!verdict.Refusal.empty())
            Line(std::string("refuse ") + what + " " + path + ": " + verdict.Reason);
        else if (!verdict.Nothing && verdict.Entry.ThroughLink())
            Line(std::string("remove ") + what + " " + verdict.Entry.RealPath() + " and the link " +
                 verdict.Entry.LinkPath());
        else if (!verdict.Nothing)
            Line(std::string("remove ") + what + " " + verdict.Entry.RealPath() +
                 (verdict.Entry.IsLink() ? " (the link only)" : ""));
    };
    folder(o.InstallPath, true, "install folder");
    if (o.RemoveProgramData) {
        platform::TActAsUser asUser(platform::ElevatingUser());
        folder(o.AppDataPath, false, "data folder");
    }
    if (o.RegistryRecord.find_first_not_of('\\') == std::string::npos)
        return;
    if (const std::string refusal = RegistryKeyRefusal(o.RegistryRecord); !refusal.empty()) {
        Line("refuse registry key " + o.RegistryRecord + ": " + refusal);
        return;
    }
    const platform::HKEY hive = RecordHive();
    platform::TActAsUser asUser(HiveUser(hive));
    platform::TRegistry registry(platform::KEY_READ | platform::KEY_WOW64_64KEY);
    registry.SetRootKey(hive);
    if (registry.KeyExists(o.RegistryRecord))
        Line("remove registry key " + tav::TWinRegistry::HiveToString(hive) + "\\" +
             o.RegistryRecord);
}

void SetResolvedHook(std::function<void(const std::string& RealPath)> Hook)
{
    ResolvedHook() = std::move(Hook);
}

bool RemoveRegistryRecord()
{
    const TAppOptions& o = State().AppOptions;
    if (o.RegistryRecord.find_first_not_of('\\') == std::string::npos)
        return true;
    const std::string refusal = RegistryKeyRefusal(o.RegistryRecord);
    if (!refusal.empty()) {
        Problem(&State().Problems,
                "Refused to delete the registry key " + o.RegistryRecord + ": " + refusal);
        return false;
    }
    const platform::HKEY hive = RecordHive();
    platform::TActAsUser asUser(HiveUser(hive));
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
    s.RunningApps.clear();
    if (s.AppOptions.InstallPath.empty())
        return false;
    // Where the install folder really is: its programs run from there, whatever their names.
    std::string folder = s.AppOptions.InstallPath;
    const platform::TResolvedPath install = platform::TResolvedPath::Resolve(folder, true);
    if (install.IsFolder())
        folder = install.RealPath();
    else if (install.Missing())
        return false;
    const std::set<std::int32_t> own = OwnProcesses();
    for (const platform::RunningProgram& program : platform::ProcessesRunningFrom(folder)) {
        if (own.count(program.pid))
            continue;
        tav::TProcess process;
        process.Module = platform::ExtractFileName(program.fileName);
        process.FileName = program.fileName;
        process.PID = program.pid;
        if (const auto info = platform::ProcessById(process.PID)) {
            process.Command = info->command;
            process.ParentPID = info->parentPid;
            process.Threads = info->threads;
            process.Priority = info->priority;
        }
        s.RunningApps.push_back(std::move(process));
    }
    if (s.RunningApps.empty())
        return false;
    s.RunningApp = s.RunningApps.front();
    return true;
}

bool TerminateRunningApp()
{
    // Each process only while it still runs the program file it was found with.
    bool any = false;
    for (const tav::TProcess& app : State().RunningApps)
        any = platform::ForceEndIfRunning(app.PID, app.FileName) || any;
    return any;
}

} // namespace uninstaller

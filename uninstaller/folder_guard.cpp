/*
 * Decides whether a path or registry key named by the install report may be deleted, returning an
 * empty string when it may and a short reason when it may not. FolderRefusal and RealFolderRefusal
 * normalise the path, gather the protected folders through UserFolders, and hand both to Judge.
 * Judge checks the path's depth, the two fixed system lists and the protected folders, then
 * applies RootRunRefusal. FolderRefusal judges a path twice: once as written, and once with the
 * links in its parent folders resolved. The protected list is rebuilt on each call, and no state
 * is kept between calls.
 */
#include "uninstaller/folder_guard.h"

#include "platform/sys/environment.h"
#include "platform/sys/files.h"
#include "platform/sys/registry_store.h"
#include "platform/sys/user_identity.h"
#include "tav/files.h"

#include <array>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace uninstaller {

namespace fs = std::filesystem;

namespace {

// Whole subtrees of the system: nothing below them belongs to one application.
constexpr std::array<const char*, 21> SystemSubtrees{
    "/bin",         "/sbin",        "/lib",      "/lib32",     "/lib64",     "/libx32",
    "/boot",        "/dev",         "/proc",     "/sys",       "/run",       "/etc",
    "/usr/bin",     "/usr/sbin",    "/usr/lib",  "/usr/lib32", "/usr/lib64", "/usr/libx32",
    "/usr/libexec", "/usr/include", "/usr/share"};

// Shared folders below which applications do have folders of their own.
constexpr std::array<const char*, 24> SystemFolders{
    "/usr/local",     "/usr/local/bin", "/usr/local/etc",  "/usr/local/games", "/usr/local/include",
    "/usr/local/lib", "/usr/local/man", "/usr/local/sbin", "/usr/local/share", "/usr/local/src",
    "/usr/src",       "/usr/games",     "/var/lib",        "/var/log",         "/var/cache",
    "/var/tmp",       "/var/spool",     "/var/opt",        "/var/mail",        "/var/local",
    "/var/backups",   "/var/lib/dpkg",  "/var/lib/apt",    "/var/www"};

// Normalises dots and doubled separators, then strips trailing slashes so that "/usr/" and "/usr"
// compare equal in Holds; the size check keeps the root "/" from becoming empty.
std::string Clean(const fs::path& path)
{
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Folder holds Other, or is it.
bool Holds(const std::string& folder, const std::string& other)
{
    if (folder == other)
        return true;
    // The root holds every full path; the separator test below cannot cover it, because in "/usr"
    // the character after "/" is 'u'.
    if (folder == "/")
        return true;
    // This is a pure text comparison, so both sides must already be cleaned; the separator test
    // keeps "/home/al" from holding "/home/alice".
    return other.size() > folder.size() && other.compare(0, folder.size(), folder) == 0 &&
           other[folder.size()] == '/';
}

void AddFolder(std::vector<std::string>& out, const std::string& path)
{
    if (path.empty())
        return;
    const std::string native = platform::NativePath(path);
    // An empty value, or one that is not a full path after NativePath, adds nothing, so an unset
    // location never adds a relative entry.
    if (native.empty() || native[0] != '/')
        return;
    // Both the written form and the form with links resolved are kept, so a home reached through a
    // link is matched whichever form the report uses; on a resolve error only the written form
    // stays.
    out.push_back(Clean(native));
    std::error_code error;
    const fs::path real = fs::weakly_canonical(native, error);
    if (!error)
        out.push_back(Clean(real));
}

std::vector<std::string> UserFolders()
{
    std::vector<std::string> folders;
    const std::string home = platform::HomeFolder();
    AddFolder(folders, home);
    AddFolder(folders, platform::ConfigHomeFolder());
    AddFolder(folders, platform::DataHomeFolder());
    const std::string cache = platform::GetEnvironmentVariable("XDG_CACHE_HOME");
    AddFolder(folders, cache.empty() ? home + "/.cache" : cache);
    const std::string state = platform::GetEnvironmentVariable("XDG_STATE_HOME");
    AddFolder(folders, state.empty() ? home + "/.local/state" : state);
    AddFolder(folders, platform::TempFolder());
    AddFolder(folders, platform::ProgramDataFolder());
    // The folders that hold both registry hive files are protected, so the registry store itself
    // cannot be named.
    for (const auto hive :
         {platform::registry::HiveFile::CurrentUser, platform::registry::HiveFile::LocalMachine})
        AddFolder(folders, platform::ExtractFileDir(platform::registry::HiveFilePath(hive)));
    // The password database's home for the effective user is added as well, which covers an
    // environment whose home differs from the account's.
    if (const passwd* self = ::getpwuid(::geteuid()); self && self->pw_dir)
        AddFolder(folders, self->pw_dir);
    // In an elevated run, the home of the user who elevated is protected too.
    if (const auto user = platform::ElevatingUser())
        AddFolder(folders, user->home);
    using tav::TUserFolder;
    for (const TUserFolder folder :
         {TUserFolder::Profile, TUserFolder::AppData, TUserFolder::LocalAppData,
          TUserFolder::Documents, TUserFolder::Pictures, TUserFolder::Desktop, TUserFolder::Music,
          TUserFolder::Videos, TUserFolder::NetworkShortcuts, TUserFolder::Recent,
          TUserFolder::StartMenu, TUserFolder::Startup, TUserFolder::Downloads,
          TUserFolder::Programs}) {
        try {
            AddFolder(folders, tav::UserShellFolder(folder));
        } catch (const std::exception&) {
            // An unreadable registry only means fewer names to compare with.
        }
    }
    return folders;
}

// In a run as root nothing of the system's shared folders and nothing of another user's home
// belongs to an application the report may name.
std::string RootRunRefusal(const std::string& path)
{
    // Outside a root run these extra rules do not apply, and the empty string lets Judge report
    // the path as allowed.
    if (::geteuid() != 0)
        return {};
    for (const char* folder : SystemFolders)
        if (Holds(folder, path))
            return "below a system folder";
    const auto elevating = platform::ElevatingUser();
    ::setpwent();
    std::string reason;
    // Walks every account, skipping the running user and the elevating user because their homes
    // are already on the protected list; endpwent runs after a break as well.
    while (const passwd* user = ::getpwent()) {
        if (user->pw_uid == ::geteuid() || (elevating && user->pw_uid == elevating->uid) ||
            !user->pw_dir)
            continue;
        const std::string home = Clean(user->pw_dir);
        // A home of "/" is ignored, since it would hold every path. A home that holds the path or
        // lies inside it is refused, so "/home" and "/home/other/app" both fail.
        if (home.size() > 1 && home[0] == '/' && (Holds(home, path) || Holds(path, home))) {
            reason = "the home folder of " + std::string(user->pw_name) + " (" + home + ")";
            break;
        }
    }
    ::endpwent();
    return reason;
}

std::string Judge(const std::string& path, const std::vector<std::string>& protectedFolders)
{
    // Counts the components below the root: "/" gives 0, "/opt" gives 1 and "/opt/app" gives 2, so
    // only paths at least two levels deep pass.
    int depth = 0;
    for (const auto& part : fs::path(path).relative_path())
        if (!part.empty())
            ++depth;
    if (depth <= 1)
        return "a top-level folder of the system";
    // Anything inside a whole system subtree is refused, such as "/usr/share/app". Shared folders
    // are refused here only when named exactly, so "/var/lib/app" passes on.
    for (const char* subtree : SystemSubtrees)
        if (Holds(subtree, path))
            return "a system folder";
    for (const char* folder : SystemFolders)
        if (path == folder)
            return "a system folder";
    // A path equal to or above a protected folder is refused. For example, "/home/al" is refused
    // when "/home/al/.config" is protected, while a folder below the home passes on to the
    // root-run rules.
    for (const std::string& folder : protectedFolders)
        if (Holds(path, folder))
            return path == folder ? "a folder of the user or the system" : "it holds " + folder;
    return RootRunRefusal(path);
}

} // namespace

std::string FolderRefusal(const std::string& Path)
{
    const std::string native = platform::NativePath(Path);
    if (native.empty() || native[0] != '/')
        return "not a full path";
    const std::string written = Clean(native);
    const std::vector<std::string> folders = UserFolders();
    // A refusal of the written path is returned as it is; only an allowed path is checked again.
    std::string reason = Judge(written, folders);
    if (!reason.empty())
        return reason;
    // The same folder as the system reaches it: links in the parent folders resolved.
    const fs::path asWritten(written);
    std::error_code error;
    // Only the parent is resolved, so a link named as the folder itself is judged by its own path.
    // If resolving fails, the first verdict stands.
    const fs::path parent = fs::weakly_canonical(asWritten.parent_path(), error);
    if (!error)
        reason = Judge(Clean(parent / asWritten.filename()), folders);
    return reason;
}

std::string RealFolderRefusal(const std::string& RealPath)
{
    if (RealPath.empty() || RealPath[0] != '/')
        return "not a full path";
    const std::string real = Clean(RealPath);
    const std::string reason = Judge(real, UserFolders());
    // The reason is prefixed with the real path, so the message shows where the folder actually
    // lies.
    return reason.empty() ? reason : "it is " + real + ", " + reason;
}

std::string RegistryKeyRefusal(const std::string& Record)
{
    const std::vector<std::string> path = platform::registry::SplitPath(Record);
    // A key of a single component, such as "Software", is refused whatever its name.
    if (path.size() < 2)
        return "a key of one component";
    for (const std::vector<std::string>& list :
         {std::vector<std::string>{"Software", "Microsoft", "Windows", "CurrentVersion",
                                   "Uninstall"},
          std::vector<std::string>{"Software", "WOW6432Node", "Microsoft", "Windows",
                                   "CurrentVersion", "Uninstall"}}) {
        // A key longer than a list cannot lie above it and is skipped. Otherwise every component
        // must match the start of the list under SameName: "Software\Microsoft" matches the first
        // two entries and is refused, while "Software\MyApp" fails at "MyApp" and is allowed.
        if (path.size() > list.size())
            continue;
        bool above = true;
        for (std::size_t i = 0; i < path.size(); ++i)
            above = above && platform::registry::SameName(path[i], list[i]);
        if (above)
            return "the list of installed applications or a key above it";
    }
    return {};
}

} // namespace uninstaller

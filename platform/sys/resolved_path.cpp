/*
 * Resolves an absolute path one component at a time, starting from an O_PATH handle on "/" and
 * opening each step relative to the folder handle before it. Link targets are read and put in
 * front of the components still to walk, and ".." is opened on the folder actually held. The
 * result keeps handles on the final entry and its folder, plus the folder of a followed final
 * link, with stat snapshots and the kernel's names for them. Delete and RemoveEmptyParents work
 * only through those handles. Before each unlink, fstatat checks that the name still has the
 * device and inode seen during resolution.
 */
#include "platform/sys/resolved_path.h"

#include "platform/sys/files.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Counts every link followed during one Resolve, including links met inside link targets, so the
// 41st link fails with ELOOP.
constexpr int MaxLinks = 40; // as the kernel allows in one lookup

// Owns one descriptor and closes it on destruction or Reset, so each early return from Resolve
// closes what it opened; Release hands the descriptor out and leaves -1, which the destructor then
// ignores.
class Fd {
public:
    explicit Fd(int fd = -1) : FFd(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return FFd; }
    int Release() { return std::exchange(FFd, -1); }
    void Reset(int fd = -1)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = fd;
    }

private:
    int FFd;
};

// Asks the kernel for an open descriptor's current path through its /proc/self/fd link. Returns
// empty on failure, or when the name fills the 4096-byte buffer, because readlink does not say
// whether it truncated.
std::string HandlePath(int fd)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char buffer[4096];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

// An empty name makes readlinkat read the link that the O_PATH|O_NOFOLLOW descriptor itself refers
// to. Empty means failure, an empty target, or a target of 4096 bytes or more.
std::string ReadLinkAt(int linkFd)
{
    char buffer[4096];
    const ssize_t length = ::readlinkat(linkFd, "", buffer, sizeof buffer);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

// Empty pieces are dropped, so "//a///b/" gives "a", "b". With front set, the pieces go before the
// queue in their own order, so a link's target is walked before the components that followed the
// link.
void Split(std::string_view path, std::deque<std::string>& into, bool front)
{
    std::deque<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at)
            parts.emplace_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    if (front)
        into.insert(into.begin(), parts.begin(), parts.end());
    else
        into.insert(into.end(), parts.begin(), parts.end());
}

// Only device and inode are compared, so an entry that was renamed still matches, while a new
// entry created under the old name does not.
bool SameEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether Name in the open folder Parent is still the entry described by Expected.
bool StillThere(int parent, const std::string& name, const struct stat& expected)
{
    // AT_SYMLINK_NOFOLLOW compares a link at that name as itself rather than its target; any
    // fstatat failure counts as not there.
    struct stat now {};
    return ::fstatat(parent, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameEntry(now, expected);
}

std::string Joined(const std::string& folder, const std::string& name)
{
    // Avoids a double slash under the root: "/" and "etc" give "/etc", while "/a" and "b" give
    // "/a/b".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace

TResolvedPath::~TResolvedPath() { Close(); }

// The default member initializers leave every handle at -1 before the assignment runs, so its
// Close has nothing to close.
TResolvedPath::TResolvedPath(TResolvedPath&& other) noexcept { *this = std::move(other); }

TResolvedPath& TResolvedPath::operator=(TResolvedPath&& other) noexcept
{
    if (this != &other) {
        Close();
        // Each handle taken from other is set to -1 there, so other's destructor cannot close a
        // descriptor this object now owns.
        FEntry = std::exchange(other.FEntry, -1);
        FParent = std::exchange(other.FParent, -1);
        FName = std::move(other.FName);
        FStat = other.FStat;
        FRealPath = std::move(other.FRealPath);
        FLinkParent = std::exchange(other.FLinkParent, -1);
        FLinkName = std::move(other.FLinkName);
        FLinkStat = other.FLinkStat;
        FLinkPath = std::move(other.FLinkPath);
        FError = std::move(other.FError);
    }
    return *this;
}

void TResolvedPath::Close()
{
    // Only the three descriptors are closed; names, stats and strings stay as they are.
    for (int* fd : {&FEntry, &FParent, &FLinkParent})
        if (*fd >= 0)
            ::close(std::exchange(*fd, -1));
}

TResolvedPath TResolvedPath::Resolve(std::string_view path, bool followLastLink)
{
    TResolvedPath result;
    const std::string native = NativePath(path);
    if (native.empty() || native[0] != '/') {
        result.FError = "not a full path";
        return result;
    }
    // ENOENT and ENOTDIR leave FError empty, so Missing() reports the path as absent; any other
    // error becomes strerror text in Error(). Closing first makes FEntry -1 in every failed
    // result.
    const auto fail = [&](int error) {
        result.Close();
        if (error != ENOENT && error != ENOTDIR)
            result.FError = std::strerror(error);
        return std::move(result);
    };

    std::deque<std::string> rest;
    Split(native, rest, false);
    Fd current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (current.Get() < 0)
        return fail(errno);
    Fd entry; // set when the last component is a file or a link kept as such
    int links = 0;
    while (!rest.empty()) {
        const std::string name = std::move(rest.front());
        rest.pop_front();
        if (name == ".")
            continue;
        // ".." is opened on the held folder, so "/a/link/.." leads to the parent of the link's
        // target, not back to "/a".
        if (name == "..") {
            const int up = ::openat(current.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (up < 0)
                return fail(errno);
            current.Reset(up);
            continue;
        }
        // With O_PATH, O_NOFOLLOW opens a link itself instead of failing, so fstat can see S_ISLNK
        // and the code decides whether to follow it.
        Fd next(::openat(current.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next.Get() < 0)
            return fail(errno);
        struct stat st {};
        if (::fstat(next.Get(), &st) != 0)
            return fail(errno);
        // Taken after the pop, so last means nothing is queued, including components spliced in
        // from earlier link targets.
        const bool last = rest.empty();
        if (S_ISLNK(st.st_mode)) {
            if (last && !followLastLink) {
                result.FParent = current.Release();
                result.FName = name;
                result.FStat = st;
                entry.Reset(next.Release());
                break;
            }
            if (++links > MaxLinks)
                return fail(ELOOP);
            const std::string target = ReadLinkAt(next.Get());
            // A failed read uses readlink's errno, or ENOENT when errno is zero.
            if (target.empty())
                return fail(errno ? errno : ENOENT);
            // Only the first link met as the final component is recorded. For "/x/l1" with l1 ->
            // "l2" and l2 -> "f", "l2" is last again, but FLinkParent is already set, so only l1
            // is kept.
            if (last && result.FLinkParent < 0) {
                // The named link: it goes after what it leads to.
                result.FLinkParent = ::fcntl(current.Get(), F_DUPFD_CLOEXEC, 0);
                result.FLinkName = name;
                result.FLinkStat = st;
                const std::string folder = HandlePath(current.Get());
                if (folder.empty() || folder[0] != '/')
                    return fail(ENAMETOOLONG);
                result.FLinkPath = Joined(folder, name);
            }
            // A non-empty target was checked above, so target[0] is valid. An absolute target
            // restarts from a fresh "/" handle, while a relative one continues from the link's own
            // folder.
            Split(target, rest, true);
            if (target[0] == '/') {
                current.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (current.Get() < 0)
                    return fail(errno);
            }
            continue;
        }
        if (last && !S_ISDIR(st.st_mode)) {
            result.FParent = current.Release();
            result.FName = name;
            result.FStat = st;
            entry.Reset(next.Release());
            break;
        }
        // A non-folder followed by more components gives ENOTDIR, which fail treats as missing.
        if (!S_ISDIR(st.st_mode))
            return fail(ENOTDIR);
        current.Reset(next.Release());
    }

    // For a file or a kept link, the real path is the parent handle's kernel name joined with
    // FName, so a kept link is named as itself, not by its target.
    if (entry.Get() >= 0) {
        const std::string parent = HandlePath(result.FParent);
        if (parent.empty() || parent[0] != '/')
            return fail(ENAMETOOLONG); // where it is cannot be told: never judged
        result.FEntry = entry.Release();
        result.FRealPath = Joined(parent, result.FName);
        return result;
    }
    // A folder: its parent and name are taken from the folder itself, so that "x/.." or a
    // folder reached through links is deleted where it really is.
    if (::fstat(current.Get(), &result.FStat) != 0)
        return fail(errno);
    // For a folder, the real path is the kernel's name for the final handle, and its last segment
    // becomes FName. For "/", rfind gives 0 and FName is empty, so no parent is opened and Delete
    // refuses it.
    result.FRealPath = HandlePath(current.Get());
    const std::size_t slash = result.FRealPath.rfind('/');
    if (result.FRealPath.empty() || result.FRealPath[0] != '/' || slash == std::string::npos)
        return fail(ENAMETOOLONG);
    result.FName = result.FRealPath.substr(slash + 1);
    if (!result.FName.empty()) {
        // The parent is opened as ".." of the folder itself and must still hold FName as the same
        // inode; a folder moved in between fails as ENOENT and reads as missing.
        result.FParent = ::openat(current.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (result.FParent < 0 || !StillThere(result.FParent, result.FName, result.FStat))
            return fail(result.FParent < 0 ? errno : ENOENT);
    }
    result.FEntry = current.Release();
    return result;
}

TreeDeleteResult TResolvedPath::Delete()
{
    TreeDeleteResult result;
    // Every failure is counted, but only the first path is kept.
    const auto fail = [&](const std::string& path) {
        if (result.failed++ == 0)
            result.firstFailure = path;
    };
    // A missing path has an empty FError and no handles, so it skips every step below and is
    // reported complete with nothing removed.
    if (!FError.empty()) {
        fail(FRealPath);
        return result;
    }
    bool entryGone = true;
    if (FEntry >= 0) {
        if (FParent < 0 || FName.empty()) {
            fail(FRealPath); // the root folder
            return result;
        }
        if (S_ISDIR(FStat.st_mode)) {
            // The contents go first through the folder's own handle, because AT_REMOVEDIR only
            // removes an empty folder.
            DeleteFolderContents(FEntry, FRealPath, result);
            if (StillThere(FParent, FName, FStat)) {
                // Removal is counted as a failure only when nothing below failed, so after a
                // deeper failure the first failure stays that deeper path.
                if (::unlinkat(FParent, FName.c_str(), AT_REMOVEDIR) == 0)
                    ++result.removed;
                else if (result.failed == 0)
                    fail(FRealPath);
            }
            // A removed folder has no links left, wherever its name went meanwhile.
            struct stat now {};
            entryGone = ::fstat(FEntry, &now) == 0 && now.st_nlink == 0;
        } else {
            if (StillThere(FParent, FName, FStat) && ::unlinkat(FParent, FName.c_str(), 0) == 0)
                ++result.removed;
            // Checked again after the unlink, so an entry that vanished on its own counts as gone,
            // with removed unchanged.
            entryGone = !StillThere(FParent, FName, FStat);
            if (!entryGone)
                fail(FRealPath);
        }
    }
    bool linkGone = true;
    // The link is removed only after its target is gone, so a failed target deletion leaves in
    // place the link that names it.
    if (FLinkParent >= 0 && entryGone) {
        if (StillThere(FLinkParent, FLinkName, FLinkStat) &&
            ::unlinkat(FLinkParent, FLinkName.c_str(), 0) == 0)
            ++result.removed;
        linkGone = !StillThere(FLinkParent, FLinkName, FLinkStat);
        if (!linkGone)
            fail(FLinkPath);
    }
    // Any failure, including one inside the folder's contents, makes the result incomplete even
    // when both names are gone.
    result.complete = entryGone && linkGone && result.failed == 0;
    return result;
}

std::size_t
TResolvedPath::RemoveEmptyParents(const std::function<bool(const std::string& realPath)>& keep)
{
    std::size_t removed = 0;
    for (const int start : {FParent, FLinkParent}) {
        if (start < 0)
            continue;
        // Each walk uses a duplicate, so the held parent handles stay open for later use. For
        // example, with an entry at /a/b/c/f and keep true only for "/a", the walk removes /a/b/c,
        // then /a/b if it is empty, and stops at /a.
        Fd folder(::fcntl(start, F_DUPFD_CLOEXEC, 0));
        while (folder.Get() >= 0) {
            const std::string real = HandlePath(folder.Get());
            const std::size_t slash = real.rfind('/');
            // The walk stops at "/", at an unnamable folder, or before a folder that keep says
            // must stay; keep is asked before each removal.
            if (real.empty() || real[0] != '/' || slash == std::string::npos || real.size() <= 1 ||
                keep(real))
                break;
            Fd up(::openat(folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            struct stat st {};
            const std::string name = real.substr(slash + 1);
            // rmdir removes only an empty folder; the name must still be this folder.
            if (up.Get() < 0 || ::fstat(folder.Get(), &st) != 0 ||
                !StillThere(up.Get(), name, st) ||
                ::unlinkat(up.Get(), name.c_str(), AT_REMOVEDIR) != 0)
                break;
            ++removed;
            // The walk moves to the parent only after a removal; a non-empty folder makes rmdir
            // fail and ends that chain.
            folder.Reset(up.Release());
        }
    }
    return removed;
}

} // namespace platform

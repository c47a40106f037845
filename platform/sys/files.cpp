/*
 * Windows-style file helpers on POSIX: paths may use either separator, and NativePath turns
 * backslashes into slashes before system calls, while the name-splitting functions work on the raw
 * string. ListDirectory filters entries with case-insensitive glob masks and sorts them by name.
 * DeleteTree walks through directory descriptors without following links. WriteFileAtomic writes a
 * locked temporary file beside the target, syncs it, renames it over the target and then sweeps
 * orphaned temporaries, whereas TFileLock serializes callers through a sibling ".lock" file held
 * with flock for the object's lifetime.
 */
#include "platform/sys/files.h"

#include "platform/core/ascii.h"
#include "platform/core/exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Scans from the end for either separator and gives npos when there is none.
std::size_t LastDelimiter(std::string_view path)
{
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsPathDelimiter(path[i - 1]))
            return i - 1;
    return std::string_view::npos;
}

// '?' matches any one character and '*' any run, with letters compared case-insensitively. For
// "a.txt" against "*.t?t", '*' first matches nothing, '.' fails against 'a', so the star absorbs
// 'a' and ".txt" then matches ".t?t".
bool MatchFrom(std::string_view name, std::string_view mask)
{
    // Iterative glob with one back-track point for the last '*'.
    std::size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || AsciiLower(mask[m]) == AsciiLower(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty remainder.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::string ErrnoText() { return std::strerror(errno); }

// True only when the entry and everything below it are gone; an entry already missing counts as
// removed. Links are never followed, so a symlink is itself unlinked.
bool DeleteTreeAt(int parentFd, const char* name)
{
    struct stat st {};
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT;

    // Make the folder writable and listable before going in; O_NOFOLLOW keeps us inside the
    // tree even if the entry was swapped for a link after the check.
    ::fchmodat(parentFd, name, (st.st_mode & 07777) | S_IRWXU, 0);
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool all = true;
    if (fd >= 0) {
        if (DIR* dir = ::fdopendir(fd)) {
            // Names are collected before anything is deleted, so removals do not disturb the
            // readdir pass.
            std::vector<std::string> names;
            while (dirent* entry = ::readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.emplace_back(entry->d_name);
            }
            for (const std::string& child : names) {
                struct stat cst {};
                // Non-directory children get owner write permission first; subfolders are made
                // writable and listable in their own recursive call.
                if (::fstatat(::dirfd(dir), child.c_str(), &cst, AT_SYMLINK_NOFOLLOW) == 0 &&
                    !S_ISDIR(cst.st_mode) && !S_ISLNK(cst.st_mode))
                    ::fchmodat(::dirfd(dir), child.c_str(), (cst.st_mode & 07777) | S_IWUSR, 0);
                // The call comes before "&& all" so one failure does not skip the remaining
                // siblings.
                all = DeleteTreeAt(::dirfd(dir), child.c_str()) && all;
            }
            ::closedir(dir);
        } else {
            ::close(fd);
            all = false;
        }
    } else {
        all = false;
    }
    // The folder's removal is still attempted when a child failed, but the result is false in that
    // case.
    return (::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && all;
}

} // namespace

bool IsPathDelimiter(char c) { return c == '\\' || c == '/'; }

std::string NativePath(std::string_view path)
{
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

// Keeps the trailing delimiter: "a/b.txt" gives "a/", and a name with no delimiter gives "".
std::string ExtractFilePath(std::string_view fileName)
{
    const std::size_t pos = LastDelimiter(fileName);
    return pos == std::string_view::npos ? std::string() : std::string(fileName.substr(0, pos + 1));
}

std::string ExtractFileDir(std::string_view fileName)
{
    const std::size_t pos = LastDelimiter(fileName);
    if (pos == std::string_view::npos)
        return {};
    // Drops the delimiter except at the root: "a/b.txt" gives "a", and "/x" gives "/".
    return pos == 0 ? std::string(fileName.substr(0, 1)) : std::string(fileName.substr(0, pos));
}

std::string ExtractFileName(std::string_view fileName)
{
    const std::size_t pos = LastDelimiter(fileName);
    return std::string(pos == std::string_view::npos ? fileName : fileName.substr(pos + 1));
}

std::string ExtractFileExt(std::string_view fileName)
{
    const std::string name = ExtractFileName(fileName);
    // Searches only the last name and keeps the dot, so "x.tar.gz" gives ".gz" and "d.v1/file"
    // gives "".
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(std::string_view fileName, std::string_view extension)
{
    const std::size_t nameStart = LastDelimiter(fileName) + 1; // npos + 1 == 0
    const std::size_t dot = fileName.rfind('.');
    // A dot before nameStart belongs to a folder: "d.v1/file" with ".txt" becomes "d.v1/file.txt".
    std::string result(dot == std::string_view::npos || dot < nameStart ? fileName
                                                                        : fileName.substr(0, dot));
    result += extension;
    return result;
}

std::string IncludeTrailingPathDelimiter(std::string_view path)
{
    std::string result(path);
    // An empty path becomes a lone delimiter.
    if (result.empty() || !IsPathDelimiter(result.back()))
        result += PathDelim;
    return result;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path)
{
    std::string result(path);
    // A lone "/" is kept.
    while (result.size() > 1 && IsPathDelimiter(result.back()))
        result.pop_back();
    return result;
}

// Follows links and is true for any existing non-directory, devices included.
bool FileExists(std::string_view fileName)
{
    struct stat st {};
    return !fileName.empty() && ::stat(NativePath(fileName).c_str(), &st) == 0 &&
           !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view dir)
{
    struct stat st {};
    return !dir.empty() && ::stat(NativePath(dir).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(std::string_view dir)
{
    return !dir.empty() && ::mkdir(NativePath(dir).c_str(), 0777) == 0;
}

// Creates each prefix in turn ("a", then "a/b", then "a/b/c"). The search starts at index 1 so a
// leading '/' is not treated as a component. EEXIST is tolerated, and the final check fails if a
// file holds the name.
bool ForceDirectories(std::string_view dir)
{
    std::string path = NativePath(ExcludeTrailingPathDelimiter(dir));
    if (path.empty())
        return false;
    if (DirectoryExists(path))
        return true;
    for (std::size_t pos = path.find('/', 1); pos != std::string::npos;
         pos = path.find('/', pos + 1)) {
        const std::string part = path.substr(0, pos);
        if (!DirectoryExists(part) && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) && DirectoryExists(path);
}

bool RemoveDir(std::string_view dir) { return ::rmdir(NativePath(dir).c_str()) == 0; }

// lstat means a symlink is removed rather than its target; directories are refused.
bool DeleteFile(std::string_view fileName)
{
    struct stat st {};
    const std::string path = NativePath(fileName);
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(path.c_str()) == 0;
}

bool RenameFile(std::string_view oldName, std::string_view newName)
{
    const std::string from = NativePath(oldName), to = NativePath(newName);
    struct stat st {};
    // Windows refuses to rename over an existing file; so do we.
    if (::lstat(to.c_str(), &st) == 0)
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// With failIfExists false an existing target is truncated. A new target gets the source's
// permission bits, filtered by open's usual umask.
bool CopyFile(std::string_view source, std::string_view target, bool failIfExists)
{
    const std::string from = NativePath(source), to = NativePath(target);
    if (failIfExists && ::access(to.c_str(), F_OK) == 0)
        return false;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(in);
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        // Short writes are resumed and EINTR retried.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                ok = false;
                break;
            }
            done += put;
        }
        if (!ok)
            break;
    }
    ::close(in);
    // A failing close also fails the copy.
    ok = ::close(out) == 0 && ok;
    return ok;
}

bool MatchesMask(std::string_view name, std::string_view mask)
{
    // "*.*" matches every name, including names without a dot.
    if (mask.empty() || mask == "*" || mask == "*.*")
        return true;
    return MatchFrom(name, mask);
}

std::vector<DirEntry> ListDirectory(std::string_view dir, std::string_view mask)
{
    std::vector<DirEntry> entries;
    const std::string path = NativePath(ExcludeTrailingPathDelimiter(dir));
    DIR* handle = ::opendir(path.c_str());
    if (!handle)
        return entries;
    while (dirent* entry = ::readdir(handle)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (!MatchesMask(entry->d_name, mask))
            continue;
        DirEntry item;
        item.name = entry->d_name;
        struct stat st {};
        // A symlink reports its target's type and size; a dangling link keeps the link's own
        // values, with isSymlink set.
        if (::fstatat(::dirfd(handle), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            item.isSymlink = S_ISLNK(st.st_mode);
            struct stat target {};
            if (item.isSymlink && ::fstatat(::dirfd(handle), entry->d_name, &target, 0) == 0)
                st = target;
            item.isDirectory = S_ISDIR(st.st_mode);
            item.size = static_cast<std::uint64_t>(st.st_size);
        }
        entries.push_back(std::move(item));
    }
    ::closedir(handle);
    // Plain byte order, so names are sorted case-sensitively.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

bool DeleteTree(std::string_view dir)
{
    std::string path = NativePath(ExcludeTrailingPathDelimiter(dir));
    // Refuses an empty path and the root; "//" also reduces to "/".
    if (path.empty() || path == "/")
        return false;
    return DeleteTreeAt(AT_FDCWD, path.c_str());
}

// Throws EInOutError naming the path and the errno text, which is captured before close can change
// errno.
std::string ReadFileBytes(std::string_view fileName)
{
    const std::string path = NativePath(fileName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EInOutError("Cannot open file \"" + path + "\". " + ErrnoText());
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const std::string error = ErrnoText();
            ::close(fd);
            throw EInOutError("Cannot read file \"" + path + "\". " + error);
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

namespace {

constexpr std::string_view TempMarker = ".tmp-";

// Non-blocking exclusive lock, retried only on EINTR; false when another descriptor holds it.
bool LockNow(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// An unnamed file in the folder, locked before it gets a name; falls back to a named one where
// the file system has no unnamed files.
int CreateTemp(const std::string& folder, std::string& name)
{
    // An empty name on return tells WriteFileAtomic the file is still unnamed. Otherwise name must
    // hold the XXXXXX template that mkostemp fills in place.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        name.clear();
        LockNow(fd);
        return fd;
    }
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        LockNow(fd);
    return fd;
}

// Removes "<file>.tmp-*" siblings nobody holds: their writers died before the rename.
void RemoveStaleTemps(const std::string& path)
{
    // "/d/f.cfg" gives folder "/d/" and prefix "f.cfg.tmp-"; a name without a slash is searched in
    // ".".
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string prefix =
        (slash == std::string::npos ? path : path.substr(slash + 1)) + std::string(TempMarker);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix)
            continue;
        const std::string stale = (slash == std::string::npos ? "" : folder) + std::string(name);
        // O_NOFOLLOW skips links, and O_NONBLOCK keeps a FIFO under a matching name from hanging
        // the open.
        const int fd = ::open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        // The file is unlinked only when the lock was won and the name still refers to that same
        // regular file.
        struct stat held {
        }, now{};
        // Still the same file once locked: a live writer keeps its lock until the rename.
        if (LockNow(fd) && ::fstat(fd, &held) == 0 && ::lstat(stale.c_str(), &now) == 0 &&
            held.st_ino == now.st_ino && held.st_dev == now.st_dev && S_ISREG(now.st_mode))
            ::unlink(stale.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

// Steps in order: create and lock the temporary, set its mode, write, fsync, name it if unnamed,
// rename it over the target, then sweep. Any failure throws EInOutError and removes a named
// temporary.
void WriteFileAtomic(std::string_view fileName, std::string_view bytes)
{
    const std::string path = NativePath(fileName);
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string temp = path + std::string(TempMarker) + "XXXXXX";
    const int fd = CreateTemp(folder, temp);
    if (fd < 0)
        throw EInOutError("Cannot create file \"" + path + "\". " + ErrnoText());

    // Keep the permission bits of the file we replace; a new file gets the usual 0666 & ~umask.
    // So does one that replaces a link or a device: their bits (a link to /dev/zero is 0666)
    // are not those of a user's file.
    struct stat st {};
    mode_t mode;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is restored at once; a umask of 022
        // gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);

    // The errno text is captured before unlink and close can change it. An unnamed temporary
    // vanishes on close, so only a named one is unlinked.
    const auto fail = [&](const char* what) {
        const std::string error = ErrnoText();
        if (!temp.empty())
            ::unlink(temp.c_str());
        ::close(fd);
        throw EInOutError(std::string(what) + " \"" + path + "\". " + error);
    };
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            fail("Cannot write file");
        done += static_cast<std::size_t>(put);
    }
    // Syncing before the rename means the name never points at a file whose data is not yet on
    // disk.
    if (::fsync(fd) != 0)
        fail("Cannot write file");
    if (temp.empty()) {
        // Name the unnamed file for the rename; it stays locked until it is in place.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        // The descriptor's /proc link, followed, gives the unnamed file a name. The six characters
        // come from the pid, the attempt number and the fd, and a taken name (EEXIST) retries with
        // a new attempt up to 101 times.
        for (int attempt = 0; temp.empty(); ++attempt) {
            std::string name = path + std::string(TempMarker) + "XXXXXX";
            static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
            unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u +
                            static_cast<unsigned>(attempt) * 40503u + static_cast<unsigned>(fd);
            for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
                seed = seed * 1103515245u + 12345u;
                name[i] = digits[(seed >> 16) % 36];
            }
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                temp = name;
            else if (errno != EEXIST || attempt > 100)
                fail("Cannot create file");
        }
    }
    // rename replaces the target in one step; closing the descriptor afterwards releases the lock.
    if (::rename(temp.c_str(), path.c_str()) != 0)
        fail("Cannot replace file");
    ::close(fd);
    // Orphaned temporaries are swept only after a successful write.
    RemoveStaleTemps(path);
    // The folder is not synced: a crash before the next journal commit leaves the old,
    // complete file, and syncing it would double the cost of every write.
}

TFileLock::TFileLock(std::string_view fileName)
{
    const std::string path = NativePath(fileName) + ".lock";
    FFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (FFd < 0)
        throw EInOutError("Cannot open the lock file \"" + path + "\". " + ErrnoText());
    while (::flock(FFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const std::string error = ErrnoText();
            ::close(FFd);
            throw EInOutError("Cannot lock \"" + path + "\". " + error);
        }
    }
}

// Unlocks and closes; the lock file stays on disk.
TFileLock::~TFileLock()
{
    ::flock(FFd, LOCK_UN);
    ::close(FFd);
}

} // namespace platform

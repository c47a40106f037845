#include "platform/sys/tree_delete.h"

#include "platform/sys/files.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

class Walker {
public:
    explicit Walker(TreeDeleteResult& result) : FResult(result) {}

    // Deletes the entry Name of the open folder ParentFd. IsDir is a hint from readdir.
    void Entry(int parentFd, const char* name, const std::string& path, unsigned char type)
    {
        if (type != DT_DIR && type != DT_UNKNOWN) {
            if (::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT) {
                ++FResult.removed;
                return;
            }
            if (errno != EISDIR && errno != EPERM) {
                Fail(path);
                return;
            }
        } else if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    Fail(path);
                return;
            }
            if (!S_ISDIR(st.st_mode)) {
                if (::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT)
                    ++FResult.removed;
                else
                    Fail(path);
                return;
            }
        }
        Folder(parentFd, name, path);
    }

    void Folder(int parentFd, const char* name, const std::string& path)
    {
        // O_NOFOLLOW: a link put in place of the folder is refused here, not followed.
        const int fd = OpenFolder(parentFd, name);
        if (fd < 0) {
            if (errno == ENOTDIR || errno == ELOOP) {
                // Swapped for a file or a link since it was listed: delete that as it is.
                if (::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT)
                    ++FResult.removed;
                else
                    Fail(path);
            } else if (errno != ENOENT) {
                Fail(path);
            }
            return;
        }
        if (!Contents(fd, path))
            return;
        if (::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT)
            ++FResult.removed;
        else if (errno != ENOTEMPTY && errno != EEXIST)
            Fail(path);
        else if (FResult.failed == 0)
            Fail(path); // something appeared while we were deleting
    }

    // Deletes everything inside the open folder Fd, which it takes over and closes. False when
    // the folder could not be listed.
    bool Contents(int fd, const std::string& path)
    {
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            Fail(path);
            return false;
        }
        bool madeWritable = false;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (!entry)
                break;
            const char* child = entry->d_name;
            if (child[0] == '.' && (child[1] == '\0' || (child[1] == '.' && child[2] == '\0')))
                continue;
            const std::size_t before = FResult.failed;
            Entry(fd, child, path + "/" + child, entry->d_type);
            if (FResult.failed != before && !madeWritable && MakeWritable(fd)) {
                // Write protection on the folder: cleared on the open folder, then once more.
                madeWritable = true;
                FResult.failed = before;
                if (FResult.failed == 0)
                    FResult.firstFailure.clear();
                Entry(fd, child, path + "/" + child, entry->d_type);
            }
        }
        ::closedir(dir);
        return true;
    }

    static int OpenFolder(int parentFd, const char* name)
    {
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int fd = ::openat(parentFd, name, flags);
        if (fd >= 0 || errno != EACCES)
            return fd;
        // Unreadable folder of our own: open it as a handle only, give ourselves read and
        // search rights on that very folder, and open it again through the handle.
        const int handle = ::openat(parentFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (handle < 0)
            return -1;
        if (!MakeWritable(handle)) {
            ::close(handle);
            errno = EACCES;
            return -1;
        }
        fd = ::openat(handle, ".", flags);
        const int saved = errno;
        ::close(handle);
        errno = saved;
        return fd;
    }

    // Adds owner read, write and search rights to an open folder (also an O_PATH handle).
    static bool MakeWritable(int fd)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        const mode_t wanted = (st.st_mode & 07777) | S_IRWXU;
        if (wanted == (st.st_mode & 07777))
            return false;
        if (::fchmod(fd, wanted) == 0)
            return true;
        // fchmod refuses O_PATH handles; the handle's /proc entry names the same folder.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        return ::chmod(self.c_str(), wanted) == 0;
    }

    void Fail(const std::string& path)
    {
        if (FResult.failed++ == 0)
            FResult.firstFailure = path;
    }

    TreeDeleteResult& FResult;
};

} // namespace

void DeleteFolderContents(int folderFd, const std::string& path, TreeDeleteResult& result)
{
    Walker walker(result);
    const int fd = Walker::OpenFolder(folderFd, ".");
    if (fd < 0) {
        if (errno != ENOENT)
            walker.Fail(path);
        return;
    }
    walker.Contents(fd, path);
}

TreeDeleteResult DeleteFolderTree(std::string_view path)
{
    TreeDeleteResult result;
    std::string native = NativePath(ExcludeTrailingPathDelimiter(path));
    if (native.empty() || native == "/") {
        result.failed = 1;
        result.firstFailure = native;
        return result;
    }
    struct stat st {};
    if (::lstat(native.c_str(), &st) != 0) {
        result.complete = errno == ENOENT;
        if (!result.complete) {
            result.failed = 1;
            result.firstFailure = native;
        }
        return result;
    }
    // The folder's own parent is opened by name once; everything below goes by descriptor.
    const std::size_t slash = native.rfind('/');
    const std::string parent = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : native.substr(0, slash);
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        result.failed = 1;
        result.firstFailure = native;
        return result;
    }
    Walker walker(result);
    walker.Entry(parentFd, name.c_str(), native, S_ISDIR(st.st_mode) ? DT_DIR : DT_REG);
    struct stat after {};
    result.complete =
        ::fstatat(parentFd, name.c_str(), &after, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    ::close(parentFd);
    return result;
}

} // namespace platform

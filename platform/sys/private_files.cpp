/*
 * Creates a folder with a unique name that only its owner can enter, and copies a regular file to
 * a new path that must not yet exist. Both report failure the POSIX way: an empty string or false,
 * with errno set.
 */
#include "platform/sys/private_files.h"

#include "platform/sys/files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string CreatePrivateFolder(std::string_view parent, std::string_view prefix)
{
    // Example: parent "/tmp/" and prefix "app-" give "/tmp/app-XXXXXX"; a parent of "/" stays "/"
    // and gives "/app-XXXXXX".
    std::string templ = NativePath(ExcludeTrailingPathDelimiter(parent));
    if (templ.empty()) {
        errno = ENOENT;
        return {};
    }
    if (templ.back() != '/')
        templ += '/';
    templ += prefix;
    templ += "XXXXXX";
    // mkdtemp replaces the six X's in place, so templ becomes the created path; on failure errno
    // comes from mkdtemp.
    if (!::mkdtemp(templ.data())) // mkdtemp makes the folder with mode 0700
        return {};
    return templ;
}

bool CopyFileExclusive(std::string_view source, std::string_view target)
{
    const std::string from = NativePath(source);
    const std::string to = NativePath(target);
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        // fstat of a non-regular file sets no error, so EINVAL is used when errno is 0.
        const int saved = errno ? errno : EINVAL;
        ::close(in);
        errno = saved;
        return false;
    }
    // Only the owner bits are kept, so group and others get no access; the process umask can
    // narrow them further.
    const mode_t mode = st.st_mode & S_IRWXU;
    // O_EXCL fails on any existing target and O_NOFOLLOW on a symbolic link in its place, so no
    // existing file is ever written through.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        errno = saved;
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        // A write may take only part of the buffer; the inner loop writes the rest.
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
    const int saved = errno;
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    if (!ok) {
        ::unlink(to.c_str());
        // The partial target is removed so no half copy remains; EIO reports the failure when
        // errno was 0.
        errno = saved ? saved : EIO;
    }
    return ok;
}

} // namespace platform

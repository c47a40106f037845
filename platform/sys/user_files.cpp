/*
 * Opens a file a user handed over without blocking, checks on the open descriptor that it is a
 * regular file, and reads it into memory up to a cap the caller gives. ReadUserFileHead reports
 * every outcome in a TUserFileRead and keeps the bytes read so far when the cap is hit.
 * ReadUserFile turns any error, TooLarge included, into an EInOutError. A small descriptor holder
 * closes the file on every return path.
 */
#include "platform/sys/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/exceptions.h"
#include "platform/sys/files.h"

namespace platform {
namespace {

// Closes the descriptor when it leaves scope, so each early return in ReadUserFileHead releases
// the file; a negative fd from a failed open is left alone.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// A result that carries only the error and its message: Bytes stays empty and Complete stays
// false.
TUserFileRead Failed(TUserFileError error, std::string message)
{
    TUserFileRead result;
    result.Error = error;
    result.Message = std::move(message);
    return result;
}

} // namespace

TUserFileRead ReadUserFileHead(std::string_view fileName, std::size_t maxBytes)
{
    const std::string path = NativePath(fileName);
    // O_NONBLOCK: opening a FIFO for reading otherwise waits for a writer that never comes.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) {
        // errno is saved at once, because building the message below may change it.
        const int error = errno;
        return Failed(error == ENOENT ? TUserFileError::Missing : TUserFileError::Unreadable,
                      "Cannot open file \"" + path + "\". " + std::strerror(error));
    }
    struct stat st {};
    // The check runs on the open descriptor, not on the name, so a name swapped after the open
    // cannot slip past it; folders, FIFOs and devices are refused here.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Failed(TUserFileError::NotRegular, "\"" + path + "\" is not a regular file");

    TUserFileRead result;
    // The size is only a hint for the first allocation: the file may grow while we read.
    result.Bytes.reserve(static_cast<std::size_t>(st.st_size) < maxBytes
                             ? static_cast<std::size_t>(st.st_size)
                             : maxBytes);
    char buffer[65536];
    for (;;) {
        // One byte past the cap tells a file of exactly the cap from a longer one.
        const std::size_t room = maxBytes - result.Bytes.size() + 1;
        const ssize_t got = ::read(file.fd, buffer, room < sizeof buffer ? room : sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Failed(TUserFileError::Unreadable,
                          "Cannot read file \"" + path + "\". " + std::strerror(errno));
        // End of file came within the cap, so Bytes holds the whole file.
        if (got == 0) {
            result.Complete = true;
            return result;
        }
        const std::size_t take =
            std::min(static_cast<std::size_t>(got), maxBytes - result.Bytes.size());
        result.Bytes.append(buffer, take);
        // More bytes arrived than the cap allows: the extra ones are dropped, Bytes holds exactly
        // maxBytes, and Complete stays false.
        if (take < static_cast<std::size_t>(got)) {
            result.Error = TUserFileError::TooLarge;
            result.Message =
                "\"" + path + "\" is larger than " + std::to_string(maxBytes) + " bytes";
            return result;
        }
    }
}

std::string ReadUserFile(std::string_view fileName, std::size_t maxBytes)
{
    // Any error, TooLarge included, throws and drops the bytes read so far.
    TUserFileRead read = ReadUserFileHead(fileName, maxBytes);
    if (read.Error != TUserFileError::None)
        throw EInOutError(read.Message);
    return std::move(read.Bytes);
}

} // namespace platform

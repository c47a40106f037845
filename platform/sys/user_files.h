#pragma once

// Reading the files a user can hand the programs: settings and position files, the install
// report, the desktop's own settings, saved games, pictures and sounds. Any of them may be a
// FIFO, a device, a link to /dev/zero or simply huge; none of that may block a program or make
// it read without end. So every such file is opened without waiting (O_NONBLOCK), checked on the
// open descriptor to be a regular file, and read only up to a cap chosen for its kind.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// --- Caps by kind of file ------------------------------------------------------------------

inline constexpr std::size_t MaxIniFileBytes = std::size_t(1) << 20;    // settings, positions
inline constexpr std::size_t MaxReportFileBytes = std::size_t(4) << 20; // the install report
inline constexpr std::size_t MaxPictureFileBytes = std::size_t(64) << 20;
inline constexpr std::size_t MaxSoundFileBytes = std::size_t(16) << 20;

// --- Reading -------------------------------------------------------------------------------

enum class TUserFileError : unsigned char {
    None,
    Missing,    // nothing at that name (or a dangling link)
    NotRegular, // a folder, FIFO, device or socket
    TooLarge,   // longer than the cap
    Unreadable, // the system refused to open or read it
};

struct TUserFileRead {
    TUserFileError Error = TUserFileError::None;
    std::string Bytes;     // what was read; at most the cap
    bool Complete = false; // Bytes is the whole file
    std::string Message;   // readable reason when Error is not None
};

// Reads at most MaxBytes of a regular file and never blocks. A file longer than the cap gives
// its first MaxBytes with Complete false and Error TooLarge; callers that can live with the head
// of a file (lines beyond the ones they need) may use it.
TUserFileRead ReadUserFileHead(std::string_view fileName, std::size_t maxBytes);

// The whole regular file of at most MaxBytes; anything else throws EInOutError with the reason.
std::string ReadUserFile(std::string_view fileName, std::size_t maxBytes);

} // namespace platform

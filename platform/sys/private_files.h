#pragma once

// Files that another user of the machine must not plant, swap or read: a private folder for
// one run of a program, and copying a file to a name that must not exist yet.

#include <string>
#include <string_view>

namespace platform {

// Creates a new folder "<Parent>/<Prefix>XXXXXX" with a unique random suffix, readable only by
// this user (0700). Returns its path (no trailing separator), or empty with errno set.
std::string CreatePrivateFolder(std::string_view parent, std::string_view prefix);

// Copies Source to Target, which must not exist: the target is created exclusively
// (O_CREAT | O_EXCL | O_NOFOLLOW), so an existing file or a link planted at that name makes the
// copy fail instead of being written through. The target gets the source's permission bits
// for its owner only. On failure nothing is left at Target; returns false with errno set.
bool CopyFileExclusive(std::string_view source, std::string_view target);

} // namespace platform

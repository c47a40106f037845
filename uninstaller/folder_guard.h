#pragma once

// What the uninstaller refuses to delete, whatever the install report says. The report is
// outside input: a wrong or hostile path must not turn an uninstall into the loss of a home
// folder or of the system. Refused are relative paths, the root and every folder one level
// below it, the user's home and folders (configuration, data, cache, state, desktop,
// documents, ...), the temporary folder, the registry store, the system's own folders, and any
// folder that holds one of these; in a run as root also everything below the shared system
// folders and other users' home folders. Paths are judged as written and, once opened, on the
// real path of the folder the system opened.

#include <string>

namespace uninstaller {

// Empty when Path may be deleted; else why not, for the message. An empty path is refused too
// (callers treat an empty report entry as "nothing to delete" before asking).
std::string FolderRefusal(const std::string& Path);

// The same rules for the real path of a folder as the system opened it (no links, no dots);
// the reason names that folder.
std::string RealFolderRefusal(const std::string& RealPath);

// Empty when the registry key (a path below a hive) may be deleted; else why not. Refused are
// keys of one component ("Software") and the uninstall list key or a key above it.
std::string RegistryKeyRefusal(const std::string& Record);

} // namespace uninstaller

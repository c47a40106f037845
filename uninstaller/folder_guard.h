#pragma once

// What the uninstaller refuses to delete, whatever the install report says. The report is
// outside input: a wrong or hostile path must not turn an uninstall into the loss of a home
// folder or of the system. Refused are relative paths, the root and every folder one level
// below it, the user's home and folders (configuration, data, cache, state, desktop,
// documents, ...), the temporary folder, the registry store, the system's own folders, and any
// folder that holds one of these. Paths are judged as written (after "." and ".." are
// resolved) and as the system resolves their parent folders through links.

#include <string>

namespace uninstaller {

// Empty when Path may be deleted; else why not, for the message. An empty path is refused too
// (callers treat an empty report entry as "nothing to delete" before asking).
std::string FolderRefusal(const std::string& Path);

// Empty when the registry key (a path below a hive) may be deleted; else why not. Refused are
// keys of one component ("Software") and the uninstall list key or a key above it.
std::string RegistryKeyRefusal(const std::string& Record);

} // namespace uninstaller

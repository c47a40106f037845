#pragma once

// A path from outside input, resolved once and then held open: every component is opened in
// turn from "/", links are followed the way the system follows them, and "." and ".." are
// resolved by the system on the folders actually opened, never as text. What is judged (the
// real path of the opened entry) and what is deleted afterwards go through the handles taken
// here, so renaming or swapping any folder of the path in between changes neither.

#include "platform/sys/tree_delete.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace platform {

class TResolvedPath {
public:
    // FollowLastLink: a link as the last component is followed, and the entry is its target
    // (the link itself goes after it on Delete); otherwise the link is the entry.
    static TResolvedPath Resolve(std::string_view path, bool followLastLink);

    TResolvedPath() = default;
    ~TResolvedPath();
    TResolvedPath(TResolvedPath&& other) noexcept;
    TResolvedPath& operator=(TResolvedPath&& other) noexcept;
    TResolvedPath(const TResolvedPath&) = delete;
    TResolvedPath& operator=(const TResolvedPath&) = delete;

    // Nothing is there (a missing component, or a file where a folder was needed).
    bool Missing() const { return FEntry < 0 && FError.empty(); }
    // Why the path could not be resolved (no rights, a link loop...); empty otherwise.
    const std::string& Error() const { return FError; }
    bool IsFolder() const { return FEntry >= 0 && S_ISDIR(FStat.st_mode); }
    // The entry is a link, kept as such (the last component, not followed).
    bool IsLink() const { return FEntry >= 0 && S_ISLNK(FStat.st_mode); }
    // The entry was reached through a link named as the last component.
    bool ThroughLink() const { return FLinkParent >= 0; }
    // Where the entry really is, as the kernel names the opened handles.
    const std::string& RealPath() const { return FRealPath; }
    // Where the link named as the last component lies (its folder resolved); empty without one.
    const std::string& LinkPath() const { return FLinkPath; }

    // Deletes the entry through the handles: a folder with everything below it, a file or a
    // link as it is; then the link that led to it. Only the emptied folder and the link are
    // removed by name from their open parent folders, and only while that name is still the
    // very entry that was resolved. Complete when both are gone.
    TreeDeleteResult Delete();

    // After Delete: removes the folders that held the entry (and the link) while they are
    // empty, going up through handles, and stops at the first that Keep (given its real path)
    // says must stay. Returns how many were removed.
    std::size_t RemoveEmptyParents(const std::function<bool(const std::string& realPath)>& keep);

private:
    void Close();

    int FEntry = -1;  // O_PATH handle of the entry (a link entry is not followed)
    int FParent = -1; // O_PATH handle of the folder holding it
    std::string FName;
    struct stat FStat {};
    std::string FRealPath;
    int FLinkParent = -1; // the link named as the last component, when followed
    std::string FLinkName;
    struct stat FLinkStat {};
    std::string FLinkPath;
    std::string FError;
};

} // namespace platform

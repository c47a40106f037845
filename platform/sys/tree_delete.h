#pragma once

// Deleting a folder with everything below it, safely enough for an uninstaller that runs with
// administrator rights in folders other users can write to.
//
// The walk holds every folder open and works below it by descriptor (openat, unlinkat), so a
// folder swapped for a symbolic link halfway through cannot lead the delete anywhere else: a
// link is always removed as a link and never followed, and no name is resolved twice. Write
// protection is cleared on the open folder itself, never through its name. Whatever cannot be
// deleted stays, with the folders that hold it; the rest still goes.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct TreeDeleteResult {
    bool complete = false;    // nothing is left at the path
    std::size_t removed = 0;  // files, links and folders deleted
    std::size_t failed = 0;   // entries that could not be deleted
    std::string firstFailure; // path of the first one, for messages
};

// Deletes Path: a folder with its contents, or a file or a link as such. A missing path is
// complete with nothing removed. An empty path and "/" are refused (failed = 1).
TreeDeleteResult DeleteFolderTree(std::string_view path);

// Deletes everything inside the open folder FolderFd (an O_PATH handle will do), not the folder
// itself; Path names it in Result. Counts add to Result.
void DeleteFolderContents(int folderFd, const std::string& path, TreeDeleteResult& result);

} // namespace platform

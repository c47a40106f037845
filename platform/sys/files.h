#pragma once

// Paths and files. A path is a POSIX path in which the backslash is a second separator: "\" and
// "/" are both accepted everywhere, and every file operation turns backslashes into slashes
// before it reaches the system. Drive letters have no meaning here: "C:\Data" is the relative
// path "C:/Data". A file name that really contains a backslash cannot be reached through these
// helpers, which is the price of accepting Windows-style paths unchanged.
//
// The string helpers keep the caller's separators: ExtractFilePath("a\b/c.txt") is "a\b/".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr char PathDelim = '\\';

bool IsPathDelimiter(char c);

// Backslashes become slashes; nothing else changes.
std::string NativePath(std::string_view path);

std::string ExtractFilePath(std::string_view fileName); // up to and including the last separator
std::string ExtractFileDir(std::string_view fileName);  // same, without the separator
std::string ExtractFileName(std::string_view fileName); // after the last separator
std::string ExtractFileExt(std::string_view fileName);  // ".ext" of the name part, or empty
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);
// Adds a backslash (the Windows delimiter) when the path does not end in either separator.
std::string IncludeTrailingPathDelimiter(std::string_view path);
// Removes every trailing separator but keeps a lone root "/".
std::string ExcludeTrailingPathDelimiter(std::string_view path);

bool FileExists(std::string_view fileName); // a file (or a link to one), not a folder
bool DirectoryExists(std::string_view dir); // a folder (or a link to one)
bool ForceDirectories(
    std::string_view dir);            // creates every missing folder; true when it exists after
bool CreateDir(std::string_view dir); // one level
bool RemoveDir(std::string_view dir); // an empty folder
bool DeleteFile(std::string_view fileName); // a file or a link; never a folder
bool RenameFile(std::string_view oldName, std::string_view newName);
// Copies content and permission bits; with failIfExists an existing target makes it fail.
bool CopyFile(std::string_view source, std::string_view target, bool failIfExists);

struct DirEntry {
    std::string name; // name only
    bool isDirectory = false;
    bool isSymlink = false;
    std::uint64_t size = 0;
};

// Entries of a folder ("." and ".." left out), sorted by name. A mask with "*" and "?" filters
// the names (case-insensitively, "*.*" matches every name). Empty when the folder is unreadable.
std::vector<DirEntry> ListDirectory(std::string_view dir, std::string_view mask = "*");

bool MatchesMask(std::string_view name, std::string_view mask);

// Deletes a folder with everything below it. Read-only bits are cleared first, whatever cannot
// be deleted is skipped and the rest still goes; a symbolic link is removed as a link and never
// followed. True when nothing is left. A path that is a file or a link is deleted as such.
bool DeleteTree(std::string_view dir);

// Reads a whole file. Throws EInOutError when it cannot be read.
std::string ReadFileBytes(std::string_view fileName);

// Replaces a file's content atomically: the bytes go to a temporary file in the same folder,
// are flushed to disk, and the temporary file is renamed over the target. A reader sees either
// the old or the new content, never a part. Missing folders are not created. Throws EInOutError.
// The temporary file is locked while it lives; one left behind by a killed writer is unlocked
// and is removed by the next write of the same file.
void WriteFileAtomic(std::string_view fileName, std::string_view bytes);

// An exclusive lock on "<fileName>.lock" for the object's life. Writers that read, change and
// replace a file hold it across all three, so that no one loses another's change (other
// processes included). Throws EInOutError when the lock file cannot be opened.
class TFileLock {
public:
    explicit TFileLock(std::string_view fileName);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    int FFd = -1;
};

} // namespace platform

#include "kfx/utilities.h"

#include "tav/windows_process.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <vector>

namespace kfx {

namespace fs = std::filesystem;

void ShellOpen(const std::string& FileName, const std::string& Parameters)
{
    tav::ShellRun(FileName, true, Parameters, std::string(), false);
}

std::int64_t GetFileSize(const std::string& Path)
{
    std::string path = Path;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty())
        return -1;
    std::error_code error;
    const fs::path full(path);
    const std::string pattern = full.filename().string();
    if (pattern.find_first_of("*?") == std::string::npos) {
        if (!fs::is_regular_file(full, error))
            return -1;
        const auto size = fs::file_size(full, error);
        return error ? -1 : static_cast<std::int64_t>(size);
    }
    const fs::path folder = full.has_parent_path() ? full.parent_path() : fs::path(".");
    // Only "*" and "?" are wildcards; brackets are plain characters of a name.
    std::string glob;
    for (const char c : pattern) {
        if (c == '[')
            glob += '\\';
        glob += c;
    }
    std::vector<fs::path> matches;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (::fnmatch(glob.c_str(), name.c_str(), FNM_PERIOD) == 0 && it->is_regular_file(error))
            matches.push_back(it->path());
    }
    // Directory order is arbitrary; the first by name keeps the answer stable.
    std::sort(matches.begin(), matches.end());
    for (const fs::path& match : matches) {
        const auto size = fs::file_size(match, error);
        if (!error)
            return static_cast<std::int64_t>(size);
    }
    return -1;
}

} // namespace kfx

/*
 * Finds processes by the file their /proc exe link points at. ForEachProcess walks the numeric
 * /proc entries and passes each process whose link could be read, as a RunningProgram, to a
 * visitor. FindProcessesByProgramName and ProcessesRunningFrom filter those by file name or by
 * folder. ForceEndIfRunning checks a process's program file before sending SIGKILL, through a
 * pidfd when the kernel provides one. ParentProcessOf reads the parent number from stat.
 */
#include "platform/sys/process_lookup.h"

#include "platform/sys/files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

std::string ReadExeLink(const std::string& path)
{
    char buffer[4096];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    // A result that fills the buffer may be truncated, so it counts as unreadable.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return {};
    std::string result(buffer, static_cast<std::size_t>(length));
    constexpr std::string_view deleted = " (deleted)";
    if (result.size() > deleted.size() &&
        result.compare(result.size() - deleted.size(), deleted.size(), deleted) == 0)
        result.resize(result.size() - deleted.size());
    return result;
}

template <typename Visit> void ForEachProcess(Visit visit)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*entry->d_name == '\0' || *end != '\0' || pid <= 0)
            continue;
        const std::string file = ReadExeLink(std::string("/proc/") + entry->d_name + "/exe");
        // Processes whose link cannot be read, such as ones that are gone or cannot be inspected,
        // never reach the visitor.
        if (!file.empty())
            visit(RunningProgram{static_cast<std::int32_t>(pid), file});
    }
    ::closedir(proc);
}

bool Inside(const std::string& file, const std::string& folder)
{
    // The '/' test keeps "/opt/app" from matching "/opt/apps/x". The size test rejects an empty
    // folder and "/".
    return folder.size() > 1 && file.size() > folder.size() &&
           file.compare(0, folder.size(), folder) == 0 && file[folder.size()] == '/';
}

} // namespace

std::string ProgramFileOf(std::int32_t pid)
{
    if (pid <= 0)
        return {};
    return ReadExeLink("/proc/" + std::to_string(pid) + "/exe");
}

std::vector<RunningProgram> FindProcessesByProgramName(const std::string& name)
{
    std::vector<RunningProgram> found;
    // An empty name matches nothing.
    if (name.empty())
        return found;
    ForEachProcess([&](RunningProgram&& program) {
        if (ExtractFileName(program.fileName) == name)
            found.push_back(std::move(program));
    });
    return found;
}

std::vector<RunningProgram> ProcessesRunningFrom(const std::string& folder)
{
    std::vector<RunningProgram> found;
    const std::string given = NativePath(ExcludeTrailingPathDelimiter(folder));
    // The root would contain every program, so it is refused like an empty folder.
    if (given.empty() || given == "/")
        return found;
    std::error_code error;
    std::string resolved = std::filesystem::weakly_canonical(given, error).string();
    // When resolving fails, both comparisons below use the given spelling.
    if (error)
        resolved = given;
    ForEachProcess([&](RunningProgram&& program) {
        // For example, a folder "/opt/link" that resolves to "/srv/app" also finds programs under
        // "/srv/app".
        if (Inside(program.fileName, given) || Inside(program.fileName, resolved))
            found.push_back(std::move(program));
    });
    return found;
}

bool ForceEndIfRunning(std::int32_t pid, const std::string& programFile)
{
    if (pid <= 0 || programFile.empty())
        return false;
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        // The pidfd pins the process: if the number had been reused before we opened it, the
        // program check below sees the new program; after, the number cannot change hands.
        bool sent = false;
        if (ProgramFileOf(pid) == programFile)
            sent = ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0;
        ::close(pidfd);
        return sent;
    }
    // ESRCH means the process is already gone. Other errors fall through to the check-then-kill
    // path below.
    if (errno == ESRCH)
        return false;
#endif
    // Without a pidfd, the check and the signal are separate steps on the bare number.
    return ProgramFileOf(pid) == programFile && ::kill(pid, SIGKILL) == 0;
}

std::int32_t ParentProcessOf(std::int32_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    // The stat line reads "PID (name) S PPID ...", so close + 4 skips ") S " to reach the parent
    // number. For example, "42 (sh) S 7 ..." gives 7. A missing file gives an empty string and
    // returns 0.
    if (close == std::string::npos || close + 4 >= stat.size())
        return 0;
    // ") S PPID ..."
    return static_cast<std::int32_t>(std::strtol(stat.c_str() + close + 4, nullptr, 10));
}

} // namespace platform

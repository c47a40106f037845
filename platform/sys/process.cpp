/*
 * Reads the machine's processes from /proc and acts on them. ProcessSnapshot walks the numeric
 * entries of /proc and hands each number to ReadProcess. ReadProcess parses stat, follows the exe
 * link and splits cmdline into a ProcessInfo; ProcessById reads just one process the same way.
 * EndProcess and IsAdministrator are thin wrappers over kill() and the effective user id.
 * DeleteFileAfterProcessEnds forks twice: a grandchild in its own session waits for the process,
 * sleeps the delay and unlinks the file, while the caller only reaps the short-lived first child.
 */
#include "platform/sys/process.h"

#include "platform/sys/process_detach.h"
#include "platform/sys/shell_cmdline.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>

namespace platform {

namespace {

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    // A file that cannot be opened and an empty file both give an empty string. ReadProcess then
    // finds no '(' in stat and reports the process as missing.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadLink(const std::string& path)
{
    std::string buffer(4096, '\0');
    // readlink() does not add a terminating NUL and silently truncates. A length equal to the
    // buffer size may therefore be a cut-off path, and it is treated as unreadable.
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size())
        return {};
    buffer.resize(static_cast<std::size_t>(length));
    // A program file replaced or removed while running still names its old path.
    constexpr std::string_view deleted = " (deleted)";
    // The size check keeps a bare suffix from becoming an empty path. For example, "/usr/bin/app
    // (deleted)" becomes "/usr/bin/app".
    if (buffer.size() > deleted.size() &&
        buffer.compare(buffer.size() - deleted.size(), deleted.size(), deleted) == 0)
        buffer.resize(buffer.size() - deleted.size());
    return buffer;
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// cmdline ends each argument with a NUL, and the loop stops once start reaches the end. So
// "a\0b\0" gives {"a", "b"} with no trailing empty entry, while "a\0\0b" keeps the empty middle
// argument.
std::vector<std::string> SplitNulls(const std::string& bytes)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        parts.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Reads /proc/PID; nothing when the process is gone, unreadable or a zombie.
std::optional<ProcessInfo> ReadProcess(std::int32_t pid)
{
    const std::string dir = "/proc/" + std::to_string(pid);
    const std::string stat = ReadWhole(dir + "/stat");
    // The short name may itself hold ')' or spaces, so it lies between the first '(' and the last
    // ')'. For example, "12 (a) b) S 1 ..." gives comm "a) b".
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::nullopt;
    const std::string comm = stat.substr(open + 1, close - open - 1);
    std::istringstream fields(stat.substr(close + 1));
    std::vector<std::string> values{std::istream_iterator<std::string>(fields),
                                    std::istream_iterator<std::string>()};
    // After the name: state(0) ppid(1) ... priority(15) nice(16) num_threads(17).
    if (values.size() < 18 || values[0] == "Z" || values[0] == "X")
        return std::nullopt;

    ProcessInfo info;
    info.pid = pid;
    // atoi() yields 0 for a field that is not a number.
    info.parentPid = std::atoi(values[1].c_str());
    info.priority = std::atoi(values[15].c_str());
    info.threads = std::atoi(values[17].c_str());
    info.fileName = ReadLink(dir + "/exe");
    // An unreadable or empty cmdline gives no arguments, so the module name then falls back to
    // comm.
    const std::vector<std::string> arguments = SplitNulls(ReadWhole(dir + "/cmdline"));
    info.command = JoinCommandLine(arguments);
    if (!info.fileName.empty()) {
        info.module = BaseName(info.fileName);
    } else if (!arguments.empty() && BaseName(arguments[0]).substr(0, 15) == comm) {
        // The kernel's name is the program's file name cut to 15 characters.
        info.module = BaseName(arguments[0]);
    } else {
        info.module = comm;
    }
    // The module name is capped at 260 characters, whichever source it came from.
    if (info.module.size() > 260)
        info.module.resize(260);
    return info;
}

} // namespace

std::vector<ProcessInfo> ProcessSnapshot()
{
    std::vector<ProcessInfo> result;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return result;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        // Entries such as ".", ".." or "self" leave end on a non-digit and are skipped.
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*entry->d_name == '\0' || *end != '\0' || pid <= 0)
            continue;
        // A process that exits between readdir() and reading its files yields nothing and is left
        // out.
        if (auto info = ReadProcess(static_cast<std::int32_t>(pid)))
            result.push_back(std::move(*info));
    }
    ::closedir(proc);
    return result;
}

std::optional<ProcessInfo> ProcessById(std::int32_t pid)
{
    // Non-positive numbers are rejected before any /proc path is built from them.
    if (pid <= 0)
        return std::nullopt;
    return ReadProcess(pid);
}

std::int32_t CurrentProcessId() { return static_cast<std::int32_t>(::getpid()); }

bool EndProcess(std::int32_t pid, EndMode mode)
{
    // 0 and negative numbers would signal whole process groups.
    if (pid <= 0)
        return false;
    // kill() fails with ESRCH for a missing process and with EPERM for one of another user; both
    // give false.
    return ::kill(pid, mode == EndMode::Force ? SIGKILL : SIGTERM) == 0;
}

bool IsAdministrator()
{
    // Only exactly "1" or "0" override the answer; any other value falls through to the effective
    // user id.
    if (const char* forced = std::getenv("PLATFORM_IS_ADMIN")) {
        const std::string value = forced;
        if (value == "1")
            return true;
        if (value == "0")
            return false;
    }
    return ::geteuid() == 0;
}

bool DeleteFileAfterProcessEnds(const std::string& path, std::int32_t pid,
                                std::chrono::milliseconds delay, bool removeFolder)
{
    if (path.empty())
        return false;
    std::error_code error;
    // The absolute target and its folder are built before fork(), because the child may only make
    // async-signal-safe calls and must not allocate.
    const std::string target = std::filesystem::absolute(path, error).string();
    if (error)
        return false;
    // An empty folder string means the helper never calls rmdir().
    const std::string folder =
        removeFolder ? std::filesystem::path(target).parent_path().string() : std::string();

    // A pidfd taken now stays bound to this process even if its number is reused later.
    int pidfd = -1;
    // Without a process to watch, the helper only waits out the delay and deletes.
    bool alreadyGone = pid <= 0;
    if (!alreadyGone) {
#ifdef SYS_pidfd_open
        pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        // ESRCH means the process has already ended, so there is nothing to wait for. Any other
        // failure leaves pidfd at -1, and the helper polls with kill() instead.
        if (pidfd < 0 && errno == ESRCH)
            alreadyGone = true;
#endif
    }
    // A negative delay counts as zero. For example, 1500 ms gives tv_sec 1 and tv_nsec 500000000.
    const long long millis = delay.count() < 0 ? 0 : delay.count();
    struct timespec pause {};
    pause.tv_sec = static_cast<time_t>(millis / 1000);
    pause.tv_nsec = static_cast<long>((millis % 1000) * 1000000);
    const int limit = detail::DescriptorLimit();

    const pid_t child = ::fork();
    if (child < 0) {
        if (pidfd >= 0)
            ::close(pidfd);
        return false;
    }
    if (child == 0) {
        ::setsid();
        const pid_t waiter = ::fork();
        // The intermediate child exits 0 once the grandchild exists, or 1 when the second fork
        // failed. That status is what the caller turns into its return value.
        if (waiter != 0)
            ::_exit(waiter > 0 ? 0 : 1);
        detail::ResetSignals();
        detail::SilenceStandardStreams();
        detail::CloseDescriptorsFrom(3, pidfd, limit);
        if (!alreadyGone) {
            if (pidfd >= 0) {
                struct pollfd watch {};
                watch.fd = pidfd;
                watch.events = POLLIN;
                // A pidfd becomes readable when its process ends. The poll has no timeout and
                // restarts after signals.
                while (::poll(&watch, 1, -1) < 0 && errno == EINTR) {
                }
            } else {
                // Kernels without pidfd: look again a few times a second.
                struct timespec tick {
                    0, 200000000
                };
                // EPERM means the process still exists but belongs to another user, so the loop
                // keeps waiting. Only a failure such as ESRCH ends it.
                while (::kill(pid, 0) == 0 || errno == EPERM)
                    ::nanosleep(&tick, nullptr);
            }
        }
        // nanosleep() writes the remaining time back into pause, so an interrupted sleep resumes
        // with only what is left.
        while (::nanosleep(&pause, &pause) < 0 && errno == EINTR) {
        }
        ::unlink(target.c_str());
        // rmdir() removes only an empty folder; a folder that still holds anything is left as it
        // is.
        if (!folder.empty())
            ::rmdir(folder.c_str());
        ::_exit(0);
    }
    // The helper holds its own copy of the pidfd, so the caller's copy can be closed.
    if (pidfd >= 0)
        ::close(pidfd);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // True means the helper was started. It says nothing about whether the later unlink succeeds.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace platform

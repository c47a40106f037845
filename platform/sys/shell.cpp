/*
 * Starts programs detached through a double fork. A middle process starts a new session, forks the
 * program, reports its pid over a close-on-exec pipe and exits, and the caller reaps it at once
 * and reads the reports. Each request is first turned into a program path: a name with a slash is
 * made absolute, otherwise PATH is searched, otherwise the working folder is used. Anything that
 * exists but is not executable, and any URL, goes to xdg-open. Elevated starts wrap the program in
 * pkexec and env, and every start passes its arguments as a vector to execve together with the
 * caller's environ.
 */
#include "platform/sys/shell.h"

#include "platform/sys/process_detach.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

namespace fs = std::filesystem;

namespace {

// stat follows links, so a link to an executable regular file passes, but a searchable folder does
// not, even though access(X_OK) succeeds on it.
bool IsExecutableFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

bool LooksLikeUrl(const std::string& text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return false;
    }
    // "c:" alone would be a Windows drive letter, not a scheme.
    return colon > 1;
}

// A path made absolute against the caller's folder (the child changes folder before exec).
std::string Absolute(const std::string& path)
{
    std::error_code error;
    // lexically_normal folds "." and ".." as text, so "bin/../x" from "/home/u" becomes
    // "/home/u/x"; on error the input comes back unchanged.
    const fs::path result = fs::absolute(path, error);
    return error ? path : result.lexically_normal().string();
}

// The program file a request names: a path when it has a slash, else a PATH lookup, else a file
// of that name in the working folder.
std::string ResolveProgram(const std::string& file)
{
    if (file.find('/') != std::string::npos)
        return Absolute(file);
    std::string found = FindProgram(file);
    if (!found.empty())
        return found;
    // A name not found in PATH becomes "<working folder>/name"; callers then check that it is
    // executable.
    return Absolute(file);
}

struct ChildReport {
    int kind;  // 0: pid of the program, 1: chdir failed, 2: exec failed, 3: fork failed
    int value; // pid or errno
};

// The whole struct goes out in one write, well under PIPE_BUF, so the reader gets either a full
// report or none from each writer.
void Report(int fd, int kind, int value)
{
    const ChildReport report{kind, value};
    [[maybe_unused]] const ssize_t written = ::write(fd, &report, sizeof report);
}

StartResult Spawn(const std::string& program, const std::vector<std::string>& argv,
                  const std::string& directory, bool shown)
{
    StartResult result;
    // Argument pointers and the descriptor limit are set up before fork. The pointers stay valid
    // because argv outlives the execve call.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const int limit = detail::DescriptorLimit();

    int pipefd[2];
    // O_CLOEXEC closes the write end inside the program when execve succeeds, so the reader then
    // sees end of file without a failure report.
    if (::pipe2(pipefd, O_CLOEXEC) != 0) {
        result.error = std::string("cannot start ") + program + ": " + std::strerror(errno);
        return result;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        result.error = "cannot start " + program + ": " + std::strerror(err);
        return result;
    }
    if (child == 0) {
        // The middle process makes a new session and leaves at once, so the program is nobody's
        // child here and never becomes a zombie of the caller.
        ::close(pipefd[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            Report(pipefd[1], 3, errno);
            ::_exit(1);
        }
        if (grandchild > 0) {
            // The middle process reports the program's pid and exits, which closes its copy of the
            // write end.
            Report(pipefd[1], 0, grandchild);
            ::_exit(0);
        }
        detail::ResetSignals();
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) {
            Report(pipefd[1], 1, errno);
            ::_exit(127);
        }
        if (!shown)
            detail::SilenceStandardStreams();
        detail::CloseDescriptorsFrom(3, pipefd[1], limit);
        ::execve(program.c_str(), args.data(), environ);
        // Reached only when execve returned, that is, when it failed.
        Report(pipefd[1], 2, errno);
        ::_exit(127);
    }
    ::close(pipefd[1]);
    int status = 0;
    // Reaps the middle process, which exits right after forking, so the caller is left with no
    // zombie; the wait is retried on EINTR.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Read until every writer is gone: the pipe closes on a successful exec.
    ChildReport report{};
    bool haveReport = false;
    // Reads whole reports until every write end is closed. Each report updates the result as it
    // arrives, and a failure report clears started.
    for (;;) {
        const ssize_t got = ::read(pipefd[0], &report, sizeof report);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != static_cast<ssize_t>(sizeof report))
            break;
        haveReport = true;
        if (report.kind == 0) {
            result.pid = report.value;
            result.started = true;
        } else {
            result.started = false;
            result.error = report.kind == 1 ? "cannot enter the folder " + directory + ": "
                                            : "cannot start " + program + ": ";
            result.error += std::strerror(report.value);
        }
    }
    ::close(pipefd[0]);
    if (!haveReport && result.error.empty())
        result.error = "cannot start " + program;
    // The pid is cleared whenever the program did not start.
    if (!result.started)
        result.pid = 0;
    return result;
}

StartResult Failure(std::string error)
{
    StartResult result;
    result.error = std::move(error);
    return result;
}

StartResult StartElevated(const StartRequest& request)
{
    const std::string pkexec = FindProgram("pkexec");
    if (pkexec.empty())
        return Failure("cannot start " + request.file +
                       " with administrator rights: pkexec is not installed");
    const std::string program = ResolveProgram(request.file);
    if (!IsExecutableFile(program))
        return Failure("cannot start " + request.file + ": not an executable file");
    std::string error;
    const std::vector<std::string> argv = ElevatedArgv(pkexec, program, request, error);
    if (argv.empty())
        return Failure(error);
    // The directory goes to env's -C inside argv, so Spawn itself gets none.
    return Spawn(pkexec, argv, std::string(), request.shown);
}

} // namespace

std::string FindProgram(const std::string& name)
{
    // A name containing a slash is never looked up; without PATH, a fixed list of system folders
    // is searched.
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // Runs one step past the last colon, so PATH "/usr/bin:" checks "/usr/bin/name", then "./name"
    // made absolute.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        // An empty entry means the working folder.
        const fs::path dir =
            end > start ? fs::path(dirs.substr(start, end - start)) : fs::path(".");
        const std::string candidate = Absolute((dir / name).string());
        if (IsExecutableFile(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

std::vector<std::string> ElevatedEnvironment()
{
    // Only names are listed; ElevatedArgv reads the values at call time and skips variables that
    // are not set.
    return {"DISPLAY",
            "XAUTHORITY",
            "WAYLAND_DISPLAY",
            "XDG_RUNTIME_DIR",
            "HOME",
            "XDG_CONFIG_HOME",
            "XDG_DATA_HOME",
            "XDG_CACHE_HOME",
            "XDG_STATE_HOME",
            "TMPDIR",
            "LANG",
            "LC_ALL",
            "PLATFORM_STATE_ROOT",
            "PLATFORM_UI_BACKEND",
            "PLATFORM_AUDIO"};
}

StartResult StartDetached(const StartRequest& request)
{
    if (request.file.empty())
        return Failure("no program to start");
    const std::string program = ResolveProgram(request.file);
    if (!IsExecutableFile(program))
        return Failure("cannot start " + request.file + ": not an executable file");
    // argv[0] is the file as requested while the resolved path is executed, so "ls" runs
    // "/usr/bin/ls" with argv[0] "ls".
    std::vector<std::string> argv{request.file};
    argv.insert(argv.end(), request.arguments.begin(), request.arguments.end());
    return Spawn(program, argv, request.directory, request.shown);
}

StartResult ShellExecute(ShellVerb verb, const StartRequest& request)
{
    if (request.file.empty())
        return Failure("no program to start");
    if (verb == ShellVerb::RunAs)
        return StartElevated(request);

    const std::string program = ResolveProgram(request.file);
    if (IsExecutableFile(program)) {
        StartRequest resolved = request;
        resolved.file = program;
        return StartDetached(resolved);
    }
    std::error_code error;
    // URLs skip the existence check; anything else must exist at the resolved path.
    if (!LooksLikeUrl(request.file) && !fs::exists(program, error))
        return Failure("cannot open " + request.file + ": no such file");
    // A document, a folder or a link: the desktop's opener picks the program.
    const std::string opener = FindProgram("xdg-open");
    if (opener.empty())
        return Failure("cannot open " + request.file + ": xdg-open is not installed");
    StartRequest open;
    open.file = opener;
    // xdg-open gets a URL exactly as given, or otherwise the absolute resolved path.
    open.arguments = {LooksLikeUrl(request.file) ? request.file : program};
    open.directory = request.directory;
    open.shown = request.shown;
    return StartDetached(open);
}

std::vector<std::string> ElevatedArgv(const std::string& elevate, const std::string& program,
                                      const StartRequest& request, std::string& error)
{
    // env would read a program path with "=" as a variable and run the next argument instead.
    if (program.find('=') != std::string::npos) {
        error = "cannot start " + program + " with administrator rights: the path contains \"=\"";
        return {};
    }
    std::string env = "/usr/bin/env";
    if (!IsExecutableFile(env))
        env = FindProgram("env");
    if (env.empty()) {
        error = "cannot start " + program + " with administrator rights: no env program";
        return {};
    }
    // For example, with directory "/tmp" and LANG set to "C", the vector is pkexec, /usr/bin/env,
    // -C, /tmp, --, LANG=C, program, then the request's arguments.
    std::vector<std::string> argv{elevate, env};
    if (!request.directory.empty()) {
        argv.push_back("-C");
        argv.push_back(Absolute(request.directory));
    }
    argv.push_back("--");
    for (const std::string& name : ElevatedEnvironment())
        if (const char* value = std::getenv(name.c_str()))
            argv.push_back(name + "=" + value);
    argv.push_back(program);
    argv.insert(argv.end(), request.arguments.begin(), request.arguments.end());
    return argv;
}

} // namespace platform

/*
 * Starts a program as a child of this process and waits for it to end. RunAndWait and
 * RunElevatedAndWait resolve the program, check that it is an executable regular file and build
 * its argument vector. They then hand everything to Run, which forks and calls execve() with this
 * process's environment. A close-on-exec pipe tells Run whether chdir or execve failed in the
 * child before it collects the exit status. ElevationCommand picks the wrapper program for the
 * elevated path, and ElevatedArgv builds the wrapper's arguments.
 */
#include "platform/sys/process_wait.h"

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

bool IsExecutableFile(const std::string& path)
{
    struct stat info {};
    // stat() follows links and S_ISREG rejects folders. access() checks execute permission for the
    // real user.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string Absolute(const std::string& path)
{
    std::error_code error;
    const fs::path result = fs::absolute(path, error);
    // On error the path comes back unchanged. Otherwise "." and ".." are folded, e.g.
    // "./bin/../tool" in /home/u gives "/home/u/tool".
    return error ? path : result.lexically_normal().string();
}

std::string Resolve(const std::string& file)
{
    // A name with a slash is a path relative to the working folder. A bare name is looked up with
    // FindProgram, and if it is not found, the caller's executable check rejects the
    // folder-relative fallback.
    if (file.find('/') != std::string::npos)
        return Absolute(file);
    const std::string found = FindProgram(file);
    return found.empty() ? Absolute(file) : found;
}

WaitResult Failure(std::string error)
{
    WaitResult result;
    result.error = std::move(error);
    return result;
}

WaitResult Run(const std::string& program, const std::vector<std::string>& argv,
               const std::string& directory, bool shown)
{
    // The pointer array is built before fork() from strings that outlive the child's execve().
    // execve() takes non-const pointers, hence the casts.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const int limit = detail::DescriptorLimit();

    // The child reports a failed chdir or exec through this pipe; a successful exec closes it.
    int pipefd[2];
    // Both ends are close-on-exec, so a successful execve() closes the child's write end and the
    // parent's read sees end-of-file.
    if (::pipe2(pipefd, O_CLOEXEC) != 0)
        return Failure("cannot start " + program + ": " + std::strerror(errno));
    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        return Failure("cannot start " + program + ": " + std::strerror(err));
    }
    if (child == 0) {
        ::close(pipefd[0]);
        detail::ResetSignals();
        // The child's report is {stage, errno}: stage 1 means chdir failed and stage 2 means
        // execve failed.
        int report[2] = {0, 0};
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) {
            report[0] = 1;
            report[1] = errno;
        } else {
            if (!shown)
                detail::SilenceStandardStreams();
            // The pipe's write end stays open so a failed execve() can still report.
            detail::CloseDescriptorsFrom(3, pipefd[1], limit);
            ::execve(program.c_str(), args.data(), environ);
            report[0] = 2;
            report[1] = errno;
        }
        [[maybe_unused]] const ssize_t written = ::write(pipefd[1], report, sizeof report);
        ::_exit(127);
    }
    ::close(pipefd[1]);
    int report[2] = {0, 0};
    ssize_t got = 0;
    // The read returns either the child's 8-byte report or 0 once execve() succeeds or the child
    // ends.
    do {
        got = ::read(pipefd[0], report, sizeof report);
    } while (got < 0 && errno == EINTR);
    ::close(pipefd[0]);

    int status = 0;
    // The child is reaped in every case, even when it failed to start.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    WaitResult result;
    // A full report means the program never ran; started stays false and exitCode stays -1.
    if (got == static_cast<ssize_t>(sizeof report)) {
        result.error =
            (report[0] == 1 ? "cannot enter the folder " + directory : "cannot start " + program) +
            ": " + std::strerror(report[1]);
        return result;
    }
    result.started = true;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

} // namespace

WaitResult RunAndWait(const StartRequest& request)
{
    if (request.file.empty())
        return Failure("no program to start");
    const std::string program = Resolve(request.file);
    if (!IsExecutableFile(program))
        return Failure("cannot start " + request.file + ": not an executable file");
    // argv[0] is the resolved path, not the name the caller gave.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), request.arguments.begin(), request.arguments.end());
    return Run(program, argv, request.directory, request.shown);
}

std::string ElevationCommand()
{
    // A set but empty variable counts as unset. The value is resolved like any program name.
    if (const char* command = std::getenv("PLATFORM_ELEVATE_COMMAND"); command && *command)
        return Resolve(command);
    return FindProgram("pkexec");
}

WaitResult RunElevatedAndWait(const StartRequest& request)
{
    const std::string elevate = ElevationCommand();
    if (elevate.empty() || !IsExecutableFile(elevate))
        return Failure("cannot start " + request.file +
                       " with administrator rights: pkexec is not installed");
    const std::string program = Resolve(request.file);
    if (!IsExecutableFile(program))
        return Failure("cannot start " + request.file + ": not an executable file");
    std::string error;
    const std::vector<std::string> argv = ElevatedArgv(elevate, program, request, error);
    // ElevatedArgv signals refusal with an empty vector and puts the reason in error.
    if (argv.empty())
        return Failure(error);
    // The wrapper runs in the current folder; per the header, the env step it launches restores
    // the requested one.
    return Run(elevate, argv, std::string(), request.shown);
}

} // namespace platform

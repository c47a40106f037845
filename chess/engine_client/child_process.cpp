/*
 * Starts a program with posix_spawn so that its standard input and output are both one end of a
 * Unix socket pair, while the other end stays with us. It then exchanges newline-ended lines over
 * that socket. Start must succeed before WriteLine or ReadLine have a descriptor to use. ReadLine
 * keeps unread bytes in buffer_ between calls, so a line split across reads is put back together.
 * Kill and Reap share pid_, which drops to -1 once the program is reaped; the destructor kills the
 * program before it closes the socket.
 */
#include "chess/engine_client/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace chess {

ChildProcess::~ChildProcess()
{
    // Kill waits for the program, so it is reaped before the socket closes.
    Kill();
    if (fd_ >= 0)
        ::close(fd_);
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         std::string& error)
{
    if (Running()) {
        error = "already running";
        return false;
    }
    int pair[2];
    // With SOCK_CLOEXEC neither end stays open in the program. The dup2 copies onto descriptors 0
    // and 1 do not carry the flag, so only those survive the exec.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        error = std::string("socketpair: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both standard streams are the same socket end, so our one descriptor both writes to the
    // program and reads from it.
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The child starts with default signal handling whatever the game set for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    sigemptyset(&none);
    // The child would otherwise inherit the signals blocked in the calling thread; the empty mask
    // unblocks them all.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // argv must end with a null pointer. The c_str pointers stay valid because program and args
    // outlive the spawn call.
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, hence strerror(rc) below.
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(pair[1]);
    if (rc != 0) {
        ::close(pair[0]);
        error = program + ": " + std::strerror(rc);
        return false;
    }
    // An earlier run's descriptor is closed only once the new spawn has succeeded, so a failed
    // Start keeps the old socket.
    if (fd_ >= 0)
        ::close(fd_);
    pid_ = pid;
    fd_ = pair[0];
    // Bytes left over from an earlier program must not become the start of the new one's first
    // line.
    buffer_.clear();
    return true;
}

bool ChildProcess::WriteLine(const std::string& line)
{
    if (fd_ < 0)
        return false;
    const std::string data = line + '\n';
    std::size_t done = 0;
    while (done < data.size()) {
        // With MSG_DONTWAIT a full socket gives EAGAIN, which returns false, possibly after part
        // of the line went out. MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE.
        const ssize_t n =
            ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ChildProcess::ReadLine(std::string& line)
{
    for (;;) {
        // For example, buffer "uciok\r\nid" yields "uciok" and keeps "id" for the next call.
        const std::size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            buffer_.erase(0, end + 1);
            return true;
        }
        // A program that never ends its line is not allowed to fill our memory.
        if (buffer_.size() > 1 << 20)
            buffer_.clear();
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the other end closed or ShutdownReading ran; a negative value is another
        // error. Either one ends reading.
        if (n <= 0)
            return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

void ChildProcess::ShutdownReading()
{
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
}

void ChildProcess::Kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    // The wait is retried only on EINTR. Any other error, such as ECHILD, ends the loop, and pid_
    // is cleared in every case.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

bool ChildProcess::Reap()
{
    if (pid_ <= 0)
        return true;
    const pid_t r = ::waitpid(pid_, nullptr, WNOHANG);
    // A result of 0 means the program still runs. ECHILD means there is nothing left to reap,
    // which also counts as gone.
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        pid_ = -1;
        return true;
    }
    return false;
}

} // namespace chess

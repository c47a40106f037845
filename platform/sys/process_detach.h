#pragma once

// Helpers for the code between fork() and exec()/_exit() of the detached starts. The forking
// process may have other threads, so the child does only async-signal-safe system calls; all
// that needs memory is prepared before the fork.

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::detail {

// Highest descriptor number worth closing, taken before the fork.
inline int DescriptorLimit()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < 65536)
        return static_cast<int>(limit.rlim_cur);
    return 65536;
}

// Closes every descriptor from First on except Keep (-1 keeps none).
inline void CloseDescriptorsFrom(int first, int keep, int limit)
{
#ifdef SYS_close_range
    if (keep < first) {
        if (::syscall(SYS_close_range, first, ~0U, 0) == 0)
            return;
    } else {
        const bool low = keep == first || ::syscall(SYS_close_range, first, keep - 1, 0) == 0;
        const bool high = ::syscall(SYS_close_range, keep + 1, ~0U, 0) == 0;
        if (low && high)
            return;
    }
#endif
    for (int fd = first; fd < limit; ++fd)
        if (fd != keep)
            ::close(fd);
}

// Standard input, output and error to /dev/null.
inline void SilenceStandardStreams()
{
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0)
        return;
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (null > 2)
        ::close(null);
}

// Default dispositions and an empty signal mask, as a freshly started program expects.
inline void ResetSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            ::sigaction(sig, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

} // namespace platform::detail

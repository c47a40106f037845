#pragma once

// Processes of the machine, read from /proc, and the operations the programs need on them:
// end one politely or by force, test for administrator rights, and delete a file once a
// process has ended (the uninstaller's way of removing its own temporary copy).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// --- Snapshot --------------------------------------------------------------------------------

struct ProcessInfo {
    // File name of the program (no folder): from the executable link when readable, else the
    // first argument when the kernel's short name agrees with it, else the short name.
    std::string module;
    // Full path of the program file; empty when the process cannot be inspected (other users).
    std::string fileName;
    // The arguments joined by the Windows quoting rules; empty when unreadable.
    std::string command;
    std::int32_t pid = 0;
    std::int32_t parentPid = 0;
    std::int32_t threads = 0;
    // The kernel's scheduling priority (20 + nice for ordinary processes).
    std::int32_t priority = 0;
};

// Every live process; processes that vanish while being read and zombies are left out. Never
// fails for a single process.
std::vector<ProcessInfo> ProcessSnapshot();

// One process, or nothing when it does not exist (or has ended and waits to be reaped).
std::optional<ProcessInfo> ProcessById(std::int32_t pid);

std::int32_t CurrentProcessId();

// --- Ending ----------------------------------------------------------------------------------

enum class EndMode {
    Polite, // SIGTERM: the program may clean up and exit
    Force,  // SIGKILL
};

// Sends the signal; false when the process does not exist or may not be signalled.
bool EndProcess(std::int32_t pid, EndMode mode);

// --- Rights ----------------------------------------------------------------------------------

// The effective user is root. PLATFORM_IS_ADMIN=1 or 0 overrides the answer (tests, and trying
// the elevation paths of a program without root).
bool IsAdministrator();

// --- Deleting after a process ---------------------------------------------------------------

// Deletes the file at Path once process Pid has ended and Delay has passed after that. Returns
// at once: the waiting is done by a detached process forked from this one, which keeps no file
// descriptor of ours and runs no program and no shell, so the path is only ever handed to
// unlink(). Pid may be this process. With RemoveFolder the folder that held the file goes too
// when it is then empty (rmdir, never a tree). False when the helper could not be started.
bool DeleteFileAfterProcessEnds(const std::string& path, std::int32_t pid,
                                std::chrono::milliseconds delay, bool removeFolder = false);

} // namespace platform

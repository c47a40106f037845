#pragma once

// A window manager on a test's private X server, for what only shows under one: a caption drag
// that the manager runs, frames, transient dialogs. The manager is openbox, started with its
// defaults and ended with the test; tests skip when it is not installed.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/spawn.h"
#include "tests/support/xvfb.h"

namespace test_support {

// Whether a program of this name lies on PATH.
inline bool ProgramInstalled(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

class WindowManager {
public:
    // Starts the manager on `x`; Running() once it has taken the screen (`ready` tells, read
    // from the server).
    template <class Ready> WindowManager(const Xvfb& x, const std::string& logFile, Ready ready)
    {
        pid_ = Spawn({"openbox", "--sm-disable"}, {x.DisplayEnv()}, logFile);
        if (pid_ > 0 && !WaitFor(ready, std::chrono::seconds(10)))
            Stop();
    }
    ~WindowManager() { Stop(); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Running() const { return pid_ > 0; }

private:
    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
};

// The drag a user makes: press at (x, y) of the screen, then move by (dx, dy) in `steps`
// steps, the button still held. Release ends it.
inline void PressAndMove(const Xvfb& x, int atX, int atY, int dx, int dy, int steps = 10)
{
    x.Tool({"mousemove", std::to_string(atX), std::to_string(atY)});
    x.Tool({"mousedown", "1"});
    for (int i = 1; i <= steps; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        x.Tool({"mousemove", std::to_string(atX + dx * i / steps),
                std::to_string(atY + dy * i / steps)});
    }
}

// Holds the pointer at (x, y), nudging it a pixel aside and back, until `arrived` holds. The
// window follows the pointer only once whoever moves it has taken the pointer over, which on a
// busy machine may come after the last step of a quick drag; a user's next motion then brings
// the window along, as these nudges do.
template <class Arrived> bool HoldUntil(const Xvfb& x, int atX, int atY, Arrived arrived)
{
    return WaitFor(
        [&] {
            if (arrived())
                return true;
            x.Tool({"mousemove", std::to_string(atX + 1), std::to_string(atY)});
            x.Tool({"mousemove", std::to_string(atX), std::to_string(atY)});
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return arrived();
        },
        std::chrono::seconds(10));
}

// True once `where` gives the same place twice 300 ms apart: the manager has placed the window.
template <class Where> bool Settles(Where where)
{
    return WaitFor(
        [&] {
            const auto before = where();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return where() == before;
        },
        std::chrono::seconds(10));
}

inline void Release(const Xvfb& x) { x.Tool({"mouseup", "1"}); }

inline void ClickAt(const Xvfb& x, int atX, int atY)
{
    x.Tool({"mousemove", std::to_string(atX), std::to_string(atY)});
    x.Tool({"click", "1"});
}

} // namespace test_support

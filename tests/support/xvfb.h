#pragma once

// End-to-end tests run real programs on a private X server: Xvfb on a free display, started
// and stopped by the test, and xdotool for real pointer and key input. Programs are started
// with argument vectors; nothing goes through a shell.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/spawn.h"

namespace test_support {

// Polls `done` every 50 ms until it holds or `timeout` passes.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

inline std::string ReadText(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

class Xvfb {
public:
    explicit Xvfb(const std::string& size = "1280x800x24")
    {
        // Xvfb picks a free display itself and writes its number once it accepts clients, so
        // tests running side by side never race for one.
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> argv{"Xvfb", "-displayfd", "3",         "-screen",
                                      "0",    size,         "-nolisten", "tcp"};
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char ch;
        while (pid_ > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n')
            number += ch;
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return;
        }
        display_ = ":" + number;
    }
    ~Xvfb() { Stop(); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool Running() const { return pid_ > 0; }
    const std::string& Display() const { return display_; }
    std::string DisplayEnv() const { return "DISPLAY=" + display_; }

    // xdotool with this display.
    int Tool(const std::vector<std::string>& args, const std::string& outputFile = {}) const
    {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return Run(argv, {DisplayEnv()}, outputFile);
    }
    // The id of the visible window with this exact title, once the same window has stayed
    // shown for a moment (a program may replace its first window while it sets up); empty
    // when none appears within the timeout.
    std::string WaitForWindow(const std::string& title, const std::string& scratchFile) const
    {
        std::string id, previous;
        const bool found = WaitFor([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (Tool({"search", "--onlyvisible", "--name", "^" + title + "$"}, scratchFile) != 0)
                return false;
            const std::string all = ReadText(scratchFile);
            previous = id;
            id = all.substr(0, all.find('\n'));
            return !id.empty() && id == previous;
        });
        return found ? id : std::string();
    }
    // The size of a window (an id as xdotool prints it) in device pixels; {0, 0} when unknown.
    std::pair<int, int> WindowSize(const std::string& window, const std::string& scratchFile) const
    {
        if (Tool({"getwindowgeometry", window}, scratchFile) != 0)
            return {0, 0};
        const std::string text = ReadText(scratchFile);
        const auto at = text.find("Geometry: ");
        int width = 0, height = 0;
        if (at == std::string::npos ||
            std::sscanf(text.c_str() + at, "Geometry: %dx%d", &width, &height) != 2)
            return {0, 0};
        return {width, height};
    }
    // Loads X resources ("Xft.dpi: 192") on this display, as a desktop does at log-in. The
    // server keeps them while some client stays connected: it resets when the last one leaves.
    bool LoadResources(const std::string& resources, const std::string& scratchFile) const
    {
        if (FILE* f = std::fopen(scratchFile.c_str(), "wb")) {
            std::fwrite(resources.data(), 1, resources.size(), f);
            std::fclose(f);
        } else {
            return false;
        }
        return Run({"xrdb", "-display", display_, "-load", scratchFile}, {DisplayEnv()}) == 0;
    }
    // A PNG of the whole screen.
    bool Screenshot(const std::string& path) const
    {
        return Run({"import", "-display", display_, "-window", "root", path}, {DisplayEnv()}) == 0;
    }

private:
    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace test_support

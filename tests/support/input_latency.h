#pragma once

// How long a program takes to answer real input: pointer motion and keys are injected into the
// X server with XTest from this process, and the answer is the first repaint of the program's
// window that the X server reports through DAMAGE. Waits are on the connection's socket, never
// a polling loop. Include it after other headers: Xlib's macros (None, Success, ...) clash.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

namespace test_support {

struct LatencySummary {
    int Samples = 0; // answered inputs
    int Missed = 0;  // inputs without a repaint within the timeout
    double MedianMs = 0, P95Ms = 0, MaxMs = 0;
};

// Nearest-rank statistics of the answered samples (negative values are misses).
inline LatencySummary Summarize(std::vector<double> samples)
{
    LatencySummary s;
    std::vector<double> answered;
    for (double v : samples)
        (v < 0 ? s.Missed : s.Samples) += 1;
    std::copy_if(samples.begin(), samples.end(), std::back_inserter(answered),
                 [](double v) { return v >= 0; });
    if (answered.empty())
        return s;
    std::sort(answered.begin(), answered.end());
    auto rank = [&](double q) {
        const auto i = static_cast<std::size_t>(std::ceil(q * answered.size()));
        return answered[std::clamp<std::size_t>(i, 1, answered.size()) - 1];
    };
    s.MedianMs = rank(0.5);
    s.P95Ms = rank(0.95);
    s.MaxMs = answered.back();
    return s;
}

inline std::string FormatLatency(const std::string& label, const LatencySummary& s)
{
    char line[200];
    std::snprintf(line, sizeof line, "%-26s n=%d median %.1f ms, 95th %.1f ms, max %.1f ms%s",
                  label.c_str(), s.Samples, s.MedianMs, s.P95Ms, s.MaxMs,
                  s.Missed ? (", " + std::to_string(s.Missed) + " unanswered").c_str() : "");
    return line;
}

class InputLatencyProbe {
public:
    using Clock = std::chrono::steady_clock;

    // `window`: the program's top-level window (its id as xdotool prints it).
    InputLatencyProbe(const std::string& display, unsigned long window)
        : display_(XOpenDisplay(display.c_str())), window_(window)
    {
        int event = 0, error = 0, major = 0, minor = 0;
        if (!display_ || !XTestQueryExtension(display_, &event, &error, &major, &minor) ||
            !XDamageQueryExtension(display_, &damageEvent_, &error))
            return;
        damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
        XSync(display_, False);
        ready_ = damage_ != 0;
    }
    // Closing the connection frees the damage object too (the window may already be gone).
    ~InputLatencyProbe()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    InputLatencyProbe(const InputLatencyProbe&) = delete;
    InputLatencyProbe& operator=(const InputLatencyProbe&) = delete;

    bool Ready() const { return ready_; }

    // Waits until the window has not repainted for `quiet` (at most `limit`); false when it
    // kept repainting, so the next sample would not be its own answer.
    bool Settle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit)
    {
        const auto end = Clock::now() + limit;
        while (WaitForDamage(quiet))
            if (Clock::now() >= end)
                return false;
        return true;
    }

    // Moves the pointer to (x, y) of the window; the ms until the window repainted, or -1.
    double PointerTo(int x, int y, std::chrono::milliseconds timeout)
    {
        ::Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rootX, &rootY,
                              &child);
        const auto sent = Clock::now();
        XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
        XFlush(display_);
        return Answer(sent, timeout);
    }

    // Presses and releases a key (an X keysym); the ms until the window repainted, or -1.
    double Key(unsigned long keysym, std::chrono::milliseconds timeout)
    {
        const unsigned code = XKeysymToKeycode(display_, keysym);
        const auto sent = Clock::now();
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XFlush(display_);
        return Answer(sent, timeout);
    }

private:
    double Answer(Clock::time_point sent, std::chrono::milliseconds timeout)
    {
        if (!WaitForDamage(timeout))
            return -1;
        return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    }

    // True once a repaint is reported within `timeout`; the damage is taken off so the next
    // repaint reports again.
    bool WaitForDamage(std::chrono::milliseconds timeout)
    {
        const auto end = Clock::now() + timeout;
        for (;;) {
            while (XPending(display_)) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type == damageEvent_ + XDamageNotify) {
                    XDamageSubtract(display_, damage_, 0, 0);
                    XFlush(display_);
                    return true;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left)) <= 0)
                return false;
        }
    }

    Display* display_;
    ::Window window_;
    int damageEvent_ = 0;
    Damage damage_ = 0;
    bool ready_ = false;
};

struct InputSamples {
    std::vector<double> Pointer, Key; // ms; -1: unanswered
};

// Alternates pointer moves between two points of the window (each must change what the window
// shows, such as a button's hover) with presses of two keys, one sample at a time once the
// window is quiet, spread evenly until `until`, until `count` of each are taken.
inline void SampleInput(InputLatencyProbe& probe, std::pair<int, int> pointA,
                        std::pair<int, int> pointB, unsigned long keyA, unsigned long keyB,
                        std::size_t count, InputLatencyProbe::Clock::time_point until,
                        InputSamples& out)
{
    using namespace std::chrono_literals;
    const std::size_t pointerGoal = out.Pointer.size() + count, keyGoal = out.Key.size() + count;
    const auto start = InputLatencyProbe::Clock::now();
    const auto step = (until - start) / static_cast<long>(2 * count + 1);
    for (std::size_t taken = 0; InputLatencyProbe::Clock::now() < until &&
                                (out.Pointer.size() < pointerGoal || out.Key.size() < keyGoal);) {
        std::this_thread::sleep_until(start + step * static_cast<long>(taken));
        if (!probe.Settle(15ms, 300ms))
            continue;
        ++taken;
        if (out.Pointer.size() <= out.Key.size() && out.Pointer.size() < pointerGoal) {
            const auto p = out.Pointer.size() % 2 ? pointB : pointA;
            out.Pointer.push_back(probe.PointerTo(p.first, p.second, 500ms));
        } else {
            out.Key.push_back(probe.Key(out.Key.size() % 2 ? keyB : keyA, 500ms));
        }
    }
}

// CPU time (user + system) of a process so far, in ms; -1 when it is gone.
inline double ProcessCpuMs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14)
            utime = std::stoull(field);
        else if (i == 15)
            stime = std::stoull(field);
    return (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The child of `parent` whose program is `name`, or 0.
inline pid_t ChildNamed(pid_t parent, const std::string& name)
{
    std::error_code ec;
    const std::string tasks = "/proc/" + std::to_string(parent) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream children(task.path() / "children");
        pid_t child = 0;
        while (children >> child) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string program;
            if (std::getline(comm, program) && program == name.substr(0, 15))
                return child;
        }
    }
    return 0;
}

} // namespace test_support

/*
 * Runs a UCI engine as a child process and talks to it line by line. Start launches the program,
 * then starts a reader thread that queues each output line under the mutex and wakes waiters; at
 * end of output it sets ended_. The uci/uciok and isready/readyok handshakes run through WaitFor.
 * WaitFor takes lines from the queue and discards them until one starts with the wanted prefix, so
 * every line is read at most once. Stop, which the destructor also calls, ends the process and
 * joins the reader thread.
 */
#include "bench/engine/uci_process.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace bench {

UciProcess::~UciProcess() { Stop(); }

bool UciProcess::Start(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& options,
                       std::string& error)
{
    if (!process_.Start(program, args, error))
        return false;
    reader_ = std::thread([this] {
        std::string line;
        // The loop ends only when ReadLine fails; the final notify lets a waiting WaitFor return
        // at once rather than sleep until its deadline.
        while (process_.ReadLine(line)) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
            signal_.notify_all();
        }
        std::lock_guard lock(mutex_);
        ended_ = true;
        signal_.notify_all();
    });
    Send("uci");
    if (!WaitFor("uciok", 10000)) {
        error = program + ": no uciok";
        return false;
    }
    for (const auto& [name, value] : options)
        Send("setoption name " + name + " value " + value);
    Send("isready");
    if (!WaitFor("readyok", 10000)) {
        error = program + ": no readyok";
        return false;
    }
    return true;
}

bool UciProcess::Send(const std::string& line) { return process_.WriteLine(line); }

std::optional<std::string> UciProcess::WaitFor(const std::string& prefix, std::int64_t timeoutMs)
{
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Lines that do not match are dropped for good, so "info" output before a "bestmove" is
        // skipped, and a later call never sees a line an earlier call consumed.
        while (!lines_.empty()) {
            std::string line = std::move(lines_.front());
            lines_.pop_front();
            if (line.rfind(prefix, 0) == 0)
                return line;
        }
        if (ended_)
            return std::nullopt;
        // If the wait times out but lines did arrive, the loop checks them once more before giving
        // up.
        if (signal_.wait_until(lock, deadline) == std::cv_status::timeout && lines_.empty())
            return std::nullopt;
    }
}

void UciProcess::Stop()
{
    if (process_.Running()) {
        process_.WriteLine("quit");
        // Allows the engine up to 50 tries of 10 ms, about half a second, to exit after "quit"
        // before it is killed.
        for (int i = 0; i < 50 && !process_.Reap(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    process_.Kill();
    process_.ShutdownReading();
    // join waits for the reader thread, which exits only once ReadLine fails after the kill and
    // the shutdown of reading.
    if (reader_.joinable())
        reader_.join();
}

double UciProcess::CpuSeconds() const
{
    std::ifstream stat("/proc/" + std::to_string(process_.Pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold blanks.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // Counting from the state field as field 3, fields 14 and 15 are user and system time in clock
    // ticks. For example, 250 ticks at 100 ticks a second gives 2.5 s.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15)
            system = std::strtoull(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::string FindProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/games";
    std::size_t start = 0;
    // PATH with /usr/games appended. Empty and relative entries are skipped, and the first
    // executable match wins.
    while (start <= path.size()) {
        const std::size_t end = path.find(':', start);
        const std::string folder = path.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/') {
            const std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

std::string OwnFolder()
{
    char buffer[4096];
    // readlink does not add a terminating zero, hence the explicit length. The result keeps its
    // trailing slash, so "/a/bin/tool" yields "/a/bin/".
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return "./";
    std::string path(buffer, static_cast<std::size_t>(n));
    return path.substr(0, path.find_last_of('/') + 1);
}

} // namespace bench

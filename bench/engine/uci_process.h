#pragma once

// A UCI engine driven synchronously, for benchmarks: lines are collected by a reader thread
// and waited for with a time limit, so an engine that hangs cannot hang the run.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "chess/engine_client/child_process.h"

namespace bench {

class UciProcess {
public:
    ~UciProcess();

    // Starts the program, does the handshake and sets the options; false with a reason.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& options, std::string& error);
    bool Send(const std::string& line);
    // The next line that starts with prefix (earlier lines are dropped), or nothing when the
    // engine ended or timeoutMs passed.
    std::optional<std::string> WaitFor(const std::string& prefix, std::int64_t timeoutMs);
    void Stop();
    // Processor time the engine has used so far (user and system), in seconds; on a shared
    // machine a fairer measure of its speed than the time it took to answer.
    double CpuSeconds() const;

private:
    chess::ChildProcess process_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable signal_;
    std::deque<std::string> lines_;
    bool ended_ = false;
};

// The path of a program: as given when it holds a '/', else looked up in PATH and /usr/games.
std::string FindProgram(const std::string& name);
// The folder of the running program, with a trailing '/'.
std::string OwnFolder();

} // namespace bench

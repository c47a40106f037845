#pragma once

// Talks UCI with an engine program running as a child process. Lines are read on a worker
// thread and handed to the UI thread through the event loop, so the window never waits for the
// engine; every callback runs on the UI thread. An engine that ends or stops answering is
// killed and reported through OnFailure once; the client can then be started again.

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "chess/engine_client/child_process.h"
#include "chess/engine_client/engine_finder.h"
#include "platform/core/timer_engine.h"

namespace chess {

class UciClient {
public:
    enum class State : std::uint8_t {
        Idle,     // not started, closed, or failed
        Starting, // waiting for "uciok" / "readyok"
        Ready,
        Thinking, // a "go" is out
        Stopping  // the answer to a cancelled "go" is still to come
    };

    UciClient();
    ~UciClient();
    UciClient(const UciClient&) = delete;
    UciClient& operator=(const UciClient&) = delete;

    // --- Life cycle ---
    // Starts the program and the handshake; false with a reason when it cannot be started.
    // Options are sent during the handshake, in order.
    bool Start(const EngineInfo& engine,
               const std::vector<std::pair<std::string, std::string>>& options, std::string& error);
    // "quit", then the program is ended if it is still there.
    void Close();
    State CurrentState() const { return state_; }
    // What the engine calls itself ("id name"), once the handshake is done.
    const std::string& Name() const { return name_; }

    // --- Playing ---
    // Searches `position` (the text after "position ", e.g. "startpos moves e2e4") with the
    // text after "go " (e.g. "movetime 1000"). A request while the engine is busy waits for it;
    // a newer request replaces an older waiting one. `expectedMs` is how long the search may
    // take at most; the engine is counted as hung when it answers that much plus a grace late.
    void Go(const std::string& position, const std::string& limits, std::int64_t expectedMs);
    // Forgets the running or waiting search (undo, a new game): its answer is dropped.
    void Cancel();
    // Tells the engine a new game starts (after Cancel).
    void NewGame();

    // --- Events (UI thread) ---
    std::function<void()> OnReady;
    std::function<void(const std::string& move)> OnBestMove; // "e2e4", "e7e8q" or "0000"
    std::function<void(const std::string& line)> OnInfo;
    std::function<void(const std::string& why)> OnFailure;

    // How long the engine may take to finish its handshake or answer "stop" (ms).
    std::uint32_t AnswerTimeoutMs = 10000;
    // Added to a search's expected time before the engine counts as hung (ms).
    std::uint32_t GraceMs = 5000;

private:
    void HandleLine(const std::string& line);
    void HandleEnd();
    void Fail(const std::string& why);
    void SendPending();
    void Arm(std::int64_t ms);
    void Shutdown();

    ChildProcess process_;
    std::thread reader_;
    std::uint64_t generation_ = 0; // lines of an earlier program run are dropped
    std::vector<std::pair<std::string, std::string>> options_;
    platform::TimerEngine watchdog_;
    State state_ = State::Idle;
    std::string name_;
    std::string pendingPosition_, pendingLimits_;
    std::int64_t pendingExpectedMs_ = 0;
    bool hasPending_ = false;
    bool newGamePending_ = false;
};

} // namespace chess

/*
 * Drives a UCI engine through a small state machine. Start spawns the program and a reader thread,
 * and the handshake ("uci", "uciok", the options, "isready", "readyok") moves the client from
 * Starting to Ready. Go queues a request, which SendPending turns into "position" and "go" once
 * Ready; "bestmove" returns to Ready and sends whatever waited meanwhile. Each line read is posted
 * to the UI thread and checked against generation_, which Shutdown bumps, so lines of an earlier
 * run are dropped. The watchdog is armed for each awaited answer and calls Fail when it fires;
 * Fail, HandleEnd and Close all end in Shutdown.
 */
#include "chess/engine_client/uci_client.h"

#include <algorithm>
#include <chrono>

#include "platform/core/application_core.h"

namespace chess {

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

} // namespace

// The watchdog runs only while an answer is awaited, between Arm and the answer.
UciClient::UciClient() { watchdog_.SetEnabled(false); }

UciClient::~UciClient() { Close(); }

bool UciClient::Start(const EngineInfo& engine,
                      const std::vector<std::pair<std::string, std::string>>& options,
                      std::string& error)
{
    // A running client can be started again; the old program is killed without being sent "quit".
    Shutdown();
    if (!process_.Start(engine.Program, engine.Args, error))
        return false;
    options_ = options;
    name_.clear();
    hasPending_ = false;
    newGamePending_ = false;
    // The reader keeps its own generation, so anything it posts after a later Shutdown does
    // nothing.
    const std::uint64_t generation = ++generation_;
    reader_ = std::thread([this, generation] {
        std::string line;
        while (process_.ReadLine(line))
            platform::TApplicationCore::Post(
                [this, generation, line] {
                    if (generation == generation_)
                        HandleLine(line);
                },
                this);
        // Posted once, after ReadLine returns false at the end of output or after ShutdownReading.
        platform::TApplicationCore::Post(
            [this, generation] {
                if (generation == generation_)
                    HandleEnd();
            },
            this);
    });
    state_ = State::Starting;
    // If the write below fails, Shutdown runs without OnFailure, since Start reports through error
    // instead.
    Arm(AnswerTimeoutMs);
    if (!process_.WriteLine("uci")) {
        Shutdown();
        error = engine.Program + ": the engine does not take input";
        return false;
    }
    return true;
}

void UciClient::Close()
{
    // 30 tries of 10 ms give the engine about 300 ms to exit after "quit" before Shutdown kills
    // it.
    if (state_ != State::Idle && process_.Running()) {
        process_.WriteLine("quit");
        // A well-behaved engine is gone at once; a hung one is killed after a short wait.
        for (int i = 0; i < 30 && !process_.Reap(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Shutdown();
}

void UciClient::Shutdown()
{
    watchdog_.SetEnabled(false);
    // The kill and shutdown make the blocked ReadLine return, so the join ends. RemovePosted then
    // drops lines already queued, and the generation bump covers anything posted later.
    process_.Kill();
    process_.ShutdownReading();
    if (reader_.joinable())
        reader_.join();
    platform::TApplicationCore::RemovePosted(this);
    ++generation_;
    state_ = State::Idle;
    hasPending_ = false;
}

void UciClient::Fail(const std::string& why)
{
    Shutdown();
    if (OnFailure)
        OnFailure(why);
}

void UciClient::Arm(std::int64_t ms)
{
    watchdog_.SetHandler([this] {
        // The message is chosen from the state when the timer fires, not when it is armed.
        Fail(state_ == State::Starting ? "The engine did not start."
                                       : "The engine stopped answering.");
    });
    // The clamp keeps the interval between 1 ms and the signed 32-bit maximum; e.g. 0 + GraceMs
    // 5000 gives 5000 ms.
    watchdog_.SetInterval(static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms, 1, 0x7FFFFFFF)));
    watchdog_.SetEnabled(true);
    watchdog_.Restart();
}

void UciClient::HandleEnd()
{
    // An end that comes after Shutdown or Close finds Idle and is not reported.
    if (state_ != State::Idle)
        Fail("The engine ended unexpectedly.");
}

void UciClient::HandleLine(const std::string& line)
{
    if (StartsWith(line, "id name ")) {
        name_ = line.substr(8);
    } else if (line == "uciok" && state_ == State::Starting) {
        // Options go out only on the first "uciok" while Starting; a later one is ignored.
        for (const auto& [option, value] : options_)
            process_.WriteLine("setoption name " + option + " value " + value);
        process_.WriteLine("isready");
    } else if (line == "readyok" && state_ == State::Starting) {
        state_ = State::Ready;
        watchdog_.SetEnabled(false);
        if (OnReady)
            OnReady();
        SendPending();
    } else if (StartsWith(line, "bestmove")) {
        const State was = state_;
        // A "bestmove" nobody asked for is ignored.
        if (was != State::Thinking && was != State::Stopping)
            return;
        state_ = State::Ready;
        watchdog_.SetEnabled(false);
        // A cancelled search (Stopping) still returns to Ready, but its move is dropped.
        if (was == State::Thinking && OnBestMove) {
            // "bestmove e2e4 ponder e7e5" gives "e2e4"; a bare "bestmove" or "(none)" gives
            // "0000".
            std::string move = line.size() > 9 ? line.substr(9) : "0000";
            move = move.substr(0, move.find(' '));
            if (move == "(none)")
                move = "0000";
            OnBestMove(move);
        }
        // A request that arrived while the engine was busy goes out now.
        SendPending();
    } else if (StartsWith(line, "info") && OnInfo) {
        OnInfo(line);
    }
}

void UciClient::Go(const std::string& position, const std::string& limits, std::int64_t expectedMs)
{
    // Overwrites any request still waiting, so only the newest one is sent.
    pendingPosition_ = position;
    pendingLimits_ = limits;
    pendingExpectedMs_ = expectedMs;
    hasPending_ = true;
    SendPending();
}

void UciClient::SendPending()
{
    if (state_ != State::Ready || !hasPending_)
        return;
    hasPending_ = false;
    bool written = true;
    // "ucinewgame" goes out just before the next position, so it never interrupts a search.
    if (newGamePending_) {
        newGamePending_ = false;
        written = process_.WriteLine("ucinewgame");
    }
    // The writes short-circuit, so nothing more is sent after one fails.
    written = written && process_.WriteLine("position " + pendingPosition_) &&
              process_.WriteLine("go " + pendingLimits_);
    if (!written) {
        Fail("The engine stopped answering.");
        return;
    }
    state_ = State::Thinking;
    // For example, 1000 ms expected plus GraceMs 5000 arms the watchdog for 6000 ms.
    Arm(pendingExpectedMs_ + GraceMs);
}

void UciClient::Cancel()
{
    hasPending_ = false;
    // Only a running search needs "stop". Its "bestmove" is still awaited in Stopping, under the
    // answer timeout.
    if (state_ == State::Thinking) {
        process_.WriteLine("stop");
        state_ = State::Stopping;
        Arm(AnswerTimeoutMs);
    }
}

void UciClient::NewGame()
{
    Cancel();
    // Set after Cancel, so the flag survives and goes out with the next Go.
    newGamePending_ = true;
}

} // namespace chess

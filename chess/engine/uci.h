#pragma once

// The UCI protocol over lines of text. Handle() takes one line from the GUI; replies go to the
// writer, one line per call, from the caller's thread or the search thread (never both at
// once). A search runs on its own thread so that "stop" and "isready" are answered while it
// thinks. Malformed input gets an "info string error: ..." line and changes nothing.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "chess/engine/position.h"
#include "chess/engine/search.h"

namespace chess::engine {

inline constexpr const char* EngineName = "Chess engine";

class UciEngine {
public:
    using Writer = std::function<void(const std::string&)>;

    explicit UciEngine(Writer write);
    ~UciEngine();
    UciEngine(const UciEngine&) = delete;
    UciEngine& operator=(const UciEngine&) = delete;

    // One line of input; false once the engine was told to quit.
    bool Handle(std::string_view line);
    // End of input: an endless search is stopped, a bounded one finishes first.
    void Finish();

    // For tests: the same sequence of picks on every run.
    void SetRandomSeed(std::uint64_t seed) { searcher_.SetRandomSeed(seed); }

private:
    void Write(const std::string& line);
    void Error(const std::string& what);
    void StopSearch();
    void SetPosition(const std::vector<std::string_view>& tokens);
    void Go(const std::vector<std::string_view>& tokens);
    void RunPerft(int depth);
    void SetOption(const std::vector<std::string_view>& tokens);

    Writer write_;
    std::mutex writeMutex_;

    Position position_;
    std::vector<std::uint64_t> earlierKeys_;
    Searcher searcher_;
    int skill_ = MaxSkill;
    bool limitStrength_ = false;
    int elo_ = 1500;
    std::int64_t moveOverheadMs_ = DefaultMoveOverheadMs;

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool infinite_ = false; // of the running search; written before the thread starts
};

} // namespace chess::engine

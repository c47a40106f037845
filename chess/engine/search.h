#pragma once

// Iterative deepening principal variation search with a transposition table, quiescence,
// move ordering (hash move, MVV-LVA, killers, history), null-move pruning and late-move
// reductions. A skill level below the top caps the depth and picks among near-best root moves
// at random, so the lowest levels play like a beginner.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "chess/engine/position.h"
#include "chess/engine/time_plan.h"

namespace chess::engine {

struct SearchLimits {
    int Depth = 0;                   // 0: no depth limit
    std::uint64_t Nodes = 0;         // 0: no node limit
    std::int64_t MoveTime = 0;       // ms; 0: none
    std::int64_t Time[2] = {-1, -1}; // ms left per colour; -1: not given
    std::int64_t Increment[2] = {0, 0};
    int MovesToGo = 0;
    bool Infinite = false;
    std::int64_t MoveOverhead = DefaultMoveOverheadMs; // ms kept back from the clock
    // When the GUI asked: the clock runs from there, not from when the search thread starts.
    std::chrono::steady_clock::time_point Start{};
};

inline constexpr int MaxSkill = 10;
inline constexpr int MinElo = 800;
inline constexpr int MaxElo = 2400;

// The skill level that stands for an Elo value (the top Elo is full strength).
int SkillForElo(int elo);

struct TTEntry {
    std::uint64_t Key = 0;
    std::int16_t Score = 0;
    Move BestMove = NoMove;
    std::uint8_t Depth = 0;
    std::uint8_t Bound = 0;
    std::uint16_t Age = 0;
};

class Searcher {
public:
    using Output = std::function<void(const std::string&)>;

    Searcher();

    // --- Options (between searches) ---
    void SetHashMegabytes(int megabytes);
    void SetSkill(int level); // 1..10; 10 is full strength
    int Skill() const { return skill_; }
    void SetRandomSeed(std::uint64_t seed) { rng_.seed(seed); }
    void NewGame(); // forgets the table and the ordering statistics

    // --- Searching ---
    // Searches the position after the game's earlier positions (keys of every position before
    // it, for repetitions) until a limit is reached or Stop is set; writes "info" lines to out
    // and returns the move to play (NoMove when there is none).
    Move Search(const Position& root, const std::vector<std::uint64_t>& earlierKeys,
                const SearchLimits& limits, const std::atomic<bool>& stop, const Output& out);
    std::uint64_t Nodes() const { return nodes_; }

private:
    static constexpr int MaxPly = 96;

    int AlphaBeta(const Position& pos, int depth, int alpha, int beta, int ply, bool pvNode,
                  bool allowNull);
    int Quiesce(const Position& pos, int alpha, int beta, int ply);
    int RootSearch(const Position& pos, int depth, int alpha, int beta);
    bool IsRepetition(const Position& pos, int ply) const;
    bool ShouldStop();
    // Counts a node and starts its principal variation; false when the search must unwind.
    bool EnterNode(int ply);
    void ScoreMoves(const Position& pos, const MoveList& list, int* scores, Move ttMove,
                    int ply) const;
    TTEntry* Probe(std::uint64_t key);
    void Store(std::uint64_t key, int depth, int score, int bound, Move move, int ply);
    void ReportIteration(int depth, int score, const Output& out);

    std::vector<TTEntry> table_;
    std::size_t tableEntries_ = 0; // the size Hash asks for
    std::uint16_t age_ = 0;
    int skill_ = MaxSkill;
    std::mt19937_64 rng_{0x5eed};

    // Per search.
    const std::atomic<bool>* stop_ = nullptr;
    bool aborted_ = false;
    std::uint64_t nodes_ = 0;
    std::uint64_t nodeLimit_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::int64_t hardLimitMs_ = 0; // 0: none
    int selDepth_ = 0;
    std::vector<std::uint64_t> keys_; // game history then search path
    Move killers_[MaxPly][2]{};
    int history_[2][64][64]{};
    Move pv_[MaxPly + 1][MaxPly + 1]{};
    int pvLength_[MaxPly + 1]{};
    // Root moves and their last scores (for the skill pick).
    MoveList rootMoves_;
    int rootScores_[256]{};
    int skillMargin_ = 0;
};

} // namespace chess::engine

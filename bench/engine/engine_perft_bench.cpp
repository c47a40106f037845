// bench_engine_perft [depth]: "go perft <depth>" (default 6) on the start position and five
// standard positions, by chess-engine and by Stockfish in the same run. Prints nodes per second
// of each and the ratio of the totals; fails when a count differs or chess-engine is slower than
// half of Stockfish. Speeds are nodes per second of processor time (wall time for runs under a
// tenth of a second), so that other work on the machine skews them less. Without Stockfish only
// chess-engine is measured.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/engine/uci_process.h"

namespace {

constexpr const char* Positions[][2] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"rook endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {"talkchess", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"},
    {"steven edwards", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
};

struct Run {
    std::uint64_t nodes = 0;
    double seconds = 0; // processor time of the engine
    double wall = 0;
    bool ok = false;
};

Run Perft(bench::UciProcess& engine, const char* fen, int depth)
{
    Run run;
    engine.Send(std::string("position fen ") + fen);
    engine.Send("isready");
    if (!engine.WaitFor("readyok", 10000))
        return run;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = engine.CpuSeconds();
    engine.Send("go perft " + std::to_string(depth));
    const auto line = engine.WaitFor("Nodes searched", 3600 * 1000);
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The processor time counts in ticks; a run shorter than a few ticks is taken by the clock.
    run.seconds = std::max(engine.CpuSeconds() - cpu, 0.0);
    if (run.seconds < 0.1)
        run.seconds = run.wall;
    if (!line)
        return run;
    run.nodes = std::strtoull(line->substr(line->find(':') + 1).c_str(), nullptr, 10);
    run.ok = true;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const int depth = argc > 1 ? std::atoi(argv[1]) : 6;
    if (depth < 1 || depth > 8) {
        std::fprintf(stderr, "usage: bench_engine_perft [depth 1..8]\n");
        return 2;
    }
    std::string error;
    bench::UciProcess ours;
    if (!ours.Start(bench::OwnFolder() + "chess-engine", {}, {}, error)) {
        std::fprintf(stderr, "bench_engine_perft: %s\n", error.c_str());
        return 1;
    }
    bench::UciProcess stockfish;
    const std::string stockfishPath = bench::FindProgram("stockfish");
    const bool compare = !stockfishPath.empty() && stockfish.Start(stockfishPath, {}, {}, error);
    if (!compare)
        std::printf("Stockfish not found: chess-engine alone\n");

    std::printf("%-16s %14s %14s %14s %8s\n", "position", "nodes", "ours (Mn/s)",
                compare ? "stockfish" : "", compare ? "ratio" : "");
    double ourSeconds = 0, theirSeconds = 0;
    bool failed = false;
    for (const auto& [name, fen] : Positions) {
        const Run a = Perft(ours, fen, depth);
        const Run b = compare ? Perft(stockfish, fen, depth) : Run{};
        if (!a.ok || (compare && (!b.ok || a.nodes != b.nodes))) {
            std::printf("%-16s count mismatch or no answer: ours %llu, stockfish %llu\n", name,
                        static_cast<unsigned long long>(a.nodes),
                        static_cast<unsigned long long>(b.nodes));
            failed = true;
            continue;
        }
        ourSeconds += a.seconds;
        theirSeconds += b.seconds;
        std::printf("%-16s %14llu %14.1f", name, static_cast<unsigned long long>(a.nodes),
                    a.nodes / a.seconds / 1e6);
        if (compare)
            std::printf(" %14.1f %8.2f", b.nodes / b.seconds / 1e6, b.seconds / a.seconds);
        std::printf("\n");
    }
    if (compare && ourSeconds > 0) {
        const double ratio = theirSeconds / ourSeconds;
        std::printf("total processor time: chess-engine %.2f s, stockfish %.2f s, speed ratio "
                    "%.2f (budget >= 0.5)\n",
                    ourSeconds, theirSeconds, ratio);
        failed = failed || ratio < 0.5;
    }
    return failed ? 1 : 0;
}

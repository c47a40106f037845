// Move generation speed: nodes per second of perft on the start position and on a position rich
// in castling, en passant, promotions and pins.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "chess/rules/fen.h"
#include "chess/rules/perft.h"

namespace {

constexpr const char* Kiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

void RunPerft(benchmark::State& state, const char* fen, int depth, std::uint64_t expected)
{
    chess::TFenPosition position;
    std::string error;
    if (!chess::ParseFen(fen, position, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        nodes = chess::Perft(position.Board, position.Turn, depth);
        // Without this, the count is read only after the loop, so the compiler could drop the
        // call.
        benchmark::DoNotOptimize(nodes);
    }
    if (nodes != expected)
        state.SkipWithError(("wrong count " + std::to_string(nodes)).c_str());
    state.counters["nodes_per_second"] =
        benchmark::Counter(static_cast<double>(nodes) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_PerftStartDepth5(benchmark::State& state)
{
    RunPerft(state, chess::StartFen.data(), 5, 4865609);
}
void BM_PerftKiwipeteDepth4(benchmark::State& state) { RunPerft(state, Kiwipete, 4, 4085603); }

// Iterations repeat until at least 2 s has been measured, so the rate averages over many full
// counts.
BENCHMARK(BM_PerftStartDepth5)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PerftKiwipeteDepth4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();

// Building the blur material's blurred wallpaper at 1920 x 1080, side by side with ImageMagick's
// `convert -blur` of the same picture in the same run.
//
// Ours is what the shared cache does for a new wallpaper: copy the captured picture, then
// FastBlur with factor 10 and radius 8 (radius 8 on the reduced copy, about 80 on the screen).
// ImageMagick blurs the picture with the same radius (`-blur 0x8`) and with the on-screen
// equivalent (`-blur 0x80`); its start-up and file I/O are taken out by subtracting a plain
// `convert` of the file, and it runs on one thread as ours does.
//
// Budget: ours takes at most a third of ImageMagick's `-blur 0x8`. BM_Budget reports the
// ratio and fails when the budget is missed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/lib/blur_reference.h"
#include "kfx/blur.h"

extern char** environ;

using platform::TBitmap;

namespace {

constexpr int kWidth = bench::kDesktopWidth;
constexpr int kHeight = bench::kDesktopHeight;

double gOursMs = -1;
double gTheirsMs = -1;

void BM_BlurredWallpaper(benchmark::State& state)
{
    const TBitmap captured = bench::DesktopPicture();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TBitmap blurred = captured;
        kfx::FastBlur(blurred, 10, false, 8);
        benchmark::DoNotOptimize(blurred.ScanLine(0));
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
        ++runs;
    }
    gOursMs = runs ? total / runs : -1;
}
BENCHMARK(BM_BlurredWallpaper)->Unit(benchmark::kMillisecond);

void ImageMagickBlur(benchmark::State& state, const char* geometry, bool forBudget)
{
    const std::string in = bench::WriteDesktopPpm("fluent_bench");
    const std::string out = in + ".out.ppm";
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const double blurred = bench::RunConvert({in, "-blur", geometry, out});
        const double plain = bench::RunConvert({in, out});
        if (in.empty() || blurred < 0 || plain < 0) {
            state.SkipWithError("ImageMagick's convert is not installed");
            break;
        }
        const double seconds = std::max(blurred - plain, 0.0);
        state.SetIterationTime(seconds);
        total += seconds * 1000;
        ++runs;
    }
    if (forBudget && runs)
        gTheirsMs = total / runs;
    std::filesystem::remove(out);
    std::filesystem::remove(in);
}

void BM_ImageMagickBlurSameRadius(benchmark::State& state) { ImageMagickBlur(state, "0x8", true); }
BENCHMARK(BM_ImageMagickBlurSameRadius)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_ImageMagickBlurScreenRadius(benchmark::State& state)
{
    ImageMagickBlur(state, "0x80", false);
}
BENCHMARK(BM_ImageMagickBlurScreenRadius)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Budget(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(gOursMs);
    if (gOursMs < 0 || gTheirsMs <= 0) {
        state.SkipWithError("a side of the comparison did not run");
        return;
    }
    state.counters["ours_ms"] = gOursMs;
    state.counters["imagemagick_ms"] = gTheirsMs;
    state.counters["ratio"] = gOursMs / gTheirsMs;
    if (gOursMs * 3 > gTheirsMs)
        state.SkipWithError("over budget: ours takes more than a third of ImageMagick's time");
}
BENCHMARK(BM_Budget)->Iterations(1);

} // namespace

BENCHMARK_MAIN();

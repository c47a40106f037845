// Blur speed on a full-HD desktop picture. Budgets (Release build):
// - GaussianBlur, radius 8: no slower than ImageMagick's `convert -blur 0x8` with one thread
//   (MAGICK_THREAD_LIMIT=1) on the same picture, measured here in the same run; ImageMagick's
//   start-up and file I/O are taken out by subtracting a plain `convert` of the file.
// - FastBlur as the blur material's wallpaper uses it (factor 10, radius 8): under 16 ms.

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
#include "kfx/graphics.h"

extern char** environ;

using platform::TBitmap;

namespace {

constexpr int kWidth = bench::kDesktopWidth;
constexpr int kHeight = bench::kDesktopHeight;

void BM_GaussianBlur8(benchmark::State& state)
{
    const TBitmap source = bench::DesktopPicture();
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap b = source;
        state.ResumeTiming();
        kfx::GaussianBlur(b, 8);
        benchmark::DoNotOptimize(b.ScanLine(0));
    }
}
BENCHMARK(BM_GaussianBlur8)->Unit(benchmark::kMillisecond);

void BM_FastBlurWallpaper(benchmark::State& state)
{
    const TBitmap source = bench::DesktopPicture();
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap b = source;
        state.ResumeTiming();
        kfx::FastBlur(b, 10, false, 8);
        benchmark::DoNotOptimize(b.ScanLine(0));
    }
}
BENCHMARK(BM_FastBlurWallpaper)->Unit(benchmark::kMillisecond);

void BM_FastBlurScreenshot(benchmark::State& state)
{
    const TBitmap source = bench::DesktopPicture();
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap b = source;
        state.ResumeTiming();
        kfx::FastBlur(b, 8, false, 3);
        benchmark::DoNotOptimize(b.ScanLine(0));
    }
}
BENCHMARK(BM_FastBlurScreenshot)->Unit(benchmark::kMillisecond);

// FastBlur's two scalings on their own.
void BM_FastBlurReduce(benchmark::State& state)
{
    const TBitmap source = bench::DesktopPicture();
    TBitmap small;
    small.SetPixelFormat(platform::TPixelFormat::pf24bit);
    small.SetSize(kWidth / 10, kHeight / 10);
    for (auto _ : state) {
        small.Canvas().StretchDraw({0, 0, small.Width(), small.Height()}, source);
        benchmark::DoNotOptimize(small.ScanLine(0));
    }
}
BENCHMARK(BM_FastBlurReduce)->Unit(benchmark::kMillisecond);

void BM_FastBlurEnlarge(benchmark::State& state)
{
    TBitmap target = bench::DesktopPicture();
    TBitmap small;
    small.SetPixelFormat(platform::TPixelFormat::pf24bit);
    small.SetSize(kWidth / 10, kHeight / 10);
    for (auto _ : state) {
        kfx::DrawBitmapScaled(target, {0, 0, kWidth, kHeight}, small, 255, false, true);
        benchmark::DoNotOptimize(target.ScanLine(0));
    }
}
BENCHMARK(BM_FastBlurEnlarge)->Unit(benchmark::kMillisecond);

// ---- ImageMagick for comparison ---------------------------------------------------------------

// The blur alone: `convert in -blur 0x8 out` less `convert in out`.
void BM_ImageMagickBlur8SingleThread(benchmark::State& state)
{
    const std::string in = bench::WriteDesktopPpm("blur_bench");
    const std::string out = in + ".out.ppm";
    for (auto _ : state) {
        const double blurred = bench::RunConvert({in, "-blur", "0x8", out});
        const double plain = bench::RunConvert({in, out});
        if (blurred < 0 || plain < 0) {
            state.SkipWithError("ImageMagick's convert is not installed");
            break;
        }
        state.SetIterationTime(std::max(blurred - plain, 0.0));
    }
    std::filesystem::remove(out);
    std::filesystem::remove(in);
}
BENCHMARK(BM_ImageMagickBlur8SingleThread)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

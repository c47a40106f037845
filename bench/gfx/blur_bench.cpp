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

#include "kfx/blur.h"
#include "kfx/graphics.h"

extern char** environ;

using platform::TBitmap;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Smooth gradients with sharp-edged shapes: something like a wallpaper with windows on it.
TBitmap Desktop()
{
    TBitmap b;
    b.SetPixelFormat(platform::TPixelFormat::pf24bit);
    b.SetSize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const bool box = (x / 240 + y / 180) % 3 == 0;
            row[x * 4 + 0] = static_cast<std::uint8_t>(box ? 240 : x * 255 / kWidth);
            row[x * 4 + 1] = static_cast<std::uint8_t>(box ? 235 : y * 255 / kHeight);
            row[x * 4 + 2] = static_cast<std::uint8_t>(box ? 230 : (x ^ y) & 0xFF);
        }
    }
    b.PixelsChanged();
    return b;
}

void BM_GaussianBlur8(benchmark::State& state)
{
    const TBitmap source = Desktop();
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
    const TBitmap source = Desktop();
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
    const TBitmap source = Desktop();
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
    const TBitmap source = Desktop();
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
    TBitmap target = Desktop();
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

std::string WritePpm()
{
    const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() /
                               ("blur_bench_" + std::to_string(getpid()) + ".ppm"))
                                  .string();
        TBitmap b = Desktop();
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
        std::vector<std::uint8_t> row(kWidth * 3);
        for (int y = 0; y < kHeight; ++y) {
            const std::uint8_t* in = b.ScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                row[x * 3 + 0] = in[x * 4 + 2];
                row[x * 3 + 1] = in[x * 4 + 1];
                row[x * 3 + 2] = in[x * 4 + 0];
            }
            std::fwrite(row.data(), 1, row.size(), f);
        }
        std::fclose(f);
        return p;
    }();
    return path;
}

// Runs convert with one thread; seconds of wall time, or -1 when it could not run.
double RunConvert(const std::vector<std::string>& args)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("MAGICK_THREAD_LIMIT=", 0) != 0) {
            env.emplace_back(*e);
        }
    }
    env.emplace_back("MAGICK_THREAD_LIMIT=1");
    std::vector<char*> argv, envp;
    std::vector<std::string> all{"convert"};
    all.insert(all.end(), args.begin(), args.end());
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "convert", nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return std::chrono::duration<double>(end - start).count();
}

// The blur alone: `convert in -blur 0x8 out` less `convert in out`.
void BM_ImageMagickBlur8SingleThread(benchmark::State& state)
{
    const std::string in = WritePpm();
    const std::string out = in + ".out.ppm";
    for (auto _ : state) {
        const double blurred = RunConvert({in, "-blur", "0x8", out});
        const double plain = RunConvert({in, out});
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

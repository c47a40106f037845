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

#include "kfx/blur.h"

extern char** environ;

using platform::TBitmap;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double gOursMs = -1;
double gTheirsMs = -1;

// Gradients with sharp-edged shapes, like a wallpaper with windows on it.
TBitmap Wallpaper()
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

void BM_BlurredWallpaper(benchmark::State& state)
{
    const TBitmap captured = Wallpaper();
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

std::string WritePpm()
{
    const std::string p = (std::filesystem::temp_directory_path() /
                           ("fluent_bench_" + std::to_string(getpid()) + ".ppm"))
                              .string();
    TBitmap b = Wallpaper();
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f)
        return {};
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
}

// Seconds of wall time for `convert args` on one thread, or -1 when it could not run.
double RunConvert(const std::vector<std::string>& args)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("MAGICK_THREAD_LIMIT=", 0) != 0)
            env.emplace_back(*e);
    env.emplace_back("MAGICK_THREAD_LIMIT=1");
    std::vector<std::string> all{"convert"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "convert", nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(end - start).count();
}

void ImageMagickBlur(benchmark::State& state, const char* geometry, bool forBudget)
{
    const std::string in = WritePpm();
    const std::string out = in + ".out.ppm";
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const double blurred = RunConvert({in, "-blur", geometry, out});
        const double plain = RunConvert({in, out});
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

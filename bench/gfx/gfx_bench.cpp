// Drawing speed. Budget: the board-sized stretch (a 940 x 940 PNG into 1000 x 1000) under 4 ms
// in a Release build.

#include <benchmark/benchmark.h>

#include "platform/gfx/png_image.h"
#include "tav/gdi.h"

using namespace platform;

namespace {

// A 940 x 940 picture with soft alpha, decoded from PNG bytes like a texture file.
const TPngImage& BoardPng()
{
    // Built once, on the first call, and shared by both drawing benchmarks, so the encoding and
    // decoding below never fall inside a timed loop.
    static const TPngImage png = [] {
        const int size = 940;
        std::vector<std::uint8_t> rgba(std::size_t(size) * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Rows are laid out one after another with four bytes a pixel; for x = 2, y = 1
                // the offset is (1 * 940 + 2) * 4 = 3768.
                std::uint8_t* p = &rgba[(std::size_t(y) * size + x) * 4];
                p[0] = std::uint8_t(x);
                p[1] = std::uint8_t(y);
                p[2] = std::uint8_t(x ^ y);
                // (x + y) % 100 runs from 0 to 99, so alpha stays between 155 and 254: no pixel is
                // fully opaque or fully transparent.
                p[3] = std::uint8_t(155 + (x + y) % 100);
            }
        TPngImage source;
        source.SetPixels(size, size, rgba);
        // The pixels go through a PNG round trip so the drawn picture is one decoded from bytes,
        // as a texture file would be.
        const auto bytes = source.SaveToMemory();
        TPngImage loaded;
        loaded.LoadFromMemory(bytes.data(), bytes.size(), "board.png");
        return loaded;
    }();
    return png;
}

void BM_StretchDrawAlpha(benchmark::State& state)
{
    const TPngImage& png = BoardPng();
    TBitmap target(1000, 1000);
    // The two arguments, 255 and 200, become the opacity byte passed to each draw.
    const auto opacity = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        tav::StretchDrawAlpha(target.Canvas(), {0, 0, 1000, 1000}, &png, opacity);
        benchmark::DoNotOptimize(target.ScanLine(500));
    }
}
BENCHMARK(BM_StretchDrawAlpha)->Arg(255)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_DrawGraphicAlpha(benchmark::State& state)
{
    const TPngImage& png = BoardPng();
    TBitmap target(1000, 1000);
    for (auto _ : state) {
        tav::DrawGraphicAlpha(target.Canvas(), {0, 0, 1000, 1000}, &png, 200, false);
        benchmark::DoNotOptimize(target.ScanLine(500));
    }
}
BENCHMARK(BM_DrawGraphicAlpha)->Unit(benchmark::kMillisecond);

void BM_AlphaFillRect(benchmark::State& state)
{
    TBitmap target(200, 200);
    // Arg 1 and Arg 0 run the same fill with the last argument true and then false.
    const bool throughBitmap = state.range(0) != 0;
    for (auto _ : state) {
        tav::AlphaFillRect(target.Canvas(), {50, 50, 150, 150}, 0xD4FF7F, 75, throughBitmap);
        benchmark::DoNotOptimize(target.ScanLine(100));
    }
}
BENCHMARK(BM_AlphaFillRect)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_TextLayout60(benchmark::State& state)
{
    TBitmap target(10, 10);
    target.Canvas().Font().SetName("Segoe UI");
    target.Canvas().Font().SetSize(12);
    const std::string line = "The quick brown fox jumps over the lazy dog, then sits down.";
    for (auto _ : state)
        benchmark::DoNotOptimize(target.Canvas().TextExtent(line));
}
BENCHMARK(BM_TextLayout60)->Unit(benchmark::kMicrosecond);

} // namespace

// Decoding the largest shipped pictures (run from build/bin, where "Assets" is).
void BM_DecodePng(benchmark::State& state, const char* file)
{
    // A fresh image is made and loaded each iteration, so every run includes opening and reading
    // the file.
    for (auto _ : state) {
        TPngImage png;
        png.LoadFromFile(file);
        benchmark::DoNotOptimize(png.Width());
    }
}
// The paths are relative, so they resolve against the working directory.
BENCHMARK_CAPTURE(BM_DecodePng, board, "Assets/game_board.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodePng, background, "Assets/background.png")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

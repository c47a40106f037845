// The game window's drawing on the headless backend: a full board render with a repaint
// (RedrawAll), the repaint of one drag step, the first presented frame, and peak memory.
// Run from build/bin (or a folder with "Assets"):
//   bench_chess_ui   (budgets: drag repaint < 4 ms, RedrawAll < 8 ms at 1920 x 1080,
//                     first frame < 150 ms, idle under 1% CPU, a glide at 60 frames a
//                     second under 25% of one core)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>

#include "chess/ui/game_form.h"
#include "platform/core/timer.h"
#include "tests/support/ui_driver.h"

namespace {

using namespace chess;

// Taken while the program's static objects are built, as close to the process start as the
// program itself can see (the loader's work before it is not counted).
const auto ProcessStart = std::chrono::steady_clock::now();

// The first window of the process: the time from the start up to its first presented frame is
// measured once, before any benchmark runs.
double FirstFrameMs = 0;
TGameForm* Form = nullptr;

TGameForm& Window(int Width, int Height)
{
    if (!Form) {
        platform::Application().CreateForm(Form);
        Form->Show();
        test_support::Serve();
        FirstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                 ProcessStart)
                           .count();
        Form->Settings().AutosaveGame = false;
    }
    if (Form->ClientWidth() != Width || Form->ClientHeight() != Height) {
        Form->SetBounds(0, 0, Width, Height);
        test_support::Serve();
    }
    return *Form;
}

double PeakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_RedrawAll(benchmark::State& state)
{
    TGameForm& f = Window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    f.Game().SelectedCell = {4, 1};
    for (auto _ : state) {
        f.RedrawAll();
        f.DrawBox->Update();
    }
    state.counters["first_frame_ms"] = FirstFrameMs;
    state.counters["peak_rss_mb"] = PeakMemoryMb();
}
BENCHMARK(BM_RedrawAll)->Args({1019, 738})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// One pointer step of a drag: the board picture stays, the dragged piece moves.
void BM_DragRepaint(benchmark::State& state)
{
    TGameForm& f = Window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const platform::TRect cell = f.Game().CellVisuals[1][4].Bounds;
    const int x = cell.Left + cell.Width() / 2;
    const int y = f.DrawBox->Top() + cell.Top + cell.Height() / 2;
    test_support::MoveTo(f, x, y);
    test_support::Press(f, x, y);
    test_support::MoveTo(f, x, y - 20);
    int step = 0;
    for (auto _ : state) {
        ++step;
        f.DrawBoxMouseMove(f.DrawBox, {}, x + step % 40, y - 20 - step % 30);
        f.DrawBox->Update();
    }
    test_support::Release(f, x, y);
    state.counters["peak_rss_mb"] = PeakMemoryMb();
}
BENCHMARK(BM_DragRepaint)->Args({1019, 738})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

double CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One frame of a gliding piece (g1 to f3): the band between the two cells is repainted. The
// loop is not served, so the glide does not end while it is measured. Budget: 60 frames a
// second within 25 % of one core.
void BM_AnimationFrame(benchmark::State& state)
{
    TGameForm& f = Window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    f.Settings().EnableAnimations = true;
    f.Game().NewGame();
    f.RedrawAll();
    for (platform::TPoint cell : {platform::TPoint{6, 0}, platform::TPoint{5, 2}}) {
        const platform::TRect r = f.Game().CellVisuals[cell.Y][cell.X].Bounds;
        test_support::Click(f, r.Left + r.Width() / 2, f.DrawBox->Top() + r.Top + r.Height() / 2);
    }
    if (!f.BoardView().Animation().Running()) {
        state.SkipWithError("the move did not start a glide");
        return;
    }
    const platform::TRect band = platform::Union(f.BoardView().Mapping().CellRect({6, 0}),
                                                 f.BoardView().Mapping().CellRect({5, 2}));
    const double before = CpuMs();
    for (auto _ : state) {
        f.BoardView().InvalidateBoardRect(band);
        f.DrawBox->Update();
    }
    const double frameMs = (CpuMs() - before) / static_cast<double>(state.iterations());
    state.counters["cpu_percent_at_60fps"] = frameMs * 60 / 1000 * 100;
    f.BoardView().FinishAnimation();
}
BENCHMARK(BM_AnimationFrame)->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The game left alone for 10 s in the real event loop (budget: under 1% of one core). Runs
// last: it ends the application's loop.
void BM_Idle(benchmark::State& state)
{
    TGameForm& f = Window(1019, 738);
    test_support::Serve();
    for (auto _ : state) {
        platform::TTimer stop(nullptr);
        stop.SetInterval(10000);
        stop.OnTimer = [](platform::TObject*) { platform::Application().Terminate(); };
        const double before = CpuMs();
        platform::Application().Run();
        state.counters["idle_cpu_percent"] = (CpuMs() - before) / 10000.0 * 100.0;
    }
    (void)f;
}
BENCHMARK(BM_Idle)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("PLATFORM_UI_BACKEND", "headless", 0);
    setenv("PLATFORM_AUDIO", "null", 0);
    setenv("PLATFORM_HEADLESS_SCREEN", "1920x1080", 0);
    // Keep the user's real settings out of it.
    const auto home = std::filesystem::temp_directory_path() / "bench_chess_ui_home";
    std::filesystem::create_directories(home);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("PLATFORM_STATE_ROOT", home.c_str(), 1);
    // Without its textures the game shows an error dialog and waits for an answer.
    if (!std::filesystem::is_directory("Assets")) {
        std::fprintf(stderr, "bench_chess_ui: run it from a folder that holds \"Assets\"\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

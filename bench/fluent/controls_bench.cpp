// Frame costs of the fluent controls' animations: a button's whole interaction fade and a
// progress bar's whole glide, each run by its real worker on a fake clock whose pauses pass at
// once, so the figure is the work of the frames (hand-over, repaint, composition) and not the
// animation's own pacing. Budget: each frame under 0.5 ms in a Release build.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "kfx/button.h"
#include "kfx/progress.h"
#include "kfx/theme_manager.h"
#include "platform/core/application_core.h"
#include "platform/core/clock.h"
#include "platform/ui/forms.h"

using namespace platform;
using namespace kfx;

namespace {

TForm* MakeForm()
{
    auto* form = new TForm(Application().Root());
    form->SetBounds(0, 0, 640, 200);
    form->Show();
    return form;
}

void BM_ButtonFullFade(benchmark::State& state)
{
    FakeClockScope clock;
    clock->SetAutoAdvance(true);
    TForm* form = MakeForm();
    auto* button = new FXButton(form);
    button->SetBounds(20, 20, 140, 35);
    button->SetParent(form);
    button->SetButtonKind(FXButtonKind::Accent);
    button->SetText("Uninstall");
    std::int64_t frames = 0;
    button->OnPaintBuffer = [&](TObject*) { ++frames; };
    bool hover = false;
    for (auto _ : state) {
        hover = !hover;
        button->SetInteractionState(hover ? FXControlState::Hover : FXControlState::None);
        AppCore().RunNested([&] { return !button->AnimationRunning(); });
    }
    state.counters["frames_per_fade"] =
        benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["ms_per_frame"] = benchmark::Counter(
        double(frames) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    form->Free();
    Application().ProcessMessages();
}
BENCHMARK(BM_ButtonFullFade)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProgressGlide(benchmark::State& state)
{
    FakeClockScope clock;
    clock->SetAutoAdvance(true);
    TForm* form = MakeForm();
    auto* bar = new FXProgress(form);
    bar->SetBounds(20, 80, 500, 20);
    bar->SetParent(form);
    std::int64_t frames = 0;
    bar->OnPaintBuffer = [&](TObject*) { ++frames; };
    bool up = false;
    for (auto _ : state) {
        up = !up;
        bar->SetValue(up ? 80.0f : 10.0f);
        AppCore().RunNested([&] { return !bar->Gliding(); });
    }
    state.counters["frames_per_glide"] =
        benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["ms_per_frame"] = benchmark::Counter(
        double(frames) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    form->Free();
    Application().ProcessMessages();
}
BENCHMARK(BM_ProgressGlide)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // A private state folder: the theme manager reads the registry store.
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("bench-fluent-" + std::to_string(getpid()));
    fs::create_directories(root / "home");
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
    setenv("PLATFORM_STATE_ROOT", (root / "state").c_str(), 1);
    setenv("PLATFORM_DESKTOP_SETTINGS", "none", 1);
    setenv("PLATFORM_UI_BACKEND", "headless", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeThemeManager();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}

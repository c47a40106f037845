// A form file of N controls (panels, each holding a label) read into a form and freed again, on
// the headless backend. Budget: linear in N (the reported complexity is O(N)), and 200,000
// controls within a few seconds in a Release build.

#include <benchmark/benchmark.h>
#include <string>

#include "platform/core/form_reader.h"
#include "platform/ui/forms.h"
#include "platform/ui/std_controls.h"

using namespace platform;

namespace {

std::string FormText(int count)
{
    std::string text = "object Big: TForm\n  ClientWidth = 800\n  ClientHeight = 600\n";
    for (int i = 0; i < count; i += 2) {
        const std::string n = std::to_string(i);
        text += "  object Panel" + n + ": TPanel\n    Left = " + std::to_string(i % 700) +
                "\n    Top = " + std::to_string(i % 500) +
                "\n    Width = 40\n    Height = 20\n    object Label" + n +
                ": TLabel\n      Caption = 'L" + n + "'\n    end\n  end\n";
    }
    return text + "end\n";
}

void BM_ReadAndFreeForm(benchmark::State& state)
{
    const std::string text = FormText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto* form = new TForm(Application().Root());
        LoadForm(form, text, "big.dfm");
        benchmark::DoNotOptimize(form->ComponentCount());
        form->Free();
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_ReadAndFreeForm)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oN);

int main(int argc, char** argv)
{
    setenv("PLATFORM_UI_BACKEND", "headless", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

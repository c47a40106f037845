// Frame costs of the UI layer on the headless backend: presenting a full-HD frame, and a full
// repaint of a form with 20 controls. Budget: a present under 4 ms in a Release build.

#include <benchmark/benchmark.h>
#include <cstdlib>

#include "platform/ui/forms.h"
#include "platform/ui/std_controls.h"

using namespace platform;

namespace {

// Control types cycle by i % 4, and controls are laid out on a grid five columns wide. At 1920 x
// 1080, control 7 sits at 788, 236 with size 320 x 135. The form is shown before it is returned,
// and the caller frees it.
TForm* MakeForm(int width, int height, int controls)
{
    auto* form = new TForm(Application().Root());
    form->SetBounds(0, 0, width, height);
    form->SetColor(0x303030);
    for (int i = 0; i < controls; ++i) {
        TControl* c = nullptr;
        switch (i % 4) {
        case 0: {
            auto* p = new TPanel(form);
            p->SetParentBackground(false);
            p->SetColor(0x405060 + i);
            c = p;
            break;
        }
        case 1: {
            auto* l = new TLabel(form);
            l->SetCaption("Label number " + std::to_string(i));
            c = l;
            break;
        }
        case 2: {
            auto* b = new TButton(form);
            b->SetCaption("Button");
            c = b;
            break;
        }
        default: {
            auto* box = new TPaintBox(form);
            // Every repaint also runs this user paint handler, so its fill is part of the measured
            // repaint cost.
            box->OnPaint = [box](TObject*) {
                box->Canvas().Brush().SetColor(clNavy);
                box->Canvas().FillRect(box->ClientRect());
            };
            c = box;
        }
        }
        c->SetParent(form);
        c->SetBounds(20 + (i % 5) * (width / 5), 20 + (i / 5) * (height / 5), width / 6,
                     height / 8);
    }
    form->Show();
    return form;
}

void BM_PresentFullHd(benchmark::State& state)
{
    TForm* form = MakeForm(1920, 1080, 0);
    // One repaint before the loop puts a drawn frame in the back buffer; the loop then times only
    // presenting the whole buffer.
    form->Repaint();
    TBitmap& back = form->BackBuffer();
    for (auto _ : state)
        form->Window()->Present(back.ScanLine(0), back.Width(), back.Height(), back.RowStride(),
                                Rect(0, 0, back.Width(), back.Height()));
    form->Free();
}
BENCHMARK(BM_PresentFullHd)->Unit(benchmark::kMillisecond);

void BM_RepaintFormWith20Controls(benchmark::State& state)
{
    // The two Args of each registration are passed in as the form's width and height.
    TForm* form = MakeForm(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 20);
    for (auto _ : state)
        form->Repaint();
    form->Free();
}
BENCHMARK(BM_RepaintFormWith20Controls)
    ->Args({1019, 738})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Passing 0 as the overwrite flag keeps any backend already chosen in the environment. The
    // call comes before any benchmark creates a form.
    setenv("PLATFORM_UI_BACKEND", "headless", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Frame costs of the fluent framework on the headless backend. Budgets in a Release build:
// a full buffered repaint of a 734 x 461 fluent form with ten controls at most 4 ms, and one
// frame of a hover fade (the control's picture rebuilt with its blended colour, the
// transparent controls above it recomposed, the changed part of the form painted and
// presented) at most 0.5 ms.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "kfx/controls.h"
#include "kfx/forms.h"
#include "kfx/graphics.h"
#include "kfx/theme_manager.h"
#include "kfx/utilities.h"
#include "platform/gfx/gdiplus.h"

using namespace platform;
using namespace kfx;

namespace {

namespace gp = platform::gdiplus;

// A transparent rounded surface with a caption, drawn as the fluent controls draw theirs.
class Tile : public FXWindowsControl {
public:
    Tile(TComponent* owner, std::string text) : FXWindowsControl(owner), text(std::move(text)) {}
    std::string text;
    TColor fill = 0xFBFBFB;

    void PaintBuffer() override
    {
        SetColor(GetParentBackgroundColor(Color()));
        auto& background = const_cast<TBitmap&>(BackgroundBitmap());
        DrawBackground(background, false);
        Buffer().Draw(0, 0, background);
        gp::SolidBrush brush(MakeARGB(fill, 255));
        gp::Pen pen(MakeARGB(0xE5E5E5, 255), 1);
        DrawRoundRect(Buffer(), FXRoundRect::Create(Rect(0, 0, Width() - 1, Height() - 1), 10),
                      &brush, &pen);
        Buffer().Font().SetName("Segoe UI");
        Buffer().Font().SetSize(10);
        Buffer().Font().SetColor(clBlack);
        Buffer().Brush().SetStyle(TBrushStyle::bsClear);
        TRect r = Rect(0, 0, Width(), Height());
        DrawText(Buffer(), text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        FXWindowsControl::PaintBuffer();
    }
};

struct FluentForm {
    FXForm* form = nullptr;
    std::vector<Tile*> tiles;

    FluentForm()
    {
        setenv("PLATFORM_UI_BACKEND", "headless", 1);
        setenv("PLATFORM_DESKTOP_SETTINGS", "none", 1);
        form = new FXForm(Application().Root());
        form->SetBounds(0, 0, 734, 461);
        form->Show();
        // Ten controls: a panel-sized surface holding two, and seven on the form, two of them
        // overlapping their neighbours.
        auto* panel = Add(form, "Panel", Rect(248, 40, 726, 390));
        for (int i = 0; i < 2; ++i)
            Add(panel, "Inner " + std::to_string(i), Rect(16, 20 + i * 60, 300, 70 + i * 60));
        for (int i = 0; i < 5; ++i)
            Add(form, "Button " + std::to_string(i), Rect(8, 40 + i * 55, 225, 85 + i * 55));
        Add(form, "Next", Rect(586, 410, 726, 445));
        Add(form, "Over", Rect(200, 60, 300, 120));
        Application().ProcessMessages();
    }
    ~FluentForm()
    {
        form->Free();
        Application().ProcessMessages();
    }
    Tile* Add(TWinControl* parent, const std::string& text, const TRect& r)
    {
        auto* t = new Tile(form, text);
        t->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        t->SetParent(parent);
        tiles.push_back(t);
        return t;
    }
};

void BM_FluentFormRepaint(benchmark::State& state)
{
    FluentForm f;
    for (auto _ : state) {
        // Every control rebuilds its picture (as after a theme change), then the form paints
        // and presents once.
        f.form->LockWindowUpdate();
        for (Tile* t : f.tiles)
            t->Redraw(false);
        f.form->Invalidate();
        f.form->UnlockWindowUpdate();
        f.form->PaintNow();
    }
    state.counters["controls"] = double(f.tiles.size());
}
BENCHMARK(BM_FluentFormRepaint)->Unit(benchmark::kMillisecond);

void BM_HoverFadeFrame(benchmark::State& state)
{
    FluentForm f;
    Tile* button = f.tiles[3];
    int step = 0;
    for (auto _ : state) {
        button->fill = ColorBlend(0xFBFBFB, 0xF0F0F0, (step++ * 32) & 0xFF);
        button->Redraw(true);
        f.form->PaintNow();
    }
}
BENCHMARK(BM_HoverFadeFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// "Placement main" at (300, 200), 600 x 400, in six 100-pixel columns. A click in a column:
//   0  a dialog at its owner's centre      1  a dialog at the main form's centre
//   2  a dialog at the screen's centre     3  a dialog at its designed place (123, 77)
//   4  full screen on / off, the way the game does it (screen bounds, no border)
// Each dialog ("Placement dialog", 200 x 120) closes on a click. Run with no arguments.

#include <cstdio>

#include "platform/ui/forms.h"

using namespace platform;

int main()
{
    try {
        TForm* form = nullptr;
        Application().CreateForm(form);
        form->SetCaption("Placement main");
        form->SetBorderStyle(bsNone);
        form->SetBounds(300, 200, 600, 400);
        form->SetColor(0x402010);
        bool full = false;
        TRect saved;
        form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int) {
            const int column = x / 100;
            if (column == 4) {
                if (full) {
                    form->SetBorderStyle(bsSizeable);
                    form->SetBounds(saved.Left, saved.Top, saved.Width(), saved.Height());
                } else {
                    saved = form->BoundsRect();
                    form->SetBounds(0, 0, Screen().Width(), Screen().Height());
                    form->SetBorderStyle(bsNone);
                }
                full = !full;
                return;
            }
            static const TPosition kinds[] = {poOwnerFormCenter, poMainFormCenter, poScreenCenter,
                                              poDesigned};
            if (column < 0 || column > 3)
                return;
            TForm dialog(form);
            dialog.SetCaption("Placement dialog");
            dialog.SetBorderStyle(bsNone);
            dialog.SetBounds(123, 77, 200, 120);
            dialog.SetColor(0x208040);
            dialog.SetPosition(kinds[column]);
            dialog.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
                dialog.SetModalResult(mrOk);
            };
            dialog.ShowModal();
        };
        Application().Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "placement_demo: %s\n", e.what());
        return 1;
    }
    return 0;
}

// "Popups demo" at (200, 150), 500 x 300, filled by a fluent control whose right click opens
// a menu: Copy, Paste (disabled), -, Options > {Wrap, Zoom}, Ask, Close. Picking an item prints
// "picked: <text>" on its own line; Ask shows a message dialog with Yes, No and Cancel and
// prints "answer: <modal result>". Run with no arguments.

#include <cstdio>

#include "kfx/controls.h"
#include "kfx/dialogs.h"
#include "kfx/popup_menu.h"
#include "kfx/theme_manager.h"
#include "platform/ui/forms.h"

using namespace platform;
using namespace kfx;

namespace {

class TSurface : public FXWindowsControl {
public:
    explicit TSurface(TComponent* owner) : FXWindowsControl(owner) {}
};

} // namespace

int main()
{
    try {
        TForm* form = nullptr;
        Application().CreateForm(form);
        form->SetCaption("Popups demo");
        form->SetBorderStyle(bsNone);
        form->SetBounds(200, 150, 500, 300);
        form->SetColor(0x503020);
        auto* surface = new TSurface(form);
        surface->SetParent(form);
        surface->SetAlign(alClient);

        auto* menu = new FXPopupMenu(form);
        menu->SetAnimationType(FXAnimateSelection::Instant);
        auto add = [](FXPopupComponent* parent, const char* text) {
            FXPopupItem* item = parent->Items().AddNew();
            item->SetText(text);
            return item;
        };
        add(menu, "Copy");
        add(menu, "Paste")->SetEnabled(false);
        add(menu, "-");
        FXPopupItem* options = add(menu, "Options");
        add(options, "Wrap");
        add(options, "Zoom");
        add(menu, "Ask")->OnClick = [form](TObject*) {
            FXDialog dialog(form);
            dialog.SetTitle("Remove");
            dialog.SetText("Remove the application?");
            dialog.SetButtons({mbYes, mbNo, mbCancel});
            const TModalResult answer = dialog.Execute();
            std::printf("answer: %d\n", answer);
            std::fflush(stdout);
        };
        add(menu, "Close")->OnClick = [form](TObject*) { form->Close(); };
        menu->OnItemClick = [](TObject*, FXPopupComponent* item, int) {
            std::printf("picked: %s\n", item->Text().c_str());
            std::fflush(stdout);
        };
        surface->SetPopupMenu(menu);

        Application().Run();
        FreeThemeManager();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "popups_demo: %s\n", e.what());
        return 1;
    }
}

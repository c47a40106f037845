// The popups sheet: a message dialog of each kind, a popup menu with its sub-menu open over the
// frosted glass, and a tooltip, on a fixed wallpaper picture with enough shapes to show the blur.

#include <algorithm>
#include <vector>

#include "kfx/capture.h"
#include "kfx/dialogs.h"
#include "kfx/forms.h"
#include "kfx/popup_menu.h"
#include "kfx/tooltip.h"
#include "platform/ui/hint_window.h"
#include "tools/fluent_sheet/sheet.h"

using namespace platform;
using namespace kfx;

namespace {

// The size of the wallpaper, of the backdrop form and of the captured area.
constexpr int kWidth = 1400, kHeight = 900;

// Diagonal bands and circles in strong colours; the same picture on every run.
TBitmap Wallpaper()
{
    std::vector<std::uint8_t> rgba(std::size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * kWidth + x) * 4];
            // Bands run along x + y in steps of 90. For example, (100, 100) gives 200 / 90 = 2, so
            // colour index 2.
            const int band = ((x + y) / 90) % 4;
            static const std::uint8_t colours[4][3] = {
                {38, 70, 140}, {200, 90, 60}, {60, 150, 120}, {230, 190, 80}};
            int r = colours[band][0], g = colours[band][1], b = colours[band][2];
            for (const auto& c : {std::pair{300, 620}, std::pair{1050, 640}, std::pair{800, 250}}) {
                const int dx = x - c.first, dy = y - c.second;
                // Points within 110 px of any of the three centres are painted near-white, over
                // the band colour.
                if (dx * dx + dy * dy < 110 * 110) {
                    r = 245;
                    g = 245;
                    b = 250;
                }
            }
            p[0] = static_cast<std::uint8_t>(r);
            p[1] = static_cast<std::uint8_t>(g);
            p[2] = static_cast<std::uint8_t>(b);
            p[3] = 255;
        }
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf32bit);
    b.SetSize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &rgba[(std::size_t(y) * kWidth + x) * 4];
            // Bytes go into each row in B, G, R, A order, so red and blue swap places while
            // copying.
            row[x * 4 + 0] = p[2];
            row[x * 4 + 1] = p[1];
            row[x * 4 + 2] = p[0];
            row[x * 4 + 3] = 255;
        }
    }
    b.PixelsChanged();
    return b;
}

// What one theme's run shows; freed once its picture is taken.
struct Shown {
    TForm* backdrop = nullptr;
    std::vector<std::unique_ptr<FXDialog>> dialogs;
    FXPopupMenu* menu = nullptr;
    THintWindow* tip = nullptr;
    // Frees in reverse order of creation: tooltip, menu, dialogs (through unique_ptr), then
    // backdrop. It then resets every field to null, so a second Clear does nothing.
    void Clear()
    {
        if (tip)
            tip->Free();
        if (menu)
            menu->Free();
        dialogs.clear();
        if (backdrop)
            backdrop->Free();
        *this = Shown{};
    }
};

struct Kind {
    FXMessageType type;
    const char* title;
    const char* text;
    TMsgDlgButtons buttons;
};

void DrawPopupsSheet(fluent_sheet::Sheet& s)
{
    // Static, so it survives from the light run to the dark one. Clear drops whatever is left
    // over, and AtEnd makes RunCleanups free it before main frees its forms.
    static Shown shown;
    shown.Clear();
    s.AtEnd([] { shown.Clear(); });
    // The fixed wallpaper: a window at the bottom of the desktop showing the picture.
    static const TBitmap wallpaper = Wallpaper();
    shown.backdrop = new TForm(Application().Root());
    shown.backdrop->SetBorderStyle(bsNone);
    shown.backdrop->SetPosition(poDesigned);
    shown.backdrop->SetBounds(0, 0, kWidth, kHeight);
    shown.backdrop->OnPaint = [](TObject* sender) {
        static_cast<TForm*>(sender)->Canvas().Draw(0, 0, wallpaper);
    };
    shown.backdrop->Show();

    const Kind kinds[] = {
        {FXMessageType::Information, "Information", "The application was removed.", {mbOK}},
        {FXMessageType::Error,
         "Error",
         "The install report could not be read: another program holds it open. Close that "
         "program and try again, or choose another report.",
         {mbOK}},
        {FXMessageType::Question,
         "Question",
         "Remove the application and all of its data?",
         {mbYes, mbNo, mbCancel}},
        {FXMessageType::Sucess, "Success", "Everything went well.", {mbOK, mbClose}},
        {FXMessageType::Warning,
         "Warning",
         "Some files are in use and will stay behind.",
         {mbAbort, mbRetry, mbIgnore}},
        {FXMessageType::Star,
         "Star",
         "Apply this answer to every file?",
         {mbYesToAll, mbNoToAll, mbCancel}},
    };
    // Left to right in rows, each dialog whole and apart from the others.
    constexpr int kGap = 20;
    // A dialog wraps to a new row only if it is not first in its row and would cross kWidth -
    // kGap. For example, x = 900 with width 500 reaches 1400 > 1380 and wraps. rowHeight tracks
    // the tallest dialog in the row.
    int x = kGap, y = kGap, rowHeight = 0;
    for (const Kind& k : kinds) {
        auto dialog = std::make_unique<FXDialog>();
        dialog->SetKind(k.type);
        dialog->SetTitle(k.title);
        dialog->SetText(k.text);
        dialog->SetButtons(k.buttons);
        dialog->Prepare();
        // Form is read only after Prepare, and its size decides the placement.
        FXForm* f = dialog->Form;
        if (x > kGap && x + f->Width() > kWidth - kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        f->SetPosition(poDesigned);
        f->SetBounds(x, y, f->Width(), f->Height());
        f->Show();
        x += f->Width() + kGap;
        rowHeight = std::max(rowHeight, f->Height());
        shown.dialogs.push_back(std::move(dialog));
    }
    // The first y below the last dialog row, used for both the menu and the tooltip.
    const int below = y + rowHeight + kGap;
    s.Pump(50);

    auto* menu = shown.menu = new FXPopupMenu(Application().Root());
    menu->SetAnimationType(FXAnimateSelection::Instant);
    // The parent may be the menu or an item, so the same helper fills View's sub-menu.
    auto add = [](FXPopupComponent* parent, const char* text) {
        FXPopupItem* item = parent->Items().AddNew();
        item->SetText(text);
        return item;
    };
    FXPopupItem* cut = add(menu, "Cut");
    cut->SetShortcut("Ctrl+X");
    add(menu, "Copy")->SetShortcut("Ctrl+C");
    add(menu, "Paste")->SetEnabled(false);
    add(menu, "-");
    FXPopupItem* del = add(menu, "Delete");
    del->Image()->SetEnabled(true);
    del->Image()->SetSelectSegoe("\xEE\x84\x87"); // U+E107
    FXPopupItem* wrap = add(menu, "Word wrap");
    wrap->SetAutoCheck(true);
    wrap->SetChecked(true);
    FXPopupItem* view = add(menu, "View");
    for (const char* t : {"Small icons", "Large icons", "Details"}) {
        FXPopupItem* r = add(view, t);
        r->SetRadioItem(true);
        r->SetAutoCheck(true);
    }
    // Index 1 of View's items is "Large icons".
    view->GetMenuItem(1)->SetChecked(true);
    FXPopupItem* props = add(menu, "Properties");
    props->SetIsDefault(true);
    props->Image()->SetEnabled(true);
    props->Image()->SetSelectSegoe("\xEE\x9C\x93"); // U+E713
    TBlurCache::Instance().Reset();                 // the glass shows this run's desktop
    menu->Popup(440, below);
    // Index 6 counts from 0 over Cut, Copy, Paste, the separator, Delete and Word wrap, so it
    // lands on View.
    menu->SetHoverOver(6);
    menu->OpenSubMenu(6);
    view->SetHoverOver(1);
    s.Pump(50);

    THintWindow* tip = shown.tip =
        s.Dark() ? static_cast<THintWindow*>(new FXDarkTooltip(Application().Root()))
                 : new FXLightTooltip(Application().Root());
    const std::string hint = "Removes the application, its shortcuts and its data folder";
    // Measures the hint at a maximum width of 300. The rectangle is then placed at (920, below +
    // 300) keeping that size.
    TRect r = tip->CalcHintRect(300, hint, nullptr);
    tip->ActivateHint(Rect(920, below + 300, 920 + r.Width(), below + 300 + r.Height()), hint);
    s.Pump(10);
}

} // namespace

// The capture size equals the wallpaper's kWidth x kHeight, so the backdrop fills the whole
// picture.
FLUENT_SHEET(popups, kWidth, kHeight, DrawPopupsSheet)

// The controls sheet: every kind of button at rest, hovered, pressed and disabled; check boxes
// unchecked, checked and half-way through the check animation; progress bars at 0, 33, 67 and
// 100 % and an indeterminate one; a wrapping text box, a panel with its accent bar and icon
// views.

#include <string>
#include <type_traits>

#include "kfx/button.h"
#include "kfx/checkbox.h"
#include "kfx/iconview.h"
#include "kfx/panel.h"
#include "kfx/progress.h"
#include "kfx/textbox.h"
#include "tools/fluent_sheet/sheet.h"

using namespace platform;
using namespace kfx;

namespace {

// The sheet's form owns every control, wherever it lies.
TComponent* gOwner = nullptr;

// Creates a T owned by gOwner, so DrawControlsSheet must set gOwner first. The control is parented
// to parent, which may be the panel rather than the form.
template <class T> T* Place(TWinControl* parent, int x, int y, int w, int h)
{
    auto* c = new T(gOwner);
    if constexpr (std::is_base_of_v<FXCustomTextBox, T>)
        c->SetAutoSize(false); // fixed bounds: sized before it could fit itself to its text
    c->SetBounds(x, y, w, h);
    c->SetParent(parent);
    return c;
}

// A 20-px-tall text box with 12-px text, 110 wide unless told otherwise.
FXTextBox* Label(TWinControl* parent, const std::string& text, int x, int y, int w = 110)
{
    auto* t = Place<FXTextBox>(parent, x, y, w, 20);
    t->SetText(text);
    t->TextFont()->SetHeight(-12);
    return t;
}

void DrawControlsSheet(fluent_sheet::Sheet& s)
{
    auto* form = s.NewForm(Rect(20, 20, 1060, 700), "Fluent controls");
    // From here on, every Place hangs its control on this form as owner, including the controls
    // parented to the panel.
    gOwner = form;

    // Buttons: one row per kind, one column per state.
    const struct {
        FXButtonKind kind;
        const char* name;
    } kinds[] = {
        {FXButtonKind::Normal, "Normal"},     {FXButtonKind::Accent, "Accent"},
        {FXButtonKind::Toggle, "Toggle"},     {FXButtonKind::FlatToggle, "FlatToggle"},
        {FXButtonKind::Dropdown, "Dropdown"}, {FXButtonKind::Link, "Link"},
        {FXButtonKind::Flat, "Flat"},
    };
    const char* states[] = {"Rest", "Hover", "Press", "Disabled"};
    // Headings share the button columns: x = 120 + col * 150 with 140-wide buttons, leaving 10 px
    // gaps.
    for (int col = 0; col < 4; ++col)
        Label(form, states[col], 120 + col * 150, 44);
    // Rows are 44 apart from y 68, so the last row (6) sits at 332 and ends at 367, above the
    // extra buttons at 380.
    for (int row = 0; row < 7; ++row) {
        const int y = 68 + row * 44;
        Label(form, kinds[row].name, 16, y + 8, 100);
        for (int col = 0; col < 4; ++col) {
            auto* b = Place<FXButton>(form, 120 + col * 150, y, 140, 35);
            b->SetButtonKind(kinds[row].kind);
            b->SetText(kinds[row].kind == FXButtonKind::Link ? "Open link" : "Button");
            // Toggles are checked in columns 1 and 3 (Hover and Disabled) and unchecked in Rest
            // and Press.
            if (kinds[row].kind == FXButtonKind::Toggle ||
                kinds[row].kind == FXButtonKind::FlatToggle)
                b->SetChecked(col % 2 == 1);
            if (row == 1) {
                b->Image()->SetEnabled(true);
                b->Image()->SetSelectSegoe("\xEE\x84\x87"); // U+E107, delete
                // Replaces the text set above for every button in the Accent row.
                b->SetText("Uninstall");
            }
            if (col == 1)
                b->SetInteractionState(FXControlState::Hover);
            // Press goes through Hover first with its own 20 ms of clock, as a pointer would.
            if (col == 2) {
                b->SetInteractionState(FXControlState::Hover);
                s.Pump(20);
                b->SetInteractionState(FXControlState::Press);
            }
            if (col == 3)
                b->SetEnabled(false);
            // Gives each button's state change 20 ms of clock before the next button is made.
            s.Pump(20);
        }
    }
    // A state caption with its icon, as after a successful step.
    auto* done = Place<FXButton>(form, 120, 380, 140, 35);
    done->SetButtonKind(FXButtonKind::Accent);
    done->SetStateText("Success");
    done->StateImage()->SetEnabled(true);
    done->StateImage()->SetSelectSegoe("\xEE\x9C\xBE"); // U+E73E
    done->SetStateDuration(0);
    done->SetStateEnabled(true);
    auto* underline = Place<FXButton>(form, 270, 380, 140, 35);
    underline->SetDetail(FXDetailType::Underline);
    underline->SetText("Underline");
    auto* outline = Place<FXButton>(form, 420, 380, 140, 35);
    outline->SetDetail(FXDetailType::Outline);
    outline->SetText("Outline");

    // Check boxes.
    const int cx = 740;
    Label(form, "Check boxes", cx, 44, 200);
    auto* unchecked = Place<FXCheckBox>(form, cx, 68, 280, 30);
    unchecked->SetText("Unchecked");
    auto* checked = Place<FXCheckBox>(form, cx, 100, 280, 30);
    checked->SetText("Checked");
    // Turning the animation off before checking shows the finished mark at once.
    checked->SetAnimationEnabled(false);
    checked->SetChecked(true);
    auto* midway = Place<FXCheckBox>(form, cx, 132, 280, 30);
    midway->SetText("Checking (half way)");
    midway->SetChecked(true);
    // Ten check-box timer intervals pass, then the timer is stopped. This freezes the mark where
    // it is, and the final Pump(320) cannot move it on.
    for (int i = 0; i < 10; ++i)
        s.Pump(FXCheckBox::kAnimationInterval);
    midway->AnimateTimer().SetEnabled(false);
    auto* grayed = Place<FXCheckBox>(form, cx, 164, 280, 30);
    grayed->SetText("Grayed");
    grayed->SetAllowGrayed(true);
    grayed->SetState(FXCheckBoxState::Grayed);
    auto* off = Place<FXCheckBox>(form, cx, 196, 280, 30);
    off->SetText("Disabled");
    off->SetChecked(true);
    off->SetEnabled(false);

    // Progress bars.
    Label(form, "Progress", cx, 240, 200);
    // Values are floats for SetValue; the label shows them cut to int. With animations off, each
    // bar shows its value without pumping.
    const float values[] = {0, 33, 67, 100};
    for (int i = 0; i < 4; ++i) {
        Label(form, std::to_string(int(values[i])) + " %", cx, 264 + i * 26, 60);
        auto* p = Place<FXProgress>(form, cx + 62, 264 + i * 26, 218, 20);
        p->SetAnimations(false);
        p->SetValue(values[i]);
    }
    Label(form, "Busy", cx, 368, 60);
    Label(form, "Paused", cx, 394, 60);
    Label(form, "Error", cx, 420, 60);
    auto* busy = Place<FXProgress>(form, cx + 62, 368, 218, 20);
    busy->SetProgressKind(FXProgressKind::Intermediate);
    // The busy bar runs for 120 ms of clock (12 x 10 ms) before the paused and error bars are even
    // created.
    for (int i = 0; i < 12; ++i)
        s.Pump(10);
    auto* paused = Place<FXProgress>(form, cx + 62, 394, 218, 20);
    paused->SetAnimations(false);
    paused->SetValue(45);
    // The value is set before the kind, with animations off.
    paused->SetProgressKind(FXProgressKind::Paused);
    auto* failed = Place<FXProgress>(form, cx + 62, 420, 218, 20);
    failed->SetAnimations(false);
    failed->SetValue(80);
    failed->SetProgressKind(FXProgressKind::Error);

    // A content panel with its accent bar, a wrapping text and icon views.
    auto* panel = Place<FXPanel>(form, 16, 440, 700, 200);
    panel->SetBackgroundColor(FXBackgroundColor::Content);
    panel->SetAccentLine(true);
    auto* text = Place<FXTextBox>(panel, 36, 16, 400, 110);
    text->SetWordWrap(true);
    text->SetLayoutVertical(FXLayout::Beginning);
    text->SetText("This text box wraps its words inside fixed bounds: the uninstaller's pages "
                  "explain each step this way, and a long line never leaves the box.");
    const char* glyphs[] = {"\xEE\x9C\xBE", "\xEE\xA8\xB9", "\xEE\x84\x87",
                            "\xEF\x89\x99", "\xEE\x80\x85", "\xEE\xA8\xBA"};
    for (int i = 0; i < 6; ++i) {
        // Coordinates are inside the panel: three columns 70 apart from x 460, two rows from y 16.
        // For example, i = 4 lands at (530, 86).
        auto* icon = Place<FXIconView>(panel, 460 + (i % 3) * 70, 16 + (i / 3) * 70, 60, 60);
        icon->Image()->SetSelectSegoe(glyphs[i]);
        icon->SetScale(0.8);
    }
    auto* layered = Place<FXIconView>(panel, 36, 130, 60, 60);
    layered->Image()->SetSelectSegoe("\xEE\x80\x83\xEE\x9C\xBE"); // a check mark in a box
    auto* missing = Place<FXIconView>(panel, 110, 130, 60, 60);
    missing->Image()->SetSelectSegoe("\xEE\xBF\xBF"); // U+EFFF: no glyph, a visible box
    // Applies the theme only when the form is an FXControl, and only after every control exists.
    // Otherwise nothing is called.
    if (auto* fluent = dynamic_cast<FXControl*>(form))
        fluent->UpdateTheme(true);
    // The midway box is already frozen, so this pump only moves the other animations forward.
    s.Pump(320); // the other check marks finish drawing
}

} // namespace

// The sheet's name is what the command line matches; 1080x720 is the area main captures from the
// screen origin.
FLUENT_SHEET(controls, 1080, 720, DrawControlsSheet)

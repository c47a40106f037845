/*
 * Builds a message box at run time: a fixed 420 by 170 dialog with a word-wrapped label and one or
 * two buttons, chosen from the flags and right-aligned along the bottom. Each button carries its
 * result ID as its modal result, so ShowModal returns the ID of the button clicked. The form is
 * freed before the result is returned.
 */
#include <algorithm>

#include "platform/ui/forms.h"
#include "platform/ui/std_controls.h"

namespace platform {

// The framework's own message box: a small modal form with the text and its buttons.
int TApplication::ShowMessageForm(const std::string& text, const std::string& caption,
                                  unsigned flags)
{
    TForm* form = new TForm(Root());
    form->SetCaption(caption);
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poMainFormCenter);
    form->SetColor(clWindow);
    form->SetBounds(0, 0, 420, 170);

    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetWordWrap(true);
    label->SetAutoSize(false);
    label->SetBounds(20, 20, 380, 90);
    label->SetCaption(text);

    struct Choice {
        const char* caption;
        int result;
    };
    std::vector<Choice> choices;
    // Only the low four bits pick the button set; any value other than these two gives a single
    // OK.
    if ((flags & 0xF) == MB_YESNO)
        choices = {{"Yes", IDYES}, {"No", IDNO}};
    else if ((flags & 0xF) == MB_OKCANCEL)
        choices = {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    else
        choices = {{"OK", IDOK}};
    // Right-aligns 85-pixel slots: one button starts at 325, two start at 240 and 325, and the
    // last always ends 20 pixels from the right edge.
    int x = 420 - 20 - static_cast<int>(choices.size()) * 85 + 10;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        auto* button = new TButton(form);
        button->SetParent(form);
        button->SetBounds(x, 125, 75, 28);
        button->SetCaption(choices[i].caption);
        button->SetModalResult(choices[i].result);
        // Enter clicks the first button and Escape the last; a lone OK button is both.
        button->SetDefault(i == 0);
        button->SetCancel(i + 1 == choices.size());
        x += 85;
    }
    const int result = form->ShowModal();
    form->Free();
    // With a lone OK button, a mrCancel result from closing the box is still reported as IDOK.
    return result == mrCancel && choices.size() == 1 ? IDOK : result;
}

} // namespace platform

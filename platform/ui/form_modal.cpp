/*
 * Runs a form as a modal dialog: other shown forms are disabled, a nested event loop runs until a
 * modal result is set or the dialog is hidden, then the forms are enabled again and focus goes
 * back to the dialog's owner. SetModalResult wakes the nested loop so that it checks its stop
 * condition again.
 */
#include "platform/ui/forms.h"

#include <algorithm>

#include "platform/core/exceptions.h"

namespace platform {

// ---- The modal loop ---------------------------------------------------------------------------

TModalResult TCustomForm::ShowModal()
{
    if (FModal || FWindowShown)
        throw EInvalidOperation("Cannot make a visible window modal");
    HandleNeeded();
    std::vector<TCustomForm*> disabled;
    for (TCustomForm* f : Application().Forms())
        if (f != this && f->FWindow && f->FWindowShown) {
            f->FWindow->SetEnabled(false);
            disabled.push_back(f);
        }
    // A capture held on the main form would otherwise keep pointer input away from the dialog.
    if (TCustomForm* capturer = Application().MainForm())
        capturer->SetCaptureControl(nullptr);
    FModal = true;
    FModalResult = mrNone;
    // The owner is found before Show, while FModal is already set, so DialogOwner may fall back to
    // the main form.
    TCustomForm* owner = DialogOwner();
    try {
        Show();
        // The loop also ends when the dialog is hidden without a result; that case becomes
        // mrCancel below.
        AppCore().RunNested([this] { return FModalResult != mrNone || !FWindowShown; });
    } catch (...) {
        FModal = false;
        // When the dialog throws, the forms are enabled again and the exception is rethrown, so
        // the program is not left with every window disabled.
        for (TCustomForm* f : disabled)
            f->FWindow->SetEnabled(true);
        throw;
    }
    if (FModalResult == mrNone)
        FModalResult = mrCancel;
    FModal = false;
    Hide();
    for (TCustomForm* f : disabled)
        if (f->FWindow)
            f->FWindow->SetEnabled(true);
    // The keys go back to where they were before the dialog took them.
    const auto& forms = Application().Forms();
    // The owner is looked up in the form list again because a handler may have freed it while the
    // dialog ran.
    if (owner && std::find(forms.begin(), forms.end(), owner) != forms.end() && owner->FWindow &&
        owner->FWindowShown)
        owner->FWindow->Activate();
    return FModalResult;
}

void TCustomForm::SetModalResult(TModalResult v)
{
    FModalResult = v;
    // Setting a result only records it unless the form is modal; then the nested loop is woken so
    // that it sees the result.
    if (FModal)
        TApplicationCore::WakeUp();
}

} // namespace platform

#pragma once

// The error dialog: a warning glyph, a title and a word-wrapped message, and "OK".

#include <string>

#include "platform/ui/forms.h"
#include "platform/ui/std_controls.h"

namespace chess {

class TErrorForm : public platform::TForm {
    PLATFORM_CLASS(TErrorForm, platform::TForm)
public:
    explicit TErrorForm(platform::TComponent* AOwner);
    static void DefineProperties(platform::TClassBuilder<TErrorForm>& c);

    // The window caption and the title label take Title, the message label Text.
    void SetError(const std::string& Title, const std::string& Text);

    platform::TLabel* Title = nullptr;
    platform::TLabel* Message = nullptr;
};

} // namespace chess

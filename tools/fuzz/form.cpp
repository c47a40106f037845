// Feeds arbitrary text to the form file parser and to the form reader with the real controls on
// a real form (headless backend), the fluent menu's binary item data included: a refusal names file
// and line, nothing crashes or leaks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kfx/button.h"
#include "kfx/popup_menu.h"
#include "platform/core/form_parser.h"
#include "platform/core/form_reader.h"
#include "platform/ui/forms.h"
#include "platform/ui/std_controls.h"

// fontconfig keeps its caches for the life of the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("PLATFORM_UI_BACKEND", "headless", 1);
    // Referenced so that the linker keeps the controls' class registrations.
    platform::TLabel::StaticClass();
    platform::TButton::StaticClass();
    platform::TPanel::StaticClass();
    kfx::FXPopupMenu::StaticClass();
    kfx::FXButton::StaticClass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TFormParseResult parsed = ParseForm(text, "fuzz.dfm");
    if (!parsed.Ok && parsed.Error.find("fuzz.dfm:") != 0)
        __builtin_trap();
    TForm form(nullptr);
    const TFormReadResult read = ReadForm(&form, text, "fuzz.dfm");
    if (!read.Ok && read.Error.find("fuzz.dfm:") != 0)
        __builtin_trap();
    if (read.Ok && !parsed.Ok)
        __builtin_trap();
    return 0;
}

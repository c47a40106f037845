// theme_watch [--seconds N] [--until-change]: shows a window painted in the theme manager's
// background colour and prints one line per theme update and per colourisation broadcast, so
// that a change of the desktop's settings can be followed from the outside. Ends after N seconds
// (0: when closed), or with --until-change once it has seen both an update and a broadcast.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kfx/linker.h"
#include "kfx/theme_manager.h"
#include "platform/core/messages.h"
#include "platform/core/timer.h"
#include "platform/ui/forms.h"

using namespace platform;

namespace {

bool untilChange = false;
bool sawUpdate = false;
bool sawBroadcast = false;

void Seen()
{
    if (untilChange && sawUpdate && sawBroadcast)
        Application().Terminate();
}

class WatchForm : public TForm, public kfx::FXControl {
public:
    explicit WatchForm(TComponent* owner) : TForm(owner) {}

    bool IsContainer() override { return true; }
    void UpdateTheme(bool) override
    {
        kfx::FXThemeManager& tm = kfx::ThemeManager();
        SetColor(tm.SystemColor().BackGround());
        Invalidate();
        std::printf("UpdateTheme: %s, background %06X, accent %06X\n",
                    tm.DarkTheme() ? "dark" : "light",
                    static_cast<unsigned>(tm.SystemColor().BackGround()),
                    static_cast<unsigned>(tm.AccentColor()));
        std::fflush(stdout);
        sawUpdate = true;
        Seen();
    }
    TColor Background() override { return Color(); }

    void Dispatch(TMessage& message) override
    {
        if (message.Msg == WM_DWMCOLORIZATIONCOLORCHANGED) {
            std::printf("WM_DWMCOLORIZATIONCOLORCHANGED\n");
            std::fflush(stdout);
            sawBroadcast = true;
            Seen();
        }
        TForm::Dispatch(message);
    }
};

} // namespace

int main(int argc, char** argv)
{
    int seconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--until-change") == 0)
            untilChange = true;
        else {
            std::fprintf(stderr, "usage: theme_watch [--seconds N] [--until-change]\n");
            return 2;
        }
    }
    try {
        Application().Initialize();
        kfx::FXThemeManager& tm = kfx::ThemeManager();
        WatchForm* form = nullptr;
        Application().CreateForm(form);
        form->SetCaption("Theme watch");
        form->SetBounds(60, 60, 360, 200);
        form->SetColor(tm.SystemColor().BackGround());
        std::printf("start: %s, background %06X\n", tm.DarkTheme() ? "dark" : "light",
                    static_cast<unsigned>(tm.SystemColor().BackGround()));
        std::fflush(stdout);
        TTimer stop(nullptr);
        stop.SetEnabled(seconds > 0);
        stop.SetInterval(static_cast<std::uint32_t>(seconds > 0 ? seconds * 1000 : 1000));
        stop.OnTimer = [](TObject*) { Application().Terminate(); };
        Application().Run();
        kfx::FreeThemeManager();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "theme_watch: %s\n", e.what());
        return 1;
    }
    return 0;
}

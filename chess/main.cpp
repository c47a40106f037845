#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>

#include "chess/storage/textures.h"
#include "chess/ui/game_form.h"
#include "platform/gfx/text_layout.h"
#include "platform/sys/process_cmdline.h"
#include "platform/ui/backend.h"
#include "platform/ui/display_scale.h"

int main(int argc, char** argv)
{
    platform::SetCommandLine(argc, argv);
    try {
        // The display opens, the fonts load and the pictures decode on threads of their own
        // while the form is built; it waits for each where it first needs it.
        // The name the desktop entry's StartupWMClass gives, wherever the program file lies.
        platform::backend::SetWindowClass("Chess");
        platform::backend::StartEarly();
        platform::text::PrepareFonts();
        // Textures are kept no larger than they can be drawn: the window at most, on the
        // largest monitor, in device pixels (monitors come in logical pixels).
        platform::TSize drawn;
        for (const platform::TRect& monitor : platform::backend::Current().Monitors()) {
            drawn.cx = std::max(drawn.cx, monitor.Width());
            drawn.cy = std::max(drawn.cy, monitor.Height());
        }
        const double scale = platform::DisplayScale();
        drawn.cx = static_cast<std::int32_t>(std::ceil(drawn.cx * scale));
        drawn.cy = static_cast<std::int32_t>(std::ceil(drawn.cy * scale));
        chess::SetTexturesDrawnSize(drawn);
        chess::PrefetchTextures(chess::TexturesFolderAtStart());
        auto& app = platform::Application();
        app.Initialize();
        app.MainFormOnTaskBar = true;
        chess::TGameForm* form = nullptr;
        app.CreateForm(form);
        app.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Chess: %s\n", e.what());
        return 1;
    }
    return 0;
}

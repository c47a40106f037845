#include <cstdio>
#include <exception>

#include "chess/storage/textures.h"
#include "chess/ui/game_form.h"
#include "platform/sys/process_cmdline.h"

int main(int argc, char** argv)
{
    platform::SetCommandLine(argc, argv);
    try {
        // The pictures decode on worker threads while fonts and the window are set up; the
        // form takes them when it loads its textures.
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

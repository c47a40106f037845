#include <cstdio>
#include <exception>

#include "chess/ui/game_form.h"
#include "platform/sys/process_cmdline.h"

int main(int argc, char** argv)
{
    platform::SetCommandLine(argc, argv);
    try {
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

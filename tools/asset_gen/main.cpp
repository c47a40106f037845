// Writes the game's default textures and sounds into a folder:
//   asset_gen <output folder>              every picture at 1x and 2x, and the sounds
//   asset_gen --scale 1|2 <output folder>  the pictures of one scale (and at 1, the sounds)
//   asset_gen --contact-sheet <assets folder> <sheet.png>
//   asset_gen --icons <folder> <icon name>   the program icon as an icon theme (hicolor)

#include "tools/asset_gen/common.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Drops the font and drawing caches so leak checkers see a clean exit.
void ReleaseCaches()
{
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
}

int Run(int argc, char** argv)
{
    namespace ag = asset_gen;
    try {
        if (argc == 4 && std::string(argv[1]) == "--contact-sheet") {
            ag::WriteContactSheet(argv[2], argv[3]);
            return 0;
        }
        if (argc == 4 && std::string(argv[1]) == "--icons") {
            ag::WriteIconTheme(argv[2], argv[3]);
            return 0;
        }
        std::vector<int> scales{1, 2};
        if (argc == 4 && std::string(argv[1]) == "--scale" &&
            (std::string(argv[2]) == "1" || std::string(argv[2]) == "2")) {
            scales = {std::stoi(argv[2])};
            argv += 2;
            argc -= 2;
        }
        if (argc != 2) {
            std::cerr << "usage: asset_gen [--scale 1|2] <output folder>\n"
                         "       asset_gen --contact-sheet <assets folder> <sheet.png>\n"
                         "       asset_gen --icons <folder> <icon name>\n";
            return 2;
        }
        const ag::fs::path dir = argv[1];
        ag::fs::create_directories(dir);
        // Every picture twice: name.png and name@2x.png for desktops scaled 1.5x and more.
        for (int scale : scales) {
            ag::WriteBoard(dir, scale);
            ag::WritePieces(dir, scale);
            ag::WriteMarkers(dir, scale);
            ag::WriteButtons(dir, scale);
            ag::WriteBackground(dir, scale);
            ag::WriteDialogPictures(dir, scale);
        }
        if (scales.front() == 1)
            ag::WriteSounds(dir);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "asset_gen: " << e.what() << "\n";
        return 1;
    }
}

} // namespace

// Pango sets fontconfig up on a thread of its own; fontconfig's internal locking is beyond what
// the thread checker can see, so its reports there are not ours to act on.
extern "C" const char* __tsan_default_suppressions() { return "race:libfontconfig.so\n"; }

int main(int argc, char** argv)
{
    const int result = Run(argc, argv);
    ReleaseCaches();
    return result;
}

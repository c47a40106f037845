// Writes a textures folder of the 26 pictures Chess loads, all alike, for bench/textures:
//   make_texture_folder FOLDER hostile   valid 16384 x 4096 grey pictures of ~300 KB each
//   make_texture_folder FOLDER large     2048 x 1024 pictures with alpha (a pack made for
//                                        screens larger than the one they are shown on)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/png_image.h"
#include "tests/support/picture_files.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    const std::string kind = argc > 2 ? argv[2] : "";
    if (argc != 3 || (kind != "hostile" && kind != "large")) {
        std::fprintf(stderr, "usage: make_texture_folder FOLDER hostile|large\n");
        return 2;
    }
    std::vector<std::uint8_t> png;
    if (kind == "hostile") {
        png = test_support::NoisyGreyPng(16384, 4096);
    } else {
        // A soft diagonal gradient, half transparent at the edges.
        const int w = 2048, h = 1024;
        std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
                p[0] = std::uint8_t(x * 255 / w);
                p[1] = std::uint8_t(y * 255 / h);
                p[2] = 128;
                p[3] = x < 64 || y < 64 || x >= w - 64 || y >= h - 64 ? 128 : 255;
            }
        png = platform::EncodePngRGBA(w, h, rgba.data(), true);
    }
    std::vector<std::string> names = {
        "game_board.png",       "holo_sphere.png",      "holo_sphere_active.png",
        "holo_sphere_move.png", "holo_sphere_hint.png", "button_more.png",
        "button_less.png",      "button_about.png",     "button_settings.png",
        "button_reload.png",    "button_save.png",      "button_load.png",
        "button_hint.png",      "background.png"};
    for (const char* colour : {"black", "white"})
        for (const char* piece : {"rook", "knight", "bishop", "queen", "king", "pawn"})
            names.push_back(std::string(colour) + "_" + piece + ".png");
    fs::create_directories(argv[1]);
    for (const std::string& name : names) {
        std::ofstream out(fs::path(argv[1]) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            return 1;
        }
    }
    std::printf("%zu pictures of %zu bytes in %s\n", names.size(), png.size(), argv[1]);
    return 0;
}

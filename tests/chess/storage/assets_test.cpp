// The default Assets folder the build generates: every file the game loads is there, with the
// picture sizes the board layout relies on and well-formed sound files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

fs::path AssetsDir() { return test_support::BinaryDir() / "Assets"; }

std::uint32_t BigEndian32(const std::string& b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

std::uint32_t LittleEndian(const std::string& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

struct Picture {
    std::string name;
    std::uint32_t width, height;
};

std::vector<Picture> ExpectedPictures()
{
    std::vector<Picture> pictures{{"game_board.png", 940, 940},
                                  {"holo_sphere.png", 256, 256},
                                  {"holo_sphere_active.png", 256, 256},
                                  {"holo_sphere_move.png", 256, 256},
                                  {"holo_sphere_hint.png", 256, 256},
                                  {"background.png", 1920, 1080},
                                  {"crown.png", 256, 256},
                                  {"program_icon.png", 256, 256}};
    for (const char* b : {"more", "less", "about", "settings", "reload", "save", "load", "hint"})
        pictures.push_back({std::string("button_") + b + ".png", 128, 128});
    for (const char* color : {"black", "white"})
        for (const char* piece : {"rook", "knight", "bishop", "queen", "king", "pawn"})
            pictures.push_back({std::string(color) + "_" + piece + ".png", 256, 256});
    for (const char* piece : {"queen", "rook", "bishop", "knight"})
        pictures.push_back({std::string("promote_") + piece + ".png", 256, 256});
    return pictures;
}

const char* const kSounds[] = {"click.wav", "notif.wav", "interact.wav", "close_menu.wav",
                               "win.wav"};

} // namespace

TEST(DefaultAssetsTest, EveryPictureIsAPngOfItsSize)
{
    for (const Picture& p : ExpectedPictures()) {
        SCOPED_TRACE(p.name);
        const std::string bytes = test_support::ReadFile(AssetsDir() / p.name);
        ASSERT_GT(bytes.size(), 33u) << "missing or empty";
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(bytes.substr(12, 4), "IHDR");
        EXPECT_EQ(BigEndian32(bytes, 16), p.width);
        EXPECT_EQ(BigEndian32(bytes, 20), p.height);
        // Everything but the board and the background lies over something: it needs alpha.
        const bool opaque = p.name == "game_board.png" || p.name == "background.png";
        if (!opaque) {
            EXPECT_EQ(static_cast<int>(bytes[25]), 6) << "expected 8-bit RGBA";
        }
    }
}

// Every picture comes again as name@2x.png for scaled desktops: drawn anew at exactly twice the
// pixels (not blown up), in the same pixel format.
TEST(DefaultAssetsTest, EveryPictureHasA2xVariantOfTwiceItsSize)
{
    for (const Picture& p : ExpectedPictures()) {
        SCOPED_TRACE(p.name);
        const std::string once = test_support::ReadFile(AssetsDir() / p.name);
        const std::string twice =
            test_support::ReadFile(AssetsDir() / (p.name.substr(0, p.name.size() - 4) + "@2x.png"));
        ASSERT_GT(twice.size(), 33u) << "missing or empty";
        EXPECT_EQ(twice.substr(0, 16), once.substr(0, 16));
        EXPECT_EQ(BigEndian32(twice, 16), 2 * p.width);
        EXPECT_EQ(BigEndian32(twice, 20), 2 * p.height);
        EXPECT_EQ(twice.substr(24, 5), once.substr(24, 5)) << "bit depth, colour type";
        // Drawn, not enlarged: a blown-up picture compresses to little more than the original.
        EXPECT_GT(twice.size(), 2 * once.size());
    }
}

TEST(DefaultAssetsTest, EverySoundIsShortMono16BitPcm)
{
    for (const char* name : kSounds) {
        SCOPED_TRACE(name);
        const std::string b = test_support::ReadFile(AssetsDir() / name);
        ASSERT_GE(b.size(), 44u) << "missing or truncated";
        EXPECT_EQ(b.substr(0, 4), "RIFF");
        EXPECT_EQ(LittleEndian(b, 4, 4), b.size() - 8);
        EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(LittleEndian(b, 16, 4), 16u);    // plain PCM format chunk
        EXPECT_EQ(LittleEndian(b, 20, 2), 1u);     // PCM
        EXPECT_EQ(LittleEndian(b, 22, 2), 1u);     // mono
        EXPECT_EQ(LittleEndian(b, 24, 4), 44100u); // rate
        EXPECT_EQ(LittleEndian(b, 28, 4), 88200u); // bytes per second
        EXPECT_EQ(LittleEndian(b, 32, 2), 2u);     // block
        EXPECT_EQ(LittleEndian(b, 34, 2), 16u);    // bits
        EXPECT_EQ(b.substr(36, 4), "data");
        const std::uint32_t data = LittleEndian(b, 40, 4);
        EXPECT_EQ(data, b.size() - 44);
        const double seconds = data / 88200.0;
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 2.5);

        // Not silent, not clipped, and it ends at rest (no click when it stops).
        int peak = 0;
        for (std::size_t at = 44; at + 1 < b.size(); at += 2)
            peak = std::max(peak, std::abs(static_cast<int>(
                                      static_cast<std::int16_t>(LittleEndian(b, at, 2)))));
        EXPECT_GT(peak, 8000);
        EXPECT_LT(peak, 32000);
        EXPECT_LT(std::abs(static_cast<std::int16_t>(LittleEndian(b, b.size() - 2, 2))), 64);
    }
}

// The 1x set, drawn by the same code as the 2x one at another scale: every run writes the same
// bytes (the 2x set alone would take the generator several seconds more).
TEST(DefaultAssetsTest, GeneratorIsDeterministic)
{
    const fs::path again = test_support::TempDir() / "Assets";
    const std::string command = "\"" + (test_support::BinaryDir() / "asset_gen").string() +
                                "\" --scale 1 \"" + again.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::size_t compared = 0;
    for (const auto& entry : fs::directory_iterator(AssetsDir())) {
        const std::string name = entry.path().filename().string();
        if (name.find("@2x.") != std::string::npos)
            continue;
        SCOPED_TRACE(name);
        EXPECT_TRUE(test_support::ReadFile(entry.path()) == test_support::ReadFile(again / name));
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<std::size_t>(std::distance(fs::directory_iterator(again),
                                                               fs::directory_iterator())));
}

// The real Chess program on a private X server, played with real pointer events.

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>

#include "tests/support/test_env.h"
#include "tests/support/xvfb.h"

using namespace test_support;

namespace {

// The middle of cell (x, y) in the window at its designed client size of 1019 x 738, by the
// board layout: the view starts 50 pixels down and ends above the 738/14 high button bar.
std::pair<int, int> CellCentre(int X, int Y)
{
    const int w = 1019, h = 738 - 50 - 738 / 14;
    const int side = h - 50; // wider than tall: the board is as high as the free height
    const int left = 20 + (w - (20 + side)) / 2;
    const double s = side / 940.0;
    const int m = static_cast<int>(std::nearbyint(25 * s));
    const int gap = static_cast<int>(std::nearbyint(10 * s));
    const int cell = static_cast<int>(std::nearbyint(100 * s));
    const int cx = left + m + gap + X * (cell + gap) + cell / 2;
    const int cy = m + gap + (7 - Y) * (cell + gap) + cell / 2;
    return {cx, 50 + cy};
}

std::string ExpectedAfterE4()
{
    std::ostringstream out;
    out << "1\r\nFalse:False:False\r\nFalse:False:False\r\n4:1:4:3:6#2\r\n";
    const char* back = "12345321";
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::string cell = "0:0";
            if (y == 0)
                cell = std::string(1, back[x]) + ":2";
            else if (y == 1)
                cell = x == 4 ? "0:2" : "6:2";
            else if (y == 3 && x == 4)
                cell = "6:2";
            else if (y == 6)
                cell = "6:1";
            else if (y == 7)
                cell = std::string(1, back[x]) + ":1";
            out << cell << "\r\n";
        }
    return out.str();
}

} // namespace

TEST(ChessEndToEnd, FirstMoveWithRealPointerEventsAndSaveKey)
{
    Xvfb x;
    ASSERT_TRUE(x.Running()) << "Xvfb could not start";
    // ".\Assets" is looked up in the working folder.
    std::filesystem::current_path(BinaryDir());
    const std::string output = (TempDir() / "chess.out").string();
    const pid_t chess = Spawn({(BinaryDir() / "Chess").string()},
                              {x.DisplayEnv(), "PLATFORM_UI_BACKEND=sdl"}, output);
    ASSERT_GT(chess, 0);
    const std::string id = x.WaitForWindow("Chess", (TempDir() / "window-id.txt").string());
    ASSERT_FALSE(id.empty()) << ReadFile(output);
    auto click = [&](std::pair<int, int> p) {
        ASSERT_EQ(x.Tool({"mousemove", "--window", id, std::to_string(p.first),
                          std::to_string(p.second)}),
                  0);
        ASSERT_EQ(x.Tool({"click", "1"}), 0);
    };
    click(CellCentre(4, 1)); // e2
    click(CellCentre(4, 3)); // e4
    ASSERT_EQ(x.Tool({"key", "s"}), 0);

    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const auto saved =
        std::filesystem::path(config) / "Tavrin Software" / "Chess" / "saved-game.dat";
    EXPECT_TRUE(WaitFor([&] { return ReadFile(saved) == ExpectedAfterE4(); }))
        << ReadFile(saved) << ReadFile(output);
    if (const char* dir = std::getenv("SCREENSHOT_DIR"))
        x.Screenshot(std::string(dir) + "/sdl-after-e4.png");
    kill(chess, SIGTERM);
    int status = 0;
    waitpid(chess, &status, 0);
}

TEST(ChessEndToEnd, UndoRedoAndCopyTheGameWithRealKeys)
{
    Xvfb x;
    ASSERT_TRUE(x.Running()) << "Xvfb could not start";
    std::filesystem::current_path(BinaryDir());
    const std::string output = (TempDir() / "chess.out").string();
    const pid_t chess = Spawn({(BinaryDir() / "Chess").string()},
                              {x.DisplayEnv(), "PLATFORM_UI_BACKEND=sdl"}, output);
    ASSERT_GT(chess, 0);
    const std::string id = x.WaitForWindow("Chess", (TempDir() / "window-id.txt").string());
    ASSERT_FALSE(id.empty()) << ReadFile(output);
    auto click = [&](std::pair<int, int> p) {
        ASSERT_EQ(x.Tool({"mousemove", "--window", id, std::to_string(p.first),
                          std::to_string(p.second)}),
                  0);
        ASSERT_EQ(x.Tool({"click", "1"}), 0);
    };
    click(CellCentre(4, 1)); // e2-e4
    click(CellCentre(4, 3));
    click(CellCentre(4, 6)); // e7-e5
    click(CellCentre(4, 4));
    click(CellCentre(6, 0)); // g1-f3
    click(CellCentre(5, 2));
    // Two back and one forward leave 1. e4 e5.
    for (const char* key : {"ctrl+z", "ctrl+z", "ctrl+y", "ctrl+c"})
        ASSERT_EQ(x.Tool({"key", key}), 0);

    const std::string clip = (TempDir() / "clipboard.txt").string();
    const std::string expected = "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n"
                                 "[Round \"?\"]\n[White \"?\"]\n[Black \"?\"]\n"
                                 "[Result \"*\"]\n\n1. e4 e5 *\n";
    EXPECT_TRUE(WaitFor([&] {
        return test_support::Run({"xclip", "-o", "-selection", "clipboard"}, {x.DisplayEnv()},
                                 clip) == 0 &&
               ReadFile(clip) == expected;
    })) << ReadFile(clip)
        << ReadFile(output);
    if (const char* dir = std::getenv("SCREENSHOT_DIR"))
        x.Screenshot(std::string(dir) + "/sdl-undo-copy.png");
    kill(chess, SIGTERM);
    int status = 0;
    waitpid(chess, &status, 0);
}

// The real Chess program on a private X server, played with real pointer events.

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/support/xvfb.h"

// Last: Xlib's macros (None, Success, ...) would clash with the names above.
#include "tests/support/input_latency.h"
#include "tests/support/x_server.h"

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

// The bar's "New game…" button at the right end of the bar (the bar keeps 20 pixels each side).
constexpr std::pair<int, int> NewGameButton{1019 - 40 - 25 - 21, 738 - 738 / 14 / 2};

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

// Starts the game on the private display from the folder that holds its Assets (".\Assets" is
// looked up in the working folder); its output goes to `output`.
pid_t StartChess(const Xvfb& x, const std::string& output)
{
    std::filesystem::current_path(BinaryDir());
    return Spawn({(BinaryDir() / "Chess").string()}, {x.DisplayEnv(), "PLATFORM_UI_BACKEND=sdl"},
                 output);
}

// A click of the real pointer at a point of the window.
void ClickAt(Xvfb& x, const std::string& window, std::pair<int, int> p)
{
    ASSERT_EQ(x.Tool({"mousemove", "--window", window, std::to_string(p.first),
                      std::to_string(p.second)}),
              0);
    ASSERT_EQ(x.Tool({"click", "1"}), 0);
}

// Saves with the S key, expects the game after 1. e4 in the saved game, and ends the program.
void SaveAndExpectE4(Xvfb& x, pid_t chess, const std::string& output, const char* screenshot)
{
    EXPECT_EQ(x.Tool({"key", "s"}), 0);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const auto saved =
        std::filesystem::path(config) / "Tavrin Software" / "Chess" / "saved-game.dat";
    EXPECT_TRUE(WaitFor([&] { return ReadFile(saved) == ExpectedAfterE4(); }))
        << ReadFile(saved) << ReadFile(output);
    if (const char* dir = std::getenv("SCREENSHOT_DIR"))
        x.Screenshot(std::string(dir) + "/" + screenshot);
    kill(chess, SIGTERM);
    int status = 0;
    waitpid(chess, &status, 0);
}

} // namespace

TEST(ChessEndToEnd, FirstMoveWithRealPointerEventsAndSaveKey)
{
    Xvfb x;
    ASSERT_TRUE(x.Running()) << "Xvfb could not start";
    // ".\Assets" is looked up in the working folder.
    const std::string output = (TempDir() / "chess.out").string();
    const pid_t chess = StartChess(x, output);
    ASSERT_GT(chess, 0);
    const std::string id = x.WaitForWindow("Chess", (TempDir() / "window-id.txt").string());
    ASSERT_FALSE(id.empty()) << ReadFile(output);
    auto click = [&](std::pair<int, int> p) { ClickAt(x, id, p); };
    click(CellCentre(4, 1)); // e2
    click(CellCentre(4, 3)); // e4
    SaveAndExpectE4(x, chess, output, "sdl-after-e4.png");
}

// On a desktop at 200 % (Xft.dpi 192, as GNOME and KDE set it on X11) the window is twice its
// designed size in device pixels, and a click where a cell is drawn plays on that cell.
TEST(ChessEndToEnd, AtXftDpi192TheWindowIsTwiceTheSizeAndClicksHitTheCells)
{
    Xvfb x("2560x1600x24");
    ASSERT_TRUE(x.Running()) << "Xvfb could not start";
    // An X server forgets its resources when its last client leaves; a session holds one.
    XServer session(x.Display());
    ASSERT_TRUE(session.Open());
    ASSERT_TRUE(x.LoadResources("Xft.dpi: 192\n", (TempDir() / "resources").string()));
    const std::string output = (TempDir() / "chess.out").string();
    const pid_t chess = StartChess(x, output);
    ASSERT_GT(chess, 0);
    const std::string id = x.WaitForWindow("Chess", (TempDir() / "window-id.txt").string());
    ASSERT_FALSE(id.empty()) << ReadFile(output);
    EXPECT_EQ(x.WindowSize(id, (TempDir() / "geometry.txt").string()), std::make_pair(2038, 1476));
    auto twice = [](std::pair<int, int> p) { return std::make_pair(2 * p.first, 2 * p.second); };
    ClickAt(x, id, twice(CellCentre(4, 1))); // e2
    ClickAt(x, id, twice(CellCentre(4, 3))); // e4
    SaveAndExpectE4(x, chess, output, "sdl-after-e4-2x.png");
}

namespace {

// One line of the saved game: line 0 is the side to move, cells start at line 4, row by row.
std::string SavedLine(const std::string& Text, int Index)
{
    std::istringstream in(Text);
    std::string line;
    for (int i = 0; i <= Index && std::getline(in, line); ++i) {
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string SavedCell(const std::string& Text, const char* Cell)
{
    return SavedLine(Text, 4 + (Cell[1] - '1') * 8 + (Cell[0] - 'a'));
}

} // namespace

// The turned board played with real keys and clicks: F turns it, White types its moves in the
// move box, Black clicks on the turned cells; H and N with the box closed act as before.
TEST(ChessEndToEnd, TurnedBoardTypedMovesAndLetterKeys)
{
    Xvfb x;
    ASSERT_TRUE(x.Running()) << "Xvfb could not start";
    const std::string output = (TempDir() / "chess.out").string();
    const pid_t chess = StartChess(x, output);
    ASSERT_GT(chess, 0);
    const std::string id = x.WaitForWindow("Chess", (TempDir() / "window-id.txt").string());
    ASSERT_FALSE(id.empty()) << ReadFile(output);
    // Black at the bottom: cell (X, Y) sits where (7 - X, 7 - Y) sits on the upright board.
    auto clickTurned = [&](const char* Cell) {
        ClickAt(x, id, CellCentre(7 - (Cell[0] - 'a'), 7 - (Cell[1] - '1')));
    };
    auto typeMove = [&](const char* Text) {
        ASSERT_EQ(x.Tool({"key", "--window", id, "Return"}), 0);
        ASSERT_EQ(x.Tool({"type", "--window", id, Text}), 0);
        ASSERT_EQ(x.Tool({"key", "--window", id, "Return"}), 0);
    };
    ASSERT_EQ(x.Tool({"key", "--window", id, "f"}), 0);
    typeMove("Nf3");
    clickTurned("d7");
    clickTurned("d6");
    typeMove("e4");
    clickTurned("e7");
    clickTurned("e5");
    typeMove("Bb5");
    if (const char* dir = std::getenv("SCREENSHOT_DIR")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        x.Screenshot(std::string(dir) + "/board-turned-check.png");
    }
    ASSERT_EQ(x.Tool({"key", "--window", id, "h"}), 0);
    ASSERT_EQ(x.Tool({"key", "--window", id, "s"}), 0);

    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const auto saved =
        std::filesystem::path(config) / "Tavrin Software" / "Chess" / "saved-game.dat";
    EXPECT_TRUE(WaitFor([&] { return SavedCell(ReadFile(saved), "b5") == "3:2"; }))
        << ReadFile(saved) << ReadFile(output);
    const std::string game = ReadFile(saved);
    EXPECT_EQ(SavedLine(game, 0), "1"); // Black to move, in check
    EXPECT_EQ(SavedCell(game, "f3"), "2:2");
    EXPECT_EQ(SavedCell(game, "d6"), "6:1");
    EXPECT_EQ(SavedCell(game, "e5"), "6:1");
    EXPECT_EQ(SavedCell(game, "e4"), "6:2");

    ASSERT_EQ(x.Tool({"key", "--window", id, "n"}), 0);
    ASSERT_EQ(x.Tool({"key", "--window", id, "s"}), 0);
    // A new game: b5 empty again (an empty cell may keep the colour of the piece that left).
    EXPECT_TRUE(WaitFor([&] { return SavedCell(ReadFile(saved), "b5").rfind("0:", 0) == 0; }))
        << ReadFile(saved);
    EXPECT_EQ(SavedCell(ReadFile(saved), "e2"), "6:2");
    kill(chess, SIGTERM);
    int status = 0;
    waitpid(chess, &status, 0);
}

TEST(ChessEndToEnd, UndoRedoAndCopyTheGameWithRealKeys)
{
    Xvfb x;
    ASSERT_TRUE(x.Running()) << "Xvfb could not start";
    const std::string output = (TempDir() / "chess.out").string();
    const pid_t chess = StartChess(x, output);
    ASSERT_GT(chess, 0);
    const std::string id = x.WaitForWindow("Chess", (TempDir() / "window-id.txt").string());
    ASSERT_FALSE(id.empty()) << ReadFile(output);
    auto click = [&](std::pair<int, int> p) { ClickAt(x, id, p); };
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

// ---- Games against the computer ---------------------------------------------------------------

namespace {

std::filesystem::path ChessDataFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return std::filesystem::path(config ? config : ".") / "Tavrin Software" / "Chess";
}

// Starts the program with the engine and level that settings.ini names for Black and begins
// that game from the "New game…" dialog; the window's id, empty when none appeared.
std::string StartComputerGame(Xvfb& x, const std::string& EngineId, int Level,
                              const std::string& output, pid_t& chess)
{
    std::filesystem::create_directories(ChessDataFolder());
    WriteFile(ChessDataFolder() / "settings.ini",
              "[NewGame]\nWhite=Human\nBlack=Computer\nBlack Engine=" + EngineId +
                  "\nBlack Level=" + std::to_string(Level) + "\n");
    chess = StartChess(x, output);
    const std::string id = x.WaitForWindow("Chess", (TempDir() / "window-id.txt").string());
    EXPECT_FALSE(id.empty()) << ReadFile(output);
    if (id.empty())
        return {};
    // The dialog's button, then its "Start" (the dialog is centred on the 1019 x 738 window).
    ClickAt(x, id, NewGameButton);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (const char* dir = std::getenv("SCREENSHOT_DIR"))
        x.Screenshot(std::string(dir) + "/new-game-dialog.png");
    ClickAt(x, id, {(1019 - 640) / 2 + 330 + 65, (738 - 420) / 2 + 350 + 23});
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the dialog closes
    return id;
}

// Plays three white moves by clicks against the engine at level 1 for Black and returns the
// saved game's PGN after the third reply.
std::string PlayThreeMovesAgainst(const std::string& EngineId)
{
    Xvfb x;
    EXPECT_TRUE(x.Running()) << "Xvfb could not start";
    const std::string output = (TempDir() / "chess.out").string();
    pid_t chess = -1;
    const std::string id = StartComputerGame(x, EngineId, 1, output, chess);
    if (id.empty())
        return {};

    const auto pgnFile = ChessDataFolder() / "saved-game.pgn";
    std::string pgn;
    const std::pair<int, int> moves[3][2] = {
        {{4, 1}, {4, 3}}, {{6, 0}, {5, 2}}, {{5, 0}, {2, 3}}}; // e4, Nf3, Bc4
    const char* replies[3] = {"1. e4 ", "2. Nf3 ", "3. Bc4 "};
    for (int i = 0; i < 3; ++i) {
        ClickAt(x, id, CellCentre(moves[i][0].first, moves[i][0].second));
        ClickAt(x, id, CellCentre(moves[i][1].first, moves[i][1].second));
        // The reply is in once the saved game has a black move after this one.
        const bool replied = WaitFor(
            [&] {
                x.Tool({"key", "--window", id, "s"});
                pgn = ReadFile(pgnFile);
                const auto at = pgn.find(replies[i]);
                if (at == std::string::npos)
                    return false;
                std::istringstream rest(pgn.substr(at + std::string(replies[i]).size()));
                std::string black;
                return static_cast<bool>(rest >> black) && black != "*" &&
                       black.find('.') == std::string::npos;
            },
            std::chrono::seconds(8));
        EXPECT_TRUE(replied) << "move " << i + 1 << "\n" << pgn << ReadFile(output);
        if (!replied)
            break;
    }
    if (const char* dir = std::getenv("SCREENSHOT_DIR"))
        x.Screenshot(std::string(dir) + "/computer-game-" + EngineId + ".png");
    kill(chess, SIGTERM);
    int status = 0;
    waitpid(chess, &status, 0);
    return pgn;
}

} // namespace

TEST(ChessEndToEnd, ThreeMovesAgainstTheBuiltInEngine)
{
    const std::string pgn = PlayThreeMovesAgainst("builtin");
    EXPECT_NE(pgn.find("[White \"Human\"]"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("[Black \"Chess engine, level 1\"]"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("[TimeControl \"-\"]"), std::string::npos) << pgn;
}

TEST(ChessEndToEnd, ThreeMovesAgainstAnInstalledStockfish)
{
    if (!std::filesystem::exists("/usr/games/stockfish"))
        GTEST_SKIP() << "no stockfish installed";
    const std::string pgn = PlayThreeMovesAgainst("stockfish");
    EXPECT_NE(pgn.find("[Black \"Stockfish, level 1\"]"), std::string::npos) << pgn;
}

// Input is answered while the engine searches: pointer moves over the bar's "New game…" button
// and arrow keys (the keyboard cursor), injected with XTest after each of two white moves
// against level 10 (2 s a move), each timed to the window's repaint as DAMAGE reports it.
// Reported, not asserted: wall time depends on the machine's load (bench/chess_input has the
// same measure against the budget).
TEST(ChessEndToEnd, InputIsAnsweredWhileTheComputerThinks)
{
    Xvfb x;
    ASSERT_TRUE(x.Running()) << "Xvfb could not start";
    const std::string output = (TempDir() / "chess.out").string();
    pid_t chess = -1;
    const std::string id = StartComputerGame(x, "builtin", 10, output, chess);
    ASSERT_FALSE(id.empty());
    InputLatencyProbe probe(x.Display(), std::stoul(id));
    ASSERT_TRUE(probe.Ready()) << "no XTest or DAMAGE";

    const auto pgnFile = ChessDataFolder() / "saved-game.pgn";
    const std::pair<int, int> moves[2][2] = {{{4, 1}, {4, 3}}, {{6, 0}, {5, 2}}}; // e4, Nf3
    const char* replies[2] = {"1. e4 ", "2. Nf3 "};
    InputSamples samples;
    double engineCpuMs = 0, sampledMs = 0;
    for (int i = 0; i < 2; ++i) {
        ClickAt(x, id, CellCentre(moves[i][0].first, moves[i][0].second));
        ClickAt(x, id, CellCentre(moves[i][1].first, moves[i][1].second));
        const auto start = InputLatencyProbe::Clock::now();
        const pid_t engine = ChildNamed(chess, "chess-engine");
        const double cpu = engine ? ProcessCpuMs(engine) : -1;
        SampleInput(probe, NewGameButton, {10, 100}, XK_Left, XK_Right, 10,
                    start + std::chrono::milliseconds(1500), samples);
        if (cpu >= 0)
            engineCpuMs += ProcessCpuMs(engine) - cpu;
        sampledMs +=
            std::chrono::duration<double, std::milli>(InputLatencyProbe::Clock::now() - start)
                .count();
        // The game went on: the engine's reply is in the saved game.
        std::string pgn;
        EXPECT_TRUE(WaitFor(
            [&] {
                x.Tool({"key", "--window", id, "s"});
                pgn = ReadFile(pgnFile);
                const auto at = pgn.find(replies[i]);
                return at != std::string::npos &&
                       pgn.find_first_not_of(" *\n", at + std::string(replies[i]).size()) !=
                           std::string::npos;
            },
            std::chrono::seconds(8)))
            << pgn << ReadFile(output);
    }
    kill(chess, SIGTERM);
    int status = 0;
    waitpid(chess, &status, 0);

    EXPECT_FALSE(samples.Pointer.empty());
    EXPECT_FALSE(samples.Key.empty());
    const LatencySummary pointer = Summarize(samples.Pointer), key = Summarize(samples.Key);
    std::printf("%s\n%s\nengine CPU %.0f ms in %.0f ms of sampling; load average %s",
                FormatLatency("pointer during a search", pointer).c_str(),
                FormatLatency("key during a search", key).c_str(), engineCpuMs, sampledMs,
                ReadFile("/proc/loadavg").c_str());
    for (const auto& [name, s] : {std::pair{"pointer", pointer}, std::pair{"key", key}}) {
        ::testing::Test::RecordProperty(std::string(name) + "_during_search_median_ms",
                                        std::to_string(s.MedianMs));
        ::testing::Test::RecordProperty(std::string(name) + "_during_search_p95_ms",
                                        std::to_string(s.P95Ms));
        ::testing::Test::RecordProperty(std::string(name) + "_during_search_max_ms",
                                        std::to_string(s.MaxMs));
    }
}

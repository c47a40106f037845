// The wizard window as a user meets it: Chess installed by the install script into the test's
// home, the installed TavsUninstaller started on a private X server and clicked through with
// real pointer input. What the test sees of the window it reads from the X server: which page
// is shown (a mark only that page has) and whether the window has come to rest.

#include "kfx/theme_manager.h"
#include "platform/gfx/graphics.h"
#include "platform/sys/process_lookup.h"
#include "tests/support/xvfb.h"
#include "tests/uninstaller/fixture.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>

// Last: Xlib's macros (None, Success, ...) would clash with the names above.
#include "tests/support/x_server.h"

namespace uninstall_test {
namespace {

using test_support::WaitFor;

using test_support::Capture;
using test_support::Rgb;
using test_support::XServer;

// Where the controls are, in the window's coordinates (its client area: Xvfb has no window
// manager to frame it), from the form's layout.
constexpr int NextX = 586 + 140 / 2, NextY = 410 + 35 / 2;
constexpr int CloseBoxX = 711, CloseBoxY = 10; // the title bar's close box
constexpr int TerminateX = 248 + 118 + 211 / 2, TerminateY = 40 + 287 + 35 / 2;

// Marks of the pages once they have slid in: the blue of the welcome picture, the dark
// disc of the terminate button's icon, the green of the success picture.
struct Page {
    const char* name;
    int x, y;
    std::function<bool(Rgb)> mark;
};
const Page WelcomePage{"welcome", 290, 70, [](Rgb c) { return c.b > c.r + 60; }};
const Page ProcessesPage{"processes", 412, 340, [](Rgb c) { return c.r + c.g + c.b < 150; }};
const Page SuccessPage{"success", 286, 222, [](Rgb c) { return c.g > c.r + 40 && c.g > c.b; }};

// The box that names the running program.
struct Box {
    int x, y, width, height;
};
constexpr Box ProcessName{248 + 44, 40 + 177, 373, 23};

// The width of Text's ink as the program draws it in that box's font.
int TextInkWidth(const std::string& text)
{
    platform::TBitmap bitmap(300, 40);
    platform::TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().SetColor(platform::clWhite);
    canvas.FillRect(platform::Rect(0, 0, 300, 40));
    canvas.Font().SetName("Segoe UI Bold");
    canvas.Font().SetHeight(kfx::ThemeManager().FormFontHeight); // the text boxes' own
    canvas.Font().SetColor(platform::clBlack);
    canvas.TextOut(10, 5, text);
    int left = 300, right = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x)
            if ((canvas.Pixel(x, y) & 0xFF) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < 0 ? 0 : right - left + 1;
}

constexpr const char* Title = "Chess Uninstaller";

class UninstallerWindowEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_.Running()) << "Xvfb could not start";
        server_.emplace(x_.Display());
        ASSERT_TRUE(server_->Open());
        // The install as a user makes it, with a desktop shortcut and the game's data.
        const std::string script = (test_support::SourceRoot() / "scripts/install_chess.sh");
        const std::string build = test_support::BinaryDir().parent_path();
        const std::string log = (test_support::TempDir() / "install.txt").string();
        ASSERT_EQ(test_support::Run({"bash", script, "user", build}, {"DESKTOP=1"}, log), 0)
            << test_support::ReadFile(log);
        test_support::WriteFile(data_ / "settings.ini", "[Settings]\r\n");
        ASSERT_TRUE(fs::exists(folder_ / "TavsUninstaller"));
        ASSERT_TRUE(fs::exists(menu_));
        ASSERT_TRUE(fs::exists(desktop_));
        ASSERT_TRUE(fs::exists(icons_ / "48x48/apps/io.github.tavrinsoftware.Chess.png"));
        ASSERT_TRUE(fs::exists(metainfo_));
        ASSERT_TRUE(RecordExists());
    }
    void TearDown() override
    {
        for (pid_t* pid : {&uninstaller_, &game_})
            if (*pid > 0) {
                kill(*pid, SIGKILL);
                waitpid(*pid, nullptr, 0);
            }
    }

    bool RecordExists() const
    {
        platform::TRegistry registry;
        registry.SetRootKey(platform::HKEY_CURRENT_USER);
        return registry.KeyExists("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Chess");
    }

    void StartUninstaller()
    {
        output_ = (test_support::TempDir() / "uninstaller.txt").string();
        uninstaller_ = test_support::Spawn({(folder_ / "TavsUninstaller").string()},
                                           {x_.DisplayEnv(), "PLATFORM_UI_BACKEND=sdl"}, output_);
        ASSERT_GT(uninstaller_, 0);
        ASSERT_TRUE(WaitFor([&] { return (window_ = server_->Find(Title)) != 0; }))
            << test_support::ReadFile(output_);
    }

    // Waits until the window shows Page and has stayed unchanged for longer than a slide
    // takes: the slide has ended, and with it the navigation button is enabled again.
    void SettleOn(const Page& page)
    {
        std::optional<Capture> last;
        const bool settled = WaitFor(
            [&] {
                const std::optional<Capture> first = server_->Grab(window_);
                if (!first || !page.mark(first->At(page.x, page.y)))
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                last = server_->Grab(window_);
                return last == first;
            },
            std::chrono::seconds(30));
        if (!settled && std::getenv("SCREENSHOT_DIR"))
            x_.Screenshot(std::string(std::getenv("SCREENSHOT_DIR")) + "/uninstaller-e2e-" +
                          page.name + ".png");
        ASSERT_TRUE(settled) << "the " << page.name << " page did not come to rest\n"
                             << test_support::ReadFile(output_);
    }

    // The width of the dark ink in Box, the text's width there; 0 when there is none.
    int InkWidth(const Box& box) const
    {
        const std::optional<Capture> capture = server_->Grab(window_);
        int left = box.width, right = -1;
        for (int y = box.y; capture && y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                if (const Rgb c = capture->At(x, y); c.r + c.g + c.b < 3 * 128) {
                    left = std::min(left, x - box.x);
                    right = std::max(right, x - box.x);
                }
        return right < 0 ? 0 : right - left + 1;
    }

    void Click(int x, int y)
    {
        const std::string window = std::to_string(window_);
        ASSERT_EQ(x_.Tool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)}),
                  0);
        ASSERT_EQ(x_.Tool({"click", "1"}), 0);
    }

    // The exit code of the uninstaller started by the test, once it has ended.
    std::optional<int> ExitCode()
    {
        int status = 0;
        pid_t done = 0;
        WaitFor([&] { return (done = waitpid(uninstaller_, &status, WNOHANG)) != 0; },
                std::chrono::seconds(20));
        if (done != uninstaller_)
            return std::nullopt;
        uninstaller_ = -1;
        return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    }

    static bool TemporaryCopiesLeft()
    {
        for (const auto& entry : fs::directory_iterator(test_support::TempDir()))
            if (entry.path().filename().string().rfind("tavs-uninstaller-", 0) == 0)
                return true;
        return false;
    }

    // Uninstall clicked on the welcome page, Close on the success page.
    void ExpectEverythingGone()
    {
        EXPECT_FALSE(fs::exists(folder_));
        EXPECT_FALSE(fs::exists(data_));
        EXPECT_FALSE(fs::exists(menu_));
        EXPECT_FALSE(fs::exists(desktop_));
        // The icon theme's folders and the software-centre folder were made by the install.
        EXPECT_FALSE(fs::exists(home_ / ".local/share/icons"));
        EXPECT_FALSE(fs::exists(metainfo_.parent_path()));
        EXPECT_FALSE(RecordExists());
        // The company folders the install made, now empty, go too.
        EXPECT_FALSE(fs::exists(folder_.parent_path()));
        EXPECT_FALSE(fs::exists(data_.parent_path()));
        EXPECT_TRUE(WaitFor([] { return !TemporaryCopiesLeft(); }, std::chrono::seconds(10)))
            << "the temporary copy is left in " << test_support::TempDir();
    }

    // A screen large enough for the wizard at twice its size.
    test_support::Xvfb x_{"2560x1600x24"};
    std::optional<XServer> server_;
    fs::path home_ = test_support::HomeDir();
    fs::path folder_ = home_ / ".local/share/Programs/Tavrin Software/Chess";
    fs::path data_ = home_ / ".config/Tavrin Software/Chess";
    fs::path menu_ = home_ / ".local/share/applications/Chess.desktop";
    fs::path desktop_ = home_ / "Desktop/Chess.desktop";
    fs::path icons_ = home_ / ".local/share/icons/hicolor";
    fs::path metainfo_ =
        home_ / ".local/share/metainfo/io.github.tavrinsoftware.Chess.metainfo.xml";
    std::string output_;
    pid_t uninstaller_ = -1, game_ = -1;
    ::Window window_ = 0;
};

TEST_F(UninstallerWindowEndToEnd, UninstallThenCloseRemovesEverythingAndEndsWithZero)
{
    // A program of the game's name from another folder is not the game: it neither holds the
    // uninstall nor is ended by it.
    const fs::path namesake = test_support::TempDir() / "elsewhere/Chess";
    fs::create_directories(namesake.parent_path());
    fs::copy_file(Probe(), namesake);
    game_ = test_support::Spawn({namesake.string(), "wait"}, {},
                                (test_support::TempDir() / "namesake.txt").string());
    ASSERT_GT(game_, 0);
    ASSERT_TRUE(WaitFor([&] { return platform::ProgramFileOf(game_) == namesake.string(); }));

    ASSERT_NO_FATAL_FAILURE(StartUninstaller());
    ASSERT_NO_FATAL_FAILURE(SettleOn(WelcomePage));
    ASSERT_NO_FATAL_FAILURE(Click(NextX, NextY));
    ASSERT_NO_FATAL_FAILURE(SettleOn(SuccessPage));
    ASSERT_NO_FATAL_FAILURE(Click(NextX, NextY));
    EXPECT_EQ(ExitCode(), 0) << test_support::ReadFile(output_);
    ExpectEverythingGone();
    EXPECT_EQ(waitpid(game_, nullptr, WNOHANG), 0) << "the namesake still runs";
}

// On a desktop at 200 % (Xft.dpi 192) the wizard is twice its size in device pixels, its pages
// are drawn at that size, and its button is hit where it is drawn.
TEST_F(UninstallerWindowEndToEnd, AtXftDpi192TheWizardIsTwiceTheSize)
{
    ASSERT_TRUE(
        x_.LoadResources("Xft.dpi: 192\n", (test_support::TempDir() / "resources").string()));
    ASSERT_NO_FATAL_FAILURE(StartUninstaller());
    EXPECT_EQ(
        x_.WindowSize(std::to_string(window_), (test_support::TempDir() / "geometry.txt").string()),
        std::make_pair(734 * 2, 461 * 2));
    auto twice = [](const Page& page) {
        return Page{page.name, page.x * 2, page.y * 2, page.mark};
    };
    ASSERT_NO_FATAL_FAILURE(SettleOn(twice(WelcomePage)));
    ASSERT_NO_FATAL_FAILURE(Click(NextX * 2, NextY * 2));
    ASSERT_NO_FATAL_FAILURE(SettleOn(twice(SuccessPage)));
    if (const char* dir = std::getenv("SCREENSHOT_DIR"))
        x_.Screenshot(std::string(dir) + "/uninstaller-success-2x.png");
    ASSERT_NO_FATAL_FAILURE(Click(NextX * 2, NextY * 2));
    EXPECT_EQ(ExitCode(), 0) << test_support::ReadFile(output_);
    ExpectEverythingGone();
}

TEST_F(UninstallerWindowEndToEnd, ClosedOnTheWelcomePageTheCallerLearnsNothingWasRemoved)
{
    // The program started first hands over to its temporary copy; what its caller sees is the
    // copy's outcome, not the hand-over.
    ASSERT_NO_FATAL_FAILURE(StartUninstaller());
    ASSERT_NO_FATAL_FAILURE(SettleOn(WelcomePage));
    ASSERT_NO_FATAL_FAILURE(Click(CloseBoxX, CloseBoxY));
    EXPECT_EQ(ExitCode(), 1) << test_support::ReadFile(output_);
    EXPECT_TRUE(fs::exists(folder_ / "Chess"));
    EXPECT_TRUE(fs::exists(data_));
    EXPECT_TRUE(fs::exists(menu_));
    EXPECT_TRUE(RecordExists());
    EXPECT_TRUE(WaitFor([] { return !TemporaryCopiesLeft(); }, std::chrono::seconds(10)));
}

TEST_F(UninstallerWindowEndToEnd, TheRunningGameIsShownTerminatedAndThenUninstalled)
{
    // The game as its shortcut starts it: from its own folder, where it finds its Assets.
    const std::string gameOutput = (test_support::TempDir() / "chess.txt").string();
    game_ = test_support::Spawn({"env", "-C", folder_.string(), (folder_ / "Chess").string()},
                                {x_.DisplayEnv(), "PLATFORM_UI_BACKEND=sdl"}, gameOutput);
    ASSERT_GT(game_, 0);
    ASSERT_TRUE(WaitFor([&] { return server_->Find("Chess") != 0; }))
        << test_support::ReadFile(gameOutput);

    ASSERT_NO_FATAL_FAILURE(StartUninstaller());
    ASSERT_NO_FATAL_FAILURE(SettleOn(WelcomePage));
    ASSERT_NO_FATAL_FAILURE(Click(NextX, NextY));
    ASSERT_NO_FATAL_FAILURE(SettleOn(ProcessesPage));
    // The name shown is as wide as "Chess" in the box's font.
    EXPECT_NEAR(InkWidth(ProcessName), TextInkWidth("Chess"), 2);
    EXPECT_TRUE(fs::exists(folder_ / "Chess")) << "nothing is removed while the game runs";
    EXPECT_EQ(waitpid(game_, nullptr, WNOHANG), 0) << "the game still runs";

    ASSERT_NO_FATAL_FAILURE(Click(TerminateX, TerminateY));
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return waitpid(game_, &status, WNOHANG) == game_; }))
        << "Terminate All did not end the game";
    game_ = -1;
    EXPECT_TRUE(WIFSIGNALED(status));

    ASSERT_NO_FATAL_FAILURE(Click(NextX, NextY));
    ASSERT_NO_FATAL_FAILURE(SettleOn(SuccessPage));
    ASSERT_NO_FATAL_FAILURE(Click(NextX, NextY));
    EXPECT_EQ(ExitCode(), 0) << test_support::ReadFile(output_);
    ExpectEverythingGone();
}

} // namespace
} // namespace uninstall_test

// The installed wizard under a window manager (openbox on a private X server): its title bar
// drags the window through the manager, and the X server holds the class names that the
// desktop entries give.

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/wait.h>

#include "tests/support/test_env.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb.h"

// Last: Xlib's macros would clash with the names above.
#include "tests/support/x_server.h"

namespace {

using namespace test_support;
namespace fs = std::filesystem;

class WizardUnderWindowManager : public testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgramInstalled("openbox"))
            GTEST_SKIP() << "openbox is not installed";
        ASSERT_TRUE(x_.Running()) << "Xvfb could not start";
        server_.emplace(x_.Display());
        ASSERT_TRUE(server_->Open());
        manager_.emplace(x_, (TempDir() / "openbox.out").string(),
                         [&] { return server_->ManagerRunning(); });
        ASSERT_TRUE(manager_->Running()) << ReadFile(TempDir() / "openbox.out");
        const std::string log = (TempDir() / "install.txt").string();
        ASSERT_EQ(test_support::Run({"bash", (SourceRoot() / "scripts/install_chess.sh").string(),
                                     "user", BinaryDir().parent_path().string()},
                                    {}, log),
                  0)
            << ReadFile(log);
    }
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    WindowGeometry Where() const
    {
        return server_->Geometry(window_).value_or(WindowGeometry{-9999, -9999, 0, 0});
    }
    bool Settles()
    {
        return test_support::Settles([&] { return Where(); });
    }

    Xvfb x_{"1600x1000x24"};
    std::optional<XServer> server_;
    std::optional<WindowManager> manager_;
    fs::path folder_ = HomeDir() / ".local/share/Programs/Tavrin Software/Chess";
    std::string output_ = (TempDir() / "uninstaller.txt").string();
    pid_t pid_ = -1;
    ::Window window_ = 0;
};

} // namespace

TEST_F(WizardUnderWindowManager, TitleBarDragsThroughTheManagerAndClassMatchesTheEntries)
{
    pid_ = Spawn({(folder_ / "TavsUninstaller").string()},
                 {x_.DisplayEnv(), "PLATFORM_UI_BACKEND=sdl"}, output_);
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(WaitFor([&] { return (window_ = server_->Find("Chess Uninstaller")) != 0; }))
        << ReadFile(output_);
    ASSERT_TRUE(Settles()) << ReadFile(output_);
    // The temporary copy runs under another file name; the class stays the program's.
    EXPECT_EQ(server_->Class(window_), "TavsUninstaller/TavsUninstaller");
    EXPECT_NE(ReadFile(HomeDir() / ".local/share/applications/Chess.desktop")
                  .find("\nStartupWMClass=Chess\n"),
              std::string::npos);

    const WindowGeometry start = Where();
    PressAndMove(x_, start.x + 300, start.y + 11, 200, 115);
    const WindowGeometry moved{start.x + 200, start.y + 115, start.width, start.height};
    EXPECT_TRUE(HoldUntil(x_, start.x + 500, start.y + 126, [&] { return Where() == moved; }))
        << "during the drag: at " << Where() << ", expected " << moved;
    Release(x_);
    ClickAt(x_, 30, 970); // the bare desktop
    ASSERT_TRUE(Settles());
    EXPECT_EQ(Where(), moved) << "after a click elsewhere";
}

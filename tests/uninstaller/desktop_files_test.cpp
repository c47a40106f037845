// What an install gives the desktop besides the program: the menu entry that opens PGN files,
// the program icon in the hicolor theme in every size, the software-centre file; checked with
// the desktop's own validators where they are installed, and taken away again by the
// uninstaller.

#include "tests/uninstaller/fixture.h"

#include "platform/sys/shell.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace uninstall_test {
namespace {

// The application id; the icon file names, the metainfo file name and the menu entry's Icon= value
// are all built from it.
const std::string AppId = "io.github.tavrinsoftware.Chess";
// Every fixed icon size the install is expected to write; each becomes a folder named "NxN", so 48
// gives "48x48".
const int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

class DesktopFiles : public testing::Test {
protected:
    // Runs the install script for the current user with the parent of the test binaries' folder;
    // the script's log is shown only when it ends with a non-zero code.
    void Install()
    {
        const std::string script = test_support::SourceRoot() / "scripts/install_chess.sh";
        const std::string build = test_support::BinaryDir().parent_path();
        const std::string log = (test_support::TempDir() / "install.txt").string();
        // ASSERT in this helper only returns from Install, so the calling test carries on after a
        // failed install.
        ASSERT_EQ(test_support::Run({"bash", script, "user", build}, {}, log), 0)
            << test_support::ReadFile(log);
    }

    // Runs a validator; an empty result means it passed.
    static std::string Validate(const std::vector<std::string>& argv)
    {
        // Every validator writes to the same output file, so each call overwrites the text of the
        // previous one.
        const fs::path out = test_support::TempDir() / "validate.txt";
        const int code = test_support::Run(argv, {}, out.string());
        // On failure the validator's own output and its exit code become the message, so the
        // EXPECT_EQ against "" prints the reason.
        return code == 0 ? std::string()
                         : test_support::ReadFile(out) + "(exit code " + std::to_string(code) + ")";
    }

    // Every path sits under the test's isolated home, where a per-user install puts its files.
    fs::path share_ = test_support::HomeDir() / ".local/share";
    fs::path folder_ = share_ / "Programs/Tavrin Software/Chess";
    fs::path menu_ = share_ / "applications/Chess.desktop";
    fs::path icons_ = share_ / "icons/hicolor";
    fs::path metainfo_ = share_ / "metainfo" / (AppId + ".metainfo.xml");
};

// Width and height from a PNG's header; 0 when it is no PNG.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& bytes)
{
    // 24 bytes cover the 8-byte signature, the first chunk's 4-byte length and 4-byte type, and
    // the two 4-byte size fields.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return {0, 0};
    // Reads four bytes at At as a big-endian number; the cast to unsigned char keeps bytes of 0x80
    // and above from sign-extending into the high bits.
    const auto be = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    // The width sits at offset 16 and the height at offset 20, inside the first chunk.
    return {be(16), be(20)};
}

TEST_F(DesktopFiles, TheMenuEntryOpensPgnFilesAndPassesDesktopFileValidate)
{
    Install();
    const std::string entry = test_support::ReadFile(menu_);
    // Each fragment is matched together with its newline or line ending, so a longer value does
    // not pass. The last fragment checks that the Exec line ends with the quoted program path and
    // %f.
    for (const char* line :
         {"\nMimeType=application/x-chess-pgn;\n", "\nCategories=Game;BoardGame;\n",
          "\nKeywords=", "\nIcon=io.github.tavrinsoftware.Chess\n", "/Chess\" %f\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line << " in\n" << entry;
    // When the validator is missing the test is skipped, but the text checks above still count.
    const std::string tool = platform::FindProgram("desktop-file-validate");
    if (tool.empty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    EXPECT_EQ(Validate({tool, menu_.string()}), "");
}

TEST_F(DesktopFiles, TheSoftwareCentreFilePassesAppstreamcli)
{
    const std::string tool = platform::FindProgram("appstreamcli");
    if (tool.empty())
        GTEST_SKIP() << "appstreamcli is not installed";
    // The metainfo file is validated in the source tree, not the installed copy, and --no-net
    // keeps appstreamcli from going online.
    const fs::path file = test_support::SourceRoot() / "chess/desktop" / (AppId + ".metainfo.xml");
    EXPECT_EQ(Validate({tool, "validate", "--no-net", file.string()}), "");
}

TEST_F(DesktopFiles, InstallPutsTheIconInEverySizeAndTheUninstallerTakesAllAway)
{
    // Another application's icon in the same theme stays.
    const fs::path other = icons_ / "48x48/apps/other.png";
    // Written before the install into a size folder the uninstaller must leave in place.
    test_support::WriteFile(other, "png");
    Install();

    const std::string report = test_support::ReadFile(folder_ / "InstallReport.ini");
    for (const int size : IconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = icons_ / folder / "apps" / (AppId + ".png");
        EXPECT_EQ(PngSize(test_support::ReadFile(icon)),
                  std::make_pair(std::uint32_t(size), std::uint32_t(size)))
            << icon;
        // Each report line ends with CRLF and names the icon's full path under "Icon NxN"; the
        // uninstaller removes what these lines list.
        EXPECT_NE(report.find("Icon " + folder + "=" + icon.string() + "\r\n"), std::string::npos)
            << report;
    }
    const fs::path svg = icons_ / "scalable/apps" / (AppId + ".svg");
    EXPECT_NE(test_support::ReadFile(svg).find("<svg"), std::string::npos);
    EXPECT_NE(report.find("Icon scalable=" + svg.string() + "\r\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(metainfo_));
    EXPECT_NE(report.find("Metainfo=" + metainfo_.string() + "\r\n"), std::string::npos);
    const fs::path mimeCache = menu_.parent_path() / "mimeinfo.cache";
    // The MIME cache is expected only where the tool that builds it exists.
    if (!platform::FindProgram("update-desktop-database").empty()) {
        EXPECT_NE(test_support::ReadFile(mimeCache).find("Chess.desktop"), std::string::npos);
    }

    // Runs the uninstaller that the install put into its folder, silently, from a shell whose
    // working folder is the install folder.
    const Result result = RunProgram({"-silent"}, true, {}, folder_ / "TavsUninstaller", folder_);
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_FALSE(fs::exists(folder_));
    EXPECT_FALSE(fs::exists(menu_));
    EXPECT_FALSE(fs::exists(metainfo_.parent_path()));
    EXPECT_FALSE(fs::exists(icons_ / "scalable"));
    // Every size folder but 48x48 held only this application's icon and must be gone entirely;
    // 48x48 still holds the other icon, so only the file is checked there.
    for (const int size : IconSizes) {
        if (size != 48) {
            EXPECT_FALSE(fs::exists(icons_ / (std::to_string(size) + "x" + std::to_string(size))));
        }
    }
    EXPECT_FALSE(fs::exists(icons_ / "48x48/apps" / (AppId + ".png")));
    EXPECT_TRUE(fs::exists(other));
    // The desktop's list of which entry opens which file type names the entry no more.
    if (fs::exists(mimeCache)) {
        EXPECT_EQ(test_support::ReadFile(mimeCache).find("Chess.desktop"), std::string::npos);
    }
}

} // namespace
} // namespace uninstall_test

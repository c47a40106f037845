/*
 * Checks GetFileSize on files in a temporary Themes folder: exact names, wildcard patterns, names
 * containing brackets, a backslash-joined path, missing names, a folder and the empty path. It
 * also checks that ShellOpen starts the probe program with quoted parameters arriving as separate
 * arguments.
 */
#include "kfx/utilities.h"

#include "tests/platform/sys/probe_support.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace kfx {
namespace {

namespace fs = std::filesystem;

TEST(Utilities, GetFileSizeOfTheFirstMatchingFile)
{
    const fs::path dir = test_support::TempDir() / "Themes";
    test_support::WriteFile(dir / "Transcoded_001", std::string(7, 'x'));
    // This file is written second but sorts first; both patterns below expect its 3 bytes rather
    // than the 7 of the file written first.
    test_support::WriteFile(dir / "Transcoded_000", std::string(3, 'x'));
    test_support::WriteFile(dir / "empty", "");
    fs::create_directories(dir / "folder");
    fs::create_directories(dir / "[x]");
    // The brackets must match literally; the pattern a[1].* expects this 2-byte file.
    test_support::WriteFile(dir / "[x]" / "a[1].jpg", "12");

    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {(dir / "Transcoded_001").string(), 7},
        {(dir / "Transcoded_*").string(), 3},
        {(dir / "Transcoded_00?").string(), 3},
        {(dir / "empty").string(), 0},
        {(dir / "missing").string(), -1},
        {(dir / "missing*").string(), -1},
        {(dir / "folder").string(), -1},
        {(dir / "[x]" / "a[1].*").string(), 2},
        {test_support::TempDir().string() + "\\Themes\\Transcoded_001", 7},
        {"", -1},
    };
    // -1 stands for no file, which covers missing names, a folder and the empty path; an empty
    // file gives 0.
    for (const auto& [path, size] : cases)
        EXPECT_EQ(GetFileSize(path), size) << path;
}

TEST(Utilities, ShellOpenStartsTheProgramWithItsParameters)
{
    const fs::path out = test_support::TempDir() / "dump.txt";
    ShellOpen(probe::Program().string(), "dump \"" + out.string() + "\" \"two words\" /x");
    ASSERT_TRUE(probe::WaitForFile(out));
    // The dump's args hold only what follows the output path, and "two words" must arrive as one
    // argument.
    EXPECT_EQ(probe::ReadDump(out).args, (std::vector<std::string>{"two words", "/x"}));
}

} // namespace
} // namespace kfx

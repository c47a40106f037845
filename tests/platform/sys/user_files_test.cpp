/*
 * Checks ReadUserFileHead and ReadUserFile against each kind of path a user may give.
 * ReadUserFileHead returns an error kind and the bytes up to the cap. It also returns whether the
 * whole file fit and a message that is empty exactly when there is no error. ReadUserFile returns
 * the same bytes on success and throws EInOutError for every error case. A second test shows
 * backslashes in a path acting as folder separators.
 */
#include "platform/sys/user_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "platform/core/exceptions.h"
#include "tests/support/test_env.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Each shape a user can put where a file is expected, read with a cap of 16 bytes. None of them
// may block (a FIFO without a writer) or read on (a device) past the cap.
TEST(UserFiles, EveryShapeIsReadBoundedOrRefused)
{
    constexpr std::size_t cap = 16;
    // make builds the shape at the given path; error, bytes and complete are what the bounded read
    // must report for it.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        TUserFileError error;
        std::string bytes;
        bool complete;
    };
    const Case cases[] = {
        {"small", [](const fs::path& p) { test_support::WriteFile(p, "abc"); },
         TUserFileError::None, "abc", true},
        {"empty", [](const fs::path& p) { test_support::WriteFile(p, ""); }, TUserFileError::None,
         "", true},
        {"exactly the cap",
         [](const fs::path& p) { test_support::WriteFile(p, std::string(cap, 'x')); },
         TUserFileError::None, std::string(cap, 'x'), true},
        {"one byte over",
         [](const fs::path& p) { test_support::WriteFile(p, std::string(cap, 'x') + "y"); },
         TUserFileError::TooLarge, std::string(cap, 'x'), false},
        {"sparse and huge",
         [](const fs::path& p) {
             // The file is grown to 1 << 30 bytes of zeros without writing them, so the expected
             // result is TooLarge with only the first 16 zero bytes read.
             test_support::WriteFile(p, "");
             fs::resize_file(p, std::uintmax_t(1) << 30);
         },
         TUserFileError::TooLarge, std::string(cap, '\0'), false},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         TUserFileError::NotRegular, "", false},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         TUserFileError::NotRegular, "", false},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, TUserFileError::NotRegular,
         "", false},
        {"missing", [](const fs::path&) {}, TUserFileError::Missing, "", false},
        {"dangling link", [](const fs::path& p) { fs::create_symlink("nowhere", p); },
         TUserFileError::Missing, "", false},
        {"link to a file",
         [](const fs::path& p) {
             // The link's target is given relative to the link's own folder, so it resolves to the
             // sibling ".target" file.
             test_support::WriteFile(p.string() + ".target", "linked");
             fs::create_symlink(p.filename().string() + ".target", p);
         },
         TUserFileError::None, "linked", true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own name (file0, file1, ...), so no shape is built over the remains
        // of an earlier one.
        const fs::path path = test_support::TempDir() / ("file" + std::to_string(index++));
        c.make(path);
        const TUserFileRead read = ReadUserFileHead(path.string(), cap);
        EXPECT_EQ(read.Error, c.error);
        EXPECT_EQ(read.Bytes, c.bytes);
        EXPECT_EQ(read.Complete, c.complete);
        // A message is required for every error and forbidden on success.
        EXPECT_EQ(read.Message.empty(), c.error == TUserFileError::None);
        if (c.error == TUserFileError::None)
            EXPECT_EQ(ReadUserFile(path.string(), cap), c.bytes);
        else
            EXPECT_THROW(ReadUserFile(path.string(), cap), EInOutError);
    }
}

TEST(UserFiles, BackslashesSeparateFolders)
{
    fs::create_directories(test_support::TempDir() / "a");
    test_support::WriteFile(test_support::TempDir() / "a" / "b.ini", "[S]");
    // The path is joined with backslashes only, and it still reaches a/b.ini.
    EXPECT_EQ(ReadUserFile(test_support::TempDir().string() + "\\a\\b.ini", 64), "[S]");
}

} // namespace

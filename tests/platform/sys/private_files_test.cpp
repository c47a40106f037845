/*
 * Tests CreatePrivateFolder, which makes a new folder with a given name prefix and mode 0700
 * inside an existing parent. It also tests CopyFileExclusive, which copies a file only to a name
 * that nothing, not even a link, occupies yet.
 */
#include "platform/sys/private_files.h"

#include "tests/support/test_env.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(PrivateFiles, PrivateFoldersAreNewAndOnlyOurs)
{
    const std::string parent = test_support::TempDir().string();
    // A parent given with or without a trailing '/' works, and each call yields a different new
    // folder.
    const std::string a = CreatePrivateFolder(parent + "/", "run-");
    const std::string b = CreatePrivateFolder(parent, "run-");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).parent_path(), fs::path(parent));
    EXPECT_EQ(fs::path(a).filename().string().rfind("run-", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // A missing parent is not created; the call returns an empty string instead.
    EXPECT_TRUE(CreatePrivateFolder(parent + "/missing/deeper", "x").empty());
}

TEST(PrivateFiles, ExclusiveCopyNeverWritesThroughWhatIsThere)
{
    const fs::path dir = test_support::TempDir();
    test_support::WriteFile(dir / "source", "program bytes");
    fs::permissions(dir / "source", fs::perms::owner_all | fs::perms::group_read);

    ASSERT_TRUE(CopyFileExclusive((dir / "source").string(), (dir / "copy").string()));
    EXPECT_EQ(test_support::ReadFile(dir / "copy"), "program bytes");
    // The copy gets owner-only permissions, so the source's group read bit is dropped.
    EXPECT_EQ(fs::status(dir / "copy").permissions(), fs::perms::owner_all);

    // An existing file, and a link planted at the name, both make the copy fail untouched.
    test_support::WriteFile(dir / "existing", "old");
    EXPECT_FALSE(CopyFileExclusive((dir / "source").string(), (dir / "existing").string()));
    EXPECT_EQ(test_support::ReadFile(dir / "existing"), "old");
    test_support::WriteFile(dir / "victim", "victim");
    fs::create_symlink(dir / "victim", dir / "planted");
    // A link to an existing file and a dangling link both count as occupied. The copy neither
    // writes through them nor creates their target.
    EXPECT_FALSE(CopyFileExclusive((dir / "source").string(), (dir / "planted").string()));
    EXPECT_EQ(test_support::ReadFile(dir / "victim"), "victim");
    fs::create_symlink(dir / "nothing-yet", dir / "dangling");
    EXPECT_FALSE(CopyFileExclusive((dir / "source").string(), (dir / "dangling").string()));
    EXPECT_FALSE(fs::exists(dir / "nothing-yet"));

    // A missing source fails without leaving an empty target behind.
    EXPECT_FALSE(CopyFileExclusive((dir / "missing").string(), (dir / "copy2").string()));
    EXPECT_FALSE(fs::exists(dir / "copy2"));
}

} // namespace
} // namespace platform

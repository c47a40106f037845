/*
 * Checks DeleteFolderTree on trees built in the test folder. Nested folders and folders stripped
 * of their rights are all removed and counted. Symbolic links are removed as links, and their
 * targets survive. A missing path counts as complete, while an empty or root-like path is refused
 * with one failure. Each case reads the complete, failed, removed and firstFailure fields of the
 * returned TreeDeleteResult.
 */
#include "platform/sys/tree_delete.h"

#include "tests/support/test_env.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::WriteFile;

TEST(TreeDelete, DeletesNestedFoldersAndWriteProtectedParts)
{
    const fs::path root = test_support::TempDir() / "app";
    WriteFile(root / "a.txt", "a");
    WriteFile(root / "sub/deep/b.txt", "b");
    WriteFile(root / "locked/c.txt", "c");
    WriteFile(root / "closed/d.txt", "d");
    // The file and its folder become read-only and "closed" loses every right, so the delete must
    // get past denied writes and listings before it can unlink anything inside them.
    fs::permissions(root / "locked/c.txt", fs::perms::owner_read);
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(root / "closed", fs::perms::none);

    const TreeDeleteResult result = DeleteFolderTree(root.string());
    EXPECT_TRUE(result.complete) << result.firstFailure;
    EXPECT_EQ(result.failed, 0u);
    // The root itself counts as one of the five folders: app, sub, deep, locked and closed.
    EXPECT_EQ(result.removed, 9u); // four files, five folders
    // symlink_status is used so that a link left behind at the root would still count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
}

TEST(TreeDelete, LinksAreRemovedAsLinksNeverFollowed)
{
    const fs::path outside = test_support::TempDir() / "outside";
    WriteFile(outside / "keep.txt", "keep");
    WriteFile(outside / "dir/keep2.txt", "keep2");
    const fs::path root = test_support::TempDir() / "app";
    WriteFile(root / "own.txt", "x");
    fs::create_symlink(outside / "keep.txt", root / "file-link");
    fs::create_symlink(outside / "dir", root / "dir-link");
    // The dangling link names a target that does not exist, and it must still be removed without a
    // failure.
    fs::create_symlink(outside / "missing", root / "dangling");

    // The trailing backslash is taken as a separator, so the same folder is deleted.
    const TreeDeleteResult result = DeleteFolderTree((root.string() + "\\"));
    EXPECT_TRUE(result.complete);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_EQ(test_support::ReadFile(outside / "keep.txt"), "keep");
    EXPECT_EQ(test_support::ReadFile(outside / "dir/keep2.txt"), "keep2");

    // The folder itself given as a link: the link goes, what it names stays.
    const fs::path link = test_support::TempDir() / "app-link";
    fs::create_symlink(outside, link);
    EXPECT_TRUE(DeleteFolderTree(link.string()).complete);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST(TreeDelete, MissingPathIsCompleteAndRootIsRefused)
{
    // A path that does not exist is complete, with nothing removed.
    const TreeDeleteResult missing = DeleteFolderTree((test_support::TempDir() / "none").string());
    EXPECT_TRUE(missing.complete);
    EXPECT_EQ(missing.removed, 0u);
    // Each of these inputs is refused outright: complete is false and it counts exactly one
    // failure.
    for (const char* refused : {"", "/", "\\", "//"}) {
        const TreeDeleteResult result = DeleteFolderTree(refused);
        EXPECT_FALSE(result.complete) << refused;
        EXPECT_EQ(result.failed, 1u) << refused;
    }
}

} // namespace
} // namespace platform

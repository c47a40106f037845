/*
 * Tests TResolvedPath, which turns a full path into a real path by following dots and symbolic
 * links. It records whether the result is a folder, is a link itself, or was reached through a
 * link. The fixture builds a scratch tree with an absolute link, a relative link and a pair of
 * links pointing at each other. Delete acts on what was resolved even if the path is later
 * redirected, and RemoveEmptyParents then climbs from there until a caller-chosen stop.
 */
#include "platform/sys/resolved_path.h"

#include "tests/support/test_env.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::WriteFile;

// A scratch tree: base/real/app with a file, base/other with a file, and links between them.
class ResolvedPathTest : public testing::Test {
protected:
    // rel-link points at ../real relative to its own folder, and loop-a and loop-b point at each
    // other, so following either never reaches a real entry.
    ResolvedPathTest()
    {
        WriteFile(base / "real/app/file.txt", "app");
        WriteFile(base / "other/keep.txt", "keep");
        fs::create_symlink(base / "real/app", base / "app-link");
        fs::create_symlink("../real", base / "other/rel-link");
        fs::create_symlink(base / "loop-b", base / "loop-a");
        fs::create_symlink(base / "loop-a", base / "loop-b");
    }
    // Expected values go through fs::canonical so they match the fully resolved form that RealPath
    // is compared with.
    std::string Real(const fs::path& path) const { return fs::canonical(path).string(); }

    fs::path base = test_support::TempDir() / "scratch";
};

TEST_F(ResolvedPathTest, ResolvesDotsAndLinksWhereTheSystemTakesThem)
{
    struct Case {
        std::string path;
        bool followLastLink;
        std::string real; // "" when nothing is there
        bool folder, link, throughLink;
    };
    const std::string app = Real(base / "real/app");
    // Backslashes count as separators, and '..' after a link climbs from the link's target.
    // followLastLink decides only the final component: app-link with true resolves to real/app
    // with ThroughLink set; with false it stays the link itself, with IsLink set and not a folder.
    const Case cases[] = {
        {(base / "real/app").string(), false, app, true, false, false},
        {(base / "real/app/").string(), false, app, true, false, false},
        {(base / "real\\app").string(), false, app, true, false, false},
        {(base / "app-link/..").string(), false, Real(base / "real"), true, false, false},
        {(base / "app-link/.").string(), false, app, true, false, false},
        {(base / "other/rel-link/app").string(), false, app, true, false, false},
        {(base / "app-link").string(), true, app, true, false, true},
        {(base / "app-link").string(), false, Real(base) + "/app-link", false, true, false},
        {(base / "real/app/file.txt").string(), false, app + "/file.txt", false, false, false},
        {(base / "real/missing").string(), false, "", false, false, false},
        {(base / "real/app/file.txt/x").string(), false, "", false, false, false},
    };
    for (const Case& c : cases) {
        const TResolvedPath resolved = TResolvedPath::Resolve(c.path, c.followLastLink);
        SCOPED_TRACE(c.path);
        // A path that does not exist, or that runs through a file, is not an error: Error stays
        // empty and Missing is set.
        EXPECT_EQ(resolved.Error(), "");
        EXPECT_EQ(resolved.Missing(), c.real.empty());
        if (!c.real.empty()) {
            EXPECT_EQ(resolved.RealPath(), c.real);
        }
        EXPECT_EQ(resolved.IsFolder(), c.folder);
        EXPECT_EQ(resolved.IsLink(), c.link);
        EXPECT_EQ(resolved.ThroughLink(), c.throughLink);
    }
    // The loop and the relative path are the error cases; the relative path gives exactly "not a
    // full path".
    EXPECT_NE(TResolvedPath::Resolve((base / "loop-a").string(), true).Error(), "");
    EXPECT_EQ(TResolvedPath::Resolve("relative/app", true).Error(), "not a full path");
}

TEST_F(ResolvedPathTest, DeletesTheFolderThatWasOpenedWhateverItsPathLeadsToLater)
{
    // The delete below must act on this resolved folder, not on whatever real/app names after the
    // swap.
    TResolvedPath resolved = TResolvedPath::Resolve((base / "real/app").string(), false);
    ASSERT_TRUE(resolved.IsFolder());
    // The parent is moved away and a link to another folder, with a folder of the same name,
    // takes its place.
    fs::rename(base / "real", base / "moved");
    fs::create_symlink(base / "other", base / "real");
    WriteFile(base / "other/app/mine.txt", "mine");

    const TreeDeleteResult result = resolved.Delete();
    EXPECT_TRUE(result.complete) << result.firstFailure;
    // The original folder, now at moved/app, is gone, while the same-named folder reached through
    // the new link, and its sibling file, are untouched.
    EXPECT_FALSE(fs::exists(base / "moved/app"));
    EXPECT_EQ(ReadFile(base / "other/app/mine.txt"), "mine");
    EXPECT_EQ(ReadFile(base / "other/keep.txt"), "keep");
}

TEST_F(ResolvedPathTest, AFollowedLinkGoesAfterItsTargetAndEmptyParentsFollow)
{
    WriteFile(base / "real/sibling/keep.txt", "keep");
    WriteFile(base / "deep/a/b/app/file.txt", "x");
    fs::create_symlink(base / "deep/a/b/app", base / "real/deep-link");

    // Following the last link sets ThroughLink, and Delete then removes both the target folder and
    // the link that led to it.
    TResolvedPath linked = TResolvedPath::Resolve((base / "real/deep-link").string(), true);
    ASSERT_TRUE(linked.ThroughLink());
    EXPECT_TRUE(linked.Delete().complete);
    EXPECT_FALSE(fs::exists(base / "deep/a/b/app"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(base / "real/deep-link")));

    // Up from both: b and a are empty and go; deep is where the caller says to stop; real
    // still holds other entries.
    const std::string stop = Real(base / "deep");
    // The predicate receives each candidate's real path and returns true where climbing must stop;
    // the return value counts removed folders, here a and b.
    EXPECT_EQ(linked.RemoveEmptyParents(
                  [&](const std::string& real) { return real == stop || real == Real(base); }),
              2u);
    EXPECT_FALSE(fs::exists(base / "deep/a"));
    EXPECT_TRUE(fs::exists(base / "deep"));
    EXPECT_TRUE(fs::exists(base / "real/app/file.txt"));

    // A link named by itself is removed as a link; its target stays.
    TResolvedPath link = TResolvedPath::Resolve((base / "app-link").string(), false);
    EXPECT_TRUE(link.Delete().complete);
    EXPECT_FALSE(fs::exists(fs::symlink_status(base / "app-link")));
    EXPECT_EQ(ReadFile(base / "real/app/file.txt"), "app");
}

} // namespace
} // namespace platform

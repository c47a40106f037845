/*
 * Tests the path and file helpers: string splitting that treats both '/' and '\\' as separators,
 * and file operations that accept backslash paths. It also covers mask matching, WriteFileAtomic's
 * whole-or-nothing replacement and its cleanup of stale temporary files, and DeleteTree's handling
 * of read-only entries, symbolic links and files it cannot remove. Every test works inside
 * test_support::TempDir. Some fork children that are killed mid-write, or hold flock locks, to
 * reproduce concurrent writers.
 */
#include "platform/core/exceptions.h"
#include "platform/sys/files.h"
#include "tests/support/test_env.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// One row of expected results for the five path splitters, each applied to input.
struct PathCase {
    const char* input;
    const char* path;
    const char* name;
    const char* ext;
    const char* withDelim;
    const char* withoutDelim;
};

TEST(PathStrings, SplitWithBothSeparators)
{
    // The last separator of either kind ends the path part, and the extension starts at the last
    // dot after it, so 'notes.tar.gz' gives '.gz' and 'dir.d/noext' none. Adding a delimiter
    // appends a backslash, so empty input becomes a lone backslash. Removing one strips trailing
    // separators but leaves a lone '/', so 'a//' gives 'a'.
    const PathCase cases[] = {
        {"C:\\Data\\file.txt", "C:\\Data\\", "file.txt", ".txt", "C:\\Data\\file.txt\\",
         "C:\\Data\\file.txt"},
        {"/home/ann/notes.tar.gz", "/home/ann/", "notes.tar.gz", ".gz", "/home/ann/notes.tar.gz\\",
         "/home/ann/notes.tar.gz"},
        {"/home/ann\\Tavrin Software\\Chess\\", "/home/ann\\Tavrin Software\\Chess\\", "", "",
         "/home/ann\\Tavrin Software\\Chess\\", "/home/ann\\Tavrin Software\\Chess"},
        {"dir.d/noext", "dir.d/", "noext", "", "dir.d/noext\\", "dir.d/noext"},
        {"plain", "", "plain", "", "plain\\", "plain"},
        {"/", "/", "", "", "/", "/"},
        {"", "", "", "", "\\", ""},
        {"a//", "a//", "", "", "a//", "a"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(ExtractFilePath(c.input), c.path);
        EXPECT_EQ(ExtractFileName(c.input), c.name);
        EXPECT_EQ(ExtractFileExt(c.input), c.ext);
        EXPECT_EQ(IncludeTrailingPathDelimiter(c.input), c.withDelim);
        EXPECT_EQ(ExcludeTrailingPathDelimiter(c.input), c.withoutDelim);
    }
    // A dot in a folder name is no extension: with no dot after the last separator, the new
    // extension is simply appended.
    EXPECT_EQ(ChangeFileExt("a.b\\c.txt", ".ini"), "a.b\\c.ini");
    EXPECT_EQ(ChangeFileExt("a.b\\c", ".ini"), "a.b\\c.ini");
    EXPECT_EQ(ExtractFileDir("/a\\b/c.txt"), "/a\\b");
    // Backslashes become '/' for the native file system.
    EXPECT_EQ(NativePath("C:\\x\\y"), "C:/x/y");
}

TEST(Files, BackslashPathsReachTheFileSystem)
{
    const std::string root = test_support::TempDir().string();
    // A native root followed by backslash-separated parts and a trailing backslash; every call
    // below must reach the real folders under root.
    const std::string dir = root + "\\one\\two\\";
    ASSERT_TRUE(ForceDirectories(dir));
    EXPECT_TRUE(fs::is_directory(root + "/one/two"));
    EXPECT_TRUE(DirectoryExists(dir));
    EXPECT_FALSE(FileExists(dir));

    WriteFileAtomic(dir + "a.txt", "hello");
    EXPECT_TRUE(FileExists(root + "/one/two/a.txt"));
    EXPECT_EQ(ReadFileBytes(dir + "a.txt"), "hello");

    // A true third argument refuses an existing target, so the second copy fails and the third,
    // with false, overwrites.
    EXPECT_TRUE(CopyFile(dir + "a.txt", dir + "b.txt", true));
    EXPECT_FALSE(CopyFile(dir + "a.txt", dir + "b.txt", true)); // target exists
    EXPECT_TRUE(CopyFile(dir + "a.txt", dir + "b.txt", false));
    EXPECT_FALSE(RenameFile(dir + "a.txt", dir + "b.txt")); // never over an existing file
    EXPECT_TRUE(RenameFile(dir + "a.txt", dir + "c.txt"));
    EXPECT_FALSE(DeleteFile(dir)); // not a folder
    EXPECT_TRUE(DeleteFile(dir + "c.txt"));
    EXPECT_FALSE(DeleteFile(dir + "c.txt"));

    // The mask ignores case. Only b.txt is left, because a.txt was renamed to c.txt and c.txt
    // deleted, and its size is the 5 bytes of "hello".
    const auto entries = ListDirectory(dir, "*.TXT");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "b.txt");
    EXPECT_EQ(entries[0].size, 5u);
    // A missing folder lists as empty, while reading a missing file throws EInOutError.
    EXPECT_TRUE(ListDirectory(root + "/missing").empty());
    EXPECT_THROW(ReadFileBytes(root + "/missing"), EInOutError);
}

TEST(Files, MaskMatching)
{
    // '*' matches any run including none and '?' exactly one character, and case is ignored. '*.*'
    // also matches a name without a dot, but the whole name must match, so 'a.png.bak' fails
    // '*.png'.
    const struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {{"a.png", "*.png", true}, {"A.PNG", "*.png", true}, {"a.png.bak", "*.png", false},
                 {"abc", "a?c", true},     {"ac", "a?c", false},     {"noext", "*.*", true},
                 {"x", "*", true},         {"ab", "a*b*", true},     {"ba", "a*", false}};
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(Files, AtomicWriteReplacesWholeAndKeepsMode)
{
    const std::string dir = (test_support::TempDir() / "atomic").string();
    ASSERT_TRUE(ForceDirectories(dir));
    const std::string file = dir + "/data.bin";
    WriteFileAtomic(file, "first version");
    ::chmod(file.c_str(), 0600);
    // The rewrite must keep the 0600 mode set on the old file instead of creating the file anew
    // with a default mode.
    WriteFileAtomic(file, "second");
    EXPECT_EQ(ReadFileBytes(file), "second");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left beside it.
    EXPECT_EQ(ListDirectory(dir).size(), 1u);
    // A missing folder is an error, not a silent success.
    EXPECT_THROW(WriteFileAtomic((test_support::TempDir() / "no/such/x").string(), "x"),
                 EInOutError);
}

// Lists the names in the file's folder that start with its name plus ".tmp-", the prefix these
// tests treat as WriteFileAtomic's temporary files.
std::vector<std::string> TempSiblings(const fs::path& file)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(file.filename().string() + ".tmp-", 0) == 0)
            found.push_back(entry.path().filename().string());
    return found;
}

TEST(Files, AtomicWriteLeavesNoTemporaryFiles)
{
    const fs::path file = test_support::TempDir() / "saved.dat";
    WriteFileAtomic(file.string(), "v0");
    // What a writer killed between naming its temporary file and the rename leaves behind is
    // removed by the next write; the temporary file of a writer still at work is not.
    const std::string stale = file.string() + ".tmp-dead00";
    test_support::WriteFile(stale, "half");
    const std::string busy = file.string() + ".tmp-busy00";
    test_support::WriteFile(busy, "at work");
    // An exclusive flock marks busy as the file of a live writer, so the next write must leave it;
    // stale has no lock and is removed.
    const int held = ::open(busy.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Same prefix but a different tail from the other two names; expected to be left alone.
    const std::string unrelated = file.string() + ".tmp-other-name";
    test_support::WriteFile(unrelated, "kept");
    WriteFileAtomic(file.string(), "v1");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(busy));
    EXPECT_TRUE(fs::exists(unrelated));
    ::close(held);
    // Once the lock is released and unrelated removed, a write leaves no ".tmp-" sibling at all,
    // so busy is cleared as well.
    fs::remove(unrelated);
    WriteFileAtomic(file.string(), "v2");
    EXPECT_TRUE(TempSiblings(file).empty());
    EXPECT_EQ(test_support::ReadFile(file.string()), "v2");
}

TEST(Files, AtomicWriteSurvivesKillsMidWrite)
{
    const fs::path file = test_support::TempDir() / "game.dat";
    // Versions of distinct sizes, each ending in its own marker: a torn file shows at once.
    auto version = [](int n) {
        // Version n is 1000 + 37*(n%50) copies of one letter followed by "#n#"; for example, n=3
        // gives 1111 'd's then "#3#".
        return std::string(std::size_t(1000 + 37 * (n % 50)), char('a' + n % 26)) + "#" +
               std::to_string(n) + "#";
    };
    // Accepts only text that is exactly some version. It finds the '#' before the final one,
    // parses n after it and rebuilds version(n) to compare, so a torn or mixed file fails.
    auto complete = [&](const std::string& text) {
        const std::size_t hash = text.rfind('#', text.size() - 2);
        if (hash == std::string::npos || text.back() != '#')
            return false;
        return text == version(std::stoi(text.substr(hash + 1)));
    };
    WriteFileAtomic(file.string(), version(0));
    int saves = 0, kills = 0;
    // Each round forks a child that writes versions 1, 2, 3… until it is killed with SIGKILL at a
    // varying moment, then checks that the file holds one whole version. The number read counts as
    // that many saves (at least one), so the loop ends after about 1000 completed writes.
    for (unsigned round = 0; saves < 1000; ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (int n = 1;; ++n)
                WriteFileAtomic(file.string(), version(n));
        }
        // Let the child get a few saves in, at a different moment each round.
        for (unsigned spin = 0; spin < 20000 + 7919 * (round % 13); ++spin)
            asm volatile("");
        ::usleep(200 + 150 * (round % 7));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ++kills;
        const std::string text = test_support::ReadFile(file.string());
        ASSERT_TRUE(complete(text)) << "round " << round << ": " << text.substr(0, 40);
        saves += std::max(1, std::stoi(text.substr(text.rfind('#', text.size() - 2) + 1)));
    }
    // A final write from this process must also remove whatever temporary files the killed
    // children left.
    WriteFileAtomic(file.string(), version(1));
    EXPECT_TRUE(TempSiblings(file).empty()) << kills << " kills";
    EXPECT_EQ(test_support::ReadFile(file.string()), version(1));
}

TEST(Files, DeleteTreeClearsReadOnlyAndStaysInside)
{
    const fs::path root = test_support::TempDir();
    const fs::path outside = root / "outside";
    fs::create_directories(outside / "keep");
    test_support::WriteFile(outside / "keep" / "precious.txt", "x");

    const fs::path tree = root / "tree";
    fs::create_directories(tree / "sub" / "deeper");
    test_support::WriteFile(tree / "sub" / "deeper" / "ro.txt", "x");
    // A folder link and a file link point out of the tree; deleting the tree must remove the
    // links, not what they lead to.
    fs::create_directory_symlink(outside, tree / "sub" / "link-out");
    fs::create_symlink(outside / "keep" / "precious.txt", tree / "file-link");
    ::chmod((tree / "sub" / "deeper" / "ro.txt").c_str(), 0444);
    ::chmod((tree / "sub" / "deeper").c_str(), 0555);

    // The read-only file sits in a read-only folder, so DeleteTree has to make the folder writable
    // before it can remove the file.
    EXPECT_TRUE(DeleteTree(tree.string()));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(fs::exists(outside / "keep" / "precious.txt"));

    // A link given as the tree itself is removed as a link.
    fs::create_directory_symlink(outside, root / "alias");
    EXPECT_TRUE(DeleteTree((root / "alias").string()));
    EXPECT_TRUE(fs::exists(outside / "keep" / "precious.txt"));
    // A path that does not exist counts as success, while the root folder is refused.
    EXPECT_TRUE(DeleteTree((root / "never-was").string()));
    EXPECT_FALSE(DeleteTree("/"));
}

// Sets or clears the immutable flag, which stops even root from deleting a file.
bool SetImmutable(const fs::path& file, bool on)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current inode flags are read first, so only the immutable bit changes. Where the file
    // system lacks the flag or the process lacks the privilege, an ioctl fails and false is
    // returned.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

TEST(Files, DeleteTreeDeletesWhatItCanAndSaysSo)
{
    const fs::path tree = test_support::TempDir() / "partial";
    fs::create_directories(tree / "a");
    fs::create_directories(tree / "b");
    test_support::WriteFile(tree / "a" / "stuck.txt", "x");
    test_support::WriteFile(tree / "a" / "free.txt", "x");
    test_support::WriteFile(tree / "b" / "free.txt", "x");
    // Skips the test where the flag cannot be set.
    if (!SetImmutable(tree / "a" / "stuck.txt", true))
        GTEST_SKIP() << "the file system cannot make a file undeletable here";

    // DeleteTree keeps going past the stuck file: it removes a/free.txt and all of b. It returns
    // false because a/stuck.txt, and so a, remain.
    EXPECT_FALSE(DeleteTree(tree.string()));
    EXPECT_TRUE(fs::exists(tree / "a" / "stuck.txt"));
    EXPECT_FALSE(fs::exists(tree / "a" / "free.txt"));
    EXPECT_FALSE(fs::exists(tree / "b"));

    // With the flag cleared, a second call finishes the job and returns true.
    SetImmutable(tree / "a" / "stuck.txt", false);
    EXPECT_TRUE(DeleteTree(tree.string()));
    EXPECT_FALSE(fs::exists(tree));
}

} // namespace

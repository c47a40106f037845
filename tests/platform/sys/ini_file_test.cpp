/*
 * Tests TIniFile against files on disk. Each write goes straight to the file with CRLF line ends,
 * unless BeginUpdate holds writes back until UpdateFile. Section and key names match without
 * regard to case, and lines the parser does not understand are kept on rewrite. Further tests
 * cover typed reads, damaged, UTF-16, special and oversized files, names that would break the
 * format, and two forked processes writing the same file at once. All tests work on the file given
 * by IniPath.
 */
#include "platform/core/exceptions.h"
#include "platform/sys/files.h"
#include "platform/sys/ini_file.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

using namespace platform;

namespace {

std::string IniPath() { return (test_support::TempDir() / "settings.ini").string(); }

TEST(IniFile, FirstWriteCreatesFileAndSectionWithCrLf)
{
    TIniFile ini(IniPath());
    EXPECT_FALSE(FileExists(IniPath()));
    // A missing file reads as empty and gives the default.
    EXPECT_EQ(ini.ReadString("Game", "Theme", "dflt"), "dflt");
    EXPECT_FALSE(FileExists(IniPath())); // reading creates nothing
    ini.WriteString("Game", "Theme", "dark");
    ini.WriteInteger("Game", "Size", 8);
    ini.WriteBool("Other", "Sound", true);
    // Sections are separated by an empty line, true is written as 1, and keys keep the order of
    // their first write.
    EXPECT_EQ(test_support::ReadFile(IniPath()),
              "[Game]\r\nTheme=dark\r\nSize=8\r\n\r\n[Other]\r\nSound=1\r\n");
    // A second object sees it at once: nothing is buffered.
    EXPECT_EQ(TIniFile(IniPath()).ReadString("GAME", "theme", ""), "dark");
}

TEST(IniFile, TypedReads)
{
    test_support::WriteFile(IniPath(), "[S]\nint=42\nneg= -7 \nhex=0x1F\ndollar=$10\ntext=12abc\n"
                                       "empty=\nzero=0\ntwo=2\nbig=99999999999\nquoted=\"a b\"\n");
    TIniFile ini(IniPath());
    // Integers allow surrounding spaces and 0x or $ hex prefixes, so 0x1F is 31 and $10 is 16.
    // Trailing text, an empty value, a missing key and 99999999999, which is beyond int, all give
    // the default -1. Section "s" matches "[S]".
    const struct {
        const char* key;
        int value;
    } ints[] = {{"int", 42},  {"neg", -7},   {"hex", 31},     {"dollar", 16},
                {"text", -1}, {"empty", -1}, {"missing", -1}, {"big", -1}};
    for (const auto& c : ints)
        EXPECT_EQ(ini.ReadInteger("s", c.key, -1), c.value) << c.key;
    // ReadBool reads an integer: 0 is false, any other number is true, and a non-number gives the
    // default.
    EXPECT_FALSE(ini.ReadBool("S", "zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "two", false)); // any integer but 0
    EXPECT_TRUE(ini.ReadBool("S", "text", true)); // not an integer: the default
    EXPECT_FALSE(ini.ReadBool("S", "text", false));
    // The surrounding double quotes are stripped from the value.
    EXPECT_EQ(ini.ReadString("S", "quoted", ""), "a b");
}

TEST(IniFile, RewriteKeepsCommentsUnknownLinesAndCase)
{
    // The file has a comment, a line without '=', a header lacking ']' and a '#' line; all must
    // survive a rewrite, changed only to CRLF.
    test_support::WriteFile(IniPath(), "; settings\n[Main]\nKey=old\ngarbage line\n"
                                       "[Broken\n# note\n[Next]\nA=1\n");
    TIniFile ini(IniPath());
    ini.WriteString("MAIN", "KEY", "new");
    // The new key goes after the last line of [Main], unknown lines included, just before [Next];
    // so "[Broken" does not start a section.
    ini.WriteString("main", "Added", "x");
    EXPECT_EQ(test_support::ReadFile(IniPath()),
              "; settings\r\n[Main]\r\nKey=new\r\ngarbage line\r\n[Broken\r\n# note\r\nAdded=x\r\n"
              "[Next]\r\nA=1\r\n");
    // Names come back spelled as in the file, not as asked.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Main", "Next"}));
    EXPECT_EQ(ini.ReadSection("MAIN"), (std::vector<std::string>{"Key", "Added"}));
}

TEST(IniFile, EraseAndDelete)
{
    TIniFile ini(IniPath());
    ini.WriteString("A", "k1", "1");
    ini.WriteString("A", "k2", "2");
    ini.WriteString("B", "k", "3");
    EXPECT_TRUE(ini.SectionExists("a"));
    EXPECT_TRUE(ini.ValueExists("a", "K1"));
    ini.DeleteKey("a", "K1");
    EXPECT_FALSE(ini.ValueExists("A", "k1"));
    EXPECT_TRUE(ini.ValueExists("A", "k2"));
    ini.EraseSection("A");
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_EQ(ini.ReadString("B", "k", ""), "3");
    ini.DeleteKey("Missing", "x"); // no error
}

TEST(IniFile, DamagedFilesAreReadAroundNotFatal)
{
    // Each damaged file must still give A=1 and B=2 and take a write of A without disturbing B.
    // The explicit lengths 15 and 18 keep the cut header and the NUL bytes in the string.
    const std::string cases[] = {
        std::string("[S]\nA=1\nB=2\n[T", 15),             // truncated mid-header
        std::string("[S]\nA=1\nB=2\nC=\0\0\0\0", 18),     // NULs from a torn write
        std::string("\xEF\xBB\xBF[S]\r\nA=1\r\nB=2\r\n"), // BOM
        std::string("[S]\nA=1\n=nokey\nB=2"),             // no final line end
        std::string("\x01\xff\xfe\n[S]\nA=1\nB=2\n"),     // garbage before the first section
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        test_support::WriteFile(IniPath(), bytes);
        TIniFile ini(IniPath());
        EXPECT_EQ(ini.ReadInteger("S", "A", 0), 1);
        EXPECT_EQ(ini.ReadInteger("S", "B", 0), 2);
        ini.WriteInteger("S", "A", 5);
        EXPECT_EQ(ini.ReadInteger("S", "A", 0), 5);
        EXPECT_EQ(ini.ReadInteger("S", "B", 0), 2);
    }
}

TEST(IniFile, ValuesCannotBreakTheFile)
{
    TIniFile ini(IniPath());
    // The CR and LF inside the value must not reach the file as line breaks, or the text would add
    // an [Injected] section.
    ini.WriteString("S", "k", "line1\r\n[Injected]\r\nx=1");
    EXPECT_FALSE(ini.SectionExists("Injected"));
    // Names that are empty, contain '=', '[', ']' or a line break, or start with ';' are refused
    // with EInOutError.
    const std::pair<const char*, const char*> badNames[] = {
        {"S", "a=b"}, {"", "k"}, {"S", ""}, {"S", "[T]"}, {"S", ";k"}, {"A]B", "k"}, {"S\nT", "k"}};
    for (const auto& [section, key] : badNames)
        EXPECT_THROW(ini.WriteString(section, key, "v"), EInOutError) << section << " " << key;
    // None of the refused writes left a section behind.
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"S"});
}

TEST(IniFile, TwoProcessesWritingAtOnceLoseNothing)
{
    // Forks a child that writes 500 keys named prefix+i into [Race] through its own TIniFile. The
    // child reports any exception as exit code 3 and leaves through _exit, so the parent's cleanup
    // never runs in it.
    const auto writer = [](const char* prefix) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int code = 0;
            try {
                TIniFile ini(IniPath());
                for (int i = 0; i < 500; ++i)
                    ini.WriteInteger("Race", prefix + std::to_string(i), i);
            } catch (...) {
                code = 3;
            }
            ::_exit(code);
        }
        return pid;
    };
    const pid_t a = writer("A"), b = writer("B");
    for (pid_t pid : {a, b}) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TIniFile ini(IniPath());
    // All 2 x 500 keys arrive, so neither process may write back a copy of the file that the other
    // has since changed.
    EXPECT_EQ(ini.ReadSection("Race").size(), 1000u);
    // Spot-checks every 41st index of each writer.
    for (int i = 0; i < 500; i += 41) {
        EXPECT_EQ(ini.ReadInteger("Race", "A" + std::to_string(i), -1), i);
        EXPECT_EQ(ini.ReadInteger("Race", "B" + std::to_string(i), -1), i);
    }
}

// UTF-16 as Windows writes it, in both byte orders: every line read, and a write keeps the
// encoding and every other line.
std::string Utf16(const std::string& ascii, bool bigEndian)
{
    // Puts a zero byte before (big-endian) or after (little-endian) each ASCII character, behind
    // the matching byte-order mark.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

TEST(IniFile, Utf16FilesAreReadAndWrittenBackAsTheyWere)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        // Each byte order is read, then a key is appended. The file must come back in the same
        // encoding, with CRLF ends and the comment kept.
        test_support::WriteFile(IniPath(),
                                Utf16("[Options]\r\nA=1\r\n; note\r\nB=two\r\n", bigEndian));
        TIniFile ini(IniPath());
        EXPECT_EQ(ini.ReadInteger("Options", "A", 0), 1);
        EXPECT_EQ(ini.ReadString("Options", "B", ""), "two");
        ini.WriteString("Options", "C", "3");
        EXPECT_EQ(test_support::ReadFile(IniPath()),
                  Utf16("[Options]\r\nA=1\r\n; note\r\nB=two\r\nC=3\r\n", bigEndian));
    }
    // Characters beyond ASCII (a surrogate pair too) survive the round trip.
    test_support::WriteFile(IniPath(), std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\xE9\0"
                                                   "\x3D\xD8\x00\xDE\n\0",
                                                   22));
    // The 22 bytes form a little-endian file with LF ends and non-ASCII characters. Reads must
    // give those characters as UTF-8, and a later write must keep them.
    TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("S", "k", ""), "\xC3\xA9\xF0\x9F\x98\x80");
    ini.WriteString("S", "n", "\xC3\xA9");
    // Fresh objects read the file again, showing that both the old and the new value reached the
    // disk intact.
    EXPECT_EQ(TIniFile(IniPath()).ReadString("S", "k", ""), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(TIniFile(IniPath()).ReadString("S", "n", ""), "\xC3\xA9");
}

// Files whose text would not survive a write are read as well as possible, and writes leave
// them as they are; a NUL inside a line is written back with the rest of the line.
TEST(IniFile, WritesNeverDropWhatTheyCannotReproduce)
{
    // The 20 bytes end in a sequence that is not valid UTF-16. Reads still work, but the write is
    // refused and the file is left byte for byte as it was.
    const std::string brokenUtf16 = std::string("\xFF\xFE[\0S\0]\0\n\0A\0=\0"
                                                "1\0\n\0\x00\xDC",
                                                20);
    test_support::WriteFile(IniPath(), brokenUtf16);
    TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger("S", "A", 0), 1);
    EXPECT_THROW(ini.WriteString("S", "B", "2"), EInOutError);
    EXPECT_EQ(test_support::ReadFile(IniPath()), brokenUtf16);

    // A value that is not UTF-8 cannot go into a UTF-16 file.
    test_support::WriteFile(IniPath(), Utf16("[S]\r\nA=1\r\n", false));
    // Here the refusal comes from the value, not the file.
    EXPECT_THROW(ini.WriteString("S", "B", "\xFF"), EInOutError);
    EXPECT_EQ(test_support::ReadFile(IniPath()), Utf16("[S]\r\nA=1\r\n", false));

    // 29 bytes with a NUL inside the Note value: reads stop at the NUL, but a rewrite keeps the
    // whole line.
    const std::string withNul = std::string("[S]\r\nA=1\r\nNote=before\0after\r\n", 29);
    test_support::WriteFile(IniPath(), withNul);
    EXPECT_EQ(ini.ReadString("S", "Note", ""), "before");
    ini.WriteString("S", "A", "2");
    EXPECT_EQ(test_support::ReadFile(IniPath()),
              std::string("[S]\r\nA=2\r\nNote=before\0after\r\n", 29));

    // A UTF-8 byte-order mark stays.
    test_support::WriteFile(IniPath(), "\xEF\xBB\xBF[S]\r\nA=1\r\n");
    ini.WriteString("S", "A", "2");
    EXPECT_EQ(test_support::ReadFile(IniPath()), "\xEF\xBB\xBF[S]\r\nA=2\r\n");
}

// What a user can put in place of the file. None blocks or floods a read; reads give the
// defaults. A FIFO or device holds nothing to keep and is replaced by the next write; a file too
// large to read whole is never overwritten.
TEST(IniFile, HostileFilesGiveDefaultsAndLoseNothing)
{
    // make puts something at the path; writable says whether a later write must replace it with a
    // regular file or be refused.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        bool writable;
    };
    const Case cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, true},
        {"link to /dev/zero",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }, true},
        {"one huge line",
         [](const std::string& p) {
             // The file is MaxIniFileBytes + 7 bytes: the 7 bytes of "[S]\r\nA=" plus that many
             // x's, which the size check below expects.
             test_support::WriteFile(p, "[S]\r\nA=" + std::string(MaxIniFileBytes, 'x'));
         },
         false},
        {"sparse and huge",
         [](const std::string& p) {
             test_support::WriteFile(p, "[S]\r\nA=1\r\n");
             // Extended to 1 GiB (1 << 30 bytes) with holes, so it is large without using that
             // much disk.
             std::filesystem::resize_file(p, std::uintmax_t(1) << 30);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(IniPath());
        c.make(IniPath());
        const auto before = std::filesystem::symlink_status(IniPath());
        TIniFile ini(IniPath());
        EXPECT_EQ(ini.ReadString("S", "A", "default"), "default");
        EXPECT_TRUE(ini.ReadSections().empty());
        // The FIFO and the device link are replaced by a regular file holding only the new key.
        // The large files must keep their size and type.
        if (c.writable) {
            ini.WriteString("S", "A", "1");
            EXPECT_EQ(test_support::ReadFile(IniPath()), "[S]\r\nA=1\r\n");
        } else {
            EXPECT_THROW(ini.WriteString("S", "A", "1"), EInOutError);
            const auto after = std::filesystem::status(IniPath());
            // A first letter of 'o' picks the "one huge line" case.
            EXPECT_EQ(std::filesystem::file_size(IniPath()),
                      c.name[0] == 'o' ? MaxIniFileBytes + 7 : std::uintmax_t(1) << 30);
            EXPECT_EQ(after.type(), before.type());
        }
    }
}

TEST(IniFile, AnUpdateReachesTheDiskOnceOrNotAtAll)
{
    test_support::WriteFile(IniPath(), "[S]\r\nA=1\r\n");
    {
        TIniFile ini(IniPath());
        // From here writes change only the object's own copy until UpdateFile writes them in one
        // go.
        ini.BeginUpdate();
        ini.WriteString("S", "A", "2");
        ini.WriteString("T", "B", "3");
        EXPECT_EQ(ini.ReadString("S", "A", ""), "2"); // the object sees its own writes
        EXPECT_EQ(test_support::ReadFile(IniPath()), "[S]\r\nA=1\r\n");
        ini.UpdateFile();
        EXPECT_EQ(test_support::ReadFile(IniPath()), "[S]\r\nA=2\r\n\r\n[T]\r\nB=3\r\n");
        // Back to writing at once.
        ini.WriteString("S", "A", "4");
        // UpdateFile also ends the deferred mode, so this write reached the disk at once.
        EXPECT_EQ(TIniFile(IniPath()).ReadString("S", "A", ""), "4");
    }
    {
        // Dropped when the object goes without UpdateFile (an error in the middle of a save).
        TIniFile ini(IniPath());
        ini.BeginUpdate();
        ini.WriteString("S", "A", "5");
    }
    // The deferred A=5 was discarded when the object was destroyed.
    EXPECT_EQ(TIniFile(IniPath()).ReadString("S", "A", ""), "4");
}

} // namespace

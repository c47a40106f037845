/*
 * Tests the file-backed registry store. Each hive is a text file in registry export format.
 * TRegistry reads and writes hives through registry::Parse, registry::Serialize and
 * registry::Modify on a tree of registry::Key. The tests cover where the files live, round trips
 * of every value type, reading hand-edited files, refusing broken or hostile files with a
 * file-and-line message while leaving them untouched, seeding default keys on first use, access
 * checks on the machine hive, the 32-bit view and the classes alias, and limits on names, depth
 * and hive size. A forked-children section checks that one process sees another's writes and that
 * two concurrent writers lose nothing. The tests read the user hive file directly through UserFile
 * to see exactly what was written.
 */
#include "platform/sys/files.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_store.h"
#include "tests/support/test_env.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using registry::HiveFile;

namespace {

// A path relative to the current-user root. It is one of the seeded keys, so opening it also
// forces the hive to load.
const char* const ShellFolders =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// The path of the current-user hive file. Tests read it, write it or stat it directly.
std::string UserFile() { return registry::HiveFilePath(HiveFile::CurrentUser); }

TEST(RegistryStore, FilesLiveUnderTheStateRoot)
{
    const std::string state = test_support::TestRoot().string() + "/state";
    // While the state root variable points at TestRoot/state, both hives sit under its registry
    // folder. Once the variable is unset, the path falls back to a folder under the home
    // directory's .local/share.
    EXPECT_EQ(UserFile(), state + "/registry/HKEY_CURRENT_USER.reg");
    EXPECT_EQ(registry::HiveFilePath(HiveFile::LocalMachine),
              state + "/registry/HKEY_LOCAL_MACHINE.reg");
    ::unsetenv("PLATFORM_STATE_ROOT");
    EXPECT_EQ(UserFile(), test_support::HomeDir().string() +
                              "/.local/share/tavrin/registry/HKEY_CURRENT_USER.reg");
}

TEST(RegistryStore, EveryValueTypeSurvivesTheTextFormat)
{
    // Each write is checked in the file right away, with no close or flush, so every write reaches
    // the file on its own.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Test\\Types", true));
    // The text ends in a backslash, so the escaper must double it before the closing quote or the
    // line would end inside the string.
    const std::string tricky = "quote \" back \\ end\\";
    reg.WriteString("", "default value");
    reg.WriteString("Plain", tricky);
    reg.WriteString("Unicode", "\xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80");
    // A CR LF pair cannot sit inside a quoted line, so this string is expected in hex(1) form
    // instead.
    reg.WriteString("Lines", "one\r\ntwo");
    reg.WriteExpandString("Expand", "%USERPROFILE%\\x");
    // -2 is stored as the 32-bit two's complement fffffffe.
    reg.WriteInteger("Dword", -2);
    // A QWORD is written as little-endian bytes, so 0x1122334455667788 becomes 88,77,...,11.
    reg.WriteInt64("Qword", 0x1122334455667788LL);
    // Written as UTF-16LE: a NUL, then b, space, c and NUL, then a final NUL pair that ends the
    // list. This is the expected hex(7) line.
    reg.WriteMultiString("Multi", {"a", "b c"});
    const unsigned char blob[] = {0, 1, 0xFE, 0xFF};
    reg.WriteBinaryData("Blob", blob, 4);
    std::vector<unsigned char> big(100, 0xAB);
    // 100 bytes make a hex line long enough to wrap, giving the ",\\\r\n  ab," continuation
    // checked below.
    reg.WriteBinaryData("Big", big.data(), 100);
    // The type 0x20 has no name in the format, so it is kept as hex(20) with its bytes.
    reg.WriteRawValue("Odd", 0x20, {1, 2});

    const std::string text = test_support::ReadFile(UserFile());
    // The file starts with the header line followed by an empty line, and all line endings are CR
    // LF.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\r\n\r\n", 0), 0u);
    for (const char* line :
         {"[HKEY_CURRENT_USER\\Software\\Test\\Types]\r\n", "@=\"default value\"\r\n",
          "\"Plain\"=\"quote \\\" back \\\\ end\\\\\"\r\n", "\"Dword\"=dword:fffffffe\r\n",
          "\"Qword\"=hex(b):88,77,66,55,44,33,22,11\r\n", "\"Blob\"=hex:00,01,fe,ff\r\n",
          "\"Expand\"=hex(2):25,00,55,00",
          "\"Multi\"=hex(7):61,00,00,00,62,00,20,00,63,00,00,00,00,00\r\n",
          "\"Lines\"=hex(1):", "\"Odd\"=hex(20):01,02\r\n", ",\\\r\n  ab,"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    // Parse the file again and compare every value.
    registry::Key parsed = registry::Parse(text, "HKEY_CURRENT_USER", UserFile());
    // Find takes the path as separate components under the parsed root.
    const registry::Key* key = parsed.Find({"Software", "Test", "Types"});
    ASSERT_NE(key, nullptr);
    TRegistry fresh;
    ASSERT_TRUE(fresh.OpenKeyReadOnly("\\Software\\Test\\Types"));
    // The parsed text and a fresh TRegistry must agree on each value's type and bytes, so the file
    // and the live store hold the same data.
    for (const registry::Value& value : key->values) {
        auto live = fresh.ReadRawValue(value.name);
        ASSERT_TRUE(live) << value.name;
        EXPECT_EQ(live->type, value.type) << value.name;
        EXPECT_EQ(live->data, value.data) << value.name;
    }
    // The eleven values are the default value plus the ten named writes above.
    EXPECT_EQ(key->values.size(), 11u);
    EXPECT_EQ(fresh.ReadString("Plain"), tricky);
    EXPECT_EQ(fresh.ReadString("Lines"), "one\r\ntwo");
    EXPECT_EQ(fresh.ReadString("Unicode"), "\xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(fresh.ReadMultiString("Multi"), (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(fresh.ReadInt64("Qword"), 0x1122334455667788LL);
}

TEST(RegistryStore, HandEditedFileIsReadLikeAnExport)
{
    // The text uses a byte-order mark, LF line endings, a comment, spaces around '=', a hex
    // continuation, "=-" deletions, names that repeat with a different case, and a "[-...]" key
    // deletion followed by the same key again.
    test_support::WriteFile(UserFile(), "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n"
                                        "; a comment\n"
                                        "[HKEY_CURRENT_USER\\Software\\Hand]\n"
                                        "\"Name\" = \"Value\"\n"
                                        "\"Bin\"=hex:01,02,\\\n"
                                        "  03\n"
                                        "\"Gone\"=\"x\"\n"
                                        "\"Gone\"=-\n"
                                        "\"Back\"=\"1\"\n"
                                        "\"Again\"=\"first\"\n"
                                        "\"Back\"=-\n"
                                        "\"AGAIN\"=\"second\"\n"
                                        "\"Back\"=\"2\"\n"
                                        "[HKEY_CURRENT_USER\\Software\\Hand\\Drop]\n"
                                        "\"Old\"=\"x\"\n"
                                        "[-HKEY_CURRENT_USER\\Software\\Hand\\Drop]\n"
                                        "[HKEY_CURRENT_USER\\Software\\Hand\\Drop]\n"
                                        "\"New\"=\"y\"\n"
                                        "[HKEY_CURRENT_USER\\Software\\Hand]\n"
                                        "\"back\"=\"3\"\n");
    TRegistry reg(KEY_READ);
    // Key and value names are looked up without regard to case.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\hand", false));
    EXPECT_EQ(reg.ReadString("name"), "Value");
    unsigned char bytes[3] = {};
    EXPECT_EQ(reg.ReadBinaryData("Bin", bytes, 3), 3);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_FALSE(reg.ValueExists("Gone"));
    // Repeated names update the value and keep its first spelling and place.
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Name", "Bin", "Again", "Back"}));
    // "AGAIN" only replaced the data of the earlier "Again".
    EXPECT_EQ(reg.ReadString("again"), "second");
    EXPECT_EQ(reg.ReadString("BACK"), "3");
    // A key deleted and written again holds only what came after the deletion.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Hand\\Drop", false));
    EXPECT_FALSE(reg.ValueExists("Old"));
    EXPECT_EQ(reg.ReadString("New"), "y");
}

// Each case must be refused with ERROR_BADDB and a message that names the hive file and the given
// line, and the file must be left as it was.
TEST(RegistryStore, BrokenFileIsRefusedWithFileAndLineAndKept)
{
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"REGEDIT5\n", "line 1:"},
        {"Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=dword:xyz\n",
         "line 4:"},
        {"Windows Registry Editor Version 5.00\n\"x\"=\"no key yet\"\n", "line 2:"},
        {"Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Wrong]\n", "line 2:"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"open\n", "line 3:"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex:1,zz\n",
         "line 3:"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01,\\\n"
         "  02,\\\n  0g\n\"y\"=dword:1\n",
         "line 3:"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A\n", "line 2:"},
        {"", "line 1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        test_support::WriteFile(UserFile(), c.text);
        TRegistry reg;
        EXPECT_FALSE(reg.OpenKey("\\Software", true));
        EXPECT_EQ(reg.LastError(), ERROR_BADDB);
        EXPECT_NE(reg.LastErrorMsg().find(UserFile()), std::string::npos);
        EXPECT_NE(reg.LastErrorMsg().find(c.line), std::string::npos) << reg.LastErrorMsg();
        // Creating a key in a hive that will not parse throws instead of starting a new hive.
        EXPECT_THROW(reg.CreateKey("\\Software\\New"), ERegistryException);
        EXPECT_FALSE(reg.KeyExists("\\Software"));
        // The store never rewrites a file it could not read, so the user can repair it.
        EXPECT_EQ(test_support::ReadFile(UserFile()), c.text); // untouched
    }
    // Once repaired, the store reads it again.
    test_support::WriteFile(UserFile(), "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\"
                                        "Fixed]\n\"v\"=dword:00000007\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Fixed", false));
    EXPECT_EQ(reg.ReadInteger("v"), 7);
}

// Builds a small valid hive and damages its text in every possible position. Parse may succeed or
// throw, but only a StoreError is allowed. Any other exception escapes and fails the test.
TEST(RegistryStore, AnyDamagedTextParsesOrFailsCleanly)
{
    registry::Key root("HKEY_CURRENT_USER");
    registry::Key& key = root.Create({"Software", "Damage"});
    key.SetValue({"Text", REG_SZ, registry::EncodeString("a \"quoted\" \\ value")});
    key.SetValue({"Multi", REG_MULTI_SZ, registry::EncodeMultiString({"x", "y"})});
    key.SetValue({"Bin", REG_BINARY, std::vector<std::uint8_t>(40, 0x5A)});
    key.SetValue({"", REG_DWORD, {1, 0, 0, 0}});
    const std::string good = registry::Serialize(root, "HKEY_CURRENT_USER");
    // Every truncation, and every single byte replaced by a troublesome one.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        try {
            // A truncated prefix can still be valid text. Only if it throws must the code be
            // ERROR_BADDB.
            registry::Parse(good.substr(0, cut), "HKEY_CURRENT_USER", "f");
        } catch (const registry::StoreError& e) {
            EXPECT_EQ(e.code, ERROR_BADDB);
        }
        // These characters matter to the format: NUL, a quote, a backslash, a key bracket and a
        // line break, plus a byte that never occurs in valid UTF-8.
        for (char bad : {'\0', '"', '\\', '[', '\n', '\xff'}) {
            std::string damaged = good;
            damaged[cut] = bad;
            try {
                registry::Parse(damaged, "HKEY_CURRENT_USER", "f");
            } catch (const registry::StoreError& e) {
                EXPECT_NE(e.Message().find("line "), std::string::npos);
            }
        }
    }
}

// On first use the hive file does not exist yet. Opening a key creates it with folder values taken
// from user-dirs.dirs. A path under $HOME becomes %USERPROFILE%, an absolute path is kept as it
// is, and "$HOME/" on its own falls back to the default folder.
TEST(RegistryStore, FirstUseSeedsShellFoldersFromXdgUserDirs)
{
    const std::string home = test_support::HomeDir().string();
    test_support::WriteFile(test_support::HomeDir() / ".config/user-dirs.dirs",
                            "# written by xdg-user-dirs-update\n"
                            "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                            "XDG_DOWNLOAD_DIR=\"/data/downloads\"\n"
                            "XDG_MUSIC_DIR=\"$HOME/\"\n");
    EXPECT_FALSE(FileExists(UserFile()));
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey(ShellFolders, false));
    EXPECT_TRUE(FileExists(UserFile())); // written out for people and tools
    struct stat st {};
    ASSERT_EQ(::stat(UserFile().c_str(), &st), 0);
    // The new hive file may be read and written only by its owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const struct {
        const char* name;
        std::string value;
    } cases[] = {
        {"Desktop", "%USERPROFILE%/Schreibtisch"},
        {"Personal", "%USERPROFILE%/Documents"},
        {"{374DE290-123F-4565-9164-39C4925E467B}", "/data/downloads"},
        {"My Music", "%USERPROFILE%/Music"}, // a disabled folder falls back
        {"Programs", "%USERPROFILE%/.local/share/applications"},
        {"AppData", "%USERPROFILE%/.config"},
        {"Local AppData", "%USERPROFILE%/.local/share"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reg.ReadString(c.name), c.value) << c.name;
        // Each seeded folder value is stored as an expandable string, not a plain one.
        EXPECT_EQ(reg.GetDataType(c.name), rdExpandString);
    }
    ASSERT_TRUE(reg.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell "
                            "Folders",
                            false));
    // The Shell Folders key holds the same folders already expanded against the real home
    // directory.
    EXPECT_EQ(reg.ReadString("Desktop"), home + "/Schreibtisch");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Microsoft\\Windows\\DWM", false));
    // Read back through an unsigned cast so that all 32 bits are compared.
    EXPECT_EQ(static_cast<std::uint32_t>(reg.ReadInteger("AccentColor")), 0xFFD77800u);
    ASSERT_TRUE(
        reg.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", false));
    // In the default test environment the seeded app theme is light.
    EXPECT_EQ(reg.ReadInteger("AppsUseLightTheme"), 1);
}

// Pointing the runtime and data folders at an empty temp folder leaves no other settings source to
// answer, so the ":dark" variant of GTK_THEME decides the seeded value.
TEST(RegistryStore, DarkDesktopSeedsDarkApps)
{
    // The desktop is read (no bus, no schemas): GTK_THEME is the source that answers.
    ::unsetenv("PLATFORM_DESKTOP_SETTINGS");
    ::setenv("XDG_RUNTIME_DIR", test_support::TempDir().c_str(), 1);
    ::setenv("XDG_DATA_DIRS", test_support::TempDir().c_str(), 1);
    ::setenv("GTK_THEME", "Adwaita:dark", 1);
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(
        reg.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", false));
    EXPECT_EQ(reg.ReadInteger("AppsUseLightTheme"), 0);
}

// With elevation turned off, a TRegistry built without an access argument is refused
// ERROR_ACCESS_DENIED even for a plain open, while OpenKeyReadOnly succeeds on the seeded
// defaults.
TEST(RegistryStore, MachineHiveNeedsRoot)
{
    registry::SetElevationOverride(false);
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\Microsoft", false));
    EXPECT_EQ(reg.LastError(), ERROR_ACCESS_DENIED);
    EXPECT_THROW(reg.CreateKey("\\SOFTWARE\\Vendor"), ERegistryException);
    EXPECT_FALSE(reg.DeleteKey("\\SOFTWARE\\Microsoft"));
    EXPECT_EQ(reg.LastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                                    "Shell Folders"));
    // The seeded common data folder lies under the state root.
    EXPECT_EQ(reg.ReadString("Common AppData"),
              test_support::TestRoot().string() + "/state/ProgramData");
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
    EXPECT_EQ(reg.LastError(), ERROR_ACCESS_DENIED);
    // Failed writes and read-only access never create the machine hive file.
    EXPECT_FALSE(FileExists(registry::HiveFilePath(HiveFile::LocalMachine)));

    // Once elevation is turned on, a write creates the machine hive file.
    registry::SetElevationOverride(true);
    TRegistry admin;
    admin.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(admin.OpenKey("\\SOFTWARE\\Vendor", true));
    admin.WriteInteger("Installed", 1);
    EXPECT_TRUE(FileExists(registry::HiveFilePath(HiveFile::LocalMachine)));
}

// A KEY_WOW64_32KEY view of the machine hive stores Software keys under WOW6432Node, so the 64-bit
// view sees them only at that path.
TEST(RegistryStore, ViewsAndAliases)
{
    registry::SetElevationOverride(true);
    TRegistry view32(KEY_ALL_ACCESS | KEY_WOW64_32KEY);
    view32.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(view32.OpenKey("\\Software\\Vendor\\App", true));
    view32.WriteString("Path", "32");

    TRegistry view64(KEY_READ | KEY_WOW64_64KEY);
    view64.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(view64.KeyExists("\\Software\\Vendor\\App"));
    ASSERT_TRUE(view64.OpenKey("\\Software\\WOW6432Node\\Vendor\\App", false));
    EXPECT_EQ(view64.ReadString("Path"), "32");

    // The user's software branch is shared by both views.
    TRegistry user32(KEY_ALL_ACCESS | KEY_WOW64_32KEY);
    ASSERT_TRUE(user32.OpenKey("\\Software\\Shared", true));
    TRegistry user(KEY_READ);
    EXPECT_TRUE(user.KeyExists("\\Software\\Shared"));

    TRegistry classes;
    classes.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(classes.OpenKey("\\.chess", true));
    // The classes root is an alias for Software\Classes in the user hive.
    EXPECT_TRUE(user.KeyExists("\\Software\\Classes\\.chess"));

    TRegistry bogus;
    bogus.SetRootKey(0x1234);
    EXPECT_FALSE(bogus.OpenKey("\\x", false));
    // A root handle the store does not know is refused with ERROR_INVALID_HANDLE.
    EXPECT_EQ(bogus.LastError(), ERROR_INVALID_HANDLE);
}

// ---- several processes -----------------------------------------------------------------------

int RunChild(const std::function<void()>& body)
{
    // Forks a child that runs body and ends with _exit: code 0 on success, 3 if body threw. _exit
    // skips exit handlers and gtest's teardown in the child. The parent gets the pid, and a fork
    // failure comes back as -1.
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 0;
        try {
            body();
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    // Only the parent reaches this line, because the child always ends in _exit.
    return pid;
}

int Wait(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Returns -1 when the child did not exit normally, for example when a signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The reader loads its hive before the child writes, so the store must notice the file has changed
// when the reader opens a key again.
TEST(RegistryProcesses, ValueWrittenByOneProcessIsReadByAnother)
{
    TRegistry reader(KEY_READ);
    ASSERT_TRUE(reader.OpenKey(ShellFolders, false)); // the hive is loaded and cached here
    EXPECT_FALSE(reader.KeyExists("\\Software\\Shared\\Key"));

    const pid_t child = RunChild([] {
        TRegistry writer;
        if (!writer.OpenKey("\\Software\\Shared\\Key", true))
            ::_exit(1);
        writer.WriteString("Greeting", "from the child");
    });
    // Exit code 0 means the child's open and write both worked. 1 means the open failed and 3
    // means something threw.
    ASSERT_EQ(Wait(child), 0);

    ASSERT_TRUE(reader.OpenKey("\\Software\\Shared\\Key", false));
    EXPECT_EQ(reader.ReadString("Greeting"), "from the child");
}

// The same-length edit ("one" to "two", 9 bytes) is written in place over the same inode, and the
// old times are restored afterwards. A store that judged freshness only by size, inode and
// modification time would miss this change.
TEST(RegistryProcesses, ChangeThatKeepsSizeInodeAndTimeIsSeen)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Same", true));
    reg.WriteString("v", "one");
    struct stat before {};
    ASSERT_EQ(::stat(UserFile().c_str(), &before), 0);

    // Another writer's file that happens to match in everything but content.
    std::string text = test_support::ReadFile(UserFile());
    const std::size_t at = text.find("\"v\"=\"one\"");
    ASSERT_NE(at, std::string::npos);
    // 9 is the length of "\"v\"=\"one\"", so the text keeps its size.
    text.replace(at, 9, "\"v\"=\"two\"");
    FILE* f = std::fopen(UserFile().c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    // utimensat takes the access time first and the modification time second.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, UserFile().c_str(), times, 0), 0);

    EXPECT_EQ(reg.ReadString("v"), "two");
}

// Each child writes 500 differently named values into the same key at the same time. All 1000 must
// be in the file, so no writer may save a hive that drops the other's values.
TEST(RegistryProcesses, TwoWritersLoseNothing)
{
    TRegistry setup;
    // The key is created before the fork, so both children only open it.
    ASSERT_TRUE(setup.OpenKey("\\Software\\Race", true)); // seed written before the race
    const auto writer = [](const std::string& prefix) {
        return [prefix] {
            TRegistry reg;
            if (!reg.OpenKey("\\Software\\Race", false))
                ::_exit(1);
            for (int i = 0; i < 500; ++i)
                reg.WriteInteger(prefix + std::to_string(i), i);
        };
    };
    const pid_t a = RunChild(writer("A"));
    const pid_t b = RunChild(writer("B"));
    ASSERT_EQ(Wait(a), 0);
    ASSERT_EQ(Wait(b), 0);

    const std::string text = test_support::ReadFile(UserFile());
    registry::Key parsed = registry::Parse(text, "HKEY_CURRENT_USER", UserFile());
    const registry::Key* race = parsed.Find({"Software", "Race"});
    ASSERT_NE(race, nullptr);
    // The count comes from parsing the file itself, not from a cached tree.
    EXPECT_EQ(race->values.size(), 1000u);
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Race", false));
    for (int i = 0; i < 500; i += 37) {
        EXPECT_EQ(reg.ReadInteger("A" + std::to_string(i)), i);
        // Reading "b" finds "B" values, because value names are matched without regard to case.
        // Stepping by 37 samples 14 indices from 0 to 481.
        EXPECT_EQ(reg.ReadInteger("b" + std::to_string(i)), i);
    }
}

} // namespace

namespace {

// Random trees: every name the API accepts, every kind of value.
registry::Key RandomTree(unsigned seed)
{
    // A seeded linear congruential generator, so each seed always builds the same tree. next(n)
    // returns a value in [0, n) and takes the bits above the low 8, which cycle quickly in such a
    // generator.
    std::uint32_t state = seed * 2654435761u + 1;
    auto next = [&state](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    // Pieces are chosen for meaning something in the file format (quotes, two backslashes,
    // brackets, '=', '@', ';', '-', tab), plus multibyte and invalid bytes.
    const std::string alphabet[] = {"a",   "Z",   " ", "\"", "\\\\", "[",        "]",
                                    "=",   "@",   ";", "-",  "\t",   "\xC3\xBC", "\xF0\x9F\x98\x80",
                                    "hex", "\xFF"};
    // A name is 0 to 7 pieces long. Key names skip the backslash piece and become "k" when empty.
    // Value names may stay empty, which names the default value.
    auto name = [&](bool key) {
        std::string out;
        for (std::uint32_t i = 0, n = next(8); i < n; ++i) {
            std::string piece = alphabet[next(std::size(alphabet))];
            if (key && piece == "\\\\")
                continue; // the path separator
            out += piece;
        }
        return key && out.empty() ? std::string("k") : out;
    };
    registry::Key root("HKEY_CURRENT_USER");
    std::vector<registry::Key*> keys{&root};
    // Makes 1 to 30 steps. Each step picks a random existing key and either adds a subkey under it
    // or gives it a value.
    for (std::uint32_t i = 0, n = 1 + next(30); i < n; ++i) {
        registry::Key* parent = keys[next(static_cast<std::uint32_t>(keys.size()))];
        if (next(2) == 0) {
            keys.push_back(&parent->AddSubkey(name(true)));
            continue;
        }
        registry::Value value{name(false), 0, {}};
        switch (next(5)) {
        case 0:
            value.type = REG_SZ;
            value.data = registry::EncodeString(name(false) + (next(2) ? "\r\n" : ""));
            break;
        case 1:
            value.type = REG_DWORD;
            // A DWORD always has 4 bytes. Only the last byte varies.
            value.data = {1, 2, 3, static_cast<std::uint8_t>(next(256))};
            break;
        default:
            // Picks REG_BINARY or a random type number below 100, with 0 to 89 random bytes, so
            // unnamed types are covered too.
            value.type = next(2) ? REG_BINARY : next(100);
            for (std::uint32_t b = 0, m = next(90); b < m; ++b)
                value.data.push_back(static_cast<std::uint8_t>(next(256)));
        }
        parent->SetValue(std::move(value));
    }
    return root;
}

} // namespace

TEST(RegistryStore, WhatIsWrittenReadsBackAsTheSameTree)
{
    // Each of the 300 seeds must serialize and parse back to a tree SameTree accepts. The text is
    // printed when one fails.
    for (unsigned seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE(seed);
        const registry::Key tree = RandomTree(seed);
        const std::string text = registry::Serialize(tree, "HKEY_CURRENT_USER");
        EXPECT_TRUE(registry::SameTree(registry::Parse(text, "HKEY_CURRENT_USER", "f"), tree))
            << text;
    }
}

TEST(RegistryStore, NamesTheFileCannotHoldAreRefusedAndTheHiveStaysReadable)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\X", true));
    for (const std::string& bad :
         {std::string("bad\nname"), std::string("bad\rname"), std::string("nul\0name", 8)}) {
        SCOPED_TRACE(bad);
        // A value name holding CR, LF or NUL cannot be written to the file, so the write throws
        // ERROR_INVALID_PARAMETER and nothing is stored.
        EXPECT_THROW(reg.WriteString(bad, "x"), ERegistryException);
        EXPECT_EQ(reg.LastError(), ERROR_INVALID_PARAMETER);
        TRegistry other;
        EXPECT_FALSE(other.OpenKey("\\Software\\X\\" + bad, true));
        EXPECT_EQ(other.LastError(), ERROR_INVALID_PARAMETER);
        EXPECT_THROW(other.CreateKey("\\Software\\" + bad + "\\Below"), ERegistryException);
    }
    // Key names up to 255 characters (not bytes), paths up to 512 levels.
    const std::string longest(255, 'k'), wide = std::string(254, 'k') + "\xC3\xBC";
    EXPECT_TRUE(reg.OpenKey("\\Software\\" + longest, true));
    EXPECT_TRUE(reg.OpenKey("\\Software\\" + wide, true));
    EXPECT_FALSE(reg.OpenKey("\\Software\\" + longest + "k", true));
    EXPECT_EQ(reg.LastError(), ERROR_INVALID_PARAMETER);
    std::string deep;
    // Builds exactly MaxKeyDepth levels, the deepest path allowed. One more level is refused.
    for (std::size_t level = 0; level < registry::MaxKeyDepth; ++level)
        deep += "\\d";
    EXPECT_TRUE(reg.OpenKey(deep, true));
    EXPECT_FALSE(reg.OpenKey(deep + "\\d", true));
    EXPECT_EQ(reg.LastError(), ERROR_INVALID_PARAMETER);
    // Moving a deep branch below another deep one would pass the limit.
    reg.CloseKey();
    // The "\d" branch already holds MaxKeyDepth levels, so moving it under Software would need one
    // level more. The move fails and creates nothing.
    reg.MoveKey("\\d", "\\Software\\d", false);
    EXPECT_EQ(reg.LastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(reg.KeyExists("\\Software\\d"));

    // Every one of those left a hive that reads back.
    const std::string text = test_support::ReadFile(UserFile());
    // Every refusal above left the hive in a state that still parses.
    EXPECT_NO_THROW(registry::Parse(text, "HKEY_CURRENT_USER", UserFile()));
    TRegistry again(KEY_READ);
    EXPECT_TRUE(again.OpenKey(deep, false));
    EXPECT_TRUE(again.KeyExists("\\Software\\" + wide));
}

TEST(RegistryStore, HostileFilesAreRefusedNamingTheLineWithoutDeepRecursion)
{
    const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
    std::string deep = "[HKEY_CURRENT_USER";
    // A key line with 100000 levels must be refused with a line message, without deep recursion in
    // the parser.
    for (int level = 0; level < 100000; ++level)
        deep += "\\a";
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {header + deep + "]\r\n", "line 3: the key is deeper than 512 levels"},
        {header + "[HKEY_CURRENT_USER\\" + std::string(256, 'n') + "]\r\n",
         "line 3: a key name is longer than 255 characters"},
        {header + "[HKEY_CURRENT_USER\\a" + std::string(1, '\0') + "b]\r\n",
         "line 3: a key name holds a CR, LF or NUL character"},
        // Found by the fuzzer: a bare CR inside a key line went into the key's name.
        {header + "[HKEY_CURRENT_USER\\Software\\Chess]\rbtware\\Chess]\r\n",
         "line 3: a key name holds a CR, LF or NUL character"},
        {header + "[HKEY_CURRENT_USER\\a]\r\n\"v\rw\"=dword:1\r\n",
         "line 4: a value name holds a CR, LF or NUL character"},
        {header + "[HKEY_CURRENT_USER\\a]\r\n\"v" + std::string(1, '\0') + "\"=dword:1\r\n",
         "line 4: a value name holds a CR, LF or NUL character"},
    };
    for (const auto& c : cases) {
        test_support::WriteFile(UserFile(), c.text);
        TRegistry reg;
        EXPECT_FALSE(reg.OpenKey("\\Software", false));
        EXPECT_EQ(reg.LastError(), ERROR_BADDB);
        EXPECT_NE(reg.LastErrorMsg().find(c.error), std::string::npos) << reg.LastErrorMsg();
        // Refused hostile files are left on disk byte for byte.
        EXPECT_EQ(test_support::ReadFile(UserFile()), c.text);
    }

    // A tree as deep as allowed is copied, written and freed without recursion.
    registry::Key root("HKEY_CURRENT_USER");
    std::vector<std::string> path(registry::MaxKeyDepth, "level");
    root.Create(path).SetValue({"v", REG_DWORD, {7, 0, 0, 0}});
    // The copy, the move and the serialize step each handle a tree MaxKeyDepth levels deep. Height
    // measures that depth.
    const registry::Key copy = root;
    EXPECT_EQ(copy.Height(), registry::MaxKeyDepth);
    registry::Key moved = std::move(root);
    EXPECT_TRUE(registry::SameTree(
        registry::Parse(registry::Serialize(moved, "HKEY_CURRENT_USER"), "HKEY_CURRENT_USER", "f"),
        copy));
}

// A chain of deep keys costs the file about its own path, not its path once per level; a change
// that would make the hive larger than its cap fails clearly and changes nothing.
TEST(RegistryStore, HiveGrowsWithWhatIsAddedUpToItsCap)
{
    // The seed value makes the file exist before each size is taken.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Seed", true));
    reg.WriteString("v", "1");
    for (char c : {'a', 'b', 'c'}) {
        std::string path = "\\Software";
        for (int level = 0; level < 500; ++level)
            path += "\\" + std::string(254, c) + char('0' + level % 10);
        const auto before = std::filesystem::file_size(UserFile());
        ASSERT_TRUE(reg.OpenKey(path, true)) << reg.LastErrorMsg();
        const auto after = std::filesystem::file_size(UserFile());
        EXPECT_LE(after - before, 2 * path.size());
    }
    TRegistry fresh(KEY_READ);
    // A fresh reader sees the chain built with 'b'.
    EXPECT_TRUE(fresh.KeyExists("\\Software\\" + std::string(254, 'b') + "0"));

    const std::string text = test_support::ReadFile(UserFile());
    // 24 << 20 is 25165824 bytes. Each byte takes about three characters as hex text, which is
    // past the 64 MB cap.
    std::vector<unsigned char> big(24u << 20, 0x5A); // 72 MB as text
    ASSERT_TRUE(reg.OpenKey("\\Software\\Seed", false));
    EXPECT_THROW(reg.WriteBinaryData("Big", big.data(), int(big.size())), ERegistryException);
    // The write fails with ERROR_REGISTRY_QUOTA_LIMIT, and the byte comparison below shows the
    // file was not changed.
    EXPECT_EQ(reg.LastError(), ERROR_REGISTRY_QUOTA_LIMIT);
    EXPECT_NE(reg.LastErrorMsg().find("would grow beyond 64 MB"), std::string::npos)
        << reg.LastErrorMsg();
    EXPECT_EQ(test_support::ReadFile(UserFile()), text);
}

// A key of many values is listed in one pass, in order, with every value's data.
TEST(RegistryStore, AllValuesOfAKeyComeInOnePass)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Many", true));
    // Fills the key through Modify on the tree itself, which is faster than 20000 separate writes
    // through TRegistry.
    registry::Modify(HiveFile::CurrentUser, [](registry::Key& root) {
        registry::Key& key = root.Create({"Software", "Many"});
        for (int i = 0; i < 20000; ++i)
            key.values.push_back({"v" + std::to_string(i),
                                  REG_DWORD,
                                  {std::uint8_t(i), std::uint8_t(i >> 8), 0, 0}});
        return true;
    });
    const std::vector<registry::Value> values = *reg.ReadRawValues();
    ASSERT_EQ(values.size(), 20000u);
    EXPECT_EQ(values[12345].name, "v12345");
    // 12345 is 0x3039, so its little-endian DWORD bytes are 0x39, 0x30, 0, 0.
    EXPECT_EQ(values[12345].data, (std::vector<std::uint8_t>{0x39, 0x30, 0, 0}));
}

// A file that repeats the names of a big key in another case keeps one value per name, at its
// first place and spelling, with the last data; a value deleted in between comes back last.
TEST(RegistryStore, RepeatedNamesOfABigKeyKeepTheirFirstPlace)
{
    // Worked trace: "Name7"=- deletes the seventh value, so "NAME7" comes back at the end, at
    // index 2999. Every other NAMEi updates Namei where it stands, which puts Name2999 at index
    // 2998 and gives every value the data 2.
    std::string text =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Big]\n";
    for (int i = 0; i < 3000; ++i)
        text += "\"Name" + std::to_string(i) + "\"=dword:1\n";
    text += "\"Name7\"=-\n";
    for (int i = 0; i < 3000; ++i)
        text += "\"NAME" + std::to_string(i) + "\"=dword:2\n";
    test_support::WriteFile(UserFile(), text);

    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Big", false));
    const auto values = reg.ReadRawValues();
    ASSERT_EQ(values->size(), 3000u);
    EXPECT_EQ((*values)[0].name, "Name0");
    EXPECT_EQ((*values)[2998].name, "Name2999");
    EXPECT_EQ((*values)[2999].name, "NAME7");
    for (const registry::Value& value : *values)
        ASSERT_EQ(value.data, (std::vector<std::uint8_t>{2, 0, 0, 0})) << value.name;
}

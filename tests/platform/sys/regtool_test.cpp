/*
 * Runs the regtool program as a child process through the shell and checks its exit code and
 * combined output. Success gives 0. A key or value that is not found, or a stored file that cannot
 * be parsed, gives 1. Bad arguments give 2 with a usage message. The first test expects seeded
 * user shell folder values to be present already in a fresh state root.
 */
#include "tests/support/test_env.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

// Holds the tool's exit code, or -1 when it could not be started or did not exit normally, plus
// everything it wrote to stdout and stderr.
struct ToolRun {
    int code;
    std::string out;
};

// Runs build/bin/regtool with the arguments (each already quoted for the shell).
ToolRun Regtool(const std::string& args)
{
    // stderr is redirected into the pipe so that usage and error messages show up in out.
    const std::string command =
        (test_support::BinaryDir() / "regtool").string() + " " + args + " 2>&1";
    ToolRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    // fread returns 0 at the end of the output, which ends the loop; each chunk is appended with
    // its actual length.
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.out.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    // A child killed by a signal has no exit status and is reported as -1.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Regtool, ShowsSeededUserShellFoldersOnAFreshStateRoot)
{
    const ToolRun run =
        Regtool("query 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                "User Shell Folders'");
    // Each seeded value must appear with its type and its %USERPROFILE% form left unexpanded.
    ASSERT_EQ(run.code, 0) << run.out;
    for (const char* line : {"    Desktop    REG_EXPAND_SZ    %USERPROFILE%/Desktop\n",
                             "    Personal    REG_EXPAND_SZ    %USERPROFILE%/Documents\n",
                             "    {374DE290-123F-4565-9164-39C4925E467B}    REG_EXPAND_SZ    "
                             "%USERPROFILE%/Downloads\n",
                             "    Programs    REG_EXPAND_SZ    "
                             "%USERPROFILE%/.local/share/applications\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
}

TEST(Regtool, AddQueryDelete)
{
    // 0x10 is parsed as hexadecimal and shown back in the same form; with no /t, the second value
    // is listed as REG_SZ.
    EXPECT_EQ(Regtool("add 'HKCU\\Software\\Tool' /v Count /t REG_DWORD /d 0x10").code, 0);
    EXPECT_EQ(Regtool("add 'HKCU\\Software\\Tool' /v Name /d 'two words'").code, 0);
    EXPECT_EQ(Regtool("add 'HKCU\\Software\\Tool\\Sub'").code, 0);
    // The lowercase query finds the keys added in mixed case; the subkey line keeps the query's
    // spelling for the path and the stored spelling for Sub.
    ToolRun run = Regtool("query 'hkcu\\software\\tool'");
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("    Count    REG_DWORD    0x10\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("    Name    REG_SZ    two words\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("HKEY_CURRENT_USER\\software\\tool\\Sub\n"), std::string::npos)
        << run.out;
    // /v count deletes the value Count despite the case, after which querying it exits 1; deleting
    // the key likewise makes the key query exit 1.
    EXPECT_EQ(Regtool("delete 'HKCU\\Software\\Tool' /v count").code, 0);
    EXPECT_EQ(Regtool("query 'HKCU\\Software\\Tool' /v Count").code, 1);
    EXPECT_EQ(Regtool("delete 'HKCU\\Software\\Tool'").code, 0);
    EXPECT_EQ(Regtool("query 'HKCU\\Software\\Tool'").code, 1);
}

TEST(Regtool, BadArgumentsGiveUsageAndCode2)
{
    // Each line is wrong in one way: no command, no key, an unknown command or root, an unknown
    // type, a non-number, a value past the 32-bit range, non-hex binary data, /v with no name, or
    // an unknown switch.
    const char* cases[] = {"",
                           "query",
                           "frobnicate HKCU\\Software",
                           "query 'HKXX\\Software'",
                           "add 'HKCU\\Software\\X' /t REG_WEIRD",
                           "add 'HKCU\\Software\\X' /v N /t REG_DWORD /d notanumber",
                           "add 'HKCU\\Software\\X' /v N /t REG_DWORD /d 4294967296",
                           "add 'HKCU\\Software\\X' /v N /t REG_BINARY /d abc",
                           "add 'HKCU\\Software\\X' /v",
                           "delete 'HKCU\\Software\\X' /bogus"};
    for (const char* args : cases) {
        const ToolRun run = Regtool(args);
        EXPECT_EQ(run.code, 2) << args << "\n" << run.out;
        EXPECT_NE(run.out.find("usage: regtool"), std::string::npos) << args;
    }
    // Nothing was created by the refused commands.
    EXPECT_EQ(Regtool("query 'HKCU\\Software\\X'").code, 1);
}

TEST(Regtool, RefusesABrokenFileAndKeepsIt)
{
    // The file is replaced with one whose fourth line holds a dword value that is not hexadecimal.
    const auto file = test_support::TestRoot() / "state/registry/HKEY_CURRENT_USER.reg";
    const std::string broken = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]"
                               "\r\n\"x\"=dword:zz\r\n";
    test_support::WriteFile(file, broken);
    const ToolRun run = Regtool("add 'HKCU\\Software\\Y' /v N /d v");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find(file.string()), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("line 4"), std::string::npos) << run.out;
    // The tool exits 1, names the file and the failing line, and leaves the file byte for byte as
    // it was instead of rewriting it.
    EXPECT_EQ(test_support::ReadFile(file), broken);
}

} // namespace

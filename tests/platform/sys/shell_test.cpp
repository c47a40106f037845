/*
 * Tests starting programs through ShellExecute and StartDetached, using a probe program that,
 * given "dump" and an output file, records its remaining arguments and working folder there. The
 * tests check that arguments, program path and folder reach the child unchanged and are never
 * interpreted by a shell. They also check that missing programs, folders and openers are named in
 * the error text. Finally, they check that the RunAs verb hands an argument vector to the pkexec
 * found on PATH. Several tests replace PATH, and the pkexec tests set PROBE_OUT so that a probe
 * named pkexec records its own arguments.
 */
#include "platform/sys/shell.h"

#include "tests/platform/sys/probe_support.h"
#include "tests/support/test_env.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Arguments a careless start would split, re-quote, rewrite or run.
const std::vector<std::string> kNastyArguments = {
    "with blank", R"(quo"te)", "/slash", "-r", "ünïcödé 名前", "", "$(touch pwned)", "a;b|c&d>e",
    "'single'",   R"(back\)",  "*",      "~"};

TEST(Shell, ArgumentsAndFolderArriveUnchanged)
{
    // The folder name holds quotes and a $( ) sequence, which a shell-built command line would
    // misparse.
    const fs::path folder = test_support::TempDir() / "work 'dir' \"x\" $(y)";
    fs::create_directories(folder);
    const fs::path out = test_support::TempDir() / "dump.txt";

    StartRequest request;
    request.file = probe::Program().string();
    request.arguments = {"dump", out.string()};
    request.arguments.insert(request.arguments.end(), kNastyArguments.begin(),
                             kNastyArguments.end());
    request.directory = folder.string();
    request.shown = false;
    // A started result carries a positive pid, and the dump must then list exactly the nasty
    // arguments after "dump" and the output path.
    const StartResult result = ShellExecute(ShellVerb::Open, request);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_GT(result.pid, 0);

    ASSERT_TRUE(probe::WaitForFile(out));
    const probe::Dump dump = probe::ReadDump(out);
    EXPECT_EQ(dump.args, kNastyArguments);
    EXPECT_EQ(fs::path(dump.cwd), folder);
    // No file named pwned appears, which a shell running the $(touch pwned) argument would have
    // created in the working folder.
    EXPECT_FALSE(fs::exists(folder / "pwned"));
}

TEST(Shell, ProgramPathWithShellCharactersIsJustAPath)
{
    const fs::path folder = test_support::TempDir() / "it's \"a\" $(touch pwned) dir";
    // Both the folder and the file name contain shell syntax, so the program has to be run by that
    // exact path.
    const fs::path program = folder / "pro be;touch pwned2";
    fs::create_directories(folder);
    fs::copy_file(probe::Program(), program);
    const fs::path out = test_support::TempDir() / "dump.txt";

    StartRequest request;
    request.file = program.string();
    request.arguments = {"dump", out.string(), "ok"};
    request.shown = false;
    ASSERT_TRUE(StartDetached(request).started);
    ASSERT_TRUE(probe::WaitForFile(out));
    // Only "ok" is recorded and neither pwned nor pwned2 exists, so no part of the path was run as
    // a command.
    EXPECT_EQ(probe::ReadDump(out).args, std::vector<std::string>{"ok"});
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned2"));
}

TEST(Shell, FailuresAreReported)
{
    StartRequest missing;
    missing.file = (test_support::TempDir() / "no-such-program").string();
    StartResult result = ShellExecute(ShellVerb::Open, missing);
    EXPECT_FALSE(result.started);
    // The error text names the missing program; below, it names the missing folder, and a failed
    // start leaves pid at 0.
    EXPECT_NE(result.error.find("no-such-program"), std::string::npos);

    StartRequest badFolder;
    badFolder.file = probe::Program().string();
    badFolder.arguments = {"wait"};
    badFolder.directory = (test_support::TempDir() / "missing folder").string();
    badFolder.shown = false;
    result = StartDetached(badFolder);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.pid, 0);
    EXPECT_NE(result.error.find("missing folder"), std::string::npos);

    // A document with no opener installed.
    const fs::path document = test_support::TempDir() / "notes.txt";
    test_support::WriteFile(document, "hello");
    const fs::path emptyBin = test_support::TempDir() / "empty-bin";
    fs::create_directories(emptyBin);
    ::setenv("PATH", emptyBin.c_str(), 1);
    // With PATH pointing at an empty folder there is no xdg-open, so opening a document fails and
    // the error names xdg-open.
    StartRequest open;
    open.file = document.string();
    result = ShellExecute(ShellVerb::Open, open);
    EXPECT_FALSE(result.started);
    EXPECT_NE(result.error.find("xdg-open"), std::string::npos);
}

TEST(Shell, RunAsWithoutPkexecFailsAndRunsNothing)
{
    const fs::path emptyBin = test_support::TempDir() / "empty-bin";
    fs::create_directories(emptyBin);
    ::setenv("PATH", emptyBin.c_str(), 1);
    const fs::path out = test_support::TempDir() / "dump.txt";

    StartRequest request;
    request.file = probe::Program().string();
    request.arguments = {"dump", out.string()};
    request.shown = false;
    // Without pkexec on PATH, the RunAs start fails and names pkexec, and the probe never runs, so
    // no dump file appears.
    const StartResult result = ShellExecute(ShellVerb::RunAs, request);
    EXPECT_FALSE(result.started);
    EXPECT_NE(result.error.find("pkexec"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));
}

TEST(Shell, RunAsGoesThroughPkexecWithAnArgumentVector)
{
    // The probe under the name "pkexec" records what it was asked to run.
    const fs::path bin = test_support::TempDir() / "bin";
    fs::create_directories(bin);
    // The probe itself is linked in as pkexec, so the command that RunAs builds is recorded
    // instead of being run with raised rights.
    fs::create_symlink(probe::Program(), bin / "pkexec");
    ::setenv("PATH", bin.c_str(), 1);
    const fs::path out = test_support::TempDir() / "pkexec.txt";
    ::setenv("PROBE_OUT", out.c_str(), 1);
    const fs::path folder = test_support::TempDir() / "run here";
    fs::create_directories(folder);

    StartRequest request;
    request.file = probe::Program().string();
    request.arguments = kNastyArguments;
    request.directory = folder.string();
    request.shown = false;
    const StartResult result = ShellExecute(ShellVerb::RunAs, request);
    ASSERT_TRUE(result.started) << result.error;
    ASSERT_TRUE(probe::WaitForFile(out));

    const std::vector<std::string> args = probe::ReadDump(out).args;
    // Expected layout: /usr/bin/env -C folder --, then environment assignments including HOME,
    // then the normalized program path and the arguments. The size check asks for the four leading
    // entries, the program and each argument.
    ASSERT_GE(args.size(), 4 + kNastyArguments.size() + 1);
    EXPECT_EQ(args[0], "/usr/bin/env");
    EXPECT_EQ(args[1], "-C");
    EXPECT_EQ(fs::path(args[2]), folder);
    EXPECT_EQ(args[3], "--");
    // The user's folders travel along; the program and its arguments come last, unchanged.
    const std::string home = std::string("HOME=") + std::getenv("HOME");
    EXPECT_NE(std::find(args.begin(), args.end(), home), args.end());
    // The last size+1 entries are taken as the program plus its arguments, counting back from the
    // end because the number of environment entries in between is not checked.
    const std::vector<std::string> tail(args.end() - static_cast<long>(kNastyArguments.size()) - 1,
                                        args.end());
    EXPECT_EQ(tail.front(), probe::Program().lexically_normal().string());
    EXPECT_EQ(std::vector<std::string>(tail.begin() + 1, tail.end()), kNastyArguments);
}

TEST(Shell, RunAsRefusesAProgramPathThatEnvWouldMisread)
{
    const fs::path bin = test_support::TempDir() / "bin";
    fs::create_directories(bin);
    fs::create_symlink(probe::Program(), bin / "pkexec");
    ::setenv("PATH", bin.c_str(), 1);
    const fs::path out = test_support::TempDir() / "pkexec.txt";
    ::setenv("PROBE_OUT", out.c_str(), 1);
    // A folder named A=B puts an equals sign in the program path, which env would take as a
    // variable assignment, so RunAs must refuse to start and pkexec must never write its dump.
    const fs::path program = test_support::TempDir() / "A=B" / "probe";
    fs::create_directories(program.parent_path());
    fs::copy_file(probe::Program(), program);

    StartRequest request;
    request.file = program.string();
    const StartResult result = ShellExecute(ShellVerb::RunAs, request);
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
} // namespace platform

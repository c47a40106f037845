/*
 * Tests UciClient, the engine finder and ChildProcess against real child programs: the built-in
 * engine found beside the test binary, and small shell scripts that act as a UCI engine. The
 * fixture routes the client's OnReady, OnBestMove and OnFailure callbacks into a counter and two
 * lists. It then pumps the application event loop with RunNested until a condition holds, with a
 * 30 s timer as the bound. Each test starts an engine, waits for the handshake, issues Go and
 * checks the moves, the failure texts and the client state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "chess/engine_client/child_process.h"
#include "chess/engine_client/engine_finder.h"
#include "chess/engine_client/uci_client.h"
#include "platform/core/application_core.h"
#include "platform/core/timer_engine.h"
#include "tests/support/test_env.h"

using namespace chess;

namespace {

// The script is written to the temp directory and given mode 0755 so it can be run as a program.
std::string MakeScript(const std::string& name, const std::string& body)
{
    const auto path = test_support::TempDir() / name;
    test_support::WriteFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path.string();
}

// Answers the handshake; what it does on "go" is up to the caller.
std::string FakeEngine(const std::string& name, const std::string& onGo)
{
    // The shell loop answers "uci" with an id and uciok, and "isready" with readyok. It runs
    // `onGo` for any line starting with "go" and ignores everything else.
    return MakeScript(name, "while read line; do\n"
                            "  case \"$line\" in\n"
                            "    uci) echo 'id name Fake'; echo uciok;;\n"
                            "    isready) echo readyok;;\n"
                            "    go*) " +
                                onGo +
                                ";;\n"
                                "  esac\n"
                                "done\n");
}

// Picks the first entry flagged BuiltIn. If none is found, it records a failure and returns a
// default EngineInfo, so the test goes on and fails at Start.
EngineInfo BuiltIn()
{
    for (const EngineInfo& e : FindEngines(test_support::BinaryDir().string(), ""))
        if (e.BuiltIn)
            return e;
    ADD_FAILURE() << "no built-in engine in " << test_support::BinaryDir();
    return {};
}

class UciClientTest : public ::testing::Test {
protected:
    UciClientTest()
    {
        // The callbacks are set in the constructor, so they are in place before any Start.
        client.OnReady = [this] { ++ready; };
        client.OnBestMove = [this](const std::string& m) { moves.push_back(m); };
        client.OnFailure = [this](const std::string& why) { failures.push_back(why); };
    }

    // Serves the event loop until `done` holds (a generous bound keeps a fault from hanging).
    void RunUntil(const std::function<bool()>& done)
    {
        bool expired = false;
        platform::TimerEngine guard;
        guard.SetInterval(30000);
        guard.SetHandler([&] { expired = true; });
        // RunNested returns as soon as the predicate holds. The timer's handler only sets
        // `expired`, which ends the loop on the next check.
        app.RunNested([&] { return expired || done(); });
        ASSERT_FALSE(expired) << "the client never got there";
    }

    void StartAndWait(const EngineInfo& engine,
                      const std::vector<std::pair<std::string, std::string>>& options = {})
    {
        std::string error;
        // Start reports only failures it can see at once. The handshake finishes later in the
        // event loop, signalled by OnReady or OnFailure.
        ASSERT_TRUE(client.Start(engine, options, error)) << error;
        RunUntil([&] { return ready > 0 || !failures.empty(); });
        // failures.front() is evaluated only when the assertion fails, that is, when the list is
        // not empty.
        ASSERT_TRUE(failures.empty()) << failures.front();
    }

    platform::TApplicationCore app;
    UciClient client;
    int ready = 0;
    std::vector<std::string> moves;
    std::vector<std::string> failures;
};

} // namespace

TEST_F(UciClientTest, PlaysWithTheBuiltInEngine)
{
    StartAndWait(BuiltIn(), {{"Skill", "3"}, {"Hash", "1"}});
    EXPECT_EQ(client.Name(), "Chess engine");
    EXPECT_EQ(client.CurrentState(), UciClient::State::Ready);

    client.Go("startpos moves e2e4", "depth 2", 1000);
    // The state becomes Thinking as soon as Go is called, before any answer.
    EXPECT_EQ(client.CurrentState(), UciClient::State::Thinking);
    RunUntil([&] { return !moves.empty(); });
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].size(), 4u);
    // After e2e4 it is Black's turn, so the from-square lies on rank 7 or 8, as in "e7e5".
    EXPECT_TRUE(moves[0][1] == '7' || moves[0][1] == '8') << moves[0]; // a black move

    // A cancelled search's answer is dropped; the request made meanwhile is served after it.
    client.Go("startpos", "infinite", 0);
    client.Cancel();
    client.NewGame();
    client.Go("fen 7k/8/8/8/8/8/8/K5R1 w - - 0 1 moves a1b1", "depth 1", 1000);
    // Exactly two moves in total means the cancelled infinite search produced none. The black
    // king, alone on h8, must answer, so the move starts with 'h'.
    RunUntil([&] { return moves.size() >= 2; });
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1][0], 'h') << moves[1]; // the black king moves
    EXPECT_TRUE(failures.empty());

    client.Close();
    EXPECT_EQ(client.CurrentState(), UciClient::State::Idle);
}

TEST_F(UciClientTest, ReportsAnEngineThatEndsAndCanStartAgain)
{
    // The fake engine exits with status 3 on "go", so the client gets no move. It must report one
    // failure and fall back to Idle.
    StartAndWait({"fake", "Fake", FakeEngine("crashing", "exit 3"), {}, false});
    EXPECT_EQ(client.Name(), "Fake");
    client.Go("startpos", "movetime 100", 100);
    RunUntil([&] { return !failures.empty(); });
    EXPECT_EQ(failures, std::vector<std::string>{"The engine ended unexpectedly."});
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(client.CurrentState(), UciClient::State::Idle);

    // The game can go on with another engine.
    failures.clear();
    // The same client object is started again after the failure.
    StartAndWait(BuiltIn());
    client.Go("startpos", "depth 1", 1000);
    RunUntil([&] { return !moves.empty(); });
    EXPECT_TRUE(failures.empty());
}

TEST_F(UciClientTest, ReportsAnEngineThatStopsAnswering)
{
    struct Case {
        const char* script;
        const char* why;
        bool handshake;
    } const cases[] = {
        {"while read line; do :; done\n", "The engine did not start.", false},
        {nullptr, "The engine stopped answering.", true},
    };
    for (const Case& c : cases) {
        failures.clear();
        // Short timeouts make both failures appear within a fraction of a second.
        client.AnswerTimeoutMs = 100;
        client.GraceMs = 100;
        const std::string program =
            c.script ? MakeScript("silent", c.script) : FakeEngine("thinking", ":");
        std::string error;
        ASSERT_TRUE(client.Start({"fake", "Fake", program, {}, false}, {}, error)) << error;
        // Only the second case waits for the handshake and starts a search. The first fails
        // already during the handshake.
        if (c.handshake) {
            RunUntil([&] { return ready > 0 || !failures.empty(); });
            client.Go("startpos", "movetime 50", 50);
        }
        RunUntil([&] { return !failures.empty(); });
        EXPECT_EQ(failures, std::vector<std::string>{c.why});
        EXPECT_EQ(client.CurrentState(), UciClient::State::Idle);
    }
}

TEST_F(UciClientTest, AProgramThatCannotStartIsRefusedWithItsName)
{
    std::string error;
    // A program that cannot be started is refused by Start itself, and the error text contains its
    // path.
    EXPECT_FALSE(client.Start({"x", "X", "/nonexistent/engine", {}, false}, {}, error));
    EXPECT_NE(error.find("/nonexistent/engine"), std::string::npos) << error;
    EXPECT_EQ(client.CurrentState(), UciClient::State::Idle);
}

TEST(EngineFinderTest, FindsTheBuiltInEngineAndInstalledOnes)
{
    const auto root = test_support::TempDir();
    std::filesystem::create_directories(root / "program");
    std::filesystem::create_directories(root / "bin");
    auto makeExecutable = [](const std::filesystem::path& path, bool executable) {
        test_support::WriteFile(path, "#!/bin/sh\n");
        ::chmod(path.c_str(), executable ? 0755 : 0644);
    };
    makeExecutable(root / "program" / BuiltInEngineFile, true);
    makeExecutable(root / "bin" / "stockfish", true);
    makeExecutable(root / "bin" / "gnuchess", true);

    // The search path begins with a relative entry and an empty one. With exactly three results,
    // neither of them adds an engine.
    const std::string searchPath = "relative/bin::" + (root / "bin").string();
    const auto engines = FindEngines((root / "program").string(), searchPath);
    ASSERT_EQ(engines.size(), 3u);
    EXPECT_TRUE(engines[0].BuiltIn);
    EXPECT_EQ(engines[0].Program, (root / "program" / BuiltInEngineFile).string());
    EXPECT_EQ(engines[1].Id, "stockfish");
    EXPECT_EQ(engines[1].Program, (root / "bin" / "stockfish").string());
    EXPECT_EQ(engines[2].Id, "gnuchess");
    // The second installed engine is launched with the argument "-u".
    EXPECT_EQ(engines[2].Args, std::vector<std::string>{"-u"});

    // A built-in engine file that cannot run is not offered.
    makeExecutable(root / "program" / BuiltInEngineFile, false);
    const auto without = FindEngines((root / "program").string(), searchPath);
    ASSERT_FALSE(without.empty());
    EXPECT_FALSE(without[0].BuiltIn);
}

TEST(ChildProcessTest, WritesNeverBlockOnAProgramThatDoesNotRead)
{
    ChildProcess child;
    std::string error;
    // sleep never reads its input, so everything written stays buffered.
    ASSERT_TRUE(child.Start("/bin/sleep", {"30"}, error)) << error;
    // The socket fills up; from then on lines are refused instead of waiting for the reader.
    const std::string line(1000, 'x');
    int written = 0;
    // The cap of 100000 lines of 1000 bytes keeps the loop finite. The test requires that
    // WriteLine starts returning false before that cap, and after at least one success.
    while (written < 100000 && child.WriteLine(line))
        ++written;
    EXPECT_LT(written, 100000);
    EXPECT_GT(written, 0);
    // After Kill the child is no longer running, and Reap must succeed.
    child.Kill();
    EXPECT_FALSE(child.Running());
    EXPECT_TRUE(child.Reap());
}

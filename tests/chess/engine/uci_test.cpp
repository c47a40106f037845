/*
 * Tests the UCI engine by feeding text commands to UciEngine::Handle and capturing every line it
 * writes, through its output callback, into a mutex-guarded list. Replies to a command that
 * answers at once are read as the slice of the list added while Handle ran. Search output can
 * still arrive after Handle has returned, so it is awaited through the condition variable,
 * scanning from an index recorded before the command. The tests cover the handshake, malformed
 * input, each search limit, mate and stalemate scores, infinite search with stop, long move lists,
 * perft and the strength levels. Most checks confirm that the bestmove is legal in the FEN the
 * engine reports for "d".
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "chess/engine/search.h"
#include "chess/engine/uci.h"

using namespace chess::engine;

namespace {

// rfind starting at position 0 can only match at index 0, so this is a prefix test.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Members are declared before engine_, so the callback's list, mutex and condition variable are
// built before the engine and destroyed after it.
class UciEngineTest : public ::testing::Test {
protected:
    // Replies of one synchronous command (everything the engine wrote while handling it).
    std::vector<std::string> Send(const std::string& line)
    {
        // The list size before the command marks where its replies begin. Lines that a running
        // search adds before the lock below is taken land in the slice as well.
        const std::size_t before = Count();
        // Handle returns false only for "quit" (see the infinite-search test), so Send must not be
        // used for that command.
        EXPECT_TRUE(engine_.Handle(line)) << line;
        std::lock_guard lock(mutex_);
        // The slice is copied under the lock because the engine's callback may be appending at the
        // same time.
        return {lines_.begin() + static_cast<std::ptrdiff_t>(before), lines_.end()};
    }

    // The first line from index `from` on that starts with prefix; waits for it (the bound only
    // keeps a broken engine from hanging the test).
    std::string WaitFor(const std::string& prefix, std::size_t from = 0)
    {
        std::unique_lock lock(mutex_);
        std::string found;
        // The predicate is re-checked on each notify from the callback and scans from `from` on.
        // After 30 s it gives up and leaves `found` empty, which callers treat as a failure.
        signal_.wait_for(lock, std::chrono::seconds(30), [&] {
            for (std::size_t i = from; i < lines_.size(); ++i)
                if (StartsWith(lines_[i], prefix)) {
                    found = lines_[i];
                    return true;
                }
            return false;
        });
        return found;
    }

    // Unlike WaitFor, this does not wait; it checks only the lines written so far.
    bool Has(const std::string& prefix, std::size_t from)
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = from; i < lines_.size(); ++i)
            if (StartsWith(lines_[i], prefix))
                return true;
        return false;
    }

    std::size_t Count()
    {
        std::lock_guard lock(mutex_);
        return lines_.size();
    }

    std::vector<std::string> Lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    // The move of the next "bestmove" line from index `from` on.
    std::string BestMove(std::size_t from = 0)
    {
        const std::string line = WaitFor("bestmove ", from);
        EXPECT_FALSE(line.empty()) << "no bestmove";
        // "bestmove " is 9 characters, so "bestmove e7e5" yields "e7e5". A line too short to hold
        // a move yields "".
        return line.size() > 9 ? line.substr(9) : "";
    }

    std::string CurrentFen()
    {
        // "d" must answer with exactly one line, "info string fen <FEN>". The prefix is cut off to
        // leave the bare FEN.
        const auto reply = Send("d");
        EXPECT_EQ(reply.size(), 1u);
        return reply.empty() ? "" : reply[0].substr(std::string("info string fen ").size());
    }

    static bool IsLegalIn(const std::string& fen, const std::string& move)
    {
        Position pos;
        std::string error;
        // A fresh Position is used so the engine's state plays no part. The result is false for a
        // FEN that does not parse and for a move that ParseUciMove maps to NoMove.
        return pos.SetFen(fen, error) && pos.ParseUciMove(move) != NoMove;
    }

    std::mutex mutex_;
    std::condition_variable signal_;
    std::vector<std::string> lines_;
    // The line is appended under the lock, but notify_all runs after the lock is released, so a
    // woken WaitFor can take the mutex at once.
    UciEngine engine_{[this](const std::string& line) {
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        }
        signal_.notify_all();
    }};
};

} // namespace

TEST_F(UciEngineTest, HandshakeNamesTheEngineAndItsOptions)
{
    const auto reply = Send("uci");
    ASSERT_GE(reply.size(), 3u);
    EXPECT_EQ(reply.front(), "id name Chess engine");
    EXPECT_EQ(reply.back(), "uciok");
    // Option lines may come in any order between the id line and uciok, so they are looked up in a
    // set.
    const std::set<std::string> lines(reply.begin(), reply.end());
    for (const char* option : {"option name Hash type spin default 16 min 1 max 1024",
                               "option name Threads type spin default 1 min 1 max 1",
                               "option name Skill type spin default 10 min 1 max 10",
                               "option name UCI_LimitStrength type check default false",
                               "option name UCI_Elo type spin default 1500 min 800 max 2400",
                               "option name Move Overhead type spin default 30 min 0 max 5000"})
        EXPECT_TRUE(lines.count(option)) << option;
    // The lowercase "uci_elo" and "move overhead" below show that option names match regardless of
    // case. A line of blanks is also accepted silently.
    EXPECT_EQ(Send("isready"), std::vector<std::string>{"readyok"});
    // Options a GUI may set, and a new game, are taken without a word.
    for (const char* line : {"setoption name Hash value 1", "setoption name Threads value 1",
                             "setoption name Skill value 4", "setoption name uci_elo value 1200",
                             "setoption name UCI_LimitStrength value true", "ucinewgame",
                             "setoption name Clear Hash", "setoption name Move Overhead value 0",
                             "setoption name move overhead value 5000", "debug on", "  "})
        EXPECT_TRUE(Send(line).empty()) << line;
}

TEST_F(UciEngineTest, MalformedInputGetsOneErrorLineAndChangesNothing)
{
    // Playing a move first makes any command that wrongly resets the board show up as a changed
    // FEN.
    Send("position startpos moves e2e4");
    const std::string fen = CurrentFen();
    const std::string longLine(10000, 'x');
    const std::string bad[] = {
        "position",
        "position fen",
        "position fen 8/8/8 w",
        "position fen k6R/8/8/8/8/8/8/K7 w - - 0 1",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e7e5",
        "position startpos moves e2e5",
        "position startpos moves e2e4 e2e4",
        "position startpos moves e2e4xx",
        "position startpos e2e4",
        "position somewhere",
        "flibble",
        "\x01\x02\xff",
        longLine,
        "setoption",
        "setoption name Hash value lots",
        "setoption name Skill value 0",
        "setoption name Skill value 11",
        "setoption name UCI_Elo value 99999",
        "setoption name Threads value 2",
        "setoption name NoSuchOption value 1",
        "setoption name UCI_LimitStrength value maybe",
        "setoption name Move Overhead value -1",
        "setoption name Move Overhead value 5001",
        "setoption name Move Overhead value 30ms",
        "setoption name Move Overhead",
        "go perft 0",
        "go perft 99",
        "go perft many",
    };
    // Each bad line must give exactly one error line, shorter than 200 characters, so the
    // 10000-character input cannot be echoed whole. The position must also stay the same after
    // each one.
    for (const std::string& line : bad) {
        const auto reply = Send(line);
        ASSERT_EQ(reply.size(), 1u) << line;
        EXPECT_TRUE(StartsWith(reply[0], "info string error: ")) << reply[0];
        EXPECT_LT(reply[0].size(), 200u);
        EXPECT_EQ(CurrentFen(), fen) << line;
    }
    // Still playing afterwards.
    const std::size_t from = Count();
    // A search after all the errors shows that none of them left the engine unable to play.
    Send("go depth 2");
    EXPECT_TRUE(IsLegalIn(fen, BestMove(from)));
}

TEST_F(UciEngineTest, EachSearchLimitEndsWithALegalBestMove)
{
    Send("position startpos moves e2e4 e7e5 g1f3");
    const std::string fen = CurrentFen();
    const char* commands[] = {
        "go depth 3",
        "go nodes 3000",
        "go movetime 30",
        "go wtime 200 btime 200 winc 0 binc 0",
        "go wtime 5000 btime 1000 movestogo 5",
        "go wtime 0 btime -100", // a flag already fallen still gets a move
        "go mate 1 depth 2",
        "go depth 2 searchmoves e7e5 ponder", // accepted; the engine neither restricts nor ponders
        "go depth two depth 2",               // the bad value is reported and the rest obeyed
    };
    for (const char* command : commands) {
        // Only lines written after this index belong to this search.
        const std::size_t from = Count();
        Send(command);
        EXPECT_TRUE(IsLegalIn(fen, BestMove(from))) << command;
        // For the node limit, every line carrying " nodes " must report at most 3000. Adding 7
        // skips " nodes ", and stoull reads the digits up to the next space.
        if (std::string(command) == "go nodes 3000") {
            for (std::size_t i = from; i < Count(); ++i) {
                const std::string line = Lines()[i];
                const auto at = line.find(" nodes ");
                if (at != std::string::npos) {
                    EXPECT_LE(std::stoull(line.substr(at + 7)), 3000u) << line;
                }
            }
        }
    }
}

TEST_F(UciEngineTest, FindsMatesAndAnswersPositionsWithoutMoves)
{
    struct Case {
        const char* fen;
        // An empty best move means any legal move is accepted. "0000" is the answer when the side
        // to move has no legal move.
        const char* best; // empty: any move
        const char* score;
    } const cases[] = {
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7", "mate 1"},
        {"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", "a1a6", "mate 2"}, // the rook must be given up
        {"2k5/8/1K6/8/8/8/8/7R w - - 0 1", "", "mate 2"},
        {"k7/2K5/8/8/8/8/8/1R6 b - - 0 1", "a8a7", "mate -1"}, // the only move walks into mate
        {"r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4", "0000", "mate 0"},
        {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", "0000", "cp 0"}, // stalemate
    };
    for (const Case& c : cases) {
        Send(std::string("position fen ") + c.fen);
        const std::size_t from = Count();
        Send("go depth 6");
        const std::string best = BestMove(from);
        // *c.best is the first character, so this tests whether the expected move is non-empty.
        if (*c.best)
            EXPECT_EQ(best, c.best) << c.fen;
        else
            EXPECT_TRUE(IsLegalIn(c.fen, best)) << c.fen;
        // The last "info depth" line carries the final score of the deepest iteration.
        std::string lastInfo;
        for (std::size_t i = from; i < Count(); ++i)
            if (StartsWith(Lines()[i], "info depth"))
                lastInfo = Lines()[i];
        // Padding with a space lets " score mate 1 " match at the end of the line, while "mate 1"
        // still cannot match inside "mate 12".
        EXPECT_NE((lastInfo + " ").find(std::string(" score ") + c.score + " "), std::string::npos)
            << c.fen << ": " << lastInfo;
    }
}

TEST_F(UciEngineTest, InfiniteSearchAnswersOnlyAfterStop)
{
    // With no move to search the search is over at once, and still waits for "stop".
    Send("position fen k7/8/1Q6/8/8/8/8/7K b - - 0 1");
    std::size_t from = Count();
    Send("go infinite");
    // "info depth 0" shows the search has already ended, since the stalemated side has no move.
    // Yet "isready" is answered and no bestmove appears until "stop".
    EXPECT_FALSE(WaitFor("info depth 0", from).empty());
    EXPECT_EQ(Send("isready"), std::vector<std::string>{"readyok"});
    EXPECT_FALSE(Has("bestmove", from)) << "answered before stop";
    Send("stop");
    EXPECT_EQ(BestMove(from), "0000");

    // A real search is cut short by "stop" and answers with a legal move.
    Send("position startpos");
    from = Count();
    Send("go infinite");
    // Waiting for depth 3 makes sure "stop" interrupts a search that is under way.
    EXPECT_FALSE(WaitFor("info depth 3", from).empty());
    Send("stop");
    EXPECT_TRUE(
        IsLegalIn("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", BestMove(from)));

    // "quit" during a search ends it too.
    Send("go infinite");
    // Handle is called directly because Send expects true, and "quit" returns false.
    EXPECT_FALSE(engine_.Handle("quit"));
}

TEST_F(UciEngineTest, TakesAGameOfTwoHundredMoves)
{
    // A reproducible random game that lasts 200 plies.
    std::string moves;
    Position pos;
    // Seeds are tried from 1 upward until one produces 200 plies without running out of moves.
    // Seeding mt19937_64 fixes the game, so every run plays the same one.
    for (std::uint64_t seed = 1; moves.empty(); ++seed) {
        std::mt19937_64 rng(seed);
        Position p;
        std::string text;
        int ply = 0;
        for (; ply < 200; ++ply) {
            MoveList list;
            p.GenerateLegal(list);
            // Mate or stalemate ends the attempt early, leaving ply below 200, so the seed is
            // dropped.
            if (list.Count == 0)
                break;
            const Move m = list.Moves[rng() % static_cast<std::uint64_t>(list.Count)];
            text += ' ' + Position::MoveToUci(m);
            p = p.After(m);
        }
        if (ply == 200) {
            moves = text;
            pos = p;
        }
    }
    // A move list of 200 plies must be taken silently and reach the same FEN as the local replay.
    EXPECT_TRUE(Send("position startpos moves" + moves).empty());
    EXPECT_EQ(CurrentFen(), pos.Fen());
    const std::size_t from = Count();
    Send("go depth 3");
    EXPECT_TRUE(IsLegalIn(pos.Fen(), BestMove(from)));
}

TEST_F(UciEngineTest, PerftCountsTheMoveTree)
{
    Send("position startpos");
    const auto reply = Send("go perft 3");
    // From the start position, perft 3 lists 20 lines of the form "move: count", then a blank line
    // and the total.
    ASSERT_EQ(reply.size(), 22u); // twenty moves, a blank line, the total
    EXPECT_EQ(reply.back(), "Nodes searched: 8902");
    EXPECT_NE(std::find(reply.begin(), reply.end(), "e2e4: 600"), reply.end());
}

TEST_F(UciEngineTest, WeakLevelsSearchShallowAndVaryTheirMoves)
{
    // Runs the setup commands, searches to depth 6 and returns the depth of the last "info depth "
    // line. substr(11) skips that 11-character prefix.
    auto deepestIteration = [&](const std::vector<std::string>& setup) {
        for (const std::string& line : setup)
            Send(line);
        Send("position startpos moves d2d4 d7d5");
        const std::size_t from = Count();
        Send("go depth 6");
        BestMove(from);
        int deepest = 0;
        for (std::size_t i = from; i < Count(); ++i)
            if (StartsWith(Lines()[i], "info depth "))
                deepest = std::stoi(Lines()[i].substr(11));
        return deepest;
    };
    EXPECT_EQ(deepestIteration({"setoption name Skill value 1"}), 1);
    EXPECT_EQ(deepestIteration({"setoption name Skill value 10"}), 6);
    EXPECT_EQ(deepestIteration({"setoption name UCI_LimitStrength value true",
                                "setoption name UCI_Elo value 800"}),
              1);
    // UCI_LimitStrength is still true from the previous call, because options persist on the
    // fixture's engine. Elo 2400 therefore reaches the full depth 6.
    EXPECT_EQ(deepestIteration({"setoption name UCI_Elo value 2400"}), 6);

    // The lowest level still takes a queen left hanging most of the time, and does not always
    // play the same move in a quiet position.
    Send("setoption name UCI_LimitStrength value false");
    Send("setoption name Skill value 1");
    int takes = 0;
    std::set<std::string> openings;
    // SetRandomSeed makes each of the 20 runs reproducible while letting them differ from one
    // another.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        engine_.SetRandomSeed(seed);
        // Black's queen on h4 stands attacked by the knight on f3, so f3h4 wins it.
        Send("position fen rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
        std::size_t from = Count();
        Send("go depth 5");
        takes += BestMove(from) == "f3h4";
        Send("position startpos");
        from = Count();
        Send("go depth 5");
        openings.insert(BestMove(from));
    }
    // The thresholds allow up to 6 missed captures out of 20 and require at least 3 different
    // first moves.
    EXPECT_GE(takes, 14);
    EXPECT_GE(openings.size(), 3u);
}

TEST(EngineSkillTest, EloMapsOntoLevelsInOrder)
{
    // Values below MinElo, down to 0, clamp to level 1.
    EXPECT_EQ(SkillForElo(MinElo), 1);
    EXPECT_EQ(SkillForElo(0), 1);
    EXPECT_EQ(SkillForElo(MaxElo), MaxSkill);
    int last = 1;
    // Stepping through the range by 50 checks that the level never falls as Elo rises.
    for (int elo = MinElo; elo <= MaxElo; elo += 50) {
        EXPECT_GE(SkillForElo(elo), last) << elo;
        last = SkillForElo(elo);
    }
    // Only MaxElo itself reaches MaxSkill.
    EXPECT_LT(SkillForElo(MaxElo - 1), MaxSkill);
}

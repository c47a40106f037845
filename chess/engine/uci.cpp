/*
 * Reads UCI commands one line at a time: Handle splits a line into words and dispatches,
 * SetPosition and SetOption keep the game and option state, and Go turns the limits into a search
 * on its own thread with copies of the position and keys. Commands that change state first call
 * StopSearch, so the command thread and a search thread never use searcher_ at once. stop_ is set
 * under stopMutex_ and signalled through stopSignal_, which also wakes an infinite search waiting
 * to answer. All output goes through Write, whose mutex keeps lines from both threads whole.
 */
#include "chess/engine/uci.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "chess/engine/words.h"

namespace chess::engine {

namespace {

// Echoed input is cut short and kept printable, so one bad line gives one short reply line.
std::string Quote(std::string_view text)
{
    std::string out = "'";
    // A 50-character word prints as its first 40 characters and "...", with control bytes shown as
    // '?'.
    for (char ch : text.substr(0, 40))
        out += std::isprint(static_cast<unsigned char>(ch)) ? ch : '?';
    if (text.size() > 40)
        out += "...";
    return out + "'";
}

// The whole token must be a base-10 integer: "12x", an empty token, a leading '+' or a value
// beyond int64 all fail.
bool ParseInt(std::string_view text, std::int64_t& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& ch : out)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// Rebuilds words [from, to) with single spaces, clamped to the token count, for FEN text and for
// option names and values of several words.
std::string Join(const std::vector<std::string_view>& tokens, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to && i < tokens.size(); ++i) {
        if (!out.empty())
            out += ' ';
        out += tokens[i];
    }
    return out;
}

} // namespace

UciEngine::UciEngine(Writer write) : write_(std::move(write))
{
    // Seeded from the system, so weakened play differs from run to run.
    searcher_.SetRandomSeed(std::random_device{}());
}

UciEngine::~UciEngine() { StopSearch(); }

void UciEngine::Write(const std::string& line)
{
    // The search thread writes info and bestmove lines while the command thread answers commands,
    // so the lock keeps each line whole.
    std::lock_guard lock(writeMutex_);
    write_(line);
}

void UciEngine::Error(const std::string& what) { Write("info string error: " + what); }

// stop_ is set under stopMutex_ so a search waiting on stopSignal_ cannot check it and then miss
// the wake-up; join returns once the thread has written bestmove. Does nothing when no search is
// running.
void UciEngine::StopSearch()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(stopMutex_);
        stop_ = true;
    }
    stopSignal_.notify_all();
    thread_.join();
}

void UciEngine::Finish()
{
    if (!thread_.joinable())
        return;
    // An infinite search would wait for stop forever, so it is stopped; any other search finishes
    // on its own limits.
    if (infinite_)
        StopSearch();
    else
        thread_.join();
}

// Returns false only for quit, telling the caller to end; blank lines are ignored.
bool UciEngine::Handle(std::string_view line)
{
    const auto tokens = SplitWords(line);
    if (tokens.empty())
        return true;
    const std::string_view command = tokens[0];
    if (command == "uci") {
        Write(std::string("id name ") + EngineName);
        Write("id author the Chess developers");
        // The Hash range here matches the check in SetOption.
        Write("option name Hash type spin default 16 min 1 max 1024");
        Write("option name Threads type spin default 1 min 1 max 1");
        Write("option name Skill type spin default 10 min 1 max 10");
        Write("option name UCI_LimitStrength type check default false");
        Write("option name UCI_Elo type spin default 1500 min " + std::to_string(MinElo) + " max " +
              std::to_string(MaxElo));
        Write("option name Clear Hash type button");
        Write("option name Move Overhead type spin default " +
              std::to_string(DefaultMoveOverheadMs) + " min 0 max " +
              std::to_string(MaxMoveOverheadMs));
        Write("uciok");
    } else if (command == "isready") {
        Write("readyok");
    } else if (command == "ucinewgame") {
        // Every command that changes state stops and joins a running search first.
        StopSearch();
        searcher_.NewGame();
        position_ = Position();
        earlierKeys_.clear();
    } else if (command == "position") {
        StopSearch();
        SetPosition(tokens);
    } else if (command == "go") {
        StopSearch();
        Go(tokens);
    } else if (command == "stop") {
        {
            // Only raises the flag and returns; the search thread then writes bestmove itself, and
            // the next state-changing command joins it.
            std::lock_guard lock(stopMutex_);
            stop_ = true;
        }
        stopSignal_.notify_all();
    } else if (command == "setoption") {
        StopSearch();
        SetOption(tokens);
    } else if (command == "quit") {
        StopSearch();
        return false;
    } else if (command == "d") {
        Write("info string fen " + position_.Fen());
    } else if (command == "ponderhit" || command == "debug" || command == "register") {
        // Accepted and ignored: the engine does not ponder.
    } else {
        Error("unknown command " + Quote(command));
    }
    return true;
}

// Parses into a local position and commits position_ and earlierKeys_ only when every part is
// valid, so any error leaves both as they were. Each move adds the key of the position before it:
// "startpos moves e2e4 e7e5" stores two keys and leaves the position after e7e5, the shape Search
// expects.
void UciEngine::SetPosition(const std::vector<std::string_view>& tokens)
{
    Position pos;
    std::size_t i = 1;
    if (i < tokens.size() && tokens[i] == "startpos") {
        ++i;
    } else if (i < tokens.size() && tokens[i] == "fen") {
        const std::size_t start = ++i;
        // The FEN text runs up to "moves" or the end of the line.
        while (i < tokens.size() && tokens[i] != "moves")
            ++i;
        std::string why;
        if (!pos.SetFen(Join(tokens, start, i), why)) {
            Error("bad FEN (" + why + "); position unchanged");
            return;
        }
    } else {
        Error("position needs startpos or fen; position unchanged");
        return;
    }
    std::vector<std::uint64_t> keys;
    if (i < tokens.size()) {
        if (tokens[i] != "moves") {
            Error("expected 'moves' instead of " + Quote(tokens[i]) + "; position unchanged");
            return;
        }
        for (++i; i < tokens.size(); ++i) {
            const Move m = pos.ParseUciMove(tokens[i]);
            if (m == NoMove) {
                Error("illegal move " + Quote(tokens[i]) + "; position unchanged");
                return;
            }
            keys.push_back(pos.Key());
            pos = pos.After(m);
        }
    }
    position_ = pos;
    earlierKeys_ = std::move(keys);
}

// Unknown words and bad numbers are reported and skipped without ending the parse; after a key
// with a bad number, the next word is skipped too unless it is itself a keyword. A searchmoves
// list is read past and not applied.
void UciEngine::Go(const std::vector<std::string_view>& tokens)
{
    SearchLimits limits;
    limits.Start = std::chrono::steady_clock::now();
    limits.MoveOverhead = moveOverheadMs_;
    // Besides naming the parameters, the list marks where a searchmoves list ends and whether the
    // word after a key is its value.
    static constexpr std::string_view Keywords[] = {
        "wtime", "btime",    "winc",  "binc",     "movestogo", "depth",      "nodes",
        "mate",  "movetime", "perft", "infinite", "ponder",    "searchmoves"};
    auto isKeyword = [](std::string_view t) {
        return std::find(std::begin(Keywords), std::end(Keywords), t) != std::end(Keywords);
    };
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const std::string_view key = tokens[i];
        if (key == "infinite") {
            limits.Infinite = true;
            continue;
        }
        if (key == "ponder")
            continue;
        if (key == "searchmoves") {
            while (i + 1 < tokens.size() && !isKeyword(tokens[i + 1]))
                ++i;
            continue;
        }
        if (!isKeyword(key)) {
            Error("unknown go parameter " + Quote(key));
            continue;
        }
        std::int64_t value = 0;
        if (i + 1 >= tokens.size() || !ParseInt(tokens[i + 1], value)) {
            Error(std::string(key) + " needs a number");
            if (key == "perft")
                return; // a count was asked for, not a search
            if (i + 1 < tokens.size() && !isKeyword(tokens[i + 1]))
                ++i;
            continue;
        }
        ++i;
        // Perft runs at once on this thread and starts no search.
        if (key == "perft") {
            if (value < 1 || value > 10) {
                Error("perft depth must be 1 to 10");
                return;
            }
            RunPerft(static_cast<int>(value));
            return;
        }
        value = std::max<std::int64_t>(value, 0); // a late GUI may send negative clock times
        // Integer fields are capped at 1000 before narrowing; depth 0 becomes 1, and mate N
        // becomes depth 2N + 1, so mate 3 searches 7 plies.
        const int small = static_cast<int>(std::min<std::int64_t>(value, 1000));
        if (key == "wtime")
            limits.Time[White] = value;
        else if (key == "btime")
            limits.Time[Black] = value;
        else if (key == "winc")
            limits.Increment[White] = value;
        else if (key == "binc")
            limits.Increment[Black] = value;
        else if (key == "movestogo")
            limits.MovesToGo = small;
        else if (key == "depth")
            limits.Depth = std::max(small, 1);
        else if (key == "mate")
            limits.Depth = std::max(2 * small + 1, 1);
        else if (key == "nodes")
            limits.Nodes = static_cast<std::uint64_t>(std::max<std::int64_t>(value, 1));
        else if (key == "movetime")
            limits.MoveTime = std::max<std::int64_t>(value, 1);
    }

    // Strength options take effect at each go, with UCI_LimitStrength choosing the Elo mapping
    // over Skill.
    searcher_.SetSkill(limitStrength_ ? SkillForElo(elo_) : skill_);
    stop_ = false;
    infinite_ = limits.Infinite;
    // The thread gets its own copies of limits, position and keys; stop_ is lowered before it
    // starts so an earlier stop cannot end it.
    thread_ = std::thread([this, limits, pos = position_, keys = earlierKeys_] {
        const Move best = searcher_.Search(pos, keys, limits, stop_,
                                           [this](const std::string& line) { Write(line); });
        if (limits.Infinite) {
            // An endless search answers only after "stop", even when it has nothing left to do.
            std::unique_lock lock(stopMutex_);
            stopSignal_.wait(lock, [this] { return stop_.load(); });
        }
        Write("bestmove " + Position::MoveToUci(best));
    });
}

// Writes, for each legal move, the Perft count of the position after it at depth - 1, then a blank
// line and the sum.
void UciEngine::RunPerft(int depth)
{
    MoveList list;
    position_.GenerateLegal(list);
    std::uint64_t total = 0;
    for (Move m : list) {
        const std::uint64_t nodes = Perft(position_.After(m), depth - 1);
        total += nodes;
        Write(Position::MoveToUci(m) + ": " + std::to_string(nodes));
    }
    Write("");
    Write("Nodes searched: " + std::to_string(total));
}

// The name is every word between "name" and "value", lower-cased, so "Move Overhead" matches in
// any case, while the value keeps its case. A number outside its range leaves the option
// unchanged.
void UciEngine::SetOption(const std::vector<std::string_view>& tokens)
{
    if (tokens.size() < 3 || tokens[1] != "name") {
        Error("setoption needs 'name <option>'");
        return;
    }
    std::size_t valueAt = 2;
    while (valueAt < tokens.size() && tokens[valueAt] != "value")
        ++valueAt;
    const std::string name = Lower(Join(tokens, 2, valueAt));
    const std::string value = Join(tokens, valueAt + 1, tokens.size());
    auto number = [&](std::int64_t low, std::int64_t high, std::int64_t& out) {
        if (!ParseInt(value, out) || out < low || out > high) {
            Error("option " + Quote(name) + " needs a number from " + std::to_string(low) + " to " +
                  std::to_string(high));
            return false;
        }
        return true;
    };
    std::int64_t n = 0;
    if (name == "hash") {
        if (number(1, 1024, n))
            searcher_.SetHashMegabytes(static_cast<int>(n));
    } else if (name == "threads") {
        // Only 1 is accepted; the value is checked and nothing changes.
        number(1, 1, n);
    } else if (name == "skill") {
        // Skill and Elo are only stored here and reach the searcher at the next go.
        if (number(1, MaxSkill, n))
            skill_ = static_cast<int>(n);
    } else if (name == "uci_limitstrength") {
        const std::string v = Lower(value);
        if (v == "true" || v == "false")
            limitStrength_ = v == "true";
        else
            Error("option 'uci_limitstrength' needs true or false");
    } else if (name == "uci_elo") {
        if (number(MinElo, MaxElo, n))
            elo_ = static_cast<int>(n);
    } else if (name == "move overhead") {
        if (number(0, MaxMoveOverheadMs, n))
            moveOverheadMs_ = n;
    } else if (name == "clear hash") {
        // Goes through NewGame, so killers and history are cleared as well.
        searcher_.NewGame();
    } else if (name == "ponder" || name == "uci_analysemode" || name == "uci_chess960") {
        // Known to GUIs; nothing to change here.
    } else {
        Error("unknown option " + Quote(name));
    }
}

} // namespace chess::engine

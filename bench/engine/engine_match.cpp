// engine_match: plays two UCI engines against each other from balanced openings, each opening
// once with each colour, and adjudicates every game with the game's rules engine.
//
//   engine_match [--games N] [--tc SECONDS+INCREMENT] [--margin MS] [--max-plies N] [--seed N]
//                -e PROGRAM [-o Name=Value]... -e PROGRAM [-o Name=Value]...
//
// --margin is how far past its clock a move may come (default 100 ms: a loaded machine delays
// the answers). PROGRAM "random" is a built-in random mover; a program without '/' is looked up in
// PATH and /usr/games; "chess-engine" is the one beside this program. Games end by checkmate,
// stalemate, the fifty-move rule, threefold repetition, bare material, a fallen flag, an illegal
// or missing move, or as a draw after --max-plies. Prints one line per game and the score of
// the first engine with an Elo difference estimate.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/engine/uci_process.h"
#include "chess/rules/fen.h"
#include "chess/rules/move_rules.h"

using namespace chess;

namespace {

// Balanced, well-known starts of four plies.
constexpr const char* Openings[] = {
    "e2e4 e7e5 g1f3 b8c6", "e2e4 c7c5 g1f3 d7d6", "d2d4 d7d5 c2c4 e7e6", "d2d4 g8f6 c2c4 e7e6",
    "e2e4 e7e6 d2d4 d7d5", "e2e4 c7c6 d2d4 d7d5", "c2c4 e7e5 b1c3 g8f6", "g1f3 d7d5 g2g3 g8f6",
    "d2d4 g8f6 c2c4 g7g6", "e2e4 e7e5 f1c4 g8f6", "d2d4 d7d5 c2c4 c7c6", "e2e4 c7c5 b1c3 b8c6",
    "e2e4 d7d6 d2d4 g8f6", "d2d4 f7f5 g2g3 g8f6", "c2c4 c7c5 g1f3 g8f6", "e2e4 e7e5 g1f3 g8f6",
    "d2d4 g8f6 g1f3 e7e6", "e2e4 g7g6 d2d4 f8g7", "e2e4 e7e5 b1c3 g8f6", "c2c4 g8f6 b1c3 e7e6",
};

// One -e program and the -o options that followed it. Label gives the base name plus the options;
// for example, "/usr/bin/stockfish" with Threads=2 becomes "stockfish Threads=2".
struct EngineSetup {
    std::string program;
    std::vector<std::pair<std::string, std::string>> options;
    bool Random() const { return program == "random"; }
    std::string Label() const
    {
        // With no '/' in the name, npos + 1 wraps to 0 and the whole name is kept.
        std::string label = program.substr(program.find_last_of('/') + 1);
        for (const auto& [name, value] : options)
            label += " " + name + "=" + value;
        return label;
    }
};

// process stays null for the built-in random mover, and every use of it is guarded by
// setup.Random().
struct Player {
    EngineSetup setup;
    std::unique_ptr<bench::UciProcess> process;
};

struct Move {
    TPoint from, to;
    TPiece promotion = TPiece::Empty;
};

// Reads coordinate notation: files a to h become X 0 to 7 and ranks 1 to 8 become Y 0 to 7, so
// "e2e4" is (4,1) to (4,3). Off-board characters fail IsOnBoard. promotion is reset so a reused
// Move never keeps an earlier piece.
bool ParseMove(const std::string& text, Move& m)
{
    if (text.size() < 4 || text.size() > 5)
        return false;
    m.from = {text[0] - 'a', text[1] - '1'};
    m.to = {text[2] - 'a', text[3] - '1'};
    m.promotion = TPiece::Empty;
    if (text.size() == 5) {
        switch (text[4]) {
        case 'q':
            m.promotion = TPiece::Queen;
            break;
        case 'r':
            m.promotion = TPiece::Rook;
            break;
        case 'b':
            m.promotion = TPiece::Bishop;
            break;
        case 'n':
            m.promotion = TPiece::Knight;
            break;
        default:
            return false;
        }
    }
    return IsOnBoard(m.from) && IsOnBoard(m.to);
}

// Builds the same text ParseMove reads. LegalMoves, the played-move check and the move list sent
// to engines all compare these strings, so the format must stay identical.
std::string MoveText(TPoint from, TPoint to, TPiece promotion)
{
    std::string s = CellName(from) + CellName(to);
    if (promotion != TPiece::Empty)
        s += "?rnbq"[static_cast<int>(promotion)]; // Rook 1, Knight 2, Bishop 3, Queen 4
    return s;
}

// The rules engine also offers castling out of check and with the corner rook gone; UCI engines
// play standard chess, so those moves are not legal here.
bool IsStandard(const TBoard& board, TPieceColor turn, TPoint from, TPoint to)
{
    const TCell& cell = board.At(from);
    // Only a king moving two columns is castling; every other move passes unchanged.
    if (cell.Piece != TPiece::King || std::abs(to.X - from.X) != 2)
        return true;
    const TPoint corner{to.X > from.X ? 7 : 0, from.Y};
    if (board.At(corner).Piece != TPiece::Rook || board.At(corner).Color != turn)
        return false;
    if (IsInCheck(board, turn))
        return false;
    // Kingside castling passes here. For queenside castling the b-file cell must also be empty,
    // because the rook crosses it even though the king does not.
    return to.X > from.X || board.At({1, from.Y}).Piece == TPiece::Empty;
}

// Lists every legal standard move of the side to move as text. A pawn reaching its last row yields
// four entries, such as "e7e8q", "e7e8r", "e7e8b" and "e7e8n".
std::vector<std::string> LegalMoves(const TBoard& board, TPieceColor turn)
{
    std::vector<std::string> out;
    for (TPoint p : GetColorCells(board, turn)) {
        if (board.At(p).Piece == TPiece::Empty)
            continue;
        for (TPoint to : GetLegalMoves(board, p)) {
            if (!IsStandard(board, turn, p, to))
                continue;
            if (board.At(p).Piece == TPiece::Pawn && to.Y == PromotionRow(turn))
                for (TPiece piece : {TPiece::Queen, TPiece::Rook, TPiece::Bishop, TPiece::Knight})
                    out.push_back(MoveText(p, to, piece));
            else
                out.push_back(MoveText(p, to, TPiece::Empty));
        }
    }
    return out;
}

// Counts knights and bishops of both colours together. Any pawn, rook or queen means play goes on.
// At most one minor piece in total, as with king and bishop against king, ends the game as a draw.
bool BareMaterial(const TBoard& board)
{
    int minors = 0;
    for (const auto& row : board.Cells)
        for (const TCell& c : row) {
            if (c.Piece == TPiece::Pawn || c.Piece == TPiece::Rook || c.Piece == TPiece::Queen)
                return false;
            minors += c.Piece == TPiece::Knight || c.Piece == TPiece::Bishop;
        }
    return minors <= 1;
}

struct Result {
    int score; // 1 White won, 0 draw, -1 Black won
    std::string reason;
    int plies;
};

// Replays the opening and then alternates the two players until a rule ends the game. Clocks are
// in milliseconds, and the score is from White's side.
Result PlayGame(Player& white, Player& black, const std::string& opening, std::int64_t baseMs,
                std::int64_t incMs, std::int64_t marginMs, int maxPlies, std::mt19937_64& rng)
{
    TFenPosition position;
    std::string error;
    ParseFen(StartFen, position, error);
    TBoard board = position.Board;
    TPieceColor turn = TPieceColor::White;
    std::string moves;
    std::map<std::string, int> seen;
    int halfmoves = 0, plies = 0;
    // Index 0 is unused; the go command reads White's time from index 2 and Black's from index 1.
    std::int64_t clock[3] = {0, baseMs, baseMs}; // by TPieceColor

    // Checks the text against LegalMoves before touching the board, so a rejected move leaves
    // every piece of game state unchanged.
    auto play = [&](const std::string& text) {
        Move m;
        if (!ParseMove(text, m) || board.At(m.from).Color != turn ||
            board.At(m.from).Piece == TPiece::Empty)
            return false;
        const auto legal = LegalMoves(board, turn);
        std::string canonical = text;
        // A promotion without a suffix counts as a queen: "e7e8" becomes "e7e8q".
        if (board.At(m.from).Piece == TPiece::Pawn && m.to.Y == PromotionRow(turn) &&
            m.promotion == TPiece::Empty)
            canonical += 'q';
        if (std::find(legal.begin(), legal.end(), canonical) == legal.end())
            return false;
        ParseMove(canonical, m);
        // Computed before ApplyMove, because a capture is seen only as an occupied target cell
        // before the move.
        const bool reset =
            board.At(m.from).Piece == TPiece::Pawn || board.At(m.to).Piece != TPiece::Empty;
        ApplyMove(board, m.from, m.to);
        if (m.promotion != TPiece::Empty)
            board.At(m.to).Piece = m.promotion;
        halfmoves = reset ? 0 : halfmoves + 1;
        moves += (moves.empty() ? "" : " ") + canonical;
        turn = OppositeColor(turn);
        ++plies;
        const std::string fen = WriteFen(board, turn);
        // Cuts the FEN at the second space from the end, dropping its last two fields. In standard
        // FEN these are the move counters, so a repeated position matches whatever the counters
        // say.
        ++seen[fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1))];
        return true;
    };

    // Splits the opening at spaces. play's result is ignored, so the opening has to be legal from
    // the start position.
    std::size_t start = 0;
    while (start < opening.size()) {
        const std::size_t end = opening.find(' ', start);
        play(opening.substr(start, end - start));
        start = end == std::string::npos ? opening.size() : end + 1;
    }
    // Sent only to real engines, before each game.
    for (Player* p : {&white, &black})
        if (p->process)
            p->process->Send("ucinewgame");

    for (;;) {
        const int side = turn == TPieceColor::White ? 1 : -1;
        const auto legal = LegalMoves(board, turn);
        // Checks run in this order, so a mate on the hundredth half-move still counts as checkmate
        // and not as a fifty-move draw.
        if (legal.empty())
            return IsInCheck(board, turn) ? Result{-side, "checkmate", plies}
                                          : Result{0, "stalemate", plies};
        if (halfmoves >= 100)
            return {0, "fifty moves", plies};
        for (const auto& [key, count] : seen)
            if (count >= 3)
                return {0, "repetition", plies};
        if (BareMaterial(board))
            return {0, "bare material", plies};
        if (plies >= maxPlies)
            return {0, "adjudicated after max plies", plies};

        Player& mover = turn == TPieceColor::White ? white : black;
        std::string move;
        if (mover.setup.Random()) {
            // Drawn from the single generator seeded by --seed and shared across all games.
            move = legal[rng() % legal.size()];
        } else {
            auto& process = *mover.process;
            process.Send("position startpos moves " + moves);
            // Sends the remaining clocks of both sides before this move; the mover's increment is
            // added only after it answers in time.
            process.Send("go wtime " + std::to_string(clock[2]) + " btime " +
                         std::to_string(clock[1]) + " winc " + std::to_string(incMs) + " binc " +
                         std::to_string(incMs));
            const auto t0 = std::chrono::steady_clock::now();
            // Waits up to the mover's remaining time plus 2 s. A wait that runs out counts as "no
            // answer", not as a time forfeit.
            const auto line = process.WaitFor("bestmove", clock[static_cast<int>(turn)] + 2000);
            const std::int64_t used = std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - t0)
                                          .count();
            // Charges wall time measured here, so process and pipe delays count against the mover.
            clock[static_cast<int>(turn)] -= used;
            if (!line)
                return {-side, "no answer", plies};
            // Example: 10000 ms left and 10050 ms used leaves -50; with the default 100 ms margin
            // the game goes on, and the 100 ms increment brings the clock back to 50.
            if (clock[static_cast<int>(turn)] < -marginMs)
                return {-side,
                        "time forfeit (" + std::to_string(-clock[static_cast<int>(turn)]) +
                            " ms over)",
                        plies};
            clock[static_cast<int>(turn)] += incMs;
            // "bestmove " is 9 characters, so "bestmove e2e4 ponder e7e5" yields "e2e4". Without a
            // following space, find returns npos and substr takes the rest of the line.
            move = line->substr(9, line->find(' ', 9) - 9);
        }
        if (!play(move))
            return {-side, "illegal move " + move, plies};
    }
}

int Usage()
{
    std::fprintf(
        stderr,
        "usage: engine_match [--games N] [--tc S+I] [--margin MS] [--max-plies N] [--seed N] "
        "-e PROGRAM [-o Name=Value]... -e PROGRAM [-o Name=Value]...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int games = 40, maxPlies = 400;
    std::int64_t marginMs = 100;
    double base = 10, inc = 0.1;
    std::uint64_t seed = 1;
    std::vector<EngineSetup> setups;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every flag takes a value, so a flag with nothing after it prints the usage.
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (arg == "--games")
            games = std::atoi(value.c_str());
        else if (arg == "--max-plies")
            maxPlies = std::atoi(value.c_str());
        else if (arg == "--margin")
            marginMs = std::atoll(value.c_str());
        else if (arg == "--seed")
            seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (arg == "--tc") {
            // atof stops at '+': "10+0.1" gives a base of 10 s and an increment of 0.1 s, and "5"
            // alone gives no increment.
            base = std::atof(value.c_str());
            const auto plus = value.find('+');
            inc = plus == std::string::npos ? 0 : std::atof(value.c_str() + plus + 1);
        } else if (arg == "-e")
            setups.push_back({value, {}});
        else if (arg == "-o" && !setups.empty() && value.find('=') != std::string::npos)
            setups.back().options.push_back(
                {value.substr(0, value.find('=')), value.substr(value.find('=') + 1)});
        else
            return Usage();
    }
    if (setups.size() != 2 || games < 1 || base <= 0)
        return Usage();

    Player players[2];
    for (int i = 0; i < 2; ++i) {
        players[i].setup = setups[static_cast<std::size_t>(i)];
        if (players[i].setup.Random())
            continue;
        std::string program = players[i].setup.program;
        // "chess-engine" is taken from this program's own folder. Other names go through
        // FindProgram, whose empty result means the program was not found.
        program =
            program == "chess-engine" ? bench::OwnFolder() + program : bench::FindProgram(program);
        players[i].process = std::make_unique<bench::UciProcess>();
        std::string error;
        if (program.empty() ||
            !players[i].process->Start(program, {}, players[i].setup.options, error)) {
            std::fprintf(stderr, "engine_match: cannot start %s: %s\n",
                         players[i].setup.program.c_str(), error.c_str());
            return 1;
        }
    }

    std::mt19937_64 rng(seed);
    int wins = 0, losses = 0, draws = 0;
    for (int g = 0; g < games; ++g) {
        // Games g and g+1 share an opening with the colours swapped; the 20 openings repeat after
        // 40 games.
        const std::string opening = Openings[(g / 2) % std::size(Openings)];
        const bool firstIsWhite = g % 2 == 0;
        Player& white = firstIsWhite ? players[0] : players[1];
        Player& black = firstIsWhite ? players[1] : players[0];
        const Result r = PlayGame(white, black, opening, static_cast<std::int64_t>(base * 1000),
                                  static_cast<std::int64_t>(inc * 1000), marginMs, maxPlies, rng);
        // Turns the White-side score into the first engine's score.
        const int forFirst = firstIsWhite ? r.score : -r.score;
        wins += forFirst > 0;
        losses += forFirst < 0;
        draws += forFirst == 0;
        std::printf("game %d (%s): %s-%s %s after %d plies, %s\n", g + 1, opening.c_str(),
                    white.setup.Label().c_str(), black.setup.Label().c_str(),
                    r.score > 0   ? "1-0"
                    : r.score < 0 ? "0-1"
                                  : "1/2",
                    r.plies, r.reason.c_str());
        // Flushes after each game so the results show up during a long match even when output is
        // piped.
        std::fflush(stdout);
    }
    const double score = (wins + 0.5 * draws) / games;
    std::printf("%s vs %s: +%d -%d =%d, score %.1f%%", players[0].setup.Label().c_str(),
                players[1].setup.Label().c_str(), wins, losses, draws, 100 * score);
    if (score > 0 && score < 1)
        std::printf(", Elo difference %+.0f", -400 * std::log10(1 / score - 1));
    std::printf("\n");
    return 0;
}

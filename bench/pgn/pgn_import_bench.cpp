// PGN import speed: games per second over a file of 10,000 random legal games with comments,
// NAGs and variations, as databases and sites hand them out. The file is made by this program
// (a fixed seed, so every run reads the same games) and kept out of the source tree.
//
// Usage: bench_pgn_import [file]        makes the file when it is missing, then reads it
//        bench_pgn_import --make file   only makes the file
// Prints "games N", "seconds S" and "games_per_second G"; fails when a game does not read.
// bench/pgn/compare.sh runs chess.js's loadPgn on the same file next to it.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chess/record/pgn.h"
#include "chess/rules/move_rules.h"

namespace {

constexpr int GameCount = 10000;

const char* const Comments[] = {"a sharp line",      "the usual plan",    "White is better",
                                "only move",         "a known trap",      "time trouble",
                                "with the idea Nf5", "the decisive error"};
const char* const Nags[] = {"$1", "$2", "$3", "$4", "$6", "$10", "$14", "$18"};

std::string MakeGame(std::mt19937& Random, int Index)
{
    chess::TGameRecord record;
    const int plies = 20 + static_cast<int>(Random() % 100);
    while (record.Length() < plies) {
        const auto& here = record.Current();
        const auto legal = chess::LegalMovesOf(here.Board, here.Turn);
        if (legal.empty())
            break;
        record.Append(legal[Random() % legal.size()]);
    }
    std::ostringstream game;
    game << "[Event \"Bench " << Index << "\"]\n[Site \"?\"]\n[Date \"2026.12.16\"]\n[Round \""
         << Index % 9 + 1 << "\"]\n[White \"Player " << Random() % 500 << "\"]\n[Black \"Player "
         << Random() % 500 << "\"]\n[Result \"" << record.Result() << "\"]\n\n";
    std::string line;
    auto put = [&](const std::string& token) {
        if (!line.empty() && line.size() + token.size() + 1 > 79) {
            game << line << '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + token;
    };
    for (int ply = 0; ply < record.Length(); ++ply) {
        const std::string& san = record.Moves()[ply].San;
        if (ply % 2 == 0)
            put(std::to_string(ply / 2 + 1) + "." + san);
        else
            put(san);
        const unsigned roll = Random() % 100;
        if (roll < 6)
            put(Nags[Random() % 8]);
        else if (roll < 10)
            put(std::string("{") + Comments[Random() % 8] + "}");
        else if (roll < 12 && ply + 1 < record.Length())
            // An alternative: the move that was played, offered as a variation.
            put("(" + std::to_string(ply / 2 + 1) + (ply % 2 ? "... " : ". ") +
                record.Moves()[ply].San + ")");
    }
    put(record.Result());
    game << line << "\n\n";
    return game.str();
}

void MakeFile(const std::string& Path)
{
    std::mt19937 random(20261216);
    std::ofstream out(Path, std::ios::binary);
    for (int i = 0; i < GameCount; ++i)
        out << MakeGame(random, i + 1);
}

// The games of a file, split where a tag section follows an empty line.
std::vector<std::string_view> SplitGames(std::string_view Text)
{
    std::vector<std::string_view> games;
    std::size_t start = 0;
    while (start < Text.size()) {
        std::size_t next = Text.find("\n\n[", start);
        if (next == std::string_view::npos) {
            games.push_back(Text.substr(start));
            break;
        }
        games.push_back(Text.substr(start, next + 2 - start));
        start = next + 2;
    }
    return games;
}

} // namespace

int main(int argc, char** argv)
{
    const bool makeOnly = argc > 2 && std::string(argv[1]) == "--make";
    const std::string path =
        makeOnly   ? argv[2]
        : argc > 1 ? argv[1]
                   : (std::filesystem::temp_directory_path() / "bench-10000-games.pgn").string();
    if (makeOnly || !std::filesystem::exists(path)) {
        MakeFile(path);
        if (makeOnly)
            return 0;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto games = SplitGames(text);

    const auto begin = std::chrono::steady_clock::now();
    long plies = 0;
    for (std::size_t i = 0; i < games.size(); ++i) {
        chess::TGameRecord record;
        chess::TPgnError error;
        if (!chess::ReadPgn(games[i], record, error)) {
            std::fprintf(stderr, "game %zu: %s\n", i + 1, error.Text().c_str());
            return 1;
        }
        plies += record.Length();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("games %zu\nplies %ld\nseconds %.3f\ngames_per_second %.0f\n", games.size(), plies,
                seconds, games.size() / seconds);
    return 0;
}

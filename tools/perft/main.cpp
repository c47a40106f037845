// perft '<FEN>' <depth>: prints the count below each legal move, then the number of leaf nodes
// on the last line. Malformed input gets a one-line error and exit code 2.

#include <cstdio>
#include <string>
#include <string_view>

#include "chess/rules/fen.h"
#include "chess/rules/perft.h"

namespace {

constexpr int MaxDepth = 20;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "perft: %s\n", message.c_str());
    return 2;
}

// Accepts one or two decimal digits, then checks the limit: "7" gives 7, "25" fails the limit, and
// "007" or "-1" fail before reaching it. Two digits cannot overflow an int.
bool ParseDepth(std::string_view text, int& depth)
{
    if (text.empty() || text.size() > 2)
        return false;
    depth = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return false;
        depth = depth * 10 + (ch - '0');
    }
    return depth <= MaxDepth;
}

// Returns 0 for a move with no promotion, which the if-initialiser in main reads as false, so
// nothing is appended.
char PromotionLetter(chess::TPiece piece)
{
    switch (piece) {
    case chess::TPiece::Queen:
        return 'q';
    case chess::TPiece::Rook:
        return 'r';
    case chess::TPiece::Bishop:
        return 'b';
    case chess::TPiece::Knight:
        return 'n';
    default:
        return 0;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage: perft '<FEN>' <depth>");
    chess::TFenPosition position;
    std::string error;
    if (!chess::ParseFen(argv[1], position, error))
        return Fail("bad FEN: " + error);
    int depth = 0;
    if (!ParseDepth(argv[2], depth))
        return Fail("bad depth '" + std::string(argv[2]) + "': expected an integer from 0 to " +
                    std::to_string(MaxDepth));

    // At depth 0 the position itself is the one leaf, so total starts at 1 and is reset only when
    // moves are expanded.
    std::uint64_t total = 1;
    if (depth > 0) {
        total = 0;
        for (const auto& entry : chess::PerftDivide(position.Board, position.Turn, depth)) {
            std::string move = chess::CellName(entry.From) + chess::CellName(entry.To);
            if (const char letter = PromotionLetter(entry.Promotion))
                move += letter;
            // The cast to unsigned long long matches %llu, whatever type std::uint64_t is.
            std::printf("%s: %llu\n", move.c_str(), static_cast<unsigned long long>(entry.Nodes));
            total += entry.Nodes;
        }
    }
    std::printf("%llu\n", static_cast<unsigned long long>(total));
    return 0;
}

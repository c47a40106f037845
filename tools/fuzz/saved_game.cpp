// Feeds arbitrary bytes to the saved-game reader. Whatever it accepts must come back unchanged
// through a write and a second read, and the rules must run on the loaded board without faults
// (a file can hold any last move, colour and piece placement the cell ranges allow).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chess/rules/move_rules.h"
#include "chess/storage/saved_game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace chess;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TSavedGame game;
    std::string error;
    if (!ParseSavedGame(text, game, error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }

    TSavedGame again;
    if (!ParseSavedGame(FormatSavedGame(game.Turn, game.Board), again, error) ||
        !(again.Board == game.Board) || again.Turn != game.Turn)
        __builtin_trap();

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (const TPoint& to : GetLegalMoves(game.Board, {x, y})) {
                TBoard scratch = game.Board;
                ApplyMove(scratch, {x, y}, to);
            }
    HasLegalMoves(game.Board, game.Turn);
    IsInCheck(game.Board, game.Turn);
    return 0;
}

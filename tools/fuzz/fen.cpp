// Feeds arbitrary text to the FEN reader: a refusal says why; a position it accepts must come
// back unchanged through the writer and a second read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chess/rules/fen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace chess;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TFenPosition position;
    std::string error;
    if (!ParseFen(text, position, error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    TFenPosition again;
    if (!ParseFen(WriteFen(position.Board, position.Turn), again, error) ||
        !(again.Board == position.Board) || again.Turn != position.Turn)
        __builtin_trap();
    return 0;
}

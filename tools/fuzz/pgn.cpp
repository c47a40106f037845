// Feeds arbitrary text to the PGN reader: a refusal says where; a game it accepts must come back
// the same through the writer and a second read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chess/record/pgn.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace chess;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TGameRecord record;
    TPgnError error;
    if (!ReadPgn(text, record, error)) {
        if (error.Message.empty() || error.Line < 1 || error.Column < 1)
            __builtin_trap();
        return 0;
    }
    TGameRecord again;
    if (!ReadPgn(WritePgn(record), again, error) || again.UciMoves() != record.UciMoves() ||
        again.CurrentFen() != record.CurrentFen())
        __builtin_trap();
    return 0;
}

// Feeds arbitrary lines to the engine's UCI handler. Searches are kept tiny (a depth and node
// limit is added to every "go", move counts are skipped); the engine must answer and go on, and
// a position it took must read back through its own FEN.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chess/engine/uci.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace chess::engine;
    std::string lastFen;
    UciEngine engine([&](const std::string& line) {
        if (line.rfind("info string fen ", 0) == 0)
            lastFen = line.substr(16);
    });
    engine.Handle("setoption name Hash value 1"); // a small table keeps each run quick
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        if (line.find("perft") != std::string::npos || line.find("Hash") != std::string::npos ||
            line.find("hash") != std::string::npos)
            continue;
        if (line.rfind("go", 0) == 0)
            line += " depth 1 nodes 200";
        if (!engine.Handle(line))
            break;
        engine.Handle("d");
        Position pos;
        std::string error;
        if (!pos.SetFen(lastFen, error) || pos.Fen() != lastFen)
            __builtin_trap();
    }
    engine.Handle("stop");
    return 0;
}

// chess-engine: the game's computer player as a UCI program on standard input and output.

#include <iostream>
#include <string>

#include "chess/engine/uci.h"

int main()
{
    chess::engine::UciEngine engine([](const std::string& line) {
        std::cout << line << '\n';
        std::cout.flush();
    });
    std::string line;
    while (std::getline(std::cin, line))
        if (!engine.Handle(line))
            return 0;
    engine.Finish();
    return 0;
}

#pragma once

// The UCI engines a player can choose: the built-in one beside the game's program, and engines
// installed on the machine (Stockfish, GNU Chess in its UCI mode).

#include <string>
#include <vector>

namespace chess {

struct EngineInfo {
    std::string Id;          // stable key for settings: "builtin", "stockfish", "gnuchess"
    std::string DisplayName; // shown to the player
    std::string Program;     // absolute path
    std::vector<std::string> Args;
    bool BuiltIn = false;
};

// The program file name of the built-in engine.
inline constexpr const char* BuiltInEngineFile = "chess-engine";

// Engines found, the built-in one first. programFolder is where the game's program lives;
// searchPath is a PATH-style list (the environment's PATH when empty is not wanted, pass it).
std::vector<EngineInfo> FindEngines(const std::string& programFolder,
                                    const std::string& searchPath);
// The same with the running program's folder and the environment's PATH.
std::vector<EngineInfo> FindInstalledEngines();

} // namespace chess

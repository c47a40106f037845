#pragma once

// The choices of the "New game…" dialog: who plays each side (a person or an engine at a level)
// and the clock. Stored in "settings.ini" under a section of their own, written only when the
// player starts a game from the dialog, so a player who never opens it keeps the file byte for
// byte. A missing or bad key gives its default: two people, no clock.

#include <string>

namespace chess {

inline constexpr const char* NewGameSection = "NewGame";
inline constexpr int MinEngineLevel = 1;
inline constexpr int MaxEngineLevel = 10;

struct TPlayerChoice {
    bool Computer = false;
    std::string EngineId = "builtin"; // EngineInfo::Id
    int Level = 5;                    // Skill 1..10

    friend bool operator==(const TPlayerChoice&, const TPlayerChoice&) = default;
};

struct TNewGameOptions {
    TPlayerChoice White;
    TPlayerChoice Black;
    // No clock when BaseMinutes is 0.
    int BaseMinutes = 0;
    int IncrementSeconds = 0;

    bool HasClock() const { return BaseMinutes > 0; }
    bool HasComputer() const { return White.Computer || Black.Computer; }
    friend bool operator==(const TNewGameOptions&, const TNewGameOptions&) = default;
};

// The PGN TimeControl of the options: "300+5", or "-" without a clock.
std::string TimeControlText(const TNewGameOptions& Options);

// Never throws: an unreadable file gives the defaults.
TNewGameOptions ReadNewGameOptions(const std::string& DataFolder);
// Raises on a write failure.
void WriteNewGameOptions(const TNewGameOptions& Options, const std::string& DataFolder);

} // namespace chess

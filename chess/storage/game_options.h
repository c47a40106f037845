#pragma once

// Options of the game record that came after the original settings: stored in "settings.ini"
// under their own section, written only when the player changes them, so a player who never
// does keeps the file byte for byte. Older readers ignore the section; a missing key means off.

#include <string>

namespace chess {

inline constexpr const char* GameOptionsSection = "Game";

struct TGameOptions {
    bool ShowMoveList = false;
    // Insufficient material, repetition and move-count draws; off plays by checkmate and
    // stalemate only.
    bool DrawRules = false;

    friend bool operator==(const TGameOptions&, const TGameOptions&) = default;
};

// Never throws: an unreadable file gives the defaults.
TGameOptions ReadGameOptions(const std::string& DataFolder);
// Raises on a write failure.
void WriteGameOptions(const TGameOptions& Options, const std::string& DataFolder);

} // namespace chess

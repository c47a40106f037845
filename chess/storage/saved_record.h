#pragma once

// The game's history beside the saved game: "saved-game.pgn" next to "saved-game.dat". The .dat
// stays the saved game; the PGN only brings back the moves that led to it, so an old .dat
// without a PGN, or a PGN that ends elsewhere, loads exactly as before.

#include <string>

#include "chess/record/game_record.h"
#include "chess/rules/types.h"

namespace chess {

inline constexpr const char* SavedRecordFileName = "saved-game.pgn";
// A history this large is not ours; it is not read.
inline constexpr std::size_t SavedRecordMaxBytes = 8u << 20;

std::string SavedRecordPath(const std::string& DataFolder);
// Writes the record atomically. Raises EInOutError.
void SaveRecord(const TGameRecord& Record, const std::string& DataFolder);
// The saved history when it ends in the position Board/Turn; otherwise (no file, unreadable,
// malformed, another position) a record that starts there. Never throws.
TGameRecord LoadRecordFor(const TBoard& Board, TPieceColor Turn, const std::string& DataFolder);

} // namespace chess

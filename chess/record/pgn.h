#pragma once

// Portable Game Notation for a game record: the export format on the way out (Seven Tag Roster
// first, 80-column lines) and the forms found in the wild on the way in.

#include <string>
#include <string_view>

#include "chess/record/game_record.h"

namespace chess {

struct TPgnError {
    int Line = 0;   // 1-based
    int Column = 0; // 1-based, in bytes
    std::string Message;

    // "line 3, column 12: illegal move 'Nf6'"
    std::string Text() const;
};

// The moves up to the record's cursor; the redo list is not part of the game.
std::string WritePgn(const TGameRecord& Record);

// Reads the first game of Text: tags, comments ({} and ;), NAGs, move numbers, variations
// (skipped), the result, and every move checked by the rules. On success Record holds the game
// with the cursor at its end; on failure Record is untouched and Error says where and what was
// expected. Never throws on any input.
bool ReadPgn(std::string_view Text, TGameRecord& Record, TPgnError& Error);

// Whether Text looks like a FEN record rather than a game (for pasted text).
bool LooksLikeFen(std::string_view Text);

} // namespace chess

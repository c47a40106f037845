#pragma once

// How the board is shown: which side sits at the bottom, the coordinates drawn around it and the
// marks of the last move and of a king in check. Kept in "settings.ini" next to the other options
// under keys of their own; a key is written only once it differs from its default or is already
// in the file, so a player who never changes these options keeps the file as it was.

#include <cstdint>
#include <string>

namespace chess {

enum class TBoardOrientation : std::uint8_t { WhiteBottom = 0, BlackBottom = 1, SideToMove = 2 };

struct TBoardOptions {
    TBoardOrientation Orientation = TBoardOrientation::WhiteBottom;
    bool ShowCoordinates = true;
    bool MarkLastMove = true;
    bool MarkCheck = true;

    friend bool operator==(const TBoardOptions&, const TBoardOptions&) = default;
};

// Reads (Load) or writes the options of DataFolder's "settings.ini". An orientation outside the
// three modes reads as the current one. Errors are raised.
void ProcessBoardOptions(TBoardOptions& Options, const std::string& DataFolder, bool Load);

} // namespace chess

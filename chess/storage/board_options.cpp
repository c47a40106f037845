/*
 * Loads or saves the four board display options in the settings ini file. Loading reads each key
 * with the current value as its default, so a missing key leaves that option as it was. Saving
 * compares each option with a default-constructed TBoardOptions and writes the key when the value
 * differs or the key is already present.
 */
#include "chess/storage/board_options.h"

#include "chess/storage/settings.h"
#include "platform/sys/ini_file.h"

namespace chess {
namespace {

constexpr const char* Section = "Options";
constexpr const char* OrientationKey = "Board Orientation";
constexpr const char* CoordinatesKey = "Show Coordinates";
constexpr const char* LastMoveKey = "Mark Last Move";
constexpr const char* CheckKey = "Mark Check";

} // namespace

void ProcessBoardOptions(TBoardOptions& Options, const std::string& DataFolder, bool Load)
{
    platform::TIniFile ini(DataFolder + SettingsFileName);
    if (Load) {
        const int mode =
            ini.ReadInteger(Section, OrientationKey, static_cast<int>(Options.Orientation));
        // Only 0 to 2 are accepted, so a stored 3 or -1 leaves Orientation unchanged.
        if (mode >= 0 && mode <= static_cast<int>(TBoardOrientation::SideToMove))
            Options.Orientation = static_cast<TBoardOrientation>(mode);
        Options.ShowCoordinates = ini.ReadBool(Section, CoordinatesKey, Options.ShowCoordinates);
        Options.MarkLastMove = ini.ReadBool(Section, LastMoveKey, Options.MarkLastMove);
        Options.MarkCheck = ini.ReadBool(Section, CheckKey, Options.MarkCheck);
        return;
    }
    const TBoardOptions defaults;
    // A key already in the file must be rewritten even when the new value is the default. After
    // BlackBottom (1) was saved, switching back to WhiteBottom must write 0; otherwise the next
    // load would read 1 again.
    auto keep = [&](const char* Key, bool Differs) {
        return Differs || ini.ValueExists(Section, Key);
    };
    if (keep(OrientationKey, Options.Orientation != defaults.Orientation))
        ini.WriteInteger(Section, OrientationKey, static_cast<int>(Options.Orientation));
    if (keep(CoordinatesKey, Options.ShowCoordinates != defaults.ShowCoordinates))
        ini.WriteBool(Section, CoordinatesKey, Options.ShowCoordinates);
    if (keep(LastMoveKey, Options.MarkLastMove != defaults.MarkLastMove))
        ini.WriteBool(Section, LastMoveKey, Options.MarkLastMove);
    if (keep(CheckKey, Options.MarkCheck != defaults.MarkCheck))
        ini.WriteBool(Section, CheckKey, Options.MarkCheck);
}

} // namespace chess

/*
 * Reads and writes the two game-record options in the Game section of the settings file. Reading
 * treats a missing key as off, and writing always stores both keys.
 */
#include "chess/storage/game_options.h"

#include "chess/storage/settings.h"
#include "platform/sys/ini_file.h"

namespace chess {

TGameOptions ReadGameOptions(const std::string& DataFolder)
{
    TGameOptions options;
    try {
        const platform::TIniFile ini(DataFolder + SettingsFileName);
        options.ShowMoveList = ini.ReadBool(GameOptionsSection, "Show Move List", false);
        options.DrawRules = ini.ReadBool(GameOptionsSection, "Draw Rules", false);
    } catch (const std::exception&) {
        // Any failure drops the values already read, so both options fall back to off together.
        options = {};
    }
    return options;
}

void WriteGameOptions(const TGameOptions& Options, const std::string& DataFolder)
{
    platform::TIniFile ini(DataFolder + SettingsFileName);
    ini.WriteBool(GameOptionsSection, "Show Move List", Options.ShowMoveList);
    ini.WriteBool(GameOptionsSection, "Draw Rules", Options.DrawRules);
}

} // namespace chess

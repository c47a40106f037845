/*
 * Reads and writes the New game dialog's choices in the NewGame section. Each side (White, Black)
 * has a group of keys handled by ReadPlayer and WritePlayer, and two more keys hold the clock.
 * Reading clamps every number into its range, and an unreadable file gives the plain defaults.
 */
#include "chess/storage/new_game_options.h"

#include <algorithm>

#include "chess/storage/settings.h"
#include "platform/sys/ini_file.h"

namespace chess {

namespace {

// Long enough for any real game, short enough that milliseconds stay far inside 64 bits.
constexpr int MaxBaseMinutes = 600;
constexpr int MaxIncrementSeconds = 600;

// Any text other than exactly "Computer" reads as a person. An empty engine id keeps "builtin",
// and the level is clamped, so a stored 0 reads as 1 and 15 as 10.
TPlayerChoice ReadPlayer(const platform::TIniFile& Ini, const std::string& Side)
{
    TPlayerChoice p;
    p.Computer = Ini.ReadString(NewGameSection, Side, "Human") == "Computer";
    const std::string engine = Ini.ReadString(NewGameSection, Side + " Engine", p.EngineId);
    if (!engine.empty())
        p.EngineId = engine;
    p.Level = std::clamp(Ini.ReadInteger(NewGameSection, Side + " Level", p.Level), MinEngineLevel,
                         MaxEngineLevel);
    return p;
}

void WritePlayer(platform::TIniFile& Ini, const std::string& Side, const TPlayerChoice& P)
{
    Ini.WriteString(NewGameSection, Side, P.Computer ? "Computer" : "Human");
    Ini.WriteString(NewGameSection, Side + " Engine", P.EngineId);
    Ini.WriteInteger(NewGameSection, Side + " Level", P.Level);
}

} // namespace

std::string TimeControlText(const TNewGameOptions& Options)
{
    if (!Options.HasClock())
        return "-";
    // TimeControl is given in seconds: 5 minutes with a 3-second increment gives "300+3".
    return std::to_string(Options.BaseMinutes * 60) + "+" +
           std::to_string(Options.IncrementSeconds);
}

TNewGameOptions ReadNewGameOptions(const std::string& DataFolder)
{
    TNewGameOptions options;
    try {
        const platform::TIniFile ini(DataFolder + SettingsFileName);
        options.White = ReadPlayer(ini, "White");
        options.Black = ReadPlayer(ini, "Black");
        // A negative stored value clamps to 0, which means no clock.
        options.BaseMinutes =
            std::clamp(ini.ReadInteger(NewGameSection, "Clock Minutes", 0), 0, MaxBaseMinutes);
        options.IncrementSeconds = std::clamp(ini.ReadInteger(NewGameSection, "Clock Increment", 0),
                                              0, MaxIncrementSeconds);
    } catch (const std::exception&) {
        // A failure part way through drops everything read so far, including the player choices.
        options = {};
    }
    return options;
}

void WriteNewGameOptions(const TNewGameOptions& Options, const std::string& DataFolder)
{
    platform::TIniFile ini(DataFolder + SettingsFileName);
    ini.BeginUpdate();
    WritePlayer(ini, "White", Options.White);
    WritePlayer(ini, "Black", Options.Black);
    ini.WriteInteger(NewGameSection, "Clock Minutes", Options.BaseMinutes);
    ini.WriteInteger(NewGameSection, "Clock Increment", Options.IncrementSeconds);
    ini.UpdateFile();
}

} // namespace chess

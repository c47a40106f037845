#pragma once

// The saved game: "saved-game.dat" in the data folder, 68 lines each ended by CR LF.
//
//   1      the side to move ("1" Black, "2" White)
//   2, 3   the castling flags of White, then Black ("False:False:False")
//   4      the last move ("1:6:1:4:6#1": from X, from Y, to X, to Y, the moved cell with # for :)
//   5..68  the cells, row 0 first, "piece:colour"
//
// The reader checks the whole file before it touches the game, so a bad file never leaves a
// half-loaded board behind; it never reads past the data and never crashes on any input.

#include <string>
#include <string_view>

#include "chess/rules/game.h"
#include "chess/rules/game_host.h"
#include "chess/rules/types.h"
#include "chess/storage/settings.h"

namespace chess {

inline constexpr const char* SavedGameFileName = "saved-game.dat";
inline constexpr const char* LoadErrorText = "An error occured loading the game :(";
inline constexpr const char* SavedGameText = "Saved game!";
inline constexpr const char* LoadedGameText = "Loaded game!";
inline constexpr int SavedGameLineCount = 68;

// --- Value conversions -------------------------------------------------------------------------

std::string CellToString(const TCell& Cell);             // "1:2"
std::string PlayerDataToString(const TPlayerData& Data); // "True:False:False"
std::string MovementToString(const TMovement& Movement); // "1:6:1:4:6#1"
// The readers take the first parts they need and ignore the rest; they raise EConvertError on
// text they cannot read (a missing part, a non-integer, a piece or colour out of range).
TCell StringToCell(std::string_view Text);
TPlayerData StringToPlayerData(std::string_view Text);
TMovement StringToMovement(std::string_view Text);

// --- The file format ---------------------------------------------------------------------------

// What the file holds: the side to move and the board's cells, last move and castling flags.
struct TSavedGame {
    TPieceColor Turn = TPieceColor::White;
    TBoard Board;
};

std::string FormatSavedGame(TPieceColor Turn, const TBoard& Board);
// Never throws. On a file that cannot be loaded returns false and "line N: what" in Error.
// Lines after the 68th are not looked at.
bool ParseSavedGame(std::string_view Text, TSavedGame& Game, std::string& Error);

// --- The game's file ---------------------------------------------------------------------------

std::string SavedGamePath(const std::string& DataFolder);
bool SavedGameExists(const std::string& DataFolder);

// Writes the current game atomically: a failed save leaves the previous file intact. Raises
// EInOutError (for example when the folder is missing).
void SaveGame(const TGame& Game, const std::string& DataFolder);

// Replaces the game by the saved one. On any failure (no file, unreadable, malformed) the game
// is reset to a new game, Host shows the load-error notification and the result is false.
// Never raises.
bool LoadGame(TGame& Game, const std::string& DataFolder, IGameHost& Host);

// Run when a game ends and before the new-game button starts a game: when a saved game exists,
// checks that it can still be read and leaves it in place. Raises EInOutError with the system's
// message when it cannot be read.
void SavedGameStep(const std::string& DataFolder);

// --- Requests from the window ------------------------------------------------------------------

// S key and save button: saves, then "Saved game!". A failure is raised (the event loop shows
// it) and no notification appears.
void SaveGameRequest(const TGame& Game, const std::string& DataFolder, IGameHost& Host);
// L key and load button: loads, "Loaded game!" when that worked, then a redraw.
bool LoadGameRequest(TGame& Game, const std::string& DataFolder, IGameHost& Host);
// Window creation, after the first new game: loads the saved game when there is one.
void LoadSavedGameAtStart(TGame& Game, const std::string& DataFolder, IGameHost& Host);
// Closing: saves when autosave is on; a failure must not keep the window open, so it is dropped.
void AutosaveOnClose(const TGame& Game, const TSettings& Settings, const std::string& DataFolder);

} // namespace chess

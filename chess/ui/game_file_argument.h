#pragma once

// A game file named on the command line, as the desktop's "Open with" passes it: the game is
// taken in at start over the saved one (which stays a step back in the history).

#include <optional>
#include <string>

namespace chess {

class TGameHistory;
class IGameHost;

// The first parameter that is not a switch: switches begin with "-", and "/debug" is the slash
// form of one; any other path, also an absolute one, names a file.
std::optional<std::string> GameFileArgument();

// Reads the file named on the command line (a regular file of at most the saved record's cap)
// and imports it. An unreadable or bad file is reported in the error dialog and changes nothing.
// True when a game was taken in.
bool OpenGameFileArgument(TGameHistory& History, IGameHost& Host);

} // namespace chess

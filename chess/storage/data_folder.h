#pragma once

// The game's own folder for its settings, window position and saved game.

#include <string>

namespace chess {

// The roaming application-data folder of "Chess" below the maker's folder
// (~/.config/Tavrin Software/Chess/), created when missing; ends in a separator.
// Raises EInOutError when the folder cannot be made.
std::string ResolveDataFolder();

} // namespace chess

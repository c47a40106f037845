/*
 * Finds the game's roaming data folder through tav, creating it when needed.
 */
#include "chess/storage/data_folder.h"

#include "tav/files.h"

namespace chess {

std::string ResolveDataFolder()
{
    return tav::MakerAppDataPath("Chess", tav::TAppDataKind::Roaming, true);
}

} // namespace chess

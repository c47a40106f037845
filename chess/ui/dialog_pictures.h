#pragma once

// The dialogs' own pictures (crown, promotion pieces, program icon) come with the default
// assets rather than with the chosen texture set, so a custom texture folder need not have them.

#include <string>

#include "platform/gfx/picture.h"

namespace chess {

// Loads ".\Assets\<FileName>" (its @2x variant on a desktop scaled 1.5x or more) into Picture;
// a missing or broken file leaves it empty, since a dialog without its decoration still works.
void LoadDialogPicture(platform::TPicture& Picture, const std::string& FileName);

} // namespace chess

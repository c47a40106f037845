#pragma once

// STAND-IN: the window position store, until tav/sysutils.h carries LoadSaveFormPosition.
// Delete this file (and include tav/sysutils.h instead) when it lands.

#include <string>

#include "platform/ui/forms.h"

namespace tav {

// Reads (Load) or writes Left, Top, Width, Height and State in the "Positions" section.
void LoadSaveFormPosition(platform::TCustomForm& Form, const std::string& IniPath, bool Load,
                          bool Closing);

} // namespace tav

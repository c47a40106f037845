#pragma once

// Operating-system facts the libraries ask for.

#include <optional>
#include <string>

namespace tav {

// Major version plus a tenth of the minor one. We report 10.0 so that callers take the path
// meant for current systems.
float WindowsVersionNumber();

// Lets tests stand in for an older system; nullopt restores the real answer.
void OverrideWindowsVersionNumber(std::optional<float> version);

// The login name of the user that runs the process, from the password database. Raises the
// system error as EOSError when the name cannot be found.
std::string CurrentUserName();

} // namespace tav

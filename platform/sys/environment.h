#pragma once

// The process environment seen through Windows eyes. Windows variable names are looked up
// without regard to case, and the ones the programs rely on are derived from the POSIX
// environment when it does not carry them:
//
//   USERPROFILE   $HOME
//   APPDATA       $XDG_CONFIG_HOME, default ~/.config
//   LOCALAPPDATA  $XDG_DATA_HOME, default ~/.local/share
//   TEMP, TMP     $TMPDIR, default /tmp
//   SYSTEMROOT    /
//   SYSTEMDRIVE   /
//   PROGRAMDATA   $PLATFORM_STATE_ROOT/ProgramData, default /var/lib/tavrin/ProgramData
//   USERNAME      $USER, else the name of the effective user
//
// A variable that is set in the environment always wins over the derived value.

#include <optional>
#include <string>

namespace platform {

// The value of a variable, looked up case-insensitively, derived as above when missing. Empty
// when the variable is neither set nor derivable.
std::string GetEnvironmentVariable(const std::string& name);

// Same, but tells a missing variable apart from an empty one.
std::optional<std::string> FindEnvironmentVariable(const std::string& name);

// Folders behind the table above (no trailing separator).
std::string HomeFolder();
std::string ConfigHomeFolder(); // XDG_CONFIG_HOME
std::string DataHomeFolder();   // XDG_DATA_HOME
std::string TempFolder();
std::string ProgramDataFolder();

// The folder named by PLATFORM_STATE_ROOT, when set and not empty.
std::optional<std::string> StateRoot();

// The login name of the effective user (USER when set, else the password database).
std::string UserLoginName();

} // namespace platform

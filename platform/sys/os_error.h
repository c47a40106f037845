#pragma once

// The "last error" of the calling thread, with the Windows error numbers, for code that reports
// failures the way the system functions do (set the code, return false) and for callers that
// turn it into an exception.

#include <string>

namespace platform {

int GetLastError();
void SetLastError(int code);

// "Access is denied." and the like; a generic text for codes we do not name.
std::string SysErrorMessage(int code);

// Raises EOSError with the message of the last error ("System Error.  Code: 5.\nAccess is
// denied."), as the RTL does.
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(int code);

} // namespace platform

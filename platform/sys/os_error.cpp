/*
 * Keeps a per-thread error code, maps a few Windows error numbers to their texts and raises
 * EOSError from them. lastError is thread_local, so each thread sees only the codes it set itself,
 * starting at 0.
 */
#include "platform/sys/os_error.h"

#include "platform/core/exceptions.h"

namespace platform {
namespace {
thread_local int lastError = 0;
}

int GetLastError() { return lastError; }
void SetLastError(int code) { lastError = code; }

std::string SysErrorMessage(int code)
{
    switch (code) {
    case 0:
        return "The operation completed successfully.";
    case 2:
        return "The system cannot find the file specified.";
    case 3:
        return "The system cannot find the path specified.";
    case 5:
        return "Access is denied.";
    case 6:
        return "The handle is invalid.";
    case 13:
        return "The data is invalid.";
    case 87:
        return "The parameter is incorrect.";
    case 234:
        return "More data is available.";
    case 1009:
        return "The configuration registry database is corrupt.";
    case 1012:
        return "The configuration registry key could not be read.";
    case 1013:
        return "The configuration registry key could not be written.";
    case 1018:
        return "Illegal operation attempted on a registry key that has been marked for deletion.";
    default:
        // Example: 1234 gives "Unknown error 1234."
        return "Unknown error " + std::to_string(code) + ".";
    }
}

void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

void RaiseLastOSError(int code)
{
    // A code of 0 means no failure was recorded, so a generic message takes the place of "Code:
    // 0".
    if (code == 0)
        throw EOSError("A call to an OS function failed");
    throw EOSError("System Error.  Code: " + std::to_string(code) + ".\n" + SysErrorMessage(code));
}

} // namespace platform

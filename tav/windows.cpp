/*
 * Answers operating-system questions: a Windows version number that tests can override, and the
 * effective user's login name looked up in the password database.
 */
#include "tav/windows.h"

#include "platform/sys/os_error.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tav {
namespace {
// A function-local static, shared by the getter and the override setter.
std::optional<float>& VersionOverride()
{
    static std::optional<float> version;
    return version;
}
} // namespace

float WindowsVersionNumber() { return VersionOverride().value_or(10.0f); }

void OverrideWindowsVersionNumber(std::optional<float> version) { VersionOverride() = version; }

std::string CurrentUserName()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no limit, and then 16384 bytes are used.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    const int rc = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
    if (rc != 0 || !found || !found->pw_name)
        platform::RaiseLastOSError(1332); // no mapping between account names and ids
    return found->pw_name;
}

} // namespace tav

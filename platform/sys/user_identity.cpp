/*
 * Finds the user who elevated this root process through PKEXEC_UID and lets the program work as
 * that user. ElevatingUser checks the variable and looks the user up in the password database.
 * AdoptElevatingUserHome takes that user's home for HOME. TActAsUser switches the effective ids
 * for as long as it lives and brings root's ids back in its destructor.
 */
#include "platform/sys/user_identity.h"

#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::optional<UserIdentity> ElevatingUser()
{
    if (::geteuid() != 0)
        return std::nullopt;
    const char* text = std::getenv("PKEXEC_UID");
    if (!text || !*text)
        return std::nullopt;
    char* end = nullptr;
    const unsigned long uid = std::strtoul(text, &end, 10);
    // Text with trailing characters, uid 0 (root itself) and values above 0xFFFFFFFE are refused.
    if (*end != '\0' || uid == 0 || uid > 0xFFFFFFFEul)
        return std::nullopt;
    // getpwuid_r stores the entry's strings in this caller-owned buffer; a failed lookup, or one
    // that finds no user, gives nullopt.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        !found)
        return std::nullopt;
    UserIdentity user;
    user.uid = static_cast<std::uint32_t>(uid);
    user.gid = found->pw_gid;
    user.home = found->pw_dir ? found->pw_dir : "";
    return user;
}

void AdoptElevatingUserHome()
{
    const auto user = ElevatingUser();
    if (!user || user->home.empty())
        return;
    const char* home = std::getenv("HOME");
    // HOME already names the user's home, so the XDG variables are kept as they are.
    if (home && user->home == home)
        return;
    ::setenv("HOME", user->home.c_str(), 1);
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        ::unsetenv(name);
}

TActAsUser::TActAsUser(const std::optional<UserIdentity>& user)
{
    if (!user || ::geteuid() != 0)
        return;
    // Root's supplementary groups are saved first so the destructor can restore them; if they
    // cannot be read, nothing is switched.
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (count > 0 && ::getgroups(count, groups.data()) != count)
        return;
    FGroups.assign(groups.begin(), groups.end());
    const gid_t gid = user->gid;
    // Groups and gid change while the process is still root, because after seteuid to the user it
    // would lack the right to change them.
    if (::setgroups(1, &gid) != 0 || ::setegid(gid) != 0)
        return;
    if (::seteuid(user->uid) != 0) {
        // The uid change was refused: the effective group goes back to root's and FActive stays
        // false, so the destructor does nothing.
        [[maybe_unused]] const int back = ::setegid(0);
        return;
    }
    FActive = true;
}

TActAsUser::~TActAsUser()
{
    if (!FActive)
        return;
    // Back to root: the real user is still root, so this cannot be refused.
    [[maybe_unused]] const int uid = ::seteuid(0);
    [[maybe_unused]] const int gid = ::setegid(0);
    const std::vector<gid_t> groups(FGroups.begin(), FGroups.end());
    [[maybe_unused]] const int restored = ::setgroups(groups.size(), groups.data());
}

} // namespace platform

#pragma once

// The user behind an elevated process. pkexec runs a program as root and names the user who
// asked for it in PKEXEC_UID; the per-user parts of the elevated program's work (that user's
// shortcuts, data folder and registry hive) must be done in that user's home and with that
// user's rights, so that nothing of root's is touched and nothing of the user's becomes root's.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct UserIdentity {
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::string home;
};

// The user that elevated this process: PKEXEC_UID, when this process runs as root and that
// variable names another user that exists.
std::optional<UserIdentity> ElevatingUser();

// Points HOME at the elevating user's home when it names another folder, and then drops the
// XDG_* folder variables so that they are derived from it. Does nothing when the process was
// not elevated by another user. Call once at start, before any folder is resolved.
void AdoptElevatingUserHome();

// While alive, file operations run with the rights of User (effective user and group and the
// supplementary groups); the destructor goes back to root. Does nothing without a user, and
// when the process does not run as root.
class TActAsUser {
public:
    explicit TActAsUser(const std::optional<UserIdentity>& user);
    ~TActAsUser();
    TActAsUser(const TActAsUser&) = delete;
    TActAsUser& operator=(const TActAsUser&) = delete;

    bool Active() const { return FActive; }

private:
    bool FActive = false;
    std::vector<std::uint32_t> FGroups; // root's supplementary groups, restored after
};

} // namespace platform

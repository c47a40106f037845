/*
 * Checks how an elevated process finds the user who elevated it through PKEXEC_UID. When the
 * variable is unset, empty, "0" or not a whole number, ElevatingUser yields nothing. Run as root
 * with an account for Nobody, it resolves that uid and its home. AdoptElevatingUserHome then sets
 * HOME and unsets XDG_DATA_HOME, and TActAsUser switches the effective ids for one scope.
 */
#include "platform/sys/user_identity.h"

#include "tests/support/test_env.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The uid used as the elevating user; the root-only test skips unless getpwuid finds an account
// for it.
constexpr std::uint32_t Nobody = 65534;

TEST(UserIdentity, NoElevatingUserWithoutPkexecOrAsThatUser)
{
    ::unsetenv("PKEXEC_UID");
    EXPECT_FALSE(ElevatingUser().has_value());
    for (const char* text : {"", "0", "abc", "12x"}) {
        ::setenv("PKEXEC_UID", text, 1);
        EXPECT_FALSE(ElevatingUser().has_value()) << text;
    }
    ::unsetenv("PKEXEC_UID");
}

TEST(UserIdentity, ElevatedProcessWorksInTheUsersHomeWithTheUsersRights)
{
    // Switching effective ids needs root.
    if (::geteuid() != 0 || !::getpwuid(Nobody))
        GTEST_SKIP() << "needs root and the user nobody";
    ::setenv("PKEXEC_UID", std::to_string(Nobody).c_str(), 1);
    const auto user = ElevatingUser();
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->uid, Nobody);
    EXPECT_EQ(user->home, ::getpwuid(Nobody)->pw_dir);

    AdoptElevatingUserHome();
    EXPECT_EQ(std::string(std::getenv("HOME")), user->home);
    EXPECT_EQ(std::getenv("XDG_DATA_HOME"), nullptr);

    // The test folder is private to root; the user needs a folder it can reach.
    std::string templ = "/tmp/user-identity-XXXXXX";
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    const fs::path shared = templ;
    // The folder is opened to everyone so the switched user can create a file in it.
    fs::permissions(shared, fs::perms::all);
    {
        // The switch lasts for this scope only; destroying as restores the process's ids.
        TActAsUser as(user);
        EXPECT_TRUE(as.Active());
        EXPECT_EQ(::geteuid(), Nobody);
        EXPECT_TRUE(std::ofstream(shared / "made-as-user").good());
    }
    // Both the user and group ids are back to root after the scope.
    EXPECT_EQ(::geteuid(), 0u);
    EXPECT_EQ(::getegid(), 0u);
    struct stat st {};
    ASSERT_EQ(::stat((shared / "made-as-user").c_str(), &st), 0);
    // The file's owner proves it was created under the switched uid.
    EXPECT_EQ(st.st_uid, Nobody);
    fs::remove_all(shared);
    ::unsetenv("PKEXEC_UID");
}

TEST(UserIdentity, ActingAsNobodyChangesNothing)
{
    // An empty user leaves the process as it is and reports itself inactive.
    TActAsUser none(std::nullopt);
    EXPECT_FALSE(none.Active());
}

} // namespace
} // namespace platform

/*
 * Answers Windows-style environment lookups on POSIX. FindEnvironmentVariable tries the exact
 * name, then a case-insensitive scan of environ, and only when neither exists derives a value by
 * mapping the upper-cased name to a folder or user helper. Each folder helper prefers a non-empty
 * POSIX variable and otherwise falls back to the password database or a fixed default, so it
 * always returns a path.
 */
#include "platform/sys/environment.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>
#include <vector>

// Scanned directly because getenv only matches names exactly.
extern char** environ;

namespace platform {
namespace {

std::optional<std::string> PosixVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

// An empty variable counts as unset, so XDG_CONFIG_HOME="" gives $HOME/.config.
std::string NonEmptyOr(const char* name, const std::string& fallback)
{
    auto value = PosixVariable(name);
    return value && !value->empty() ? *value : fallback;
}

// Exact match first so that a POSIX variable spelled in another case does not shadow it.
std::optional<std::string> LookupAnyCase(const std::string& name)
{
    if (auto exact = PosixVariable(name.c_str()))
        return exact;
    // When several spellings exist, the first in environ order wins. Entries without '=' are
    // skipped.
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* eq = std::strchr(*entry, '=');
        if (!eq)
            continue;
        const std::size_t length = static_cast<std::size_t>(eq - *entry);
        // Comparing lengths first stops "PATH" from matching "PATHX=...".
        if (length == name.size() && ::strncasecmp(*entry, name.c_str(), length) == 0)
            return std::string(eq + 1);
    }
    return std::nullopt;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Takes an already upper-cased name. HOMEPATH also yields the whole home folder.
std::optional<std::string> Derived(const std::string& upperName)
{
    if (upperName == "USERPROFILE" || upperName == "HOMEPATH")
        return HomeFolder();
    if (upperName == "APPDATA")
        return ConfigHomeFolder();
    if (upperName == "LOCALAPPDATA")
        return DataHomeFolder();
    if (upperName == "TEMP" || upperName == "TMP")
        return TempFolder();
    if (upperName == "SYSTEMROOT" || upperName == "SYSTEMDRIVE" || upperName == "WINDIR")
        return std::string("/");
    if (upperName == "PROGRAMDATA" || upperName == "ALLUSERSPROFILE")
        return ProgramDataFolder();
    if (upperName == "USERNAME")
        return UserLoginName();
    return std::nullopt;
}

} // namespace

std::optional<std::string> FindEnvironmentVariable(const std::string& name)
{
    // An empty name, or one containing '=', is never looked up or derived. A variable set to an
    // empty string is returned empty, not derived.
    if (name.empty() || name.find('=') != std::string::npos)
        return std::nullopt;
    if (auto value = LookupAnyCase(name))
        return value;
    return Derived(Upper(name));
}

std::string GetEnvironmentVariable(const std::string& name)
{
    return FindEnvironmentVariable(name).value_or(std::string());
}

std::string HomeFolder()
{
    if (auto home = PosixVariable("HOME"); home && !home->empty())
        return *home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::string ConfigHomeFolder() { return NonEmptyOr("XDG_CONFIG_HOME", HomeFolder() + "/.config"); }

std::string DataHomeFolder() { return NonEmptyOr("XDG_DATA_HOME", HomeFolder() + "/.local/share"); }

std::string TempFolder()
{
    std::string temp = NonEmptyOr("TMPDIR", "/tmp");
    // Trailing slashes are stripped while keeping a bare "/", so "/tmp//" becomes "/tmp".
    while (temp.size() > 1 && temp.back() == '/')
        temp.pop_back();
    return temp;
}

std::optional<std::string> StateRoot()
{
    auto root = PosixVariable("PLATFORM_STATE_ROOT");
    if (!root || root->empty())
        return std::nullopt;
    return root;
}

std::string ProgramDataFolder()
{
    if (auto root = StateRoot())
        return *root + "/ProgramData";
    return "/var/lib/tavrin/ProgramData";
}

std::string UserLoginName()
{
    if (auto user = PosixVariable("USER"); user && !user->empty())
        return *user;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return pw->pw_name;
    // When neither USER nor the password database gives a name, the numeric effective uid is used.
    return std::to_string(::geteuid());
}

} // namespace platform

/*
 * Gives each test process its own folder tree and environment. IsolateEnvironment makes a unique
 * folder under TMPDIR (or /tmp), stores it as the root, and points HOME, the XDG variables, TMPDIR
 * and the state root at created subfolders. TestRoot, HomeDir and TempDir derive from that root,
 * so they give relative paths until IsolateEnvironment has run.
 */
#include "tests/support/test_env.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace test_support {
namespace {

fs::path& RootStorage()
{
    // A function-local static, so the root exists on first use whatever the static initialisation
    // order; empty until IsolateEnvironment assigns it.
    static fs::path root;
    return root;
}

void Set(const char* name, const fs::path& value)
{
    // The folder is created before it is exported, so programs reading the variable find it
    // already there.
    fs::create_directories(value);
    ::setenv(name, value.c_str(), 1);
}

} // namespace

const fs::path& TestRoot() { return RootStorage(); }
fs::path HomeDir() { return TestRoot() / "home"; }
fs::path TempDir() { return TestRoot() / "tmp"; }
fs::path SourceRoot() { return PROJECT_SOURCE_ROOT; }
fs::path BinaryDir() { return fs::path(PROJECT_BINARY_ROOT) / "bin"; }

std::string ReadFile(const fs::path& path)
{
    // A missing file leaves the stream failed, and the result is an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void IsolateEnvironment()
{
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/tavtest-XXXXXX";
    // mkdtemp rewrites the six X's in place, which is why templ is passed by data() and then kept
    // as the root.
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("cannot create the test folder " + templ);
    RootStorage() = templ;

    const fs::path home = HomeDir();
    Set("HOME", home);
    Set("XDG_CONFIG_HOME", home / ".config");
    Set("XDG_DATA_HOME", home / ".local/share");
    Set("XDG_CACHE_HOME", home / ".cache");
    Set("XDG_STATE_HOME", home / ".local/state");
    // TMPDIR was read above, so a second call would nest its folder under this one's tmp.
    Set("TMPDIR", TempDir());
    Set("PLATFORM_STATE_ROOT", TestRoot() / "state");
    ::unsetenv("XDG_CONFIG_DIRS");
    ::setenv("PLATFORM_UI_BACKEND", "headless", 1);
    ::setenv("PLATFORM_AUDIO", "null", 1);
    // The desktop's theme stays out: tests that want a desktop source set one up themselves.
    ::setenv("PLATFORM_DESKTOP_SETTINGS", "none", 1);
    ::unsetenv("GTK_THEME");
    // Drawn at scale 1 unless a test asks for another.
    ::unsetenv("PLATFORM_SCALE");
    ::unsetenv("GDK_SCALE");
    ::unsetenv("GDK_DPI_SCALE");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace test_support

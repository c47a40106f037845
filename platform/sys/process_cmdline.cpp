/*
 * Keeps this program's argument list in one process-wide store guarded by a mutex. SetCommandLine
 * fills the store from main's argv or from a vector. The first query that finds the store empty
 * reads /proc/self/cmdline and caches the result; a later SetCommandLine replaces it. ParamCount
 * and ParamStr work on copies of the list, except that index 0 goes to ProgramFile, which prefers
 * /proc/self/exe over argv[0].
 */
#include "platform/sys/process_cmdline.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace platform {

namespace {

struct CommandLineStore {
    std::mutex lock;
    std::optional<std::vector<std::string>> arguments;
};

CommandLineStore& Store()
{
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    static CommandLineStore store;
    return store;
}

// An unreadable file gives an empty list. The final NUL of cmdline does not add an empty argument.
std::vector<std::string> ReadOwnCmdline()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        result.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

std::vector<std::string> Arguments()
{
    CommandLineStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    // The lock is held across the read, so concurrent first callers read the file only once.
    if (!store.arguments)
        store.arguments = ReadOwnCmdline();
    // Returning a copy lets callers use the list after the lock is released.
    return *store.arguments;
}

} // namespace

void SetCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    // Stops at the first null entry even when argc is larger. A null argv gives an empty list.
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        arguments.emplace_back(argv[i]);
    SetCommandLine(std::move(arguments));
}

void SetCommandLine(std::vector<std::string> arguments)
{
    CommandLineStore& store = Store();
    std::lock_guard<std::mutex> guard(store.lock);
    store.arguments = std::move(arguments);
}

int ParamCount()
{
    const auto arguments = Arguments();
    // An empty list gives 0, not -1.
    return arguments.empty() ? 0 : static_cast<int>(arguments.size()) - 1;
}

std::string ParamStr(int index)
{
    if (index == 0)
        return ProgramFile();
    const auto arguments = Arguments();
    if (index < 0 || static_cast<std::size_t>(index) >= arguments.size())
        return {};
    return arguments[static_cast<std::size_t>(index)];
}

std::string ProgramFile()
{
    std::string buffer(4096, '\0');
    // A path that fills the whole buffer may be truncated, so it falls back to the first argument.
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length > 0 && static_cast<std::size_t>(length) < buffer.size()) {
        buffer.resize(static_cast<std::size_t>(length));
        return buffer;
    }
    const auto arguments = Arguments();
    return arguments.empty() ? std::string() : arguments.front();
}

} // namespace platform

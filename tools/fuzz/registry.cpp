// Feeds arbitrary bytes to the registry file reader. A file it refuses names the line; a file it
// accepts must write out as text that reads back as the same tree.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sys/registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform::registry;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const Key tree = Parse(text, "HKEY_CURRENT_USER", "fuzz.reg");
        const std::string written = Serialize(tree, "HKEY_CURRENT_USER");
        if (!SameTree(Parse(written, "HKEY_CURRENT_USER", "fuzz.reg"), tree))
            __builtin_trap();
    } catch (const StoreError& e) {
        if (e.code != platform::ERROR_BADDB || e.Message().find("line ") == std::string::npos)
            __builtin_trap();
    }
    return 0;
}

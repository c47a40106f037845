// Feeds arbitrary text to the command-line splitter: the arguments it finds, joined again, must
// split into the same arguments.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sys/shell_cmdline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto arguments = SplitCommandLine(text);
    if (SplitCommandLine(JoinCommandLine(arguments)) != arguments)
        __builtin_trap();
    return 0;
}

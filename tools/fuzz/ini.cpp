// Feeds arbitrary bytes to the INI reader as a file on disk, reads every section, then writes a
// key and reads it back: whatever the file held, a written value must be what is read, or the
// write is refused and the file keeps every byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/exceptions.h"
#include "platform/sys/files.h"
#include "platform/sys/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform;
    static const std::string file = [] {
        char folder[] = "/tmp/fuzz-ini-XXXXXX";
        if (!::mkdtemp(folder))
            std::abort();
        return std::string(folder) + "/fuzz.ini";
    }();
    WriteFileAtomic(file, std::string_view(reinterpret_cast<const char*>(data), size));
    TIniFile ini(file);
    for (const std::string& section : ini.ReadSections()) {
        for (const std::string& key : ini.ReadSection(section))
            ini.ReadString(section, key, "");
        ini.ReadSectionValues(section);
    }
    try {
        ini.WriteString("Fuzz Section", "Fuzz Key", "value = 1");
    } catch (const EInOutError&) {
        // A file whose text a write could not reproduce (broken UTF-16) must be left as it was.
        if (ReadFileBytes(file) != std::string_view(reinterpret_cast<const char*>(data), size))
            __builtin_trap();
        return 0;
    }
    if (ini.ReadString("fuzz section", "FUZZ KEY", "") != "value = 1")
        __builtin_trap();
    return 0;
}

// A small program the process tests start.
//   process_probe dump OUT ARGS...   writes its folder and ARGS to OUT (one record per line:
//                                    "cwd=..." then "arg=..." with bytes as they arrived)
//   process_probe wait               waits until it is signalled
//   process_probe console OUT        writes "1" or "0" (started from a console) and the parent name
// Started under the name "pkexec" it writes all its arguments to $PROBE_OUT, standing in for
// the elevation program.

#include "platform/sys/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

bool WriteAtomically(const std::string& path, const std::string& bytes)
{
    const std::string temp = path + ".part";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out)
        return false;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

std::string Dump(int first, int argc, char** argv)
{
    char cwd[4096] = {};
    std::string text = std::string("cwd=") + (::getcwd(cwd, sizeof cwd) ? cwd : "") + "\n";
    for (int i = first; i < argc; ++i)
        text += std::string("arg=") + argv[i] + "\n";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string self = argv[0];
    const std::size_t slash = self.rfind('/');
    if (self.substr(slash == std::string::npos ? 0 : slash + 1) == "pkexec") {
        const char* out = std::getenv("PROBE_OUT");
        return out && WriteAtomically(out, Dump(1, argc, argv)) ? 0 : 2;
    }
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    if (mode == "dump" && argc >= 3)
        return WriteAtomically(argv[2], Dump(3, argc, argv)) ? 0 : 2;
    if (mode == "wait") {
        for (;;)
            ::pause();
    }
    if (mode == "console" && argc >= 3) {
        const std::string text = std::string(platform::StartedFromConsole() ? "1" : "0") + "\n" +
                                 platform::ParentProcessName() + "\n";
        return WriteAtomically(argv[2], text) ? 0 : 2;
    }
    return 2;
}

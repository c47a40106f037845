#pragma once

// Lines for the console a windowed program was started from. The program shares its standard
// output with the shell that started it, so "attaching" only records that lines may be written.

#include <atomic>
#include <string>

namespace tav {

class sysconsole {
public:
    // True when the parent process is a command shell.
    static bool ConsoleCalled();
    // Full path of the parent process's program file, or empty.
    static std::string GetParentProcessName();
    // True only when it connected now: not when already connected, nor (without Force) when the
    // program was not started from a console.
    static bool Connect(bool Force);
    static void Disconnect();
    // Writes Text and a line break to standard output when connected or able to connect.
    static void QuickOutput(const std::string& Text);

private:
    static std::atomic<bool> connected;
};

} // namespace tav

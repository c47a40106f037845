/*
 * Decides whether the program was started from a command shell by looking up the parent process by
 * its id and matching the last component of its module name against a fixed list of shell names.
 * Console lines go straight to standard output.
 */
#include "platform/sys/console.h"

#include "platform/sys/process.h"

#include <array>
#include <cstdio>
#include <unistd.h>

namespace platform {

namespace {

// Only ASCII letters change, so UTF-8 bytes pass through and the match does not depend on the
// locale.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

std::string ParentProcessPath()
{
    // Yields an empty path when no process with that id is found.
    const auto parent = ProcessById(static_cast<std::int32_t>(::getppid()));
    return parent ? parent->fileName : std::string();
}

std::string ParentProcessName()
{
    const auto parent = ProcessById(static_cast<std::int32_t>(::getppid()));
    return parent ? parent->module : std::string();
}

bool IsConsoleProgramName(std::string_view nameOrPath)
{
    // Either separator splits, so "C:\Windows\CMD.EXE" becomes "cmd.exe" and "/bin/bash" becomes
    // "bash"; a name without separators is used whole.
    const std::size_t cut = nameOrPath.find_last_of("/\\");
    const std::string name =
        Lower(cut == std::string_view::npos ? nameOrPath : nameOrPath.substr(cut + 1));
    static constexpr std::array<std::string_view, 10> shells{
        "bash", "sh", "dash", "zsh", "fish", "ksh", "tcsh", "csh", "cmd.exe", "powershell.exe"};
    for (const std::string_view shell : shells)
        if (name == shell)
            return true;
    return false;
}

bool StartedFromConsole() { return IsConsoleProgramName(ParentProcessName()); }

void WriteConsoleLine(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace platform

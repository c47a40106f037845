/*
 * Console state is a single atomic flag. QuickOutput connects on first use when the program was
 * started from a console.
 */
#include "tav/console.h"

#include "platform/sys/console.h"

namespace tav {

std::atomic<bool> sysconsole::connected{false};

bool sysconsole::ConsoleCalled() { return platform::StartedFromConsole(); }

std::string sysconsole::GetParentProcessName() { return platform::ParentProcessPath(); }

bool sysconsole::Connect(bool Force)
{
    if (connected)
        return false;
    if (!Force && !ConsoleCalled())
        return false;
    connected = true;
    return true;
}

void sysconsole::Disconnect() { connected = false; }

void sysconsole::QuickOutput(const std::string& Text)
{
    // When not connected, the write happens only if Connect(false) finds a console parent.
    if (connected || Connect(false))
        platform::WriteConsoleLine(Text);
}

} // namespace tav

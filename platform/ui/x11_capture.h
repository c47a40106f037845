#pragma once

// Reading pixels from an X11 server: part of the root window (the whole desktop as shown), a
// top-level window found by its title, and the wallpaper pixmap that desktops publish on the
// root window as _XROOTPMAP_ID. Each call opens its own connection, so it works beside any
// toolkit and from any thread; failures (no server, no such window, a bad area) give an empty
// picture, never an X error that ends the program.

#include <cstdint>
#include <string>

#include "platform/ui/backend.h"

namespace platform::x11 {

// `display` names the server ("" for $DISPLAY). Areas are in root-window pixels.
backend::Picture CaptureRoot(const std::string& display, const TRect& area);
backend::Picture CaptureWindow(const std::string& display, const std::string& title);
// The _XROOTPMAP_ID pixmap; *stamp becomes the pixmap's id and size (0 when there is none).
// Without readPixels only the stamp is found (a cheap check for a change).
backend::Picture RootWallpaper(const std::string& display, std::uint64_t* stamp,
                               bool readPixels = true);
// Whether a window manager runs on the server (one that moves windows on request, as a
// borderless window's caption drag needs).
bool WindowManagerRunning(const std::string& display);

// A lost connection to the X server (a logout, a server that died) ends the program with code 1
// and a line on standard error. DisplayLost then holds while the exit handlers run, so nothing
// shuts the toolkit down through the dead connection: that would wait for an answer forever.
// Protocol errors no longer end the program: a stale window in a request is reported at most.
void EndProgramWhenDisplayIsLost();
bool DisplayLost();

} // namespace platform::x11

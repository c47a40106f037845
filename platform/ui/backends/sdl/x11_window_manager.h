#pragma once

// What a window manager learns about our windows and how it takes part in moving them, on the
// X11 connection SDL keeps for a window. SDL sets up every window as a plain top-level one;
// these add what it has no call for: the owner and type of a dialog, the class name docks
// group windows by, and handing a caption drag that began in the program over to the manager.
// All of them do nothing for a window that is not an X11 one.

#include <string>

struct SDL_Window;

namespace platform::x11 {

// Before the window is mapped: with an owner, a dialog of that window (WM_TRANSIENT_FOR, the
// dialog window type, no task bar entry), so that the manager keeps it above its owner; without
// one, a normal window again.
void SetDialogOwner(SDL_Window* window, SDL_Window* owner);

// WM_CLASS, both the instance and the class part; a desktop entry's StartupWMClass names it.
void SetWindowClass(SDL_Window* window, const std::string& name);

// Asks the manager to move the window with the pointer, whose button 1 is held at the root
// point (x, y) (_NET_WM_MOVERESIZE). The press that started it is ended for the program: a
// release of button 1 is queued for the window, as the real one goes to the manager.
// False when the manager does not take such requests.
bool HandMoveToManager(SDL_Window* window, int x, int y);

// Where the server has the window's top-left corner, in root coordinates. A manager that moves
// a window's frame need not tell the window (SDL then keeps the old place).
bool RootPosition(SDL_Window* window, int& x, int& y);

} // namespace platform::x11

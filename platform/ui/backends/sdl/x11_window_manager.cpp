/*
 * Applies window-manager hints to the X window behind an SDL window: dialog ownership, WM_CLASS,
 * handing a pointer drag to the manager, and reading the position on the root. Each function
 * resolves the X handle itself and does nothing, or returns false, for a non-X11 window. The
 * helpers read and write lists of 32-bit atoms.
 */
#include "platform/ui/backends/sdl/x11_window_manager.h"

#include "platform/ui/backends/sdl/x11_handle.h"

#include <algorithm>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::x11 {

namespace {

std::vector<Atom> AtomList(Display* d, Window w, Atom property)
{
    std::vector<Atom> atoms;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads at most 64 atoms without deleting the property, so a longer list comes back cut short.
    // A failed read, another type or another format gives an empty list.
    if (XGetWindowProperty(d, w, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_ATOM && format == 32)
        atoms.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
    if (data)
        XFree(data);
    return atoms;
}

void SetAtomList(Display* d, Window w, Atom property, const std::vector<Atom>& atoms)
{
    // For format 32, Xlib takes the data as an array of longs (Atom here), and the count is in
    // items, not bytes.
    XChangeProperty(d, w, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
}

} // namespace

void SetDialogOwner(SDL_Window* window, SDL_Window* owner)
{
    const Handle h = HandleOf(window);
    if (!h)
        return;
    const Handle o = HandleOf(owner);
    Display* d = h.display;
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom skip = XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False);
    // The skip-taskbar state is first removed from the window's states, then added back only for
    // an owned dialog. Repeated calls never duplicate it, and other states survive.
    std::vector<Atom> states = AtomList(d, h.window, state);
    std::erase(states, skip);
    if (o) {
        // An owner that is null or not an X11 window takes the else branch: the transient-for hint
        // is deleted and the type set to normal.
        XSetTransientForHint(d, h.window, o.window);
        SetAtomList(d, h.window, type, {XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False)});
        states.push_back(skip);
    } else {
        XDeleteProperty(d, h.window, XA_WM_TRANSIENT_FOR);
        SetAtomList(d, h.window, type, {XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", False)});
    }
    SetAtomList(d, h.window, state, states);
    // XFlush sends the queued requests without waiting for replies.
    XFlush(d);
}

void SetWindowClass(SDL_Window* window, const std::string& name)
{
    const Handle h = HandleOf(window);
    if (!h || name.empty())
        return;
    XClassHint* hint = XAllocClassHint();
    if (!hint)
        return;
    // Both res_name and res_class get the name. The copies give writable buffers that outlive
    // XSetClassHint, and XFree releases only the hint struct, not these strings.
    std::string instance = name, cls = name;
    hint->res_name = instance.data();
    hint->res_class = cls.data();
    XSetClassHint(h.display, h.window, hint);
    XFree(hint);
    XFlush(h.display);
}

bool HandMoveToManager(SDL_Window* window, int x, int y)
{
    const Handle h = HandleOf(window);
    if (!h)
        return false;
    Display* d = h.display;
    const Window root = DefaultRootWindow(d);
    const Atom moveResize = XInternAtom(d, "_NET_WM_MOVERESIZE", False);
    const std::vector<Atom> supported = AtomList(d, root, XInternAtom(d, "_NET_SUPPORTED", False));
    // Only a manager that lists _NET_WM_MOVERESIZE in _NET_SUPPORTED on the root is asked;
    // otherwise false leaves the drag with the caller.
    if (std::find(supported.begin(), supported.end(), moveResize) == supported.end())
        return false;
    // The press holds an implicit grab for us (and SDL may hold one too); the manager can only
    // take the pointer once it is let go.
    SDL_CaptureMouse(SDL_FALSE);
    XUngrabPointer(d, CurrentTime);

    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = h.window;
    e.xclient.message_type = moveResize;
    e.xclient.format = 32;
    // x and y are the pointer's root coordinates, the same values given as x_root and y_root in
    // the release below.
    e.xclient.data.l[0] = x;
    e.xclient.data.l[1] = y;
    e.xclient.data.l[2] = 8; // _NET_WM_MOVERESIZE_MOVE
    e.xclient.data.l[3] = Button1;
    e.xclient.data.l[4] = 1; // a normal application asks
    // The request goes to the root window with the redirect and notify masks, which is how client
    // messages reach the manager.
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);

    // The release will reach the manager, not us: without one SDL would keep the button down
    // and take the next real press for nothing.
    Window child = 0;
    int wx = 0, wy = 0;
    // Window-relative coordinates for the synthetic release are derived from the root ones.
    XTranslateCoordinates(d, root, h.window, x, y, &wx, &wy, &child);
    XEvent up{};
    up.xbutton.type = ButtonRelease;
    up.xbutton.display = d;
    up.xbutton.window = h.window;
    up.xbutton.root = root;
    up.xbutton.time = CurrentTime;
    up.xbutton.x = wx;
    up.xbutton.y = wy;
    up.xbutton.x_root = x;
    up.xbutton.y_root = y;
    // The state holds Button1Mask because button 1 was down just before this release.
    up.xbutton.state = Button1Mask;
    up.xbutton.button = Button1;
    up.xbutton.same_screen = True;
    XSendEvent(d, h.window, False, ButtonReleaseMask, &up);
    XFlush(d);
    return true;
}

bool RootPosition(SDL_Window* window, int& x, int& y)
{
    const Handle h = HandleOf(window);
    Window child = 0;
    // Translating the window's origin (0, 0) gives its top-left in root coordinates. The result is
    // false for a non-X11 window or when the translation fails, as on a different screen.
    return h && XTranslateCoordinates(h.display, h.window, DefaultRootWindow(h.display), 0, 0, &x,
                                      &y, &child);
}

} // namespace platform::x11

/*
 * Holds the message and result numbers that TMessage carries, grouped by kind. Window messages,
 * hit-test results and activation codes are plain constants. Component notifications are offsets
 * from CM_BASE. The fluent framework's messages occupy an inclusive range that IsRelayedMessage
 * tests.
 */
#pragma once

// Message numbers. The window messages keep the numbers their handlers are known by, so code that
// compares against them or relays ranges behaves the same; CM_ are the component-level
// notifications the controls raise among themselves. 1536..2036 is the range the fluent framework
// uses for its own notifications and relays to child controls.

#include <cstdint>

namespace platform {

// Window messages
constexpr std::uint32_t WM_NULL = 0x0000;
// The window numbers are not contiguous, and only the listed ones are named here. Code that relays
// or compares messages should go by these names and not by position in the list.
constexpr std::uint32_t WM_CREATE = 0x0001;
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_MOVE = 0x0003;
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_ACTIVATE = 0x0006;
constexpr std::uint32_t WM_SETFOCUS = 0x0007;
constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
constexpr std::uint32_t WM_ENABLE = 0x000A;
constexpr std::uint32_t WM_SETREDRAW = 0x000B;
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
constexpr std::uint32_t WM_SHOWWINDOW = 0x0018;
constexpr std::uint32_t WM_SETCURSOR = 0x0020;
constexpr std::uint32_t WM_GETMINMAXINFO = 0x0024;
constexpr std::uint32_t WM_WINDOWPOSCHANGED = 0x0047;
constexpr std::uint32_t WM_NCHITTEST = 0x0084;
constexpr std::uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102;
constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr std::uint32_t WM_TIMER = 0x0113;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr std::uint32_t WM_SIZING = 0x0214;
constexpr std::uint32_t WM_MOVING = 0x0216;
constexpr std::uint32_t WM_MOUSELEAVE = 0x02A3;
constexpr std::uint32_t WM_DPICHANGED = 0x02E0;
constexpr std::uint32_t WM_DWMCOLORIZATIONCOLORCHANGED = 0x0320;
// Numbers from WM_USER and WM_APP upward are outside the named window messages above. CM_BASE and
// the FX range relate to them only through the values written here.
constexpr std::uint32_t WM_USER = 0x0400;
constexpr std::uint32_t WM_APP = 0x8000;

// Hit-test results (WM_NCHITTEST)
constexpr std::intptr_t HTTRANSPARENT = -1;
constexpr std::intptr_t HTNOWHERE = 0;
constexpr std::intptr_t HTCLIENT = 1;
constexpr std::intptr_t HTCAPTION = 2;
constexpr std::intptr_t HTLEFT = 10;
constexpr std::intptr_t HTRIGHT = 11;
constexpr std::intptr_t HTTOP = 12;
constexpr std::intptr_t HTTOPLEFT = 13;
constexpr std::intptr_t HTTOPRIGHT = 14;
constexpr std::intptr_t HTBOTTOM = 15;
constexpr std::intptr_t HTBOTTOMLEFT = 16;
constexpr std::intptr_t HTBOTTOMRIGHT = 17;

// WM_ACTIVATE WParam
constexpr std::intptr_t WA_INACTIVE = 0;
constexpr std::intptr_t WA_ACTIVE = 1;
constexpr std::intptr_t WA_CLICKACTIVE = 2;

// Component notifications
constexpr std::uint32_t CM_BASE = 0xB000;
// Each notification is CM_BASE plus a fixed offset. The offsets have gaps and are not listed in
// numeric order, so CM_CONTROLLISTCHANGE (+44) comes before CM_CHILDKEY (+42). A new notification
// needs an offset that no other one here already uses.
constexpr std::uint32_t CM_ACTIVATE = CM_BASE + 0;
constexpr std::uint32_t CM_DEACTIVATE = CM_BASE + 1;
constexpr std::uint32_t CM_DIALOGKEY = CM_BASE + 5;
constexpr std::uint32_t CM_DIALOGCHAR = CM_BASE + 6;
constexpr std::uint32_t CM_FOCUSCHANGED = CM_BASE + 7;
constexpr std::uint32_t CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr std::uint32_t CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr std::uint32_t CM_HITTEST = CM_BASE + 10;
constexpr std::uint32_t CM_VISIBLECHANGED = CM_BASE + 11;
constexpr std::uint32_t CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr std::uint32_t CM_COLORCHANGED = CM_BASE + 13;
constexpr std::uint32_t CM_FONTCHANGED = CM_BASE + 14;
constexpr std::uint32_t CM_CURSORCHANGED = CM_BASE + 15;
constexpr std::uint32_t CM_TEXTCHANGED = CM_BASE + 18;
constexpr std::uint32_t CM_MOUSEENTER = CM_BASE + 19;
constexpr std::uint32_t CM_MOUSELEAVE = CM_BASE + 20;
constexpr std::uint32_t CM_BUTTONPRESSED = CM_BASE + 24;
constexpr std::uint32_t CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr std::uint32_t CM_ENTER = CM_BASE + 26;
constexpr std::uint32_t CM_EXIT = CM_BASE + 27;
constexpr std::uint32_t CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr std::uint32_t CM_CONTROLCHANGE = CM_BASE + 36;
constexpr std::uint32_t CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr std::uint32_t CM_CHILDKEY = CM_BASE + 42;
constexpr std::uint32_t CM_PARENTBIDIMODECHANGED = CM_BASE + 46;
constexpr std::uint32_t CM_STYLECHANGED = CM_BASE + 71;
constexpr std::uint32_t CM_CHANGESCALE = CM_BASE + 100;

// The fluent framework's own notifications; handlers relay this whole range to child controls.
constexpr std::uint32_t FX_MESSAGE_FIRST = 1536;
constexpr std::uint32_t FX_MESSAGE_LAST = 2036;
// FX_FORM_MOVED and FX_FORM_SIZED fall inside the range, so IsRelayedMessage is true for them.
// Every handler that relays the range therefore passes them on to child controls.
constexpr std::uint32_t FX_FORM_MOVED = 1537; // LParam: the form
constexpr std::uint32_t FX_FORM_SIZED = 1538; // LParam: the form

// A constexpr function, so it can also be used in constant expressions such as static_assert or
// switch labels.
constexpr bool IsRelayedMessage(std::uint32_t msg)
{
    return msg >= FX_MESSAGE_FIRST && msg <= FX_MESSAGE_LAST;
}

} // namespace platform

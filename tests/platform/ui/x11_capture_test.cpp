/*
 * Checks the X11 capture helpers against a private 320 x 200 Xvfb, with drawing done over the
 * test's own Xlib connection. It fills known colours on the root window, on a titled window and on
 * a pixmap published as the root's wallpaper property. It then compares the captured pixels with
 * those colours, including parts off the screen, unknown titles and displays, and the stamp that
 * changes when a new wallpaper pixmap is published.
 */
#include <gtest/gtest.h>

#include "platform/ui/x11_capture.h"
#include "tests/support/xvfb.h"

// Xlib's macros (KeyPress, None, ...) would clash with the project's names: included last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using platform::backend::Picture;
namespace x11 = platform::x11;

namespace {

// A connection of the test's own that draws on the private server's root window.
class XvfbFixture : public ::testing::Test {
protected:
    // The test's own connection and graphics context. The capture functions open their own
    // connection by display name.
    void SetUp() override
    {
        ASSERT_TRUE(server.Running()) << "Xvfb could not start";
        display = XOpenDisplay(server.Display().c_str());
        ASSERT_NE(display, nullptr);
        root = DefaultRootWindow(display);
        gc = XCreateGC(display, root, 0, nullptr);
    }
    void TearDown() override
    {
        if (display) {
            XFreeGC(display, gc);
            XCloseDisplay(display);
        }
    }
    void Fill(Drawable d, unsigned long rgb, int x, int y, unsigned w, unsigned h)
    {
        XSetForeground(display, gc, rgb); // TrueColor 24: the pixel is 0xRRGGBB
        XFillRectangle(display, d, gc, x, y, w, h);
        // Wait until the server has drawn, so that a capture through another connection sees the
        // fill.
        XSync(display, False);
    }
    static std::uint32_t At(const Picture& p, int x, int y)
    {
        // Returns the raw pixel without masking, so each expected value must also match whatever
        // the capture keeps above the 24 colour bits.
        return p.pixels[std::size_t(y) * p.width + x];
    }

    test_support::Xvfb server{"320x200x24"};
    Display* display = nullptr;
    Window root = 0;
    GC gc{};
};

} // namespace

TEST_F(XvfbFixture, RootCaptureKeepsChannelOrderAndOffsets)
{
    Fill(root, 0x000000, 0, 0, 320, 200);
    Fill(root, 0xFF0000, 10, 20, 5, 5); // red
    Fill(root, 0x00FF00, 15, 20, 5, 5); // green
    Fill(root, 0x0000FF, 10, 25, 5, 5); // blue
    Fill(root, 0x123456, 300, 190, 20, 10);

    // The rectangle reads left, top, right, bottom: 28 - 8 = 20 wide. Picture (2, 2) is root (10,
    // 20) and red; (7, 2) is root (15, 20), the first green pixel.
    const Picture p = x11::CaptureRoot(server.Display(), {8, 18, 28, 38});
    ASSERT_EQ(p.width, 20);
    ASSERT_EQ(p.height, 20);
    EXPECT_EQ(At(p, 1, 1), 0u);
    EXPECT_EQ(At(p, 2, 2), 0xFF0000u);
    EXPECT_EQ(At(p, 6, 2), 0xFF0000u);
    EXPECT_EQ(At(p, 7, 2), 0x00FF00u);
    EXPECT_EQ(At(p, 2, 7), 0x0000FFu);

    // Past the screen's edge the picture is black; the part on screen is still read.
    const Picture edge = x11::CaptureRoot(server.Display(), {310, 195, 330, 205});
    // The 300..320 x 190..200 fill shows at picture columns 0..9 and rows 0..4. Column 10 is x =
    // 320 and row 5 is y = 200, both off the 320 x 200 screen.
    ASSERT_EQ(edge.width, 20);
    EXPECT_EQ(At(edge, 0, 0), 0x123456u);
    EXPECT_EQ(At(edge, 9, 4), 0x123456u);
    EXPECT_EQ(At(edge, 10, 0), 0u);
    EXPECT_EQ(At(edge, 0, 5), 0u);

    // A rectangle of zero width, and a display that cannot be opened, each give an empty picture.
    EXPECT_TRUE(x11::CaptureRoot(server.Display(), {0, 0, 0, 10}).Empty());
    EXPECT_TRUE(x11::CaptureRoot("nonsense:99", {0, 0, 10, 10}).Empty());
}

TEST_F(XvfbFixture, WindowCaptureByTitle)
{
    // A 60 x 50 window at (40, 30). The capture must return only the window's area, with its first
    // pixel marked by its own colour.
    Window w = XCreateSimpleWindow(display, root, 40, 30, 60, 50, 0, 0, 0x336699);
    XStoreName(display, w, "Program Manager");
    XMapWindow(display, w);
    XSync(display, False);
    Fill(w, 0x336699, 0, 0, 60, 50);
    Fill(w, 0xAA0000, 0, 0, 1, 1);

    const Picture p = x11::CaptureWindow(server.Display(), "Program Manager");
    ASSERT_EQ(p.width, 60);
    ASSERT_EQ(p.height, 50);
    EXPECT_EQ(At(p, 0, 0), 0xAA0000u);
    EXPECT_EQ(At(p, 59, 49), 0x336699u);
    EXPECT_TRUE(x11::CaptureWindow(server.Display(), "No such window").Empty());
    XUnmapWindow(display, w);
    XSync(display, False);
    // Once unmapped, the window is no longer found by its title and the capture is empty.
    EXPECT_TRUE(x11::CaptureWindow(server.Display(), "Program Manager").Empty());
}

TEST_F(XvfbFixture, RootPixmapIsTheWallpaperAndANewOneChangesTheStamp)
{
    std::uint64_t stamp = 1;
    // With no wallpaper property published yet, the capture is empty and the stamp is reset to 0.
    EXPECT_TRUE(x11::RootWallpaper(server.Display(), &stamp).Empty());
    EXPECT_EQ(stamp, 0u);

    const Atom prop = XInternAtom(display, "_XROOTPMAP_ID", False);
    auto publish = [&](unsigned long rgb) {
        // Creates a 24-bit pixmap the size of the screen, fills it and stores its id in the root's
        // _XROOTPMAP_ID property.
        Pixmap pm = XCreatePixmap(display, root, 320, 200, 24);
        Fill(pm, rgb, 0, 0, 320, 200);
        XChangeProperty(display, root, prop, XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pm), 1);
        XSync(display, False);
        return pm;
    };
    publish(0x204060);
    const Picture first = x11::RootWallpaper(server.Display(), &stamp);
    ASSERT_EQ(first.width, 320);
    ASSERT_EQ(first.height, 200);
    EXPECT_EQ(At(first, 100, 100), 0x204060u);
    const std::uint64_t firstStamp = stamp;
    EXPECT_NE(firstStamp, 0u);
    std::uint64_t cheap = 0;
    // With false as the third argument, no pixels come back, but the stamp is still written and
    // matches the one from the full read.
    EXPECT_TRUE(x11::RootWallpaper(server.Display(), &cheap, false).Empty());
    EXPECT_EQ(cheap, firstStamp);

    publish(0x604020);
    const Picture second = x11::RootWallpaper(server.Display(), &stamp);
    EXPECT_EQ(At(second, 0, 0), 0x604020u);
    // A newly published pixmap gives a different stamp and its own colour.
    EXPECT_NE(stamp, firstStamp);
}

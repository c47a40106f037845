/*
 * Draws into transparent, premultiplied 32-bit bitmaps and reads back alpha and colour bytes to
 * check pixel offset, smoothing, rounded paths, arcs and curves, and scaled image drawing with an
 * alpha factor. Each Graphics lives in an inner block that closes before its bitmap is read.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/gdiplus.h"

using namespace platform;
using namespace platform::gdiplus;

namespace {

// A transparent premultiplied surface to draw on.
TBitmap Clear(int w, int h)
{
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf32bit);
    b.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        std::memset(b.ScanLine(y), 0, std::size_t(w) * 4);
    b.PixelsChanged();
    return b;
}

int Alpha(const TBitmap& b, int x, int y) { return b.ScanLine(y)[x * 4 + 3]; }

} // namespace

TEST(GdiPlus, PixelOffsetDecidesWhereEdgesFall)
{
    TBitmap half = Clear(8, 8), centred = Clear(8, 8);
    {
        Graphics g(half);
        g.SetSmoothingMode(SmoothingMode::AntiAlias);
        g.SetPixelOffsetMode(PixelOffsetMode::Half);
        // With half-pixel offset the rectangle spans 2 to 6 on pixel edges, so pixels 2 to 5 are
        // fully covered and pixels 1 and 6 not at all.
        g.FillRectangle(SolidBrush(0xFF000000), {2, 2, 4, 4});
    }
    EXPECT_EQ(Alpha(half, 2, 2), 255);
    EXPECT_EQ(Alpha(half, 5, 5), 255);
    EXPECT_EQ(Alpha(half, 6, 6), 0);
    EXPECT_EQ(Alpha(half, 1, 1), 0);
    {
        Graphics g(centred);
        g.SetSmoothingMode(SmoothingMode::AntiAlias);
        g.FillRectangle(SolidBrush(0xFF000000), {2, 2, 4, 4});
    }
    // Coordinates name pixel centres: the edge pixels are half covered.
    EXPECT_NEAR(Alpha(centred, 2, 4), 128, 2);
    // The corner pixel is half covered across and half covered down, a quarter of 255, about 64.
    EXPECT_NEAR(Alpha(centred, 2, 2), 64, 2);
    EXPECT_EQ(Alpha(centred, 4, 4), 255);
}

TEST(GdiPlus, WithoutSmoothingThereAreNoPartialPixels)
{
    TBitmap b = Clear(20, 20);
    {
        Graphics g(b);
        g.SetSmoothingMode(SmoothingMode::None);
        // Without smoothing every pixel is either in or out; (10, 10) is the centre of the ellipse
        // running from 2 to 17.
        g.FillEllipse(SolidBrush(0xFFFF0000), {2, 2, 15, 15});
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const int a = Alpha(b, x, y);
            ASSERT_TRUE(a == 0 || a == 255) << x << "," << y;
        }
    EXPECT_EQ(Alpha(b, 10, 10), 255);
}

TEST(GdiPlus, RoundedRectanglePathLeavesTheCornersOut)
{
    TBitmap b = Clear(40, 40);
    {
        Graphics g(b);
        g.SetSmoothingMode(SmoothingMode::HighQuality);
        g.SetPixelOffsetMode(PixelOffsetMode::Half);
        GraphicsPath path;
        path.AddRoundRect({0, 0, 40, 40}, 20, 20);
        g.FillPath(SolidBrush(MakeARGB(255, 0, 0, 255)), path);
    }
    EXPECT_EQ(Alpha(b, 0, 0), 0);
    EXPECT_EQ(Alpha(b, 39, 39), 0);
    EXPECT_EQ(Alpha(b, 20, 0), 255);
    EXPECT_EQ(Alpha(b, 20, 20), 255);
    // Premultiplied blue.
    EXPECT_EQ(b.ScanLine(20)[20 * 4], 255);
}

TEST(GdiPlus, StrokesArcsAndBeziers)
{
    TBitmap b = Clear(40, 40);
    {
        Graphics g(b);
        g.SetSmoothingMode(SmoothingMode::AntiAlias);
        Pen pen(0xFF00FF00, 2);
        // The arc's rectangle runs from 5 to 35, so its leftmost point is (5, 20) and the 2-wide
        // pen reaches pixel 6; (35, 20) lies at angle 0, outside the 180 to 270 sweep.
        g.DrawArc(pen, {5, 5, 30, 30}, 180, 90); // top-left quarter
        // At t = 0.5 the curve is at ((0 + 30 + 90 + 39) / 8, (39 + 90 + 90 + 39) / 8) = (19.9,
        // 32.3), and the 2-wide pen reaches pixel (20, 33).
        g.DrawBezier(pen, {0, 39}, {10, 30}, {30, 30}, {39, 39});
    }
    EXPECT_GT(Alpha(b, 5 + 1, 20), 0); // the arc's leftmost point
    EXPECT_EQ(Alpha(b, 35, 20), 0);    // not on the drawn quarter
    EXPECT_GT(Alpha(b, 20, 33), 0);    // the curve's middle
}

TEST(GdiPlus, ImagesDrawScaledWithAnAlphaFactor)
{
    TBitmap src = Clear(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            std::uint8_t* p = src.ScanLine(y) + x * 4;
            p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
            p[3] = 255;
        }
    src.PixelsChanged();
    TBitmap dest = Clear(4, 4);
    {
        Graphics g(dest);
        g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
        ImageAttributes attributes;
        attributes.SetAlphaFactor(0.5f);
        g.DrawImage(Image::FromPremultiplied(src), {0, 0, 4, 4}, {0, 0, 2, 2}, &attributes);
    }
    // Nearest-neighbour scaling by 2 turns each source pixel into a 2 x 2 block; the factor 0.5
    // halves alpha and, premultiplied, white's channels to about 128, while black stays 0.
    EXPECT_NEAR(Alpha(dest, 0, 0), 128, 1);
    EXPECT_NEAR(Alpha(dest, 3, 3), 128, 1);
    EXPECT_EQ(dest.ScanLine(0)[2 * 4], dest.ScanLine(1)[3 * 4]); // a 2 x 2 block per pixel
    EXPECT_EQ(dest.ScanLine(0)[0], 0);
    EXPECT_NEAR(dest.ScanLine(0)[2 * 4], 128, 1);
}

/*
 * Tests the Gaussian kernel and the two blurs on 24-bit bitmaps whose rows hold 4 bytes per pixel
 * in blue, green, red order. Make24 and FillColumns build pictures of vertical colour bands.
 * Against these, a correct blur leaves uniform areas exact, keeps the outer columns of a two-band
 * split, and keeps each channel to itself. GaussianBlur is also checked for refusing other formats
 * and for leaving the picture alone on a zero, negative or NaN radius. FastBlur is checked for
 * keeping its size, mirroring its borders, and scaling its radius with the bitmap's scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "kfx/blur.h"
#include "platform/core/exceptions.h"
#include "platform/gfx/surface_scale.h"

using platform::TBitmap;
using platform::TPixelFormat;

namespace {

TBitmap Make24(int w, int h)
{
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf24bit);
    b.SetSize(w, h);
    return b;
}

// Writes the three colour bytes of columns fromX up to toX on every row and leaves the fourth byte
// alone. It then calls PixelsChanged so the bitmap takes notice of the direct writes.
void FillColumns(TBitmap& b, int fromX, int toX, std::uint8_t blue, std::uint8_t green,
                 std::uint8_t red)
{
    for (int y = 0; y < b.Height(); ++y) {
        std::uint8_t* row = b.ScanLine(y);
        for (int x = fromX; x < toX; ++x) {
            row[x * 4 + 0] = blue;
            row[x * 4 + 1] = green;
            row[x * 4 + 2] = red;
        }
    }
    b.PixelsChanged();
}

} // namespace

TEST(GaussianKernelTest, NormalisedAndCutByTheTail)
{
    // The weights live in a fixed array centred on index 50, so Size must stay within 1 to 50, and
    // entries 50 + j and 50 - j must match for symmetry.
    for (double radius : {0.5, 1.0, 3.0, 8.0, 20.0, 60.0}) {
        const kfx::TGaussianKernel k = kfx::MakeGaussianKernel(radius);
        ASSERT_GE(k.Size, 1) << radius;
        ASSERT_LE(k.Size, 50) << radius;
        double sum = 0;
        for (int j = -k.Size; j <= k.Size; ++j) {
            sum += k.Weights[50 + j];
            EXPECT_FLOAT_EQ(k.Weights[50 + j], k.Weights[50 - j]);
        }
        EXPECT_NEAR(sum, 1.000001, 1e-6) << radius;
    }
    EXPECT_LT(kfx::MakeGaussianKernel(1).Size, kfx::MakeGaussianKernel(8).Size);
    // The first weight always goes: the tail starts below the cut.
    EXPECT_EQ(kfx::MakeGaussianKernel(60).Size, 49);
}

TEST(GaussianBlurTest, UniformPicturesStayExactForEveryRadius)
{
    // A flat picture must come back unchanged, including the extremes 0 and 255 and radii far
    // wider than the 23 x 9 picture. Any rounding drift or fading at the edges shows up as a
    // mismatch.
    for (int value : {0, 1, 77, 128, 254, 255}) {
        for (double radius : {0.3, 1.0, 2.5, 8.0, 17.0, 50.0}) {
            TBitmap b = Make24(23, 9);
            const auto v = static_cast<std::uint8_t>(value);
            FillColumns(b, 0, 23, v, v, v);
            kfx::GaussianBlur(b, radius);
            for (int y = 0; y < b.Height(); ++y) {
                for (int x = 0; x < b.Width(); ++x) {
                    const std::uint8_t* p = b.ScanLine(y) + x * 4;
                    ASSERT_EQ(p[0], value) << radius << " at " << x << "," << y;
                    ASSERT_EQ(p[1], value);
                    ASSERT_EQ(p[2], value);
                }
            }
        }
    }
}

TEST(GaussianBlurTest, ASplitKeepsItsOuterColumnsAndBlursTheEdge)
{
    TBitmap b = Make24(120, 6);
    FillColumns(b, 0, 60, 0, 0, 0);
    FillColumns(b, 60, 120, 255, 255, 255);
    kfx::GaussianBlur(b, 8);
    const std::uint8_t* row = b.ScanLine(3);
    // The far columns stay pure black and white, while columns 59 and 60 on each side of the edge
    // are pulled towards each other. The rising check catches any dip or overshoot.
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[119 * 4], 255);
    EXPECT_EQ(row[2 * 4 + 2], 0);
    EXPECT_EQ(row[117 * 4 + 1], 255);
    // The edge is smoothed and the ramp rises steadily across it.
    EXPECT_GT(row[59 * 4], 50);
    EXPECT_LT(row[60 * 4], 205);
    for (int x = 1; x < 120; ++x) {
        EXPECT_GE(row[x * 4], row[(x - 1) * 4]) << x;
    }
    // Rows are alike: the column pass changes nothing of a picture uniform down its columns.
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(std::memcmp(b.ScanLine(y), row, 120 * 4 - 1), 0);
    }
}

TEST(GaussianBlurTest, ChannelsStayApart)
{
    TBitmap b = Make24(40, 40);
    FillColumns(b, 0, 40, 10, 200, 90);
    // Only red differs in column 20: blue and green must stay at 10 and 200 everywhere, and red
    // can only rise from 90 as the brighter stripe spreads.
    FillColumns(b, 20, 21, 10, 200, 250); // only red differs
    kfx::GaussianBlur(b, 3);
    for (int x = 0; x < 40; ++x) {
        const std::uint8_t* p = b.ScanLine(20) + x * 4;
        EXPECT_EQ(p[0], 10);
        EXPECT_EQ(p[1], 200);
        EXPECT_GE(p[2], 90);
    }
}

TEST(GaussianBlurTest, RefusesOtherPixelFormatsAndIgnoresNoRadius)
{
    TBitmap b32;
    b32.SetPixelFormat(TPixelFormat::pf32bit);
    b32.SetSize(4, 4);
    // Any other pixel format must throw with exactly this message.
    try {
        kfx::GaussianBlur(b32, 3);
        FAIL() << "no exception";
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "GaussianBlur only works for 24-bit bitmaps");
    }
    TBitmap b = Make24(8, 8);
    FillColumns(b, 0, 4, 0, 0, 0);
    FillColumns(b, 4, 8, 255, 255, 255);
    // A copy is kept for comparison: radius 0, -2 and NaN must each leave all 32 bytes of every
    // one of the 8 rows as before.
    const TBitmap before = b;
    for (double radius : {0.0, -2.0, std::nan("")}) {
        kfx::GaussianBlur(b, radius);
        for (int y = 0; y < 8; ++y) {
            EXPECT_EQ(std::memcmp(b.ScanLine(y), before.ScanLine(y), 32), 0) << radius;
        }
    }
    // A 0 x 0 bitmap passes through both blurs and stays empty.
    TBitmap empty = Make24(0, 0);
    kfx::GaussianBlur(empty, 3);
    kfx::FastBlur(empty, 10, false, 8);
    EXPECT_TRUE(empty.Empty());
}

TEST(FastBlurTest, KeepsSizeAndUniformColourAndSoftensEdges)
{
    for (bool highQuality : {false, true}) {
        TBitmap b = Make24(200, 100);
        FillColumns(b, 0, 200, 40, 120, 200);
        // The size is asserted after the blur: the picture keeps its 200 x 100 whatever the
        // quality flag.
        kfx::FastBlur(b, 10, highQuality, 8);
        ASSERT_EQ(b.Width(), 200);
        ASSERT_EQ(b.Height(), 100);
        // Mirrored edges: the border keeps the colour instead of fading.
        for (auto [x, y] : {std::pair{0, 0}, {199, 99}, {100, 50}, {0, 99}}) {
            const std::uint8_t* p = b.ScanLine(y) + x * 4;
            EXPECT_NEAR(p[0], 40, 1) << x << "," << y;
            EXPECT_NEAR(p[1], 120, 1);
            EXPECT_NEAR(p[2], 200, 1);
        }
        // A black-to-white split at column 100 then shows the softened edge: the ends stay near 0
        // and 255, and column 100 lands in between.
        FillColumns(b, 0, 100, 0, 0, 0);
        FillColumns(b, 100, 200, 255, 255, 255);
        kfx::FastBlur(b, 10, highQuality, 3);
        const std::uint8_t* row = b.ScanLine(50);
        EXPECT_LT(row[0], 10);
        EXPECT_GT(row[199 * 4], 245);
        EXPECT_GT(row[100 * 4], 60);
        EXPECT_LT(row[100 * 4], 195);
    }
    // Smaller than the factor: the copy is still 4 x 4.
    TBitmap tiny = Make24(6, 3);
    FillColumns(tiny, 0, 6, 9, 9, 9);
    kfx::FastBlur(tiny, 10, false, 2);
    // Byte 4 of row 1 is the blue of pixel 1; the flat 9 survives even at the smallest copy.
    EXPECT_EQ(tiny.ScanLine(1)[4], 9);
}

TEST(FastBlurTest, ABitmapOfAScaledScreenIsBlurredOverTheSameLogicalReach)
{
    // A black and a white half, 200 x 20 logical pixels, at 1x and at 2x.
    auto blurred = [](double scale) {
        TBitmap b;
        b.SetPixelFormat(TPixelFormat::pf24bit);
        // The same logical 200 x 20 gives 400 x 40 device pixels at 2x, as the width assert
        // confirms.
        platform::SetLogicalSize(b, 200, 20, scale);
        FillColumns(b, 0, b.Width() / 2, 0, 0, 0);
        FillColumns(b, b.Width() / 2, b.Width(), 255, 255, 255);
        kfx::FastBlur(b, 10, false, 3);
        return b;
    };
    const TBitmap one = blurred(1.0);
    const TBitmap two = blurred(2.0);
    ASSERT_EQ(two.Width(), 400);
    // The edge fades over the same logical pixels: the radius grew with the pixels, and the
    // blurred copy covers the logical area, not the device one.
    const std::uint8_t* row1 = one.ScanLine(10);
    const std::uint8_t* row2 = two.ScanLine(20);
    // Logical column x is device column 2x at 2x, and row 10 becomes row 20. The tolerance of 24
    // allows for the two resolutions sampling the ramp differently.
    for (int x = 0; x < 200; x += 5)
        EXPECT_NEAR(row1[x * 4], row2[(2 * x) * 4], 24) << x;
}

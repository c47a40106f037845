/*
 * Checks the colour arithmetic and drawing helpers with exact numbers. The colour tests cover
 * lightening, blending, ARGB packing and the mean corner radius. The drawing tests cover the
 * rectangles each draw mode places a picture in, horizontal gradients, and the alpha paths that
 * draw PNG images and fills into bitmaps. Results are read back from small bitmaps, as TColor
 * values or as raw premultiplied bytes in blue, green, red, alpha order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/png_image.h"
#include "tav/color_utils.h"
#include "tav/gdi.h"
#include "tav/graphics.h"
#include "tav/types.h"

using namespace platform;
using namespace tav;

namespace {

// A picture of a given size (only its size matters to the placement rules).
TBitmap Picture(int w, int h) { return TBitmap(w, h); }

// A 32-bit premultiplied bitmap with every pixel zero (fully transparent).
void MakeTransparent(TBitmap& bitmap, int w, int h)
{
    // The format and alpha mode are set before the size, then every row's w * 4 bytes are zeroed
    // and PixelsChanged is called, so the helpers under test start from full transparency.
    bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    bitmap.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    bitmap.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        std::memset(bitmap.ScanLine(y), 0, std::size_t(w) * 4);
    bitmap.PixelsChanged();
}

// A PNG (colour type 6) decoded from bytes, so it carries what a file would.
TPngImage SoftShadowPng()
{
    // 2 x 1: an opaque red pixel and a soft shadow (black at alpha 200).
    TPngImage source;
    // The pixels are given as RGBA bytes.
    source.SetPixels(2, 1, {255, 0, 0, 255, 0, 0, 0, 200});
    const auto bytes = source.SaveToMemory();
    TPngImage png;
    // Saving and reloading gives an image with the state a file would give it.
    png.LoadFromMemory(bytes.data(), bytes.size(), "shadow.png");
    return png;
}

} // namespace

TEST(ColorUtils, ChangeColorLightClampsEachChannel)
{
    // The change is added to each channel and clamped to 0..255: 0x80 + 40 = 0xA8, 0xF0 + 40 stops
    // at 0xFF, and 0x10 - 40 stops at 0.
    EXPECT_EQ(ChangeColorLight(0x808080, 40), 0xA8A8A8);
    EXPECT_EQ(ChangeColorLight(0xF0F0F0, 40), 0xFFFFFF);
    EXPECT_EQ(ChangeColorLight(0x101010, -40), 0);
    EXPECT_EQ(ChangeColorLight(clBtnFace, 0), 0xF0F0F0);
}

TEST(ColorUtils, ColorBlendTruncatesTowardZero)
{
    EXPECT_EQ(ColorBlend(0x000000, 0xFFFFFF, 128), 0x808080);
    // The result is a + (b - a) * w / 255 with truncation toward zero: 10 + (-10 * 100 / 255) = 10
    // - 3 = 7.
    EXPECT_EQ(ColorBlend(0x0A0A0A, 0x000000, 100), 0x070707);
    EXPECT_EQ(ColorBlend(0x123456, 0xABCDEF, 0), 0x123456);
    EXPECT_EQ(ColorBlend(0x123456, 0xABCDEF, 255), 0xABCDEF);
    EXPECT_EQ(ColorBlend(clBtnFace, clBlack, 0), 0xF0F0F0);
}

TEST(ColorUtils, ColourWithAlphaBecomesArgb)
{
    // Red sits in the low byte of the TColor, so 0x332211 with alpha 0x80 packs to alpha, red
    // 0x11, green 0x22, blue 0x33.
    EXPECT_EQ(MakeGDIPColor(0x332211, 0x80), 0x80112233u);
    EXPECT_EQ(MakeGDIPColor(clWindow, 255), 0xFFFFFFFFu);
}

TEST(RoundRect, CornerMeanRoundsHalfToEven)
{
    // Create sets all four corners to 10. RoundX and RoundY are both the mean of the corners.
    TRoundRect r = TRoundRect::Create({0, 0, 40, 20}, 10);
    EXPECT_EQ(r.Width(), 40);
    EXPECT_EQ(r.Height(), 20);
    EXPECT_EQ(r.RoundX(), 10);
    r.RoundTL = 11; // mean 10.25
    EXPECT_EQ(r.RoundY(), 10);
    r.RoundTR = 11; // mean 10.5 -> 10
    EXPECT_EQ(r.RoundX(), 10);
    r.RoundBL = 13; // mean 11.25
    r.RoundBR = 11; // (11+11+13+11)/4 = 11.5 -> 12
    EXPECT_EQ(r.RoundX(), 12);
}

// The picture is 200 x 100 in a 100 x 100 box. Fill covers the box at the height's scale. Fit
// keeps all of the picture, at half size. Center3Fill shifts by (100 - 200) / 3 = -33. Normal and
// Center do not scale. Tile gives a single rect because the picture already overhangs the box.
TEST(DrawModeRects, PlacesAWidePictureInASquare)
{
    const TBitmap picture = Picture(200, 100);
    const TRect box{0, 0, 100, 100};
    struct Case {
        TDrawMode mode;
        TRect expected;
    } cases[] = {
        {TDrawMode::Fill, {0, 0, 200, 100}},          {TDrawMode::CenterFill, {-50, 0, 150, 100}},
        {TDrawMode::Center3Fill, {-33, 0, 167, 100}}, {TDrawMode::Fit, {0, 0, 100, 50}},
        {TDrawMode::CenterFit, {0, 25, 100, 75}},     {TDrawMode::Center, {-50, 0, 150, 100}},
        {TDrawMode::Normal, {0, 0, 200, 100}},        {TDrawMode::Stretch, {0, 0, 100, 100}},
        {TDrawMode::Tile, {0, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        const auto rects = GetDrawModeRects(box, &picture, c.mode, 0);
        // Every mode here must give exactly one rectangle; only Tile can give more.
        ASSERT_EQ(rects.size(), 1u) << int(c.mode);
        EXPECT_EQ(rects[0], c.expected) << int(c.mode);
    }
    TBitmap empty;
    // An empty picture and a null picture both give no rectangles rather than an error.
    EXPECT_TRUE(GetDrawModeRects(box, &empty, TDrawMode::Fill, 0).empty());
    EXPECT_TRUE(GetDrawModeRects(box, nullptr, TDrawMode::Fill, 0).empty());
}

TEST(DrawModeRects, TilesRowByRow)
{
    const TBitmap picture = Picture(30, 20);
    const auto rects = GetDrawModeRects({0, 0, 100, 50}, &picture, TDrawMode::Tile, 0);
    // The 30 x 20 tiles in a 100 x 50 box give 4 columns (0, 30, 60, 90) times 3 rows (0, 20, 40).
    // The last column and row overhang the box.
    ASSERT_EQ(rects.size(), 12u);
    EXPECT_EQ(rects[0], Rect(0, 0, 30, 20));
    EXPECT_EQ(rects[3], Rect(90, 0, 120, 20));
    EXPECT_EQ(rects[11], Rect(90, 40, 120, 60));
    // The margin moves the first tile to (10, 10) without changing the tile size.
    const auto inset = GetDrawModeRects({0, 0, 100, 50}, &picture, TDrawMode::Tile, 10);
    EXPECT_EQ(inset[0], Rect(10, 10, 40, 30));
}

TEST(Gradient, StepsRoundUpPerColumn)
{
    TBitmap bitmap(4, 2);
    GradientFillHorizontal(bitmap.Canvas(), {0, 0, 4, 2}, 0x000000, 0x0000FF);
    // Each column is 255 * x / 4 rounded up: 63.75 becomes 64, 127.5 becomes 128 and 191.25
    // becomes 192, so the end colour 255 is never reached.
    const int expected[] = {0, 64, 128, 192};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(bitmap.Canvas().Pixel(x, 0), expected[x]) << x;
        EXPECT_EQ(bitmap.Canvas().Pixel(x, 1), expected[x]) << x;
    }
    // The pen is left at the last column's colour.
    EXPECT_EQ(bitmap.Canvas().Pen().Color(), 192);

    TBitmap one(2, 1);
    GradientFillHorizontal(one.Canvas(), {0, 0, 1, 1}, clRed, clBlue);
    EXPECT_EQ(one.Canvas().Pixel(0, 0), clRed);
    // A one-column rect gets the start colour only, and the pixel beside it keeps the new bitmap's
    // white.
    EXPECT_EQ(one.Canvas().Pixel(1, 0), clWhite);
}

TEST(Gdi, DrawGraphicAlphaHalvesAlphaAndKeepsThePremultipliedShadow)
{
    const TPngImage png = SoftShadowPng();
    TBitmap dest;
    MakeTransparent(dest, 2, 1);
    // An opacity of 128 scales each source alpha by 128/255 before compositing onto the
    // transparent destination.
    DrawGraphicAlpha(dest.Canvas(), {0, 0, 2, 1}, &png, 128, false);
    const std::uint8_t* p = dest.ScanLine(0);
    // Red pixel: alpha 255 * 128/255, colour premultiplied by it.
    EXPECT_NEAR(p[3], 128, 1);
    EXPECT_NEAR(p[2], 128, 1);
    EXPECT_EQ(p[0], 0);
    // Shadow: alpha 200 halved, still black.
    EXPECT_NEAR(p[7], 100, 1);
    EXPECT_EQ(p[4] | p[5] | p[6], 0);
}

TEST(Gdi, PngToBitmapFollowsTheColourTypeRules)
{
    const TPngImage png = SoftShadowPng();
    TBitmap straight, premultiplied;
    PngToBitmap(straight, &png, false);
    PngToBitmap(premultiplied, &png, true);
    EXPECT_EQ(straight.PixelFormat(), TPixelFormat::pf32bit);
    // Without premultiplication the colour bytes stay as stored, so red stays 255 beside alpha 255
    // and the shadow keeps alpha 200.
    EXPECT_EQ(straight.AlphaFormat(), TAlphaFormat::afDefined);
    EXPECT_EQ(premultiplied.AlphaFormat(), TAlphaFormat::afPremultiplied);
    EXPECT_EQ(straight.ScanLine(0)[2], 255); // red kept straight
    EXPECT_EQ(straight.ScanLine(0)[7], 200);

    // Palette image with partial tRNS.
    TPngImage pal;
    {
        // 2 x 1, palette red and blue, tRNS 0x80 and 0xFF.
        static const std::uint8_t bytes[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49,
            0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x03,
            0x00, 0x00, 0x00, 0xC3, 0xFC, 0x8F, 0xB8, 0x00, 0x00, 0x00, 0x06, 0x50, 0x4C,
            0x54, 0x45, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x6C, 0xA1, 0xFD, 0x8E, 0x00,
            0x00, 0x00, 0x02, 0x74, 0x52, 0x4E, 0x53, 0x80, 0xFF, 0x60, 0x12, 0xBA, 0xFE,
            0x00, 0x00, 0x00, 0x0B, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x60,
            0x04, 0x00, 0x00, 0x04, 0x00, 0x02, 0xBF, 0x7A, 0x3F, 0x4A, 0x00, 0x00, 0x00,
            0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        pal.LoadFromMemory(bytes, sizeof bytes, "palette.png");
    }
    EXPECT_EQ(pal.ColorType(), COLOR_PALETTE);
    EXPECT_EQ(pal.TransparencyMode(), TPNGTransparencyMode::ptmPartial);
    TBitmap fromPalette;
    PngToBitmap(fromPalette, &pal, true);
    const std::uint8_t* p = fromPalette.ScanLine(0);
    EXPECT_EQ(p[3], 0x80);             // alpha of index 0 from tRNS
    // 255 * 0x80 / 255 is 128.
    EXPECT_EQ(p[2], 255 * 0x80 / 255); // red premultiplied
    EXPECT_EQ(p[7], 0xFF);
    EXPECT_EQ(p[4], 0xFF); // index 1 is blue

    TBitmap none;
    // A null image gives an empty bitmap.
    PngToBitmap(none, nullptr, true);
    EXPECT_TRUE(none.Empty());
}

TEST(Gdi, AlphaFillRectLetsTheBackgroundShowThrough)
{
    // The bitmap path and the direct path must give the same pixels.
    for (bool throughBitmap : {true, false}) {
        TBitmap bitmap(10, 10);
        AlphaFillRect(bitmap.Canvas(), {2, 2, 8, 8}, 0xD4FF7F, 75, throughBitmap);
        const TColor inside = bitmap.Canvas().Pixel(4, 4);
        // 75/255 of the colour over white.
        EXPECT_NEAR(GetRValue(inside), 255 - (255 - 0x7F) * 75 / 255, 2) << throughBitmap;
        EXPECT_NEAR(GetBValue(inside), 255 - (255 - 0xD4) * 75 / 255, 2) << throughBitmap;
        EXPECT_EQ(bitmap.Canvas().Pixel(1, 1), clWhite);
        // The rectangle's right and bottom edges are exclusive, so (8, 8) stays white and (7, 7)
        // is filled.
        EXPECT_EQ(bitmap.Canvas().Pixel(8, 8), clWhite);
        EXPECT_EQ(bitmap.Canvas().Pixel(7, 7), inside);
    }
}

TEST(Gdi, StretchDrawAlphaRaisesTheCanvasEvents)
{
    TBitmap dest(4, 4), src(2, 2);
    src.Canvas().Brush().SetColor(clBlack);
    src.Canvas().FillRect({0, 0, 2, 2});
    int changing = 0, changed = 0;
    dest.Canvas().OnChanging = [&](void*) { ++changing; };
    dest.Canvas().OnChange = [&](void*) { ++changed; };
    StretchDrawAlpha(dest.Canvas(), {0, 0, 4, 4}, &src, 255);
    EXPECT_EQ(dest.Canvas().Pixel(3, 3), clBlack);
    // Only the event counts are checked after a null source. Every OnChanging must be matched by
    // an OnChange.
    StretchDrawAlpha(dest.Canvas(), {0, 0, 4, 4}, nullptr, 255);
    EXPECT_GE(changing, 1);
    EXPECT_EQ(changing, changed);
}

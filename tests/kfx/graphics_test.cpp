/*
 * Checks the kfx drawing helpers on in-memory bitmaps: colour and geometry values, where a picture
 * goes in a box for each draw mode, text wrapping, measuring and drawing, the font-height search,
 * filled and framed shapes, scaled pictures, and corner carving on a scaled canvas. SamePixels
 * compares two bitmaps row by row, and White makes a white bitmap to serve as a known background.
 * Each test builds its own bitmaps, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kfx/graphics.h"
#include "platform/gfx/surface_scale.h"

using namespace kfx;
using platform::TBitmap;

namespace {

bool SamePixels(TBitmap& a, TBitmap& b)
{
    // The size check comes first, so that the row comparison never reads past the end of a shorter
    // row.
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return false;
    }
    for (int y = 0; y < a.Height(); ++y) {
        // Compares four bytes per pixel, so both bitmaps are taken to hold 32-bit pixels.
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), std::size_t(a.Width()) * 4) != 0) {
            return false;
        }
    }
    return true;
}

TBitmap White(int w, int h)
{
    TBitmap b(w, h);
    b.Canvas().Brush().SetColor(platform::clWhite);
    b.Canvas().FillRect({0, 0, w, h});
    return b;
}

} // namespace

TEST(FluentValuesTest, ColoursLinesAndCorners)
{
    // Takes a 0x00BBGGRR colour and an alpha and gives 0xAARRGGBB: R 0x11, G 0x22, B 0x33 with
    // alpha 0x80 become 0x80112233.
    EXPECT_EQ(MakeARGB(0x00332211, 0x80), 0x80112233u);
    // 50 percent of 255 is 127.5 and gives 128; values outside 0 to 100 are clamped to 0 or 255.
    EXPECT_EQ(PercentToAlpha(50), 128);
    EXPECT_EQ(PercentToAlpha(150), 255);
    EXPECT_EQ(PercentToAlpha(-5), 0);
    EXPECT_EQ(GetRValue(0x00332211), 0x11);
    EXPECT_EQ(GetBValue(0x00332211), 0x33);

    const FXRoundRect r = FXRoundRect::Create({0, 0, 10, 20}, 4, 7);
    EXPECT_EQ(r.RoundTL, 5);
    EXPECT_EQ(r.RoundBR, 5);
    EXPECT_EQ(r.Height(), 20);

    FXLine l = FXLine::Create({10, 20}, {2, 30});
    // The rectangle takes the smaller and larger coordinate of each axis, whatever order the
    // points are in.
    EXPECT_EQ(l.Rect(), (TRect{2, 20, 10, 30}));
    // Scaling to 50 keeps Point1 and moves Point2 halfway toward it: x is 10+(2-10)/2=6 and y is
    // 20+(30-20)/2=25.
    const FXLine half = ScaleLine(l, 50);
    EXPECT_EQ(half.Point1, (platform::TPoint{10, 20}));
    EXPECT_EQ(half.Point2, (platform::TPoint{6, 25}));
    // The offset moves both points; Point2 goes from (2,30) to (3,29).
    l.OffSet(1, -1);
    EXPECT_EQ(l.Point2, (platform::TPoint{3, 29}));
}

TEST(DrawModeRectsTest, PlacementThenInset)
{
    TBitmap wide(100, 50), small(5, 5), tile(30, 30);
    struct Case {
        const char* Label;
        const TBitmap* Graphic;
        TDrawMode Mode;
        TRect Box;
        int Inset;
        std::vector<TRect> Expected;
    };
    const Case cases[] = {
        {"CenterFit", &wide, TDrawMode::CenterFit, {0, 0, 50, 50}, 0, {{0, 12, 50, 37}}},
        {"Fill", &wide, TDrawMode::Fill, {0, 0, 50, 50}, 0, {{0, 0, 100, 50}}},
        {"Fit", &wide, TDrawMode::Fit, {0, 0, 50, 50}, 0, {{0, 0, 50, 25}}},
        {"Center", &small, TDrawMode::Center, {0, 0, 10, 10}, 0, {{3, 3, 7, 7}}},
        {"CenterFill", &wide, TDrawMode::CenterFill, {0, 0, 50, 50}, 0, {{-25, 0, 75, 50}}},
        {"Center3Fill", &wide, TDrawMode::Center3Fill, {0, 0, 50, 50}, 0, {{-16, 0, 84, 50}}},
        {"Normal", &small, TDrawMode::Normal, {4, 4, 100, 100}, 0, {{4, 4, 9, 9}}},
        {"Stretch inset", &small, TDrawMode::Stretch, {0, 0, 20, 10}, 2, {{2, 2, 18, 8}}},
        {"Tile", &tile, TDrawMode::Tile, {40, 0, 100, 30}, 0, {{40, 0, 70, 30}, {70, 0, 100, 30}}},
        // Inset comes after placement: the centred picture itself shrinks.
        {"CenterFit inset", &wide, TDrawMode::CenterFit, {0, 0, 50, 50}, 5, {{5, 17, 45, 32}}},
        {"Tile inset",
         &tile,
         TDrawMode::Tile,
         {0, 0, 30, 60},
         1,
         {{1, 1, 29, 29}, {1, 31, 29, 59}}},
    };
    for (const Case& c : cases) {
        // The rectangles are compared as an ordered list, so tiles must come in order.
        EXPECT_EQ(kfx::GetDrawModeRects(c.Box, c.Graphic, c.Mode, c.Inset), c.Expected) << c.Label;
    }
}

TEST(DrawModeRectsTest, PicturesWithoutSizeHaveNoPlace)
{
    TBitmap empty, flat(10, 0);
    // Tries each mode value from 0 through Tile; a picture with no area, one with zero height or
    // no picture at all gets no rectangle.
    for (int m = 0; m <= static_cast<int>(TDrawMode::Tile); ++m) {
        const auto mode = static_cast<TDrawMode>(m);
        EXPECT_TRUE(kfx::GetDrawModeRects({0, 0, 50, 50}, &empty, mode).empty());
        EXPECT_TRUE(kfx::GetDrawModeRects({0, 0, 50, 50}, &flat, mode).empty());
        EXPECT_TRUE(kfx::GetDrawModeRects({0, 0, 50, 50}, nullptr, mode).empty());
    }
}

TEST(FluentTextTest, WrapTextLinesBreaksAtLineEndsAndWidth)
{
    TBitmap b(10, 10);
    TCanvas& c = b.Canvas();
    // CR and LF each end a line, so CR LF leaves an empty line between; LF CR counts as a single
    // break.
    EXPECT_EQ(WrapTextLines(c, "a\r\nb", {0, 0, 500, 50}),
              (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(WrapTextLines(c, "a\n\rb", {0, 0, 500, 50}), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(WrapTextLines(c, "a\nb", {0, 0, 500, 50}), (std::vector<std::string>{"a", "b"}));
    const int one = c.TextWidth("Hello ");
    const int both = c.TextWidth("Hello world");
    // A width between the widths of "Hello " and "Hello world" breaks after the space, which stays
    // on the first line.
    EXPECT_EQ(WrapTextLines(c, "Hello world", {0, 0, (one + both) / 2, 50}),
              (std::vector<std::string>{"Hello ", "world"}));
    // A word wider than the box is not split; it goes to a new line and leaves an empty first
    // line.
    EXPECT_EQ(WrapTextLines(c, "Enormous", {0, 0, 5, 50}),
              (std::vector<std::string>{"", "Enormous"}));
}

TEST(FluentTextTest, DrawAndMeasureInABox)
{
    TBitmap b = White(200, 100);
    TCanvas& c = b.Canvas();
    const TBitmap blank = b;
    TBitmap copy = blank;
    // Empty text draws nothing, whatever the flags.
    DrawTextRect(c, {0, 0, 200, 100}, "", 0, {FXTextFlag::Center});
    EXPECT_TRUE(SamePixels(b, copy));

    // An empty line still has the height of "|", so blank lines take up space.
    EXPECT_EQ(GetLineHeight(c, ""), c.TextHeight("|"));

    const std::string text = "A sentence that is wider than the box";
    TRect measured{-1, -1, -1, -1};
    MeasureTextRect(c, {0, 0, 80, 100}, text, measured, 0, {FXTextFlag::Auto});
    const auto lines = WrapTextLines(c, text, {0, 0, 80, 100});
    ASSERT_GT(lines.size(), 1u);
    int total = 0;
    for (const auto& l : lines) {
        total += GetLineHeight(c, l);
    }
    // With Auto, the measured height is the sum of the wrapped lines' heights, and the width is
    // the box's width.
    EXPECT_EQ(measured, (TRect{0, 0, 80, total}));
    MeasureTextRect(c, {0, 0, 120, 100}, text, measured, 10,
                    {FXTextFlag::WordWrap, FXTextFlag::Bottom});
    // Bottom alignment with a margin of 10 ends the text at 100-10.
    EXPECT_EQ(measured.Bottom, 90);
    MeasureTextRect(c, {0, 0, 500, 100}, "short", measured, 4, {FXTextFlag::Auto});
    // A single short line with Auto and a margin of 4 takes the whole box minus the margin on each
    // side.
    EXPECT_EQ(measured, (TRect{4, 4, 496, 96}));
    TRect untouched{1, 2, 3, 4};
    MeasureTextRect(c, {0, 0, 80, 100}, "", untouched, 0, {});
    // Empty text leaves the result rectangle as it was passed in.
    EXPECT_EQ(untouched, (TRect{1, 2, 3, 4}));

    DrawTextRect(c, {0, 0, 80, 100}, text, 0, {FXTextFlag::Auto});
    EXPECT_FALSE(SamePixels(b, copy));
    // Wrapped text stays inside the box's width.
    for (int y = 0; y < 100; ++y) {
        for (int x = 80; x < 200; ++x) {
            ASSERT_EQ(c.Pixel(x, y), platform::clWhite) << x << "," << y;
        }
    }
}

TEST(FluentTextTest, MaxFontHeightFitsTheBoxAndAlwaysEnds)
{
    TBitmap b(10, 10);
    TCanvas& c = b.Canvas();
    c.Font().SetHeight(-13);
    // Empty text returns 0 and leaves the font height as it was.
    EXPECT_EQ(GetMaxFontHeight(c, "", 100, 100), 0);
    EXPECT_EQ(c.Font().Height(), -13);

    const int h = GetMaxFontHeight(c, "Fit", 120, 40);
    // Heights are negative (character heights), so a larger font has a more negative value, and
    // h-2 is two pixels larger.
    EXPECT_LT(h, 0);
    EXPECT_EQ(c.Font().Height(), h);
    const platform::TSize e = c.TextExtent("Fit");
    EXPECT_LE(e.cx, 120);
    EXPECT_LE(e.cy, 40);
    // One pixel larger may just fit too (the search steps back once past the last fit); two
    // do not.
    c.Font().SetHeight(h - 2);
    const platform::TSize bigger = c.TextExtent("Fit");
    EXPECT_TRUE(bigger.cx > 120 || bigger.cy > 40);

    // A box nothing fills still ends the search.
    const int huge = GetMaxFontHeight(c, "x", 1000000, 1000000);
    // Even a box that nothing fills ends the search at a bounded height.
    EXPECT_GE(huge, -2001);
}

// The search grows the height a pixel at a time in meaning only: it must land where that
// walk lands, for text and icon glyphs, boxes limited by width or by height, tiny and huge.
TEST(FluentTextTest, MaxFontHeightMatchesThePixelByPixelWalk)
{
    const auto walk = [](platform::TCanvas& c, const std::string& text, int maxWidth,
                         int maxHeight) {
        // The reference walk grows the font from -10 while the text strictly fits, while it keeps
        // getting larger and while the size stays within 2000. It then shrinks a pixel at a time
        // until the text fits with equality allowed, or the height reaches 1.
        int height = -10;
        c.Font().SetHeight(height);
        platform::TSize previous = c.TextExtent(text);
        while (true) {
            c.Font().SetHeight(--height);
            const platform::TSize e = c.TextExtent(text);
            // A step that does not enlarge the extent ends the growth, so fonts that stop growing
            // cannot loop.
            const bool grew = e.cx > previous.cx || e.cy > previous.cy;
            previous = e;
            if (!(e.cx < maxWidth && e.cy < maxHeight) || !grew || -height > 2000)
                break;
        }
        while (true) {
            c.Font().SetHeight(++height);
            const platform::TSize e = c.TextExtent(text);
            if ((e.cx <= maxWidth && e.cy <= maxHeight) || height >= 1)
                break;
        }
        return height;
    };
    struct Case {
        const char* family;
        std::string text;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"Segoe UI", "Fit", 120, 40},
        {"Segoe UI", "Uninstall", 300, 200}, // width decides
        {"Segoe UI", "W", 400, 30},          // height decides
        {"Segoe UI", "Wide text", 20, 20},   // smaller than the first size tried
        {"Segoe UI", "x", 11, 14},
        {"Segoe Fluent Icons", "\uE74D", 45, 45},
        {"Segoe Fluent Icons", "\uE930", 60, 60},
        {"Segoe Fluent Icons", "\uE8BB", 29, 29},
        {"Segoe UI", "Box", 700, 90},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.family) + " " + k.text + " " + std::to_string(k.width) + "x" +
                     std::to_string(k.height));
        TBitmap b(10, 10);
        platform::TCanvas& c = b.Canvas();
        c.Font().SetName(k.family);
        const int expected = walk(c, k.text, k.width, k.height);
        EXPECT_EQ(GetMaxFontHeight(c, k.text, k.width, k.height), expected);
        // The search also leaves the canvas font at the result.
        EXPECT_EQ(c.Font().Height(), expected);
    }
}

TEST(FluentShapesTest, FillsAndFramesCompose)
{
    TBitmap b = White(20, 20);
    // 0x000000FF is red in 0x00BBGGRR, so red stays 255, while half-transparent red over white
    // brings green to about 255*(255-128)/255, about 127.
    AlphaFillRect(b.Canvas(), {5, 5, 15, 15}, 0x000000FF, 128);
    const TColor inside = b.Canvas().Pixel(10, 10);
    EXPECT_EQ(platform::GetRValue(inside), 255);
    EXPECT_NEAR(platform::GetGValue(inside), 127, 2);
    // The rectangle's right and bottom edges are exclusive, so (15,15) stays white.
    EXPECT_EQ(b.Canvas().Pixel(4, 4), platform::clWhite);
    EXPECT_EQ(b.Canvas().Pixel(15, 15), platform::clWhite);

    TBitmap r = White(30, 30);
    platform::gdiplus::SolidBrush brush(MakeARGB(0x00000000, 255));
    DrawRoundRect(r.Canvas(), FXRoundRect::Create({0, 0, 30, 30}, 20), &brush, nullptr);
    EXPECT_EQ(r.Canvas().Pixel(15, 15), platform::clBlack);
    // A radius of 20 on a 30-pixel square rounds the corner pixel off entirely.
    EXPECT_EQ(r.Canvas().Pixel(0, 0), platform::clWhite); // the corner is rounded off
    const TColor edge = r.Canvas().Pixel(4, 2);           // on the arc: anti-aliased over white
    EXPECT_NE(edge, platform::clWhite);
    EXPECT_NE(edge, platform::clBlack);

    TBitmap l = White(30, 30);
    platform::gdiplus::Pen pen(MakeARGB(0x00000000, 255), 2);
    // A 2-pixel pen along y=15 marks the middle of the line and leaves rows far from it white.
    DrawSmoothLine(l.Canvas(), FXLine::Create({5, 15}, {25, 15}), &pen);
    EXPECT_NE(l.Canvas().Pixel(15, 15), platform::clWhite);
    EXPECT_EQ(l.Canvas().Pixel(15, 5), platform::clWhite);
}

TEST(FluentShapesTest, FrameBorderIsThePlatformRectangle)
{
    struct Case {
        int Thickness, Corner;
        TRect Expected;
    };
    // Each case compares against the canvas's own Rectangle or RoundRect, drawn at the expected
    // rectangle with a pen of that thickness and the same clear brush.
    for (const Case& c :
         {Case{2, 0, {1, 1, 40, 30}}, Case{3, 0, {1, 1, 39, 29}}, Case{4, 6, {2, 2, 39, 29}}}) {
        TBitmap got = White(40, 30), want = White(40, 30);
        got.Canvas().Brush().SetStyle(platform::TBrushStyle::bsClear);
        want.Canvas().Brush().SetStyle(platform::TBrushStyle::bsClear);
        DrawFrameBorder(got.Canvas(), {100, 100, 140, 130}, platform::clRed, c.Corner, c.Thickness);
        want.Canvas().Pen().SetColor(platform::clRed);
        want.Canvas().Pen().SetWidth(c.Thickness);
        if (c.Corner > 0) {
            want.Canvas().RoundRect(c.Expected, c.Corner, c.Corner);
        } else {
            want.Canvas().Rectangle(c.Expected);
        }
        EXPECT_TRUE(SamePixels(got, want)) << c.Thickness;
    }
    TBitmap none = White(10, 10), white = White(10, 10);
    // A thickness of 0 draws nothing.
    DrawFrameBorder(none.Canvas(), {0, 0, 10, 10}, platform::clRed, 0, 0);
    EXPECT_TRUE(SamePixels(none, white));
}

TEST(FluentPicturesTest, ScaledDrawingWithOpacityAndMirroredEdges)
{
    TBitmap src;
    src.SetPixelFormat(platform::TPixelFormat::pf24bit);
    src.SetSize(2, 1);
    src.Canvas().SetPixel(0, 0, platform::clBlack);
    src.Canvas().SetPixel(1, 0, platform::clWhite);

    // Mirrored: scaled up, the outer pixels keep the edge colours exactly.
    TBitmap target = White(40, 10);
    // With mirrored edges, the end pixels of the 2-to-40 stretch keep the exact source colours,
    // and the middle is a blend between them.
    DrawBitmapScaled(target, {0, 0, 40, 10}, src, 255, false, true);
    EXPECT_EQ(target.Canvas().Pixel(0, 5), platform::clBlack);
    EXPECT_EQ(target.Canvas().Pixel(39, 5), platform::clWhite);
    const TColor mid = target.Canvas().Pixel(20, 5);
    EXPECT_GT(platform::GetRValue(mid), 40);
    EXPECT_LT(platform::GetRValue(mid), 215);

    TBitmap faded = White(4, 4);
    TBitmap black;
    black.SetPixelFormat(platform::TPixelFormat::pf24bit);
    black.SetSize(1, 1);
    black.Canvas().SetPixel(0, 0, platform::clBlack);
    // Black at opacity 51 over white leaves 255*(255-51)/255 = 204 in each channel.
    DrawBitmapScaled(faded.Canvas(), {0, 0, 4, 4}, black, 51, true);
    EXPECT_NEAR(platform::GetRValue(faded.Canvas().Pixel(2, 2)), 204, 2);

    TBitmap target2 = White(10, 10);
    // The inset of 3 keeps the stretched picture away from the edge, so (2,2) stays white.
    DrawImageInRect(target2.Canvas(), {0, 0, 10, 10}, &black, 3, TDrawMode::Stretch);
    EXPECT_EQ(target2.Canvas().Pixel(5, 5), platform::clBlack);
    EXPECT_EQ(target2.Canvas().Pixel(2, 2), platform::clWhite);
}

TEST(CarveRoundCornersTest, CornersAreCarvedPerDevicePixelOnAScaledCanvas)
{
    constexpr std::uint32_t kKey = 0xFF00FF, kFill = 0xFFFFFF, kBorder = 0x0000FF; // 0xRRGGBB
    auto carve = [&](double scale) {
        TBitmap b;
        b.SetPixelFormat(platform::TPixelFormat::pf32bit);
        // The logical size is 40x30; at scale 2 the bitmap holds 80x60 device pixels.
        platform::SetLogicalSize(b, 40, 30, scale);
        b.Canvas().Brush().SetColor(0xFFFFFF);
        b.Canvas().FillRect(platform::Rect(0, 0, 40, 30));
        // The corner radius is 16. The area outside the corners becomes the key colour, and the
        // border colour 0xFF0000 in 0x00BBGGRR order reads back as 0x0000FF.
        CarveRoundCorners(b.Canvas(), platform::Rect(0, 0, 40, 30), 16, 0xFF00FF, true, 0xFF0000);
        return b;
    };
    auto at = [](const TBitmap& b, int x, int y) {
        // Masks off the top byte of each 32-bit pixel to get 0xRRGGBB.
        return reinterpret_cast<const std::uint32_t*>(b.ScanLine(y))[x] & 0xFFFFFF;
    };
    const TBitmap one = carve(1.0);
    const TBitmap two = carve(2.0);
    int keys1 = 0, keys2 = 0, unevenBlocks = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            keys1 += at(one, x, y) == kKey;
            std::uint32_t block[4];
            for (int i = 0; i < 4; ++i) {
                // Each logical pixel covers a 2x2 block of device pixels on the 2x bitmap.
                block[i] = at(two, 2 * x + i % 2, 2 * y + i / 2);
                keys2 += block[i] == kKey;
            }
            // A block whose four pixels differ is one that the curve cuts through inside a single
            // logical pixel.
            unevenBlocks += block[1] != block[0] || block[2] != block[0] || block[3] != block[0];
        }
    // The same shape: the outer corner is key, the straight edges border, the middle untouched;
    // at 2x the border is two device pixels, one logical pixel, wide.
    EXPECT_EQ(at(one, 0, 0), kKey);
    EXPECT_EQ(at(two, 0, 0), kKey);
    EXPECT_EQ(at(one, 20, 0), kBorder);
    EXPECT_EQ(at(two, 40, 1), kBorder);
    EXPECT_EQ(at(two, 40, 2), kFill);
    EXPECT_EQ(at(two, 40, 30), kFill);
    // At 2x there are four times as many device pixels per area, and the tolerance of keys1 allows
    // for the finer curve.
    EXPECT_NEAR(keys2, 4 * keys1, keys1);
    // The curves have steps finer than a logical pixel.
    EXPECT_GT(unevenBlocks, 8);
}

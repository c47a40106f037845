/*
 * Tests the text layout helpers on a 300 by 200 bitmap whose canvas uses 12-point Segoe UI and a
 * clear brush. WrapTextLines breaks text into lines that fit a rectangle's width. MeasureTextRect
 * works out the rectangle the text would take under the given flags and inset, and DrawTextRect
 * paints it; the tests check the painting by scanning pixel rows for anything that is not white.
 * GetMaxFontSize and GetLineHeight are checked against the canvas's own TextExtent and TextHeight,
 * and CopyRoundRect by copying a red fill through a rounded outline.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tav/graphics.h"

using namespace platform;
using namespace tav;

namespace {

// Each test gets a fresh bitmap. canvas is declared after bitmap because it is initialised from
// it.
struct TextFixture : testing::Test {
    TBitmap bitmap{300, 200};
    TCanvas& canvas = bitmap.Canvas();
    void SetUp() override
    {
        canvas.Font().SetName("Segoe UI");
        canvas.Font().SetSize(12);
        // With a clear brush no background is filled behind the glyphs, so RowHasInk sees only the
        // glyphs themselves.
        canvas.Brush().SetStyle(TBrushStyle::bsClear);
    }
    // Returns true at the first pixel in row y, from x0 inclusive to x1 exclusive, that is not
    // white. The default span covers the full 300-pixel width.
    bool RowHasInk(int y, int x0 = 0, int x1 = 300)
    {
        for (int x = x0; x < x1; ++x)
            if (canvas.Pixel(x, y) != clWhite)
                return true;
        return false;
    }
};

} // namespace

TEST_F(TextFixture, WrapsAfterTheWordsThatFit)
{
    // The box is exactly as wide as "alpha " plus "beta ", so both words fit with their trailing
    // blanks and gamma goes to the next line.
    const int width = canvas.TextWidth("alpha ") + canvas.TextWidth("beta ");
    const auto lines = WrapTextLines(canvas, "alpha beta gamma", {0, 0, width, 100});
    EXPECT_EQ(lines, (std::vector<std::string>{"alpha beta ", "gamma"}));
}

TEST_F(TextFixture, AWordWiderThanTheBoxStartsOnTheSecondLine)
{
    // A 10-pixel box cannot hold the word, and the word is not split: the first line stays empty
    // and the whole word lands on the second.
    const auto lines = WrapTextLines(canvas, "Unbreakable", {0, 0, 10, 100});
    EXPECT_EQ(lines, (std::vector<std::string>{"", "Unbreakable"}));
}

TEST_F(TextFixture, CarriageReturnBreaksTheLineAndIsNotDrawn)
{
    // A blank before the carriage return stays with the first line, and two carriage returns in a
    // row leave an empty line between.
    auto lines = WrapTextLines(canvas, "one\rtwo", {0, 0, 300, 100});
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
    lines = WrapTextLines(canvas, "a \rb c", {0, 0, 300, 100});
    EXPECT_EQ(lines, (std::vector<std::string>{"a ", "b c"}));
    lines = WrapTextLines(canvas, "x\r\ry", {0, 0, 300, 100});
    EXPECT_EQ(lines, (std::vector<std::string>{"x", "", "y"}));
}

TEST_F(TextFixture, DrawTextRectDrawsWrappedLinesCentred)
{
    const TRect box{0, 0, 120, 200};
    DrawTextRect(canvas, box, "first second third fourth", {TTextFlag::WordWrap, TTextFlag::Center},
                 0);
    // Row lineHeight/2 lies in the first line and row lineHeight + lineHeight/2 in the second, so
    // ink in both shows the text wrapped onto at least two lines in the 120-pixel box.
    const int lineHeight = GetLineHeight(canvas, "first");
    EXPECT_TRUE(RowHasInk(lineHeight / 2));
    EXPECT_TRUE(RowHasInk(lineHeight + lineHeight / 2));
    // Measured with wrap alone, the rectangle keeps the box's left, top and right, and its bottom
    // is where the text ends.
    const TRect measured =
        MeasureTextRect(canvas, box, "first second third fourth", {TTextFlag::WordWrap}, 0);
    EXPECT_EQ(measured.Top, 0);
    EXPECT_EQ(measured.Left, 0);
    EXPECT_EQ(measured.Right, 120);
    EXPECT_GE(measured.Height(), 2 * lineHeight);
    // Nothing below the measured text.
    for (int y = measured.Bottom + 2; y < 200; ++y)
        ASSERT_FALSE(RowHasInk(y)) << y;
}

TEST_F(TextFixture, MeasureWithoutWrapIsTheInsetRectangle)
{
    // Without a wrap flag the result is the box shrunk by the inset on every side: an inset of 5
    // turns 0,0,100,50 into 5,5,95,45.
    EXPECT_EQ(MeasureTextRect(canvas, {0, 0, 100, 50}, "anything at all", {}, 5),
              Rect(5, 5, 95, 45));
    EXPECT_EQ(MeasureTextRect(canvas, {0, 0, 100, 50}, "", {TTextFlag::Center}, 0),
              Rect(0, 0, 100, 50));
}

TEST_F(TextFixture, VerticalCentreAndBottomPlaceWrappedText)
{
    const std::string text = "one two";
    const int h = canvas.TextHeight(text);
    const TRect centred = MeasureTextRect(canvas, {0, 0, 300, 100}, text,
                                          {TTextFlag::WordWrap, TTextFlag::VerticalCenter});
    // In a 100-pixel-high box the middle is at 50, so the top is 50 minus half the text height,
    // rounded to the nearest pixel.
    EXPECT_EQ(centred.Top, static_cast<int>(std::nearbyint(50 - h / 2.0)));
    const TRect bottom =
        MeasureTextRect(canvas, {0, 0, 300, 100}, text, {TTextFlag::WordWrap, TTextFlag::Bottom});
    EXPECT_EQ(bottom.Bottom, 100);
}

TEST_F(TextFixture, AutoWordWrapSwitchesWrappingOnForWideText)
{
    const TRect narrow{0, 0, 40, 200};
    // At 40 pixels the text is too wide for one line, so AutoWordWrap turns wrapping on and the
    // result differs from the box. At 300 pixels it fits, and the box comes back unchanged.
    const TRect r = MeasureTextRect(canvas, narrow, "wide text here", {TTextFlag::AutoWordWrap});
    EXPECT_NE(r, narrow); // measured as wrapped lines
    const TRect wide{0, 0, 300, 200};
    EXPECT_EQ(MeasureTextRect(canvas, wide, "wide text here", {TTextFlag::AutoWordWrap}), wide);
}

TEST_F(TextFixture, SingleLineTextIsCentredBothWays)
{
    // "Mid" centred in 300 by 200 sits around x 150 and y 100. Row 10 stays blank, and the middle
    // row has ink between 130 and 170 but none in its left 100 pixels.
    DrawTextRect(canvas, {0, 0, 300, 200}, "Mid", {TTextFlag::VerticalCenter, TTextFlag::Center});
    EXPECT_FALSE(RowHasInk(10));
    EXPECT_TRUE(RowHasInk(100, 130, 170));
    EXPECT_FALSE(RowHasInk(100, 0, 100));
}

TEST_F(TextFixture, GetMaxFontSize)
{
    // Empty text gives 0, and text too long for a 3 by 3 box gives 1.
    EXPECT_EQ(GetMaxFontSize(canvas, "", 100, 100), 0);
    EXPECT_EQ(GetMaxFontSize(canvas, "Too long to fit", 3, 3), 1);
    const int size = GetMaxFontSize(canvas, "Fit", 200, 60);
    // The found size is left set on the canvas font. The text fits at that size, and one point
    // more reaches or passes the width or the height.
    EXPECT_EQ(canvas.Font().Size(), size);
    const TSize fits = canvas.TextExtent("Fit");
    EXPECT_LE(fits.cx, 200);
    EXPECT_LE(fits.cy, 60);
    canvas.Font().SetSize(size + 1);
    const TSize bigger = canvas.TextExtent("Fit");
    EXPECT_TRUE(bigger.cx >= 200 || bigger.cy >= 60); // where the growing stopped
}

TEST_F(TextFixture, LineHeightOfAnEmptyLineIsThatOfABar)
{
    // An empty line takes the height of a bar character, so it is never 0.
    EXPECT_EQ(GetLineHeight(canvas, ""), canvas.TextHeight("|"));
    EXPECT_GT(GetLineHeight(canvas, ""), 0);
}

TEST(CopyRoundRect, CopiesInsideTheRoundedOutlineOnly)
{
    TBitmap src(40, 40), dst(40, 40);
    src.Canvas().Brush().SetColor(clRed);
    src.Canvas().FillRect({0, 0, 40, 40});
    // With a 40 by 40 rectangle and corner 20, the centre and the top middle come across red,
    // while pixels outside the rounding keep the destination's white.
    CopyRoundRect(src.Canvas(), TRoundRect::Create({0, 0, 40, 40}, 20), dst.Canvas(),
                  {0, 0, 40, 40}, 0);
    EXPECT_EQ(dst.Canvas().Pixel(20, 20), clRed);
    EXPECT_EQ(dst.Canvas().Pixel(20, 1), clRed);
    EXPECT_EQ(dst.Canvas().Pixel(0, 0), clWhite); // corner outside the rounding
    EXPECT_EQ(dst.Canvas().Pixel(39, 39), clWhite);

    // Corner sizes above the height act as the height.
    TBitmap a(40, 20), b(40, 20);
    // On this 20-pixel-high rectangle, corner 100 is compared pixel by pixel with corner 20.
    CopyRoundRect(src.Canvas(), TRoundRect::Create({0, 0, 40, 20}, 100), a.Canvas(), {0, 0, 40, 20},
                  0);
    CopyRoundRect(src.Canvas(), TRoundRect::Create({0, 0, 40, 20}, 20), b.Canvas(), {0, 0, 40, 20},
                  0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(a.Canvas().Pixel(x, y), b.Canvas().Pixel(x, y)) << x << "," << y;

    // Width 0 copies nothing.
    TBitmap c(40, 40);
    // Left and right are both 10, so the width is 0 and every destination pixel stays white.
    CopyRoundRect(src.Canvas(), TRoundRect::Create({10, 10, 10, 30}, 4), c.Canvas(), {0, 0, 40, 40},
                  0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(c.Canvas().Pixel(x, y), clWhite);
}

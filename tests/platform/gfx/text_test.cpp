/*
 * Tests text through TBitmap, TCanvas and text::Layout. Windows font names must resolve to
 * installed families, and icon code points must either map into the icon font or become the
 * missing-glyph box. Symbols must fall back to a monochrome glyph, and DrawText must honour its
 * measuring, alignment, word-break, prefix and ellipsis flags. Ink is found by counting or
 * locating pixels that differ from clWhite, which relies on a new bitmap starting white.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/utf8.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/text_layout.h"

using namespace platform;

namespace {

// Counts every pixel not exactly clWhite, so antialiased grey edges count as ink as well.
int CountNonWhite(TBitmap& bitmap)
{
    int count = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            count += bitmap.Canvas().Pixel(x, y) != clWhite;
    return count;
}

bool Contains(const std::vector<std::string>& v, const std::string& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

} // namespace

TEST(Fonts, WindowsFamiliesMapToInstalledFonts)
{
    // The layout's first used family must be the one FindFamily resolves the name to; the result
    // of FindFamily is dereferenced, so each name here must be known to it.
    for (const char* name : {"Segoe UI", "Segoe UI Semibold", "Segoe UI Bold", "Tahoma"}) {
        TFont font;
        font.SetName(name);
        text::Layout layout(font, "Sample", text::Prefix::None);
        const auto used = layout.UsedFamilies();
        ASSERT_FALSE(used.empty()) << name;
        EXPECT_EQ(used[0], text::FindFamily(name)->family) << name;
    }
}

TEST(Fonts, FamilyInstalledKnowsInstalledMappedAndMissingFamilies)
{
    struct Case {
        const char* name;
        bool installed;
    } cases[] = {
        {"Noto Sans", true},
        {"noto sans", true},
        {"Segoe UI", true},
        {"Segoe Fluent Icons", true},
        {"Material Icons", true},
        {"No Such Family 42", false},
        {"", false},
        {"Noto", false},
    };
    // Lookups ignore case and accept mapped Windows names such as Segoe UI, but need the whole
    // name: the empty string and the bare prefix Noto are not installed.
    for (const Case& c : cases)
        EXPECT_EQ(text::FamilyInstalled(c.name), c.installed) << c.name;
}

TEST(Fonts, SegoeUiTextAndIconGlyphDrawPixels)
{
    TBitmap bitmap(200, 40);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font().SetName("Segoe UI");
    canvas.Font().SetSize(12);
    // With bsClear, glyphs are drawn without filling a background, so only ink changes pixels from
    // white.
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    canvas.TextOut(2, 2, "Chess");
    // The thresholds are loose lower bounds, enough to tell real glyphs from nothing drawn.
    EXPECT_GT(CountNonWhite(bitmap), 50);
    EXPECT_GT(canvas.TextWidth("Chess"), 20);
    EXPECT_GT(canvas.TextHeight("Chess"), 12);

    TBitmap icon(40, 40);
    icon.Canvas().Font().SetName("Segoe Fluent Icons");
    icon.Canvas().Font().SetSize(20);
    icon.Canvas().Brush().SetStyle(TBrushStyle::bsClear);
    icon.Canvas().TextOut(2, 2, Utf8(0xE713)); // gear
    EXPECT_GT(CountNonWhite(icon), 50);
    // The layout must choose text::kIconFamily for this code point, which ties the ink above to
    // the icon font rather than a fallback.
    text::Layout layout(icon.Canvas().Font(), Utf8(0xE713), text::Prefix::None);
    EXPECT_TRUE(Contains(layout.UsedFamilies(), text::kIconFamily));
}

TEST(Fonts, EveryNamedIconGlyphIsMappedAndOthersDrawABox)
{
    // Each listed code point must have a mapping; a missing one is reported in hex.
    for (char32_t c :
         {0xE003, 0xE005, 0xE101, 0xE107, 0xE10A, 0xE149, 0xE197, 0xE1D8, 0xE1D9, 0xE70D, 0xE713,
          0xE734, 0xE73B, 0xE73C, 0xE73E, 0xE76C, 0xE814, 0xE915, 0xEA39, 0xEA3A, 0xEC61, 0xF259})
        EXPECT_TRUE(text::MapIconGlyph(c).has_value()) << std::hex << unsigned(c);
    // An unmapped private-use glyph becomes the empty box, never the icon font's own symbol
    // at that code point.
    TFont font;
    font.SetName("Segoe MDL2 Assets");
    text::Layout layout(font, Utf8(0xE000), text::Prefix::None);
    EXPECT_FALSE(Contains(layout.UsedFamilies(), text::kIconFamily));
    // The layout's text itself is replaced, so measuring and drawing both see kMissingGlyph.
    EXPECT_EQ(layout.Text(), Utf8(text::kMissingGlyph));
}

TEST(Fonts, SymbolAndEmojiGlyphsFallBack)
{
    // Code points drawn with Segoe UI that must still produce ink through some fallback font.
    for (char32_t c : {char32_t(0x2714), char32_t(0x274C), char32_t(0x1F501), char32_t(0x279C)}) {
        TBitmap bitmap(40, 40);
        bitmap.Canvas().Font().SetName("Segoe UI");
        bitmap.Canvas().Font().SetSize(16);
        bitmap.Canvas().Brush().SetStyle(TBrushStyle::bsClear);
        bitmap.Canvas().TextOut(2, 2, Utf8(c));
        EXPECT_GT(CountNonWhite(bitmap), 20) << std::hex << unsigned(c);
        // Drawn in the black text colour, never as a colour emoji.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const TColor p = bitmap.Canvas().Pixel(x, y);
                const int r = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
                // Black ink antialiased onto white stays grey, so red, green and blue differ by at
                // most 2; any coloured pixel fails, and ASSERT stops at the first one instead of
                // reporting hundreds.
                ASSERT_LE(std::max({r, g, b}) - std::min({r, g, b}), 2)
                    << std::hex << unsigned(c) << " at " << std::dec << x << "," << y;
            }
    }
}

TEST(DrawText, AlignmentAndCalcRect)
{
    TBitmap bitmap(200, 60);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    TRect calc{0, 0, 0, 0};
    // With DT_CALCRECT nothing is drawn; the empty rect is grown from its top-left corner to the
    // text's extent.
    DrawText(canvas, "Hello", calc, DT_CALCRECT | DT_SINGLELINE);
    const TSize extent = canvas.TextExtent("Hello");
    EXPECT_EQ(calc, Rect(0, 0, extent.cx, extent.cy));

    TRect r{0, 0, 200, 60};
    DrawText(canvas, "Hello", r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    // Ink lies in the bottom-right corner only.
    int minX = 200, minY = 60;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (canvas.Pixel(x, y) != clWhite) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
            }
    // One pixel of slack allows antialiasing just outside the measured extent.
    EXPECT_GE(minX, 200 - extent.cx - 1);
    EXPECT_GE(minY, 60 - extent.cy - 1);
}

TEST(DrawText, WordBreakWrapsAndPrefixIsProcessed)
{
    TBitmap bitmap(10, 10);
    TCanvas& canvas = bitmap.Canvas();
    const int oneLine = canvas.TextHeight("A");
    // A rect one pixel narrower than the whole phrase forces a break at the space, so about two
    // lines are expected, with 2 pixels of slack.
    TRect r{0, 0, canvas.TextWidth("alpha beta") - 1, 0};
    DrawText(canvas, "alpha beta", r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(r.Height(), 2 * oneLine - 2);

    TRect a{0, 0, 0, 0}, b{0, 0, 0, 0};
    // The ampersand marks the next letter and takes no width, so &Save measures like Save; with
    // DT_NOPREFIX it becomes an ordinary character and widens the text.
    DrawText(canvas, "&Save", a, DT_CALCRECT | DT_SINGLELINE);
    DrawText(canvas, "Save", b, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(a.Width(), b.Width());
    TRect c{0, 0, 0, 0};
    DrawText(canvas, "&Save", c, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(c.Width(), b.Width());
}

TEST(DrawText, EndEllipsisKeepsTheTextInsideTheRectangle)
{
    TBitmap bitmap(60, 30);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    TRect r{0, 0, 40, 30};
    // DT_NOCLIP turns off clipping, so any text the ellipsis failed to shorten would land to the
    // right of the rect.
    DrawText(canvas, "A rather long caption", r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    // Column 40 is left unchecked as one pixel of slack at the rect's right edge.
    for (int y = 0; y < 30; ++y)
        for (int x = 41; x < 60; ++x)
            ASSERT_EQ(canvas.Pixel(x, y), clWhite) << x << "," << y;
}

// The display scale: where it comes from, and a form drawn at it (a frame of device pixels, input
// and layout in logical ones, text rendered at the device resolution).

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "platform/gfx/surface_scale.h"
#include "platform/ui/backends/sdl/x11_resources.h"
#include "platform/ui/display_scale.h"
#include "platform/ui/forms.h"
#include "platform/ui/std_controls.h"
#include "tests/support/scaled_frame.h"
#include "tests/support/ui_driver.h"

using namespace platform;

namespace {

struct SourcesCase {
    const char* what;
    DisplayScaleSources sources;
    double expected;
};

TEST(DisplayScaleTest, TheFirstUsableSourceWinsAndIsRoundedToQuarters)
{
    using S = std::string;
    const SourcesCase cases[] = {
        {"nothing", {}, 1.0},
        {"override", {S("2"), S("3"), {}, 288.0, 1.5}, 2.0},
        {"override rounded", {S("1.3"), {}, {}, {}, {}}, 1.25},
        {"override 1.125 rounds half up", {S("1.125"), {}, {}, {}, {}}, 1.25},
        {"override below 1", {S("0.5"), {}, {}, {}, {}}, 1.0},
        {"override above 4", {S("9"), {}, {}, {}, {}}, 4.0},
        {"garbage override skipped", {S("big"), S("2"), {}, {}, {}}, 2.0},
        {"trailing garbage skipped", {S("2x"), {}, {}, 144.0, {}}, 1.5},
        {"negative override skipped", {S("-2"), {}, {}, 192.0, {}}, 2.0},
        {"nan override skipped", {S("nan"), {}, {}, {}, 1.25}, 1.25},
        {"empty override skipped", {S(""), {}, {}, 120.0, {}}, 1.25},
        {"GDK_SCALE", {{}, S("2"), {}, 96.0, {}}, 2.0},
        {"GDK_SCALE times GDK_DPI_SCALE", {{}, S("2"), S("0.75"), {}, {}}, 1.5},
        {"GDK_DPI_SCALE alone is no source", {{}, {}, S("2"), {}, {}}, 1.0},
        {"garbage GDK_DPI_SCALE counts as 1", {{}, S("2"), S("x"), {}, {}}, 2.0},
        {"garbage GDK_SCALE skipped", {{}, S("two"), {}, 144.0, {}}, 1.5},
        {"Xft.dpi 192", {{}, {}, {}, 192.0, 1.0}, 2.0},
        {"Xft.dpi 120", {{}, {}, {}, 120.0, {}}, 1.25},
        {"Xft.dpi 110 rounds", {{}, {}, {}, 110.0, {}}, 1.25},
        {"Xft.dpi 72 is kept at 1", {{}, {}, {}, 72.0, 2.0}, 1.0},
        {"zero Xft.dpi skipped", {{}, {}, {}, 0.0, 1.5}, 1.5},
        {"text scaling", {{}, {}, {}, {}, 1.75}, 1.75},
        {"text scaling NaN", {{}, {}, {}, {}, std::nan("")}, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveDisplayScale(c.sources), c.expected) << c.what;
}

TEST(DisplayScaleTest, XftDpiIsReadFromTheResourceText)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"Xft.dpi:\t192\n", 192.0},
        {"Xft.antialias:\t1\nXft.dpi: 144\nXft.hinting:\t1\n", 144.0},
        {"Xft.dpi :\t120", 120.0},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192.0}, // the last one wins
        {"Xft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t-5\n", std::nullopt},
        {"Xft.dpi:\n", std::nullopt},
        {"Xft.dpix:\t192\n*dpi: 192\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(x11::XftDpiOf(text), expected) << text;
}

// A form with a button and a line of text, drawn at each scale.
class ScaledFormTest : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override { SetDisplayScaleForTesting(GetParam()); }
    void TearDown() override
    {
        if (form)
            form->Free();
        SetDisplayScaleForTesting(0);
    }

    void Open()
    {
        form = new TForm(Application().Root());
        form->SetBounds(100, 100, 301, 203);
        form->SetColor(clWhite);
        button = new TButton(form);
        button->SetParent(form);
        button->SetBounds(37, 61, 90, 30);
        button->SetCaption("Press");
        button->OnClick = [this](TObject*) { ++clicks; };
        form->Show();
        test_support::Serve();
    }

    backend::HeadlessWindow& Window()
    {
        return *test_support::Headless().Find(form->Window()->Id());
    }

    TForm* form = nullptr;
    TButton* button = nullptr;
    int clicks = 0;
};

TEST_P(ScaledFormTest, TheFrameIsScaleTimesTheLogicalSizeAndInputStaysLogical)
{
    const double s = GetParam();
    Open();
    EXPECT_EQ(form->ClientWidth(), 301) << "layout stays in logical pixels";
    EXPECT_EQ(Window().Bounds().Width(), 301);
    EXPECT_EQ(Window().FrameWidth(), std::lround(301 * s));
    EXPECT_EQ(Window().FrameHeight(), std::lround(203 * s));

    // The button is drawn where its logical bounds say, scaled.
    const int inside = test_support::PixelAt(*form, int((37 + 3) * s), int((61 + 3) * s));
    const int outside = test_support::PixelAt(*form, int((37 - 3) * s), int((61 - 3) * s));
    EXPECT_NE(inside, 0xFFFFFF);
    EXPECT_EQ(outside, 0xFFFFFF);

    // Logical positions hit the button; just outside misses it.
    test_support::Click(*form, 36, 70);
    EXPECT_EQ(clicks, 0);
    test_support::Click(*form, 37 + 89, 61 + 29);
    EXPECT_EQ(clicks, 1);
    test_support::Click(*form, 37 + 45, 61 + 15);
    EXPECT_EQ(clicks, 2);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledFormTest, ::testing::Values(1.0, 1.25, 1.5, 2.0));

// A line of text painted on a form, and the frame it gives.
test_support::Frame TextFrame(double scale)
{
    SetDisplayScaleForTesting(scale);
    auto* form = new TForm(Application().Root());
    form->SetBounds(0, 0, 120, 40);
    form->SetColor(clWhite);
    form->OnPaint = [form](TObject*) {
        TCanvas& c = form->Canvas();
        c.Font().SetName("Segoe UI");
        c.Font().SetSize(9);
        c.Font().SetColor(clBlack);
        c.Brush().SetStyle(TBrushStyle::bsClear);
        c.TextOut(4, 4, "Wavy Quiz");
    };
    form->Show();
    test_support::Serve();
    test_support::Frame frame = test_support::WholeFrame(*form);
    form->Free();
    return frame;
}

TEST(ScaledTextTest, TextAtTwiceTheScaleIsRenderedNotBlownUp)
{
    const test_support::Frame one = TextFrame(1.0);
    const test_support::Frame two = TextFrame(2.0);
    SetDisplayScaleForTesting(0);
    ASSERT_EQ(two.width, 2 * one.width);
    ASSERT_EQ(two.height, 2 * one.height);
    // The 1x picture blown up has every pixel doubled; a glyph rendered at 2x has edges and
    // stems of its own, so the two differ in many places, and some 2x2 block is uneven.
    const auto c = test_support::CompareWithDoubled(one, two);
    EXPECT_GT(c.inked, 200) << "the text is drawn";
    EXPECT_GT(c.differing, c.inked / 4);
    EXPECT_GT(c.unevenBlocks, 0);
}

TEST(ScaledCanvasTest, PixelRulesHoldInLogicalPixelsOnAScaledSurface)
{
    // A 10 x 10 logical surface at 1.5: its pixels and lines cover the device blocks.
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    bitmap.SetSize(15, 15);
    SetSurfaceScale(bitmap.Surface(), {1.5, 0.0, 0.0, 10, 10});
    TCanvas& c = bitmap.Canvas();
    EXPECT_EQ(c.Width(), 10);
    EXPECT_EQ(c.Height(), 10);
    c.Brush().SetColor(clWhite);
    c.FillRect(Rect(0, 0, 10, 10));
    c.SetPixel(9, 9, clRed);
    EXPECT_EQ(c.Pixel(9, 9), clRed);
    EXPECT_EQ(c.Pixel(8, 8), clWhite);
    c.Pen().SetColor(clBlue);
    c.MoveTo(0, 2);
    c.LineTo(5, 2); // the end point stays undrawn
    EXPECT_EQ(c.Pixel(4, 2), clBlue);
    EXPECT_EQ(c.Pixel(5, 2), clWhite);
    // Logical pixel 4 of row 2 covers device columns 6..7 and rows 3..4 (edges rounded).
    auto device = [&](int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(bitmap.ScanLine(y))[x] & 0xFFFFFF;
    };
    EXPECT_EQ(device(6, 3), 0x0000FFu);
    EXPECT_EQ(device(7, 4), 0x0000FFu);
    EXPECT_EQ(device(8, 3), 0xFFFFFFu);
    EXPECT_EQ(device(14, 14), 0xFF0000u);
}

} // namespace

/*
 * Tests colour conversion and canvas drawing by reading back pixels. The fixture paints a white 10
 * x 10 bitmap and sets a black pen and a red brush, so black marks the pen, red the fill and white
 * untouched pixels. Drawing calls exclude their right and bottom edges, except for polygon
 * vertices. Later tests cover resizing, colour-keyed and alpha drawing, scaling, PNG files, and
 * reuse of the cairo surfaces that Render returns.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/gfx/graphics.h"

using namespace platform;

namespace {

// A white 10 x 10 bitmap with a black 1-pixel pen and a red brush.
struct CanvasFixture : testing::Test {
    TBitmap bitmap{10, 10};
    // Bound to the bitmap declared above, which is already built because members initialise in
    // declaration order.
    TCanvas& canvas = bitmap.Canvas();

    void SetUp() override
    {
        canvas.Brush().SetColor(clWhite);
        canvas.FillRect({0, 0, 10, 10});
        canvas.Pen().SetColor(clBlack);
        canvas.Brush().SetColor(clRed);
    }
    TColor At(int x, int y) { return canvas.Pixel(x, y); }
};

} // namespace

TEST(Color, SystemColoursResolveThroughThePalette)
{
    // System colours resolve to fixed palette values, while a plain RGB value such as 0x123456
    // passes through unchanged.
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0);
    EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
    EXPECT_EQ(ColorToRGB(clWindowText), 0x000000);
    EXPECT_EQ(ColorToRGB(clBtnShadow), 0xA0A0A0);
    EXPECT_EQ(ColorToRGB(clHighlight), RGB(0, 120, 215));
    EXPECT_EQ(ColorToRGB(clMaroon), 0x000080);
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456);
}

TEST(Color, IdentifierTableRoundTrips)
{
    EXPECT_EQ(IdentToColor("clBtnFace"), clBtnFace);
    // Identifier lookup ignores case, and an unknown name gives nullopt.
    EXPECT_EQ(IdentToColor("CLWHITE"), clWhite);
    EXPECT_EQ(IdentToColor("clNoSuchColour"), std::nullopt);
    EXPECT_EQ(ColorToIdent(clSilver), "clSilver");
    EXPECT_EQ(ColorToIdent(0x123456), std::nullopt);
    // StringToColor accepts "$" hex, colour names and decimal; bad hex raises EConvertError.
    // ColorToString writes "$" and eight hex digits, so 0xD77800 gives "$00D77800".
    EXPECT_EQ(StringToColor("$00D77800"), 0xD77800);
    EXPECT_EQ(StringToColor("clMaroon"), clMaroon);
    EXPECT_EQ(StringToColor("255"), 255);
    EXPECT_THROW(StringToColor("$zz"), EConvertError);
    EXPECT_EQ(ColorToString(0xD77800), "$00D77800");
}

TEST_F(CanvasFixture, FillRectExcludesRightAndBottomEdges)
{
    // {2, 2, 5, 4} fills columns 2 to 4 and rows 2 to 3.
    canvas.FillRect({2, 2, 5, 4});
    EXPECT_EQ(At(2, 2), clRed);
    EXPECT_EQ(At(4, 3), clRed);
    EXPECT_EQ(At(5, 3), clWhite);
    EXPECT_EQ(At(4, 4), clWhite);
    EXPECT_EQ(At(1, 2), clWhite);
}

TEST_F(CanvasFixture, LineToDoesNotDrawItsEndPoint)
{
    canvas.MoveTo(1, 1);
    // The line covers x from 1 to 5, and the pen position moves to the end point (6, 1).
    canvas.LineTo(6, 1);
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(At(x, 1), clBlack) << x;
    EXPECT_EQ(At(6, 1), clWhite);
    EXPECT_EQ(canvas.PenPos(), Point(6, 1));
    // Diagonal and vertical lines follow the same rule.
    canvas.MoveTo(0, 3);
    // From (0, 3) the pixels run to (2, 5), and the end point (3, 6) stays white.
    canvas.LineTo(3, 6);
    EXPECT_EQ(At(2, 5), clBlack);
    EXPECT_EQ(At(3, 6), clWhite);
}

TEST_F(CanvasFixture, RectangleDrawsItsPenInside)
{
    // The pen ring lies inside the box, on columns 2 and 6 and rows 2 and 5, and the brush fills
    // within it.
    canvas.Rectangle(2, 2, 7, 6);
    EXPECT_EQ(At(2, 2), clBlack);
    EXPECT_EQ(At(6, 2), clBlack); // right - 1
    EXPECT_EQ(At(6, 5), clBlack); // bottom - 1
    EXPECT_EQ(At(7, 3), clWhite);
    EXPECT_EQ(At(3, 6), clWhite);
    EXPECT_EQ(At(3, 3), clRed);
    EXPECT_EQ(At(5, 4), clRed);

    canvas.Pen().SetWidth(2);
    canvas.Brush().SetColor(clLime);
    // A 2-pixel pen covers rows and columns 0 to 1 and 8 to 9, which leaves the lime fill from 2
    // to 7.
    canvas.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(At(1, 1), clBlack);
    EXPECT_EQ(At(8, 8), clBlack);
    EXPECT_EQ(At(2, 2), clLime);
    EXPECT_EQ(At(7, 7), clLime);
}

TEST_F(CanvasFixture, ClearBrushAndPenDrawNothing)
{
    // With both styles clear, every shape call leaves the surface untouched.
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    canvas.Pen().SetStyle(TPenStyle::psClear);
    canvas.Rectangle(0, 0, 10, 10);
    canvas.FillRect({0, 0, 10, 10});
    canvas.Ellipse(0, 0, 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(At(x, y), clWhite);
}

TEST_F(CanvasFixture, FrameRectUsesTheBrushColour)
{
    // A one-pixel border in the brush colour, on columns and rows 1 and 4.
    canvas.FrameRect({1, 1, 5, 5});
    EXPECT_EQ(At(1, 1), clRed);
    EXPECT_EQ(At(4, 4), clRed);
    EXPECT_EQ(At(2, 2), clWhite);
    EXPECT_EQ(At(5, 5), clWhite);
}

TEST_F(CanvasFixture, EllipseAndRoundRectStayInsideTheirBox)
{
    // The box corner (2, 2) and its right edge (8, 5) both lie outside the filled ellipse.
    canvas.Ellipse(2, 2, 8, 8);
    EXPECT_EQ(At(5, 5), clRed);
    EXPECT_EQ(At(2, 2), clWhite); // corner outside the ellipse
    EXPECT_EQ(At(8, 5), clWhite);
    // Corner rounding leaves (0, 0) unpainted, while the top and bottom edges at rows 0 and 9 get
    // the pen.
    canvas.RoundRect(0, 0, 10, 10, 4, 4);
    EXPECT_EQ(At(0, 0), clWhite);
    EXPECT_EQ(At(5, 0), clBlack);
    EXPECT_EQ(At(5, 9), clBlack);
    EXPECT_EQ(At(5, 5), clRed);
}

TEST_F(CanvasFixture, PolygonFillsAndOutlinesEveryVertex)
{
    // Unlike Rectangle, the vertex (8, 8) itself is drawn, but (9, 9) is not.
    canvas.Polygon({{1, 1}, {8, 1}, {8, 8}, {1, 8}});
    EXPECT_EQ(At(1, 1), clBlack);
    EXPECT_EQ(At(8, 8), clBlack);
    EXPECT_EQ(At(4, 4), clRed);
    EXPECT_EQ(At(9, 9), clWhite);
}

TEST_F(CanvasFixture, ClippingLimitsEveryOperation)
{
    // The fill stops at the clip edge at 5, and the line on row 7 lies fully outside, so it draws
    // nothing.
    canvas.SetClipRect({0, 0, 5, 5});
    EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 5, 5));
    canvas.FillRect({0, 0, 10, 10});
    canvas.MoveTo(0, 7);
    canvas.LineTo(10, 7);
    EXPECT_EQ(At(4, 4), clRed);
    EXPECT_EQ(At(5, 5), clWhite);
    EXPECT_EQ(At(2, 7), clWhite);
    canvas.ResetClip();
    EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 10, 10));
}

TEST_F(CanvasFixture, ChangeEventsSurroundEachDrawing)
{
    std::string log;
    // Each drawing call fires OnChanging before and OnChange after, so two calls give "<><>".
    canvas.OnChanging = [&](void*) { log += "<"; };
    canvas.OnChange = [&](void*) { log += ">"; };
    canvas.FillRect({0, 0, 2, 2});
    canvas.LineTo(3, 3);
    EXPECT_EQ(log, "<><>");
}

TEST_F(CanvasFixture, PixelsOutsideTheSurfaceAreInvalid)
{
    canvas.SetPixel(3, 4, clBlue);
    EXPECT_EQ(At(3, 4), clBlue);
    // Out-of-range reads return -1, and out-of-range writes are ignored.
    EXPECT_EQ(At(-1, 0), -1);
    EXPECT_EQ(At(10, 0), -1);
    canvas.SetPixel(10, 10, clBlue); // ignored
}

TEST(Bitmap, SetSizeKeepsPixelsAndFillsNewAreaWhite)
{
    TBitmap bitmap(2, 2);
    bitmap.Canvas().Brush().SetColor(clBlue);
    bitmap.Canvas().FillRect({0, 0, 2, 2});
    // Growing from 2 x 2 to 4 x 3 keeps the blue pixels and paints the new area white.
    bitmap.SetSize(4, 3);
    EXPECT_EQ(bitmap.Canvas().Pixel(1, 1), clBlue);
    EXPECT_EQ(bitmap.Canvas().Pixel(3, 2), clWhite);
    // ScanLine rows: blue, green, red, alpha.
    const std::uint8_t* row = bitmap.ScanLine(0);
    // A blue pixel has 255 in the first byte and 0 in the red byte.
    EXPECT_EQ(row[0], 255);
    EXPECT_EQ(row[2], 0);
    // Row 3 lies past the height of 3.
    EXPECT_THROW(bitmap.ScanLine(3), EInvalidGraphic);
    bitmap.SetSize(0, 0);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_THROW(bitmap.SetSize(100000, 100000), EOutOfResources);
}

TEST(Bitmap, DrawHonoursColourKeyAndAlphaFormats)
{
    TBitmap dest(4, 1);
    dest.Canvas().Brush().SetColor(clWhite);
    dest.Canvas().FillRect({0, 0, 4, 1});

    TBitmap keyed(2, 1);
    keyed.Canvas().SetPixel(0, 0, clRed);
    keyed.Canvas().SetPixel(1, 0, clLime);
    // With lime as the key, the lime pixel is skipped and the white beneath stays.
    keyed.SetTransparent(true);
    keyed.SetTransparentColor(clLime);
    dest.Canvas().Draw(0, 0, keyed);
    EXPECT_EQ(dest.Canvas().Pixel(0, 0), clRed);
    EXPECT_EQ(dest.Canvas().Pixel(1, 0), clWhite);

    // 32-bit premultiplied: half-transparent black over white gives mid grey.
    TBitmap alpha(1, 1);
    alpha.SetPixelFormat(TPixelFormat::pf32bit);
    alpha.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    std::uint8_t* p = alpha.ScanLine(0);
    // Premultiplied black at alpha 128 gives 255 × (1 − 128/255) ≈ 127 over white; the tolerance
    // of 1 absorbs rounding.
    p[0] = p[1] = p[2] = 0;
    p[3] = 128;
    // Called after the raw ScanLine writes, before the bitmap is drawn.
    alpha.PixelsChanged();
    dest.Canvas().Draw(2, 0, alpha);
    EXPECT_NEAR(GetRValue(dest.Canvas().Pixel(2, 0)), 127, 1);
    // The same pixels with the alpha ignored draw opaque black.
    alpha.SetAlphaFormat(TAlphaFormat::afIgnored);
    dest.Canvas().Draw(3, 0, alpha);
    EXPECT_EQ(dest.Canvas().Pixel(3, 0), clBlack);
}

TEST(Bitmap, DrawWithOpacityBlends)
{
    TBitmap dest(1, 1), src(1, 1);
    dest.Canvas().SetPixel(0, 0, clWhite);
    src.Canvas().SetPixel(0, 0, clBlack);
    // An opacity of 128 out of 255 blends black over white to about 127.
    dest.Canvas().Draw(0, 0, src, 128);
    EXPECT_NEAR(GetRValue(dest.Canvas().Pixel(0, 0)), 127, 1);
}

TEST(Bitmap, StretchDrawAndCopyRectScale)
{
    TBitmap src(2, 2);
    src.Canvas().SetPixel(0, 0, clRed);
    src.Canvas().SetPixel(1, 0, clBlue);
    src.Canvas().SetPixel(0, 1, clBlue);
    src.Canvas().SetPixel(1, 1, clRed);
    TBitmap dest(8, 8);
    // Scaling 2 x 2 to 8 x 8 turns each source pixel into a 4 x 4 block, so (6, 1) comes from
    // source (1, 0).
    dest.Canvas().CopyRect({0, 0, 8, 8}, src.Canvas(), {0, 0, 2, 2});
    EXPECT_EQ(dest.Canvas().Pixel(1, 1), clRed);
    EXPECT_EQ(dest.Canvas().Pixel(6, 1), clBlue);
    EXPECT_EQ(dest.Canvas().Pixel(6, 6), clRed);
    // Into 4 x 4 each block is 2 x 2, so (3, 0) also maps to source (1, 0).
    dest.Canvas().StretchDraw({0, 0, 4, 4}, src);
    EXPECT_EQ(dest.Canvas().Pixel(0, 0), clRed);
    EXPECT_EQ(dest.Canvas().Pixel(3, 0), clBlue);
}

TEST(Bitmap, PngRoundTripKeepsPixelsAndAlpha)
{
    TBitmap bitmap(3, 2);
    bitmap.Canvas().SetPixel(2, 1, 0x123456);
    const std::string file = testing::TempDir() + "/round.png";
    bitmap.SaveToFile(file);
    TBitmap loaded;
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.Width(), 3);
    EXPECT_EQ(loaded.Height(), 2);
    EXPECT_EQ(loaded.Canvas().Pixel(2, 1), 0x123456);
    // Pixels never set keep a new bitmap's white.
    EXPECT_EQ(loaded.Canvas().Pixel(0, 0), clWhite);
}

// A colour-keyed bitmap draws through a converted copy: filled again on every Render (it never
// shows old pixels), reused while no one holds it, and never changed under someone who does.
TEST(BitmapRender, ConvertedCopiesFollowTheBitmapAndNeverChangeUnderTheirHolder)
{
    TBitmap bitmap(4, 4);
    const auto fill = [&](TColor colour) {
        bitmap.Canvas().Brush().SetColor(colour);
        bitmap.Canvas().FillRect({0, 0, 4, 4});
    };
    const auto pixel = [](const SurfacePtr& s) {
        // Flushing makes cairo's pending drawing visible in the data, then the first pixel is read
        // as one ARGB32 word, with alpha in the top byte.
        cairo_surface_flush(s.get());
        return *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s.get()));
    };
    bitmap.SetTransparentColor(clRed);
    bitmap.SetTransparent(true);
    fill(clRed);
    SurfacePtr held = bitmap.Render();
    // The whole bitmap is the key colour, so the rendered pixel is fully transparent, 0.
    EXPECT_EQ(pixel(held), 0u) << "the key colour is cut out";

    fill(clBlue);
    cairo_surface_t* reused = nullptr;
    {
        SurfacePtr blue = bitmap.Render();
        // held is still referenced, so Render must use another surface.
        EXPECT_NE(blue.get(), held.get()) << "the held copy is left alone";
        // 0xFF0000FF is opaque blue in cairo's ARGB32 layout.
        EXPECT_EQ(pixel(blue), 0xFF0000FFu);
        reused = blue.get();
    }
    // Filling blue left the held copy unchanged.
    EXPECT_EQ(pixel(held), 0u);

    fill(clLime);
    SurfacePtr green = bitmap.Render();
    // The blue surface was released when its scope ended, so Render reuses it and fills it again.
    EXPECT_EQ(green.get(), reused) << "a released copy is filled again";
    EXPECT_EQ(pixel(green), 0xFF00FF00u);
}

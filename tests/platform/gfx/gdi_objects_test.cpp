/*
 * Checks the font, pen and brush objects: a font's point size and pixel height convert at 96 dpi
 * and raise OnChange only on a real change, properties of all three are set by name through their
 * class information, Assign copies between two fonts but refuses a pen, and colouring a clear
 * brush switches it to solid.
 */
#include <gtest/gtest.h>

#include "platform/core/exceptions.h"
#include "platform/gfx/gdi_objects.h"

using namespace platform;

TEST(GdiObjects, FontSizeAndHeightFollowEachOtherAt96Dpi)
{
    TFont font;
    int changes = 0;
    font.OnChange = [&] { ++changes; };
    // At 96 dpi a point is 96 / 72 pixels, so size 9 gives 12 and size 12 gives 16, each stored as
    // a negative height.
    font.SetSize(9);
    EXPECT_EQ(font.Height(), -12);
    font.SetSize(12);
    EXPECT_EQ(font.Height(), -16);
    EXPECT_EQ(font.Size(), 12);
    font.SetSize(12); // no change, no event
    // One event for three calls: the repeated 12 fires none, so setting 9 must leave the starting
    // size as it was.
    EXPECT_EQ(changes, 1);
    // Every size from 1 to 199 must come back unchanged after its conversion to a whole-pixel
    // height.
    for (int size = 1; size < 200; ++size) {
        font.SetSize(size);
        ASSERT_EQ(font.Size(), size);
    }
}

TEST(GdiObjects, PropertiesAreReachableByName)
{
    TFont font;
    const TClassInfo& fontClass = TFont::StaticClass();
    // Lower-case "size" is found as well as "Name", so the lookup does not depend on case.
    fontClass.FindProperty("size")->Setter(&font, Variant(14));
    EXPECT_EQ(font.Size(), 14);
    fontClass.FindProperty("Name")->Setter(&font, Variant("Segoe UI Semibold"));
    EXPECT_EQ(font.Name(), "Segoe UI Semibold");
    fontClass.FindProperty("Style")->Setter(&font, Variant::SetBits(1u << fsBold | 1u << fsItalic));
    EXPECT_TRUE(font.Style().Contains(fsBold));
    EXPECT_TRUE(font.Style().Contains(fsItalic));
    for (const char* name : {"Color", "Height", "Charset", "Pitch"})
        EXPECT_NE(fontClass.FindProperty(name), nullptr) << name;

    std::int64_t value = 0;
    ASSERT_TRUE(IdentToInt("TColor", "clBtnFace", value));
    EXPECT_EQ(value, clBtnFace);

    TPen pen;
    TPen::StaticClass().FindProperty("Width")->Setter(&pen, Variant(3));
    TPen::StaticClass().FindProperty("Style")->Setter(&pen, Variant(int(TPenStyle::psDot)));
    EXPECT_EQ(pen.Width(), 3);
    EXPECT_EQ(pen.Style(), TPenStyle::psDot);
    EXPECT_NE(TPen::StaticClass().FindProperty("Mode"), nullptr);
    TBrush brush;
    TBrush::StaticClass().FindProperty("Color")->Setter(&brush, Variant(int(clRed)));
    EXPECT_EQ(brush.Color(), clRed);
    EXPECT_NE(TBrush::StaticClass().FindProperty("Style"), nullptr);
}

TEST(GdiObjects, AssignCopiesBetweenObjectsOfTheSameClass)
{
    TFont a, b;
    a.SetName("Tahoma");
    a.SetColor(clRed);
    b.Assign(static_cast<const TPersistent*>(&a));
    EXPECT_EQ(b.Name(), "Tahoma");
    EXPECT_EQ(b.Color(), clRed);
    TPen pen;
    EXPECT_THROW(b.Assign(static_cast<const TPersistent*>(&pen)), EConvertError);
}

TEST(GdiObjects, ColouringAClearBrushMakesItSolid)
{
    TBrush brush;
    brush.SetStyle(TBrushStyle::bsClear);
    brush.SetColor(clRed);
    EXPECT_EQ(brush.Style(), TBrushStyle::bsSolid);
}

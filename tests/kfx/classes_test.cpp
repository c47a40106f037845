/*
 * Tests the kfx helper classes. These are FXSideValues with its sides, axes and around value,
 * persistent Assign between classes, and FXIconSelect with its defaults, copying and drawing.
 * TestPoint gives FXPointGeneric plain fields, so point reads and writes can be checked directly.
 * The drawing tests paint black on white sheets and compare dark-pixel masks from Ink, so glyph
 * results are checked by shape, not exact colour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kfx/classes.h"
#include "platform/core/exceptions.h"

using namespace platform;
using namespace kfx;

namespace {

// A point with its own storage, as the size and place helpers keep theirs in a control.
class TestPoint : public FXPointGeneric {
public:
    using FXPointGeneric::FXPointGeneric;
    // GetPoint, SetPoint and Assign reach these fields, as AssignPersistent shows.
    int GetX() const override { return x; }
    int GetY() const override { return y; }
    void SetX(int v) override { x = v; }
    void SetY(int v) override { y = v; }
    int x = 0, y = 0;
};

} // namespace

TEST(SideValues, AbsoluteValuesAndRectanglesCombineSideAxisAndAround)
{
    FXSideValues v;
    // Seven distinct writes; repeating SetVertical(30) adds none.
    int changes = 0;
    v.OnChange = [&](TObject*) { ++changes; };
    v.SetLeft(1);
    v.SetTop(2);
    v.SetRight(3);
    v.SetBottom(4);
    v.SetAround(10);
    v.SetHorizontal(20);
    v.SetVertical(30);
    v.SetVertical(30); // the same value again is no change
    EXPECT_EQ(changes, 7);

    // Each absolute side adds its own value, around and its axis: left 1 + 10 + 20 = 31, top 2 +
    // 10 + 30 = 42. Horizontal is 1 + 3 + 10 + 20 = 34, with around and the axis counted once, not
    // once per side.
    EXPECT_EQ(v.AbsoluteLeft(), 31);
    EXPECT_EQ(v.AbsoluteRight(), 33);
    EXPECT_EQ(v.AbsoluteTop(), 42);
    EXPECT_EQ(v.AbsoluteBottom(), 44);
    EXPECT_EQ(v.AbsoluteHorizontal(), 34);
    EXPECT_EQ(v.AbsoluteVertical(), 46);

    // Inflate moves each edge inward by its absolute side: 0 + 31, 0 + 42, 200 - 33, 200 - 44.
    EXPECT_EQ(v.RectangleInflate(Rect(0, 0, 200, 200)), Rect(31, 42, 167, 156));
    // Expand moves each edge outward: 100 - 31, 100 - 42, 110 + 33, 110 + 44.
    EXPECT_EQ(v.RectangleExpand(Rect(100, 100, 110, 110)), Rect(69, 58, 143, 154));
}

TEST(SideValues, ScalingTruncatesSilentlyAndAssignCopiesAllAndNotifies)
{
    FXSideValues v;
    int changes = 0;
    v.OnChange = [&](TObject*) { ++changes; };
    for (auto set : {&FXSideValues::SetLeft, &FXSideValues::SetTop, &FXSideValues::SetRight,
                     &FXSideValues::SetBottom, &FXSideValues::SetAround,
                     &FXSideValues::SetHorizontal, &FXSideValues::SetVertical})
        (v.*set)(5);
    // A negative around value checks how scaling rounds below zero.
    v.SetAround(-3);
    changes = 0;
    // Scaling by 1.5 fires no OnChange. It truncates toward zero: 5 becomes 7 (7.5) and -3 becomes
    // -4 (-4.5).
    v.ScaleChanged(1.5);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(v.Left(), 7);    // 7.5 truncated
    EXPECT_EQ(v.Around(), -4); // toward zero

    FXSideValues copy;
    int copyChanges = 0;
    copy.OnChange = [&](TObject*) { ++copyChanges; };
    // Assign copies every value but notifies once, not once per value.
    copy.Assign(&v);
    EXPECT_EQ(copyChanges, 1);
    EXPECT_EQ(copy.Left(), 7);
    EXPECT_EQ(copy.Around(), -4);
    EXPECT_EQ(copy.Vertical(), 7);

    TestPoint other;
    // A source of another class throws EConvertError.
    EXPECT_THROW(copy.Assign(&other), EConvertError);
}

TEST(AssignPersistent, CopiesStreamedPropertiesByNameAndRefusesOtherClasses)
{
    TestPoint a, b;
    a.x = 4;
    a.y = -9;
    b.Assign(&a);
    EXPECT_EQ(b.GetPoint(), (TPoint{4, -9}));
    b.SetPoint({1, 2});
    EXPECT_EQ(b.x, 1);
    EXPECT_EQ(b.y, 2);

    FXSideValues sides;
    // FXSideValues is not a point class, so Assign refuses it.
    EXPECT_THROW(b.Assign(&sides), EConvertError);
}

TEST(IconSelect, DefaultsAndAnAssignThatCopiesEveryField)
{
    FXIconSelect icon;
    EXPECT_FALSE(icon.Enabled());
    EXPECT_EQ(icon.IconType(), FXIconType::SegoeIcon);
    EXPECT_EQ(icon.SelectSegoe(), "\xEE\x9C\xB4");
    EXPECT_EQ(icon.SelectImageIndex(), 0);

    icon.SetEnabled(true);
    icon.SetIconType(FXIconType::BitMap);
    // A 3 x 2 bitmap, whose size the copy's checks below read back.
    icon.SetSelectBitmap(TBitmap(3, 2));
    icon.SetSelectSegoe("\xEE\x9C\xB5\xEE\x9C\xB6");
    icon.SetSelectImageIndex(4);

    FXIconSelect copy;
    copy.Assign(&icon);
    EXPECT_TRUE(copy.Enabled());
    EXPECT_EQ(copy.IconType(), FXIconType::BitMap);
    EXPECT_EQ(copy.SelectBitmap().Width(), 3);
    EXPECT_EQ(copy.SelectBitmap().Height(), 2);
    EXPECT_EQ(copy.SelectSegoe(), icon.SelectSegoe());
    EXPECT_EQ(copy.SelectImageIndex(), 4);
    // The copy owns its own bitmap.
    icon.SetSelectBitmap(TBitmap(8, 8));
    EXPECT_EQ(copy.SelectBitmap().Width(), 3);
}

namespace {

TBitmap WhiteSheet(int w, int h)
{
    TBitmap b(w, h);
    b.Canvas().Brush().SetColor(clWhite);
    b.Canvas().FillRect(Rect(0, 0, w, h));
    return b;
}

// The pixels darker than mid-grey.
std::vector<bool> Ink(TBitmap& b)
{
    std::vector<bool> ink;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            ink.push_back((b.Canvas().Pixel(x, y) & 0xFF) < 128);
    return ink;
}

TBitmap DrawGlyphs(const std::string& text)
{
    // Black font on a 48 x 48 white sheet, with the glyph string drawn into the 40 x 40 rectangle
    // at (4,4).
    TBitmap b = WhiteSheet(48, 48);
    b.Canvas().Font().SetColor(clBlack);
    FXIconSelect icon;
    icon.SetSelectSegoe(text);
    icon.DrawIcon(b.Canvas(), Rect(4, 4, 44, 44));
    return b;
}

} // namespace

TEST(IconSelect, LaterGlyphsLieOverTheFirstAtTheSameSizeAndPlace)
{
    const std::string outline = "\xEE\x9C\xB4", filled = "\xEE\x9C\xB5"; // U+E734, U+E735
    // Ink of `under` that `over` lacks, and ink of `over` beyond `under`.
    auto compare = [](TBitmap& under, TBitmap& over, int& lost, int& added) {
        const std::vector<bool> a = Ink(under), b = Ink(over);
        lost = added = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            lost += a[i] && !b[i];
            added += b[i] && !a[i];
        }
    };
    TBitmap one = DrawGlyphs(outline), twice = DrawGlyphs(outline + outline);
    const std::vector<bool> inkOne = Ink(one);
    // More than 20 ink pixels show the glyph was drawn, so the comparisons below are not between
    // blank sheets.
    ASSERT_GT(std::count(inkOne.begin(), inkOne.end(), true), 20);
    int lost = 0, added = 0;
    compare(one, twice, lost, added);
    EXPECT_EQ(lost, 0);
    // Drawing twice on the same spot only darkens anti-aliased edges: no pixel loses ink and fewer
    // than 40 gain it.
    EXPECT_LT(added, 40); // the same glyph on the same spot: only its edges darken
    // A second glyph hides nothing of the first; both take the first glyph's size.
    TBitmap base = DrawGlyphs(filled), layered = DrawGlyphs(filled + outline);
    compare(base, layered, lost, added);
    EXPECT_EQ(lost, 0);
}

TEST(IconSelect, ACheckMarkOverTheInnerStatusCircleDrawsAsTheCompletedIcon)
{
    // U+EA3A is a filled disc: the check mark drawn over it in the same colour would vanish.
    const std::string disc = "\xEE\xA8\xBA", check = "\xEE\x9C\xBE";
    const std::string completed = "\xEE\xB1\xA1"; // U+EC61
    TBitmap pair = DrawGlyphs(disc + check), alone = DrawGlyphs(disc),
            whole = DrawGlyphs(completed);
    // The pair's ink mask equals the completed glyph exactly and differs from the disc alone, so
    // the check shows over the disc.
    EXPECT_TRUE(Ink(pair) == Ink(whole));
    EXPECT_FALSE(Ink(pair) == Ink(alone));
}

TEST(IconSelect, PicturesFitCentredAndTheCanvasIsLeftAsItWas)
{
    TBitmap red(20, 10);
    red.Canvas().Brush().SetColor(clRed);
    red.Canvas().FillRect(Rect(0, 0, 20, 10));
    FXIconSelect icon;
    icon.SetIconType(FXIconType::BitMap);
    icon.SetSelectBitmap(red);
    TBitmap sheet = WhiteSheet(40, 40);
    sheet.Canvas().Font().SetName("Segoe UI");
    sheet.Canvas().Font().SetHeight(-13);
    // This font is set so the glyph path can be checked for restoring it afterwards.
    icon.DrawIcon(sheet.Canvas(), Rect(0, 0, 40, 40));
    // 20 x 10 scaled to 40 x 20, centred: rows 10 to 29.
    EXPECT_EQ(ColorToRGB(sheet.Canvas().Pixel(20, 5)), clWhite);
    EXPECT_EQ(ColorToRGB(sheet.Canvas().Pixel(20, 20)), clRed);
    EXPECT_EQ(ColorToRGB(sheet.Canvas().Pixel(1, 11)), clRed);
    EXPECT_EQ(ColorToRGB(sheet.Canvas().Pixel(20, 34)), clWhite);

    // An image-list entry draws nothing; the glyph path restores the font.
    icon.SetIconType(FXIconType::ImageList);
    TBitmap blank = WhiteSheet(40, 40);
    icon.DrawIcon(blank.Canvas(), Rect(0, 0, 40, 40));
    // 1600 is 40 x 40 pixels, none of them ink.
    EXPECT_EQ(Ink(blank), std::vector<bool>(1600, false));
    icon.SetIconType(FXIconType::SegoeIcon);
    icon.DrawIcon(sheet.Canvas(), Rect(0, 0, 40, 40));
    EXPECT_EQ(sheet.Canvas().Font().Name(), "Segoe UI");
    EXPECT_EQ(sheet.Canvas().Font().Height(), -13);
    // A zero-size rectangle draws nothing and does not fail.
    icon.DrawIcon(blank.Canvas(), Rect(5, 5, 5, 5));
    EXPECT_EQ(Ink(blank), std::vector<bool>(1600, false));
}

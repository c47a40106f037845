/*
 * Tests for the fluent text box, panel and icon view controls on a FluentHost form. Autosize is
 * checked against measured text plus padding. Wrapping and cut-off are checked by scanning
 * repainted pixels with RowsWith, a helper defined here. Panel checks cover colours, the accent
 * line, theme propagation to children and how a framework message is passed on. Icon checks cover
 * placement within the bounds and glyphs layered in one square.
 */
#include <gtest/gtest.h>

#include "kfx/iconview.h"
#include "kfx/panel.h"
#include "kfx/textbox.h"
#include "tests/kfx/fluent_host.h"

using namespace platform;
using namespace kfx;
using namespace fluent_test;

namespace {

class TextBoxTest : public FluentHost {};

// Rows of the control (client coordinates) holding any pixel of the colour.
std::vector<int> RowsWith(TForm& form, TControl& c, std::uint32_t rgb)
{
    // The repaint comes first so the scan reads the control's current state.
    form.Repaint();
    std::vector<int> rows;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (test_support::PixelAt(form, c.Left() + x, c.Top() + y) == rgb) {
                rows.push_back(y);
                // One matching pixel is enough for a row, so each row is listed at most once and
                // the rows stay in ascending order.
                break;
            }
    return rows;
}

} // namespace

// The text is measured with the box's own font on its buffer canvas, so the expected size uses the
// same metrics the box used. With left 3 and horizontal 4, the width is the text width plus 3 + 2
// * 4 = 11, and the height is the text height plus 2 * 2. Empty text leaves only the 11 pixels of
// padding.
TEST_F(TextBoxTest, AutoSizeFitsTheTextAndThePaddingOnBothSides)
{
    auto* t = Add<FXTextBox>(10, 10);
    t->PaddingFill()->SetHorizontal(4);
    t->PaddingFill()->SetLeft(3);
    t->PaddingFill()->SetVertical(2);
    t->SetText("Remove leftover program data");
    TCanvas& canvas = t->Buffer();
    canvas.Font().Assign(*t->TextFont());
    const TSize text = canvas.TextExtent(t->Text());
    EXPECT_EQ(t->Width(), text.cx + 3 + 2 * 4);
    EXPECT_EQ(t->Height(), text.cy + 2 * 2);
    t->SetText("");
    EXPECT_EQ(t->Width(), 3 + 2 * 4); // empty text: only the padding, and no fault
}

// Padding set after the text still resizes the box. SetAround(6) adds 12 to each dimension and
// insets the text rect by 6 at both corners; setting it back to 0 restores the width. Wrapping is
// off, so the text keeps one line.
TEST_F(TextBoxTest, AutoSizeFollowsAPaddingChangeMadeAfterTheText)
{
    auto* t = Add<FXTextBox>(10, 10);
    t->SetWordWrap(false);
    t->SetText("Remove leftover program data");
    const int w = t->Width(), h = t->Height();
    t->PaddingFill()->SetAround(6);
    EXPECT_EQ(t->Width(), w + 2 * 6);
    EXPECT_EQ(t->Height(), h + 2 * 6);
    EXPECT_EQ(t->TextRect(), Rect(6, 6, 6 + w, 6 + h));
    t->PaddingFill()->SetAround(0);
    EXPECT_EQ(t->Width(), w);
}

// A fixed 200 by 120 box with wrapping on and top layout. The first row with ink must be within 8
// rows of the top, more than 30 rows between the first and last ink show several lines, and all of
// it must lie inside the 120 rows.
TEST_F(TextBoxTest, FixedBoxWrapsLongTextFromTheTop)
{
    auto* t = Add<FXTextBox>(10, 10);
    t->SetAutoSize(false);
    t->SetBounds(10, 10, 200, 120);
    t->SetWordWrap(true);
    t->SetLayoutVertical(FXLayout::Beginning);
    t->SetText("The uninstaller removes the program, its shortcuts and, on request, the data "
               "it left in your profile.");
    EXPECT_EQ(t->Width(), 200);
    const auto rows = RowsWith(*form, *t, RGBOf(t->DrawColors().ForeGround()));
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.front(), 8);                // starts at the top
    EXPECT_GT(rows.back() - rows.front(), 30); // several lines
    EXPECT_LT(rows.back(), 120);

    // Zero width: laid out and painted without a fault.
    t->SetBounds(10, 10, 0, 120);
    t->Redraw();
}

// Without ellipsis, the long line's ink reaches x 75 or beyond in the 80-pixel box, so it is
// clipped at the edge rather than stopping short. SetElipsis then adds TrimCutoff to the text
// flags.
TEST_F(TextBoxTest, EllipsisCutsALineTooLong)
{
    auto* t = Add<FXTextBox>(10, 10);
    t->SetAutoSize(false);
    t->SetBounds(10, 10, 80, 30);
    t->SetText("A line far too long for so narrow a box");
    const std::uint32_t fore = RGBOf(t->DrawColors().ForeGround());
    // Repaints, then scans the box's 80 by 30 area for the foreground colour, keeping the largest
    // x; the result is -1 if there is no ink.
    auto rightmostInk = [&] {
        form->Repaint();
        int right = -1;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x)
                if (test_support::PixelAt(*form, 10 + x, 10 + y) == fore)
                    right = std::max(right, x);
        return right;
    };
    EXPECT_GE(rightmostInk(), 75); // clipped at the edge
    t->SetElipsis(true);
    EXPECT_TRUE(t->TextFlags().Contains(FXTextFlag::TrimCutoff));
}

// In the light theme the panel starts at 0xF3F3F3, and the Content background changes both Color
// and Background to 0xFBFBFB. With the accent line on, x 14 at mid height shows the accent while x
// 9 and x 18 show the background. Row 145, near the bottom, shows the background at the same
// column.
TEST_F(TextBoxTest, PanelColoursAndAccentBar)
{
    auto* panel = Add<FXPanel>(10, 10, 200, 150);
    EXPECT_EQ(panel->Color(), 0xF3F3F3u);
    panel->SetBackgroundColor(FXBackgroundColor::Content);
    EXPECT_EQ(panel->Color(), 0xFBFBFBu);
    EXPECT_EQ(panel->Background(), 0xFBFBFBu);
    EXPECT_TRUE(panel->IsContainer());

    panel->SetAccentLine(true);
    EXPECT_EQ(Pixel(10 + 14, 10 + 75), RGBOf(kAccent));
    EXPECT_EQ(Pixel(10 + 9, 10 + 75), 0xFBFBFBu);
    EXPECT_EQ(Pixel(10 + 18, 10 + 75), 0xFBFBFBu);
    EXPECT_EQ(Pixel(10 + 14, 10 + 145), 0xFBFBFBu);

    // A theme change reaches the fluent children; a child on the panel takes its colour.
    auto* text = new FXTextBox(form);
    text->SetParent(panel);
    text->SetBounds(40, 20, 100, 30);
    UseTheme(true);
    panel->UpdateTheme(true);
    EXPECT_EQ(panel->Color(), 0x2B2B2Bu);
    EXPECT_EQ(text->DrawColors().ForeGround(), ThemeManager().SystemColor().ForeGround());
    EXPECT_EQ(text->Color(), 0x2B2B2Bu);
}

namespace {

// Counts the framework messages that reach it.
class TMessageCounter : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // The base handler runs first; only messages numbered 1600 increase seen.
    void WndProc(TMessage& m) override
    {
        TCustomControl::WndProc(m);
        seen += m.Msg == 1600;
    }
    int seen = 0;
};

} // namespace

// One Perform of message 1600 on the form must reach each of three controls exactly once. One sits
// on the form, one inside the outer panel, and one inside the inner panel.
TEST_F(TextBoxTest, PanelsPassFrameworkMessagesOnOncePerControl)
{
    auto* outer = Add<FXPanel>(0, 0, 300, 200);
    auto* inner = new FXPanel(form);
    inner->SetParent(outer);
    auto* onForm = Add<TMessageCounter>(310, 0, 10, 10);
    auto* oneDeep = new TMessageCounter(form);
    oneDeep->SetParent(outer);
    auto* twoDeep = new TMessageCounter(form);
    twoDeep->SetParent(inner);
    form->Perform(1600);
    EXPECT_EQ(onForm->seen, 1);
    EXPECT_EQ(oneDeep->seen, 1);
    EXPECT_EQ(twoDeep->seen, 1);
}

// In a 45 by 34 control the icon is a 34-pixel square centred across the width: (45 - 34) / 2
// gives 5, so it spans 5 to 39. At scale 0.5 the square is 17 pixels, placed at the right and top,
// so it spans 28 to 45. A zero-width control gives an empty rect.
TEST_F(TextBoxTest, IconViewSquaresAndPlacesItsIcon)
{
    auto* icon = Add<FXIconView>(10, 10, 45, 34);
    EXPECT_EQ(icon->IconRect(), Rect(5, 0, 39, 34));
    icon->SetLayoutHorizontal(FXLayout::Ending);
    icon->SetLayoutVertical(FXLayout::Beginning);
    icon->SetScale(0.5);
    EXPECT_EQ(icon->IconRect(), Rect(45 - 17, 0, 45, 17));
    icon->SetBounds(10, 10, 0, 34); // no room: an empty icon, no fault
    EXPECT_TRUE(icon->IconRect().IsEmpty());

    // Two glyphs overlay each other: the pixels of both show in one square.
    icon->SetBounds(10, 10, 60, 60);
    icon->SetScale(1);
    icon->Image()->SetSelectSegoe("\xEE\x80\x83"); // U+E003, the empty box
    // Each count is the number of foreground pixels in the whole 60 by 60 area. The two-glyph
    // string must light more pixels than the single glyph.
    const int single = CountPixels(*icon, Rect(0, 0, 60, 60), icon->DrawColors().ForeGround());
    icon->Image()->SetSelectSegoe("\xEE\x80\x83\xEE\x9C\xBE"); // and U+E73E, the check mark
    const int layered = CountPixels(*icon, Rect(0, 0, 60, 60), icon->DrawColors().ForeGround());
    EXPECT_GT(single, 50);
    EXPECT_GT(layered, single);
}

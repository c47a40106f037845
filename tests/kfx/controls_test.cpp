#include <gtest/gtest.h>

#include <vector>

#include "kfx/controls.h"
#include "kfx/theme_manager.h"
#include "platform/ui/forms.h"
#include "platform/ui/keys.h"
#include "platform/ui/std_controls.h"
#include "tests/support/ui_driver.h"

using namespace platform;
using namespace kfx;
using namespace test_support;

namespace {

// A fluent control that paints its composed background, then one coloured rectangle.
class TBox : public FXWindowsControl {
public:
    explicit TBox(TComponent* owner) : FXWindowsControl(owner) {}
    TColor fill = clBlue;
    TRect part = Rect(0, 0, 0, 0); // empty: the whole control
    std::vector<FXControlState> states;
    void SetAutoFocusLine(bool v) { FAutoFocusLine = v; }

    void PaintBuffer() override
    {
        DrawBackground(const_cast<TBitmap&>(BackgroundBitmap()), false);
        Buffer().Draw(0, 0, BackgroundBitmap());
        Buffer().Brush().SetStyle(TBrushStyle::bsSolid);
        Buffer().Brush().SetColor(fill);
        Buffer().FillRect(part.IsEmpty() ? Rect(0, 0, Width(), Height()) : part);
        FXWindowsControl::PaintBuffer();
    }
    void InteractionStateChanged(FXControlState s) override
    {
        states.push_back(s);
        FXWindowsControl::InteractionStateChanged(s);
    }
};

struct FluentFixture : ::testing::Test {
    TForm* form = nullptr;
    void SetUp() override
    {
        form = new TForm(Application().Root());
        form->SetBounds(100, 100, 300, 200);
        form->SetColor(clWhite);
        form->Show();
    }
    void TearDown() override { form->Free(); }

    TBox* Add(int left, int top, int width, int height, TWinControl* parent = nullptr)
    {
        auto* c = new TBox(form);
        c->SetBounds(left, top, width, height);
        c->SetParent(parent ? parent : form);
        return c;
    }
    std::uint32_t Pixel(int x, int y)
    {
        form->Repaint();
        return PixelAt(*form, x, y);
    }
};

} // namespace

TEST_F(FluentFixture, TransparentControlShowsTheParentAndTheSiblingBeneath)
{
    auto* parent = Add(0, 0, 200, 150);
    parent->SetTransparent(false);
    parent->fill = clRed;
    auto* below = Add(10, 10, 60, 60, parent);
    below->fill = clBlue;
    auto* above = Add(40, 40, 60, 60, parent);
    above->fill = clLime;
    above->part = Rect(50, 50, 60, 60); // draws only its bottom-right corner
    for (TBox* b : {parent, below, above})
        b->Invalidate();

    EXPECT_EQ(Pixel(45, 45), 0x0000FFu); // over the sibling: the sibling shows through
    EXPECT_EQ(Pixel(85, 85), 0xFF0000u); // over the parent only: the parent
    EXPECT_EQ(Pixel(95, 95), 0x00FF00u); // its own drawing
    EXPECT_EQ(Pixel(20, 20), 0x0000FFu); // the sibling itself

    // Moving the sibling away recomposes the control above it.
    below->SetLeft(120);
    EXPECT_EQ(Pixel(45, 45), 0xFF0000u);

    // Not transparent: its own colour everywhere it draws nothing.
    above->SetColor(clYellow);
    above->SetTransparent(false);
    EXPECT_EQ(Pixel(45, 45), 0xFFFF00u);
}

TEST_F(FluentFixture, OpacityIsInheritedThroughTransparentParents)
{
    auto* back = Add(0, 0, 200, 150);
    back->SetTransparent(false);
    back->fill = clWhite;
    auto* parent = Add(0, 0, 100, 100, back);
    parent->fill = clWhite;
    parent->SetOpacity(50);
    auto* child = Add(10, 10, 50, 50, parent);
    child->fill = clBlack;
    child->SetOpacity(50);

    EXPECT_FLOAT_EQ(child->EffectiveOpacity(), 25);
    // Black at alpha 64 over white.
    const std::uint32_t p = Pixel(20, 20);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 255 - 64, 2);

    parent->SetTransparent(false); // a solid parent passes on only its own opacity
    EXPECT_FLOAT_EQ(child->EffectiveOpacity(), 25);
    parent->SetOpacity(80);
    EXPECT_FLOAT_EQ(child->EffectiveOpacity(), 40);
    parent->SetOpacity(140); // out of range: ignored
    EXPECT_FLOAT_EQ(parent->Opacity(), 80);
}

TEST_F(FluentFixture, FocusLineOnlyAfterKeyboardEntry)
{
    auto* first = Add(10, 10, 60, 30);
    first->fill = clWhite;
    auto* second = Add(100, 10, 60, 30);
    second->fill = clWhite;
    second->SetAutoFocusLine(true);
    first->SetFocus();

    Key(*form, VK_TAB);
    ASSERT_TRUE(second->Focused());
    EXPECT_TRUE(second->HasEnteredTab());
    const TColor line = ColorToRGB(ThemeManager().SystemColor().ForeGround());
    const std::uint32_t want = (GetRValue(line) << 16) | (GetGValue(line) << 8) | GetBValue(line);
    // The outline runs around the focus rectangle grown by 1 (not shifted by 1): the pen lies
    // fully on the outermost row and column on every side.
    EXPECT_EQ(Pixel(100 + 30, 10), want);
    EXPECT_EQ(Pixel(100, 10 + 15), want);
    EXPECT_EQ(Pixel(100 + 59, 10 + 15), want);
    EXPECT_EQ(Pixel(100 + 30, 10 + 29), want);

    first->SetFocus();
    Click(*form, 130, 25);
    ASSERT_TRUE(second->Focused());
    EXPECT_FALSE(second->HasEnteredTab());
    EXPECT_EQ(Pixel(100 + 30, 10), 0xFFFFFFu);
}

TEST_F(FluentFixture, MouseDrivesTheInteractionState)
{
    auto* box = Add(10, 10, 60, 30);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    using S = FXControlState;

    MoveTo(*form, 20, 20);
    Press(*form, 20, 20);
    Release(*form, 20, 20);
    EXPECT_EQ(box->states, (std::vector<S>{S::Hover, S::Press, S::Hover}));
    EXPECT_EQ(clicks, 1);

    // Pressed, dragged out and released outside: no click, state back to None.
    box->states.clear();
    Press(*form, 20, 20);
    MoveTo(*form, 200, 150);
    Release(*form, 200, 150);
    EXPECT_EQ(box->states, (std::vector<S>{S::Press, S::None}));
    EXPECT_EQ(box->InteractionState(), S::None);
    EXPECT_EQ(clicks, 1);

    // A right release asks for the popup at the client point.
    TPoint asked{-1, -1};
    box->OnPopupRequest = [&](FXWindowsControl*, int x, int y) { asked = {x, y}; };
    MoveTo(*form, 30, 25);
    Press(*form, 30, 25, backend::MouseButton::Right);
    Release(*form, 30, 25, backend::MouseButton::Right);
    EXPECT_EQ(asked, (TPoint{20, 15}));

    // Written from outside: only a change counts, the previous state is kept.
    box->states.clear();
    box->SetInteractionState(S::Press);
    box->SetInteractionState(S::Press);
    EXPECT_EQ(box->states, (std::vector<S>{S::Press}));
    EXPECT_EQ(box->PreviousInteractionState(), S::Hover);
    box->SetEnabled(false);
    EXPECT_EQ(box->InteractionState(), S::None);
}

TEST_F(FluentFixture, FocusFlagsKeepTabAndArrowKeys)
{
    auto* a = Add(10, 10, 60, 30);
    auto* b = Add(100, 10, 60, 30);
    a->SetFocus();
    Key(*form, VK_TAB);
    EXPECT_TRUE(b->Focused());

    std::vector<std::uint16_t> seen;
    a->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) { seen.push_back(key); };
    a->SetFocus();
    a->SetFocusFlags({FXFocusFlag::CatchTab, FXFocusFlag::CatchLeft});
    Key(*form, VK_TAB);
    Key(*form, VK_LEFT);
    Key(*form, VK_RIGHT);
    EXPECT_TRUE(a->Focused());
    // Kept keys stay with the control; the others take the usual way.
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{VK_RIGHT}));
}

TEST_F(FluentFixture, RedrawRequestedWhilePaintingRunsAfterThePaint)
{
    auto* box = Add(10, 10, 60, 30);
    int depth = 0, deepest = 0, paints = 0;
    box->OnPaintBuffer = [&](TObject*) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (++paints == 1)
            box->SetOpacity(60); // a setter inside the paint
        --depth;
    };
    box->Redraw(false);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(paints, 1);
    Serve();
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(deepest, 1);
}

TEST_F(FluentFixture, HiddenControlsRebuildTheirPictureOnlyWhenTheyShow)
{
    // A hidden page holding a solid fluent parent and a transparent child over it.
    auto* page = new TPanel(form);
    page->SetBounds(0, 0, 200, 150);
    page->SetParent(form);
    auto* parent = Add(0, 0, 200, 150, page);
    parent->SetTransparent(false);
    parent->fill = clRed;
    auto* child = Add(20, 20, 60, 60, parent);
    child->part = Rect(0, 0, 30, 60); // its left half; the right half shows the parent
    child->fill = clBlue;
    for (TBox* b : {parent, child})
        b->Invalidate();
    EXPECT_EQ(Pixel(30, 40), 0x0000FFu);
    EXPECT_EQ(Pixel(70, 40), 0xFF0000u);
    page->SetVisible(false);
    form->Repaint();

    // Changes while hidden build nothing...
    const int parentDraws = parent->RedrawCount(), childDraws = child->RedrawCount();
    parent->fill = clLime;
    parent->Invalidate();
    child->fill = clYellow;
    child->Invalidate();
    child->SetOpacity(100);
    EXPECT_EQ(parent->RedrawCount(), parentDraws);
    EXPECT_EQ(child->RedrawCount(), childDraws);

    // ...and showing draws the newest look once, the child over its parent's new picture.
    page->SetVisible(true);
    EXPECT_EQ(Pixel(30, 40), 0xFFFF00u);
    EXPECT_EQ(Pixel(70, 40), 0x00FF00u);
    EXPECT_EQ(Pixel(150, 120), 0x00FF00u);
    EXPECT_EQ(parent->RedrawCount(), parentDraws + 1);
    EXPECT_EQ(child->RedrawCount(), childDraws + 1);

    // A control hidden by itself catches up the same way.
    child->SetVisible(false);
    child->fill = clBlue;
    child->Invalidate();
    EXPECT_EQ(child->RedrawCount(), childDraws + 1);
    child->SetVisible(true);
    EXPECT_EQ(Pixel(30, 40), 0x0000FFu);
}

TEST_F(FluentFixture, PaddingMarginsSizeAndZeroSize)
{
    auto* box = Add(10, 10, 60, 30);
    box->PaddingFill()->SetAround(4);
    EXPECT_EQ(box->ClientRect(), Rect(4, 4, 56, 26));
    box->MarginsFill()->SetLeft(3);
    box->MarginsFill()->SetHorizontal(2);
    EXPECT_EQ(box->Margins()->Left(), 5);
    EXPECT_EQ(box->Margins()->Right(), 2);

    box->Size()->SetPoint({80, 40});
    box->Position()->SetX(5);
    EXPECT_EQ(box->BoundsRect(), Rect(5, 10, 85, 50));

    box->SetBounds(0, 0, 0, 0);
    box->Redraw(true);
    box->UpdateScale(0);
    EXPECT_EQ(box->PaddingFill()->Around(), 0);
    EXPECT_EQ(box->DisplayBuffer().Width(), 0);
}

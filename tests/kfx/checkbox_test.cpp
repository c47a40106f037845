/*
 * Tests the fluent check box hosted on a FluentHost form. It covers clicks and writes from code,
 * the three-state cycle, disabled drawing, where box, image and caption go, and the checked colour
 * in light and dark themes. Watch logs OnChangeValue as "value" and OnChange as "change" in firing
 * order, so tests compare exact event sequences. Animation is driven either by a fake clock plus
 * message processing, or by calling the timer's OnTimer directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kfx/checkbox.h"
#include "kfx/utilities.h"
#include "platform/core/clock.h"
#include "platform/ui/keys.h"
#include "tests/kfx/fluent_host.h"

using namespace platform;
using namespace kfx;
using namespace fluent_test;
using namespace test_support;

namespace {

class CheckBoxTest : public FluentHost {
protected:
    std::vector<std::string> events;
    // Replaces any handlers already set on the box; events is shared by every box watched in a
    // test.
    void Watch(FXCheckBox& c)
    {
        c.OnChangeValue = [this](TObject*) { events.push_back("value"); };
        c.OnChange = [this](TObject*) { events.push_back("change"); };
    }
};

} // namespace

TEST_F(CheckBoxTest, ClickChecksWithAGrowingMark)
{
    FakeClockScope clock;
    auto* c = Add<FXCheckBox>(10, 10);
    Watch(*c);
    std::vector<int> status;
    c->OnPaintBuffer = [&](TObject*) { status.push_back(c->AnimationStatus()); };
    // (30,25) on the form lies inside the box added at (10,10).
    Click(*form, 30, 25);
    EXPECT_EQ(c->State(), FXCheckBoxState::Checked);
    EXPECT_EQ(events, (std::vector<std::string>{"value", "change"}));
    ASSERT_TRUE(c->AnimateTimer().Enabled());
    EXPECT_EQ(c->AnimationStatus(), 0);
    // Cleared so that only paints caused by timer ticks are recorded.
    status.clear();
    // 25 ticks is more than the 20 needed. The status list still has 20 entries, so once the timer
    // stops at 100 the extra ticks paint nothing.
    for (int i = 0; i < 25; ++i) {
        clock->AdvanceMs(FXCheckBox::kAnimationInterval);
        Application().ProcessMessages();
    }
    std::vector<int> want;
    for (int s = 5; s <= 100; s += 5)
        want.push_back(s);
    EXPECT_EQ(status, want); // 20 steps of 5, then the timer stops
    EXPECT_FALSE(c->AnimateTimer().Enabled());

    // Written in code: only OnChangeValue, and the same animation.
    events.clear();
    c->SetChecked(false);
    // Unchecking jumps the status to 100 with no animation, while checking restarts it at 0.
    EXPECT_EQ(c->AnimationStatus(), 100);
    c->SetChecked(true);
    EXPECT_EQ(events, (std::vector<std::string>{"value", "value"}));
    EXPECT_EQ(c->AnimationStatus(), 0);
    c->SetChecked(true); // no change: no event
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(CheckBoxTest, ThreeStatesWhenGrayedIsAllowed)
{
    auto* c = Add<FXCheckBox>(10, 10);
    c->SetAllowGrayed(true);
    Watch(*c);
    // With grayed allowed, each Toggle goes Unchecked, Checked, Grayed and back to Unchecked,
    // firing value and change each time: six events.
    const FXCheckBoxState want[] = {FXCheckBoxState::Checked, FXCheckBoxState::Grayed,
                                    FXCheckBoxState::Unchecked};
    for (FXCheckBoxState s : want) {
        c->Toggle();
        EXPECT_EQ(c->State(), s);
    }
    EXPECT_EQ(events.size(), 6u);
    c->Toggle();
    c->Toggle();
    ASSERT_EQ(c->State(), FXCheckBoxState::Grayed);
    // Grayed also counts as Checked().
    EXPECT_TRUE(c->Checked());
    events.clear();
    // Turning grayed off moves a Grayed box to Unchecked without firing any event.
    c->SetAllowGrayed(false);
    EXPECT_EQ(c->State(), FXCheckBoxState::Unchecked);
    EXPECT_TRUE(events.empty());
}

TEST_F(CheckBoxTest, DisabledBoxIgnoresInputAndIsGrey)
{
    auto* c = Add<FXCheckBox>(10, 10);
    c->SetChecked(true);
    // Animation is off, so the box is painted in its final state for the pixel count.
    c->SetAnimationEnabled(false);
    c->SetEnabled(false);
    Watch(*c);
    Click(*form, 30, 25);
    EXPECT_EQ(c->State(), FXCheckBoxState::Checked);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(c->IconAccentColors().None(), 0x808080u);
    EXPECT_EQ(c->DrawColors().ForeGround(), 0x808080u);
    EXPECT_GT(CountPixels(*c, c->IconRect(), 0x808080), 20);
}

TEST_F(CheckBoxTest, CaptionStartsAfterTheBoxAndTwoSpacings)
{
    auto* c = Add<FXCheckBox>(10, 10);
    // IconRect includes 6 pixels of spacing on each side of the glyph; w is the glyph width alone.
    const int w = c->IconRect().Width() - 2 * 6;
    EXPECT_GT(w, 8); // the glyph has a width
    // The caption's left edge is w + 18: the icon rect's w + 12 plus one more spacing.
    EXPECT_EQ(c->TextRect().Left, w + 18);
    c->SetLayout(FXDrawLayout::Right);
    // Laid out right on a 180 x 30 control, the icon rect ends at 180 and starts w + 6 before it,
    // and the caption ends 12 pixels before the icon.
    EXPECT_EQ(c->IconRect(), Rect(180 - w - 6, 0, 180, 30));
    EXPECT_EQ(c->TextRect().Right, c->IconRect().Left - 12);
    c->Image()->SetEnabled(true);
    c->SetLayout(FXDrawLayout::Left);
    // With the image shown, the image takes the caption's former left edge and the caption follows
    // 6 pixels after it.
    EXPECT_EQ(c->ImageRect().Left, w + 18);
    EXPECT_EQ(c->TextRect().Left, c->ImageRect().Right + 6);
}

TEST_F(CheckBoxTest, CheckedBoxIsAccentInBothThemes)
{
    for (bool dark : {false, true}) {
        UseTheme(dark);
        // Each theme gets its own box, 40 pixels lower in the dark pass.
        auto* c = Add<FXCheckBox>(10, 10 + 40 * dark);
        c->SetAnimationEnabled(false);
        const TRect box = c->IconRect();
        const int accentUnchecked = CountPixels(*c, box, kAccent);
        c->SetChecked(true);
        const int accentChecked = CountPixels(*c, box, kAccent);
        EXPECT_EQ(accentUnchecked, 0) << dark;
        EXPECT_GT(accentChecked, 60) << dark; // a filled box
        // The box is the icon font's glyph; the rest of the icon area is the background.
        EXPECT_EQ(Pixel(c->Left() + box.Left, c->Top() + 1), RGBOf(c->DrawColors().BackGround()));

        // Animated: the filled box with the mark in the background colour over it.
        c->SetAnimationEnabled(true);
        c->SetChecked(false);
        c->SetChecked(true);
        // The timer is stopped and ticked by hand, so the status can be stepped to 100 without a
        // clock.
        c->AnimateTimer().SetEnabled(false);
        const int early = CountPixels(*c, box, c->DrawColors().BackGround());
        while (c->AnimationStatus() < 100)
            c->AnimateTimer().OnTimer(nullptr);
        const int done = CountPixels(*c, box, c->DrawColors().BackGround());
        EXPECT_GT(done, early) << "the mark covers more of the box as it grows";
    }
}

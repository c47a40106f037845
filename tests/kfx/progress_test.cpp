/*
 * Tests for the FXProgress bar on a FluentHost form whose fake clock advances by itself, so the
 * pauses of the glide and indeterminate workers pass at once. Most tests switch animations off and
 * check several things directly: which values the bar accepts, the fill and track rectangles, and
 * the pixel colours for each theme and kind. The Thread suites let the workers run through
 * AppCore().RunNested and record every paint through OnPaintBuffer. The last test uses real time
 * and its own form, and frees or changes bars while their workers are still running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kfx/progress.h"
#include "platform/core/application_core.h"
#include "platform/core/clock.h"
#include "tests/kfx/fluent_host.h"

using namespace platform;
using namespace kfx;
using namespace fluent_test;

namespace {

class ProgressTest : public FluentHost {
protected:
    // The glide and the indeterminate worker pause on this clock; their pauses pass at once.
    FakeClockScope clock;
    // The host's own setup runs before auto-advance is switched on, so every later wait on the
    // clock returns without blocking.
    void SetUp() override
    {
        FluentHost::SetUp();
        clock->SetAutoAdvance(true);
    }
    // Places a bar 20 pixels high at (10,10) on the host form. The default width 201 is the one
    // the tests read as 200 pixels of travel, for example 134 pixels filled at 67.
    FXProgress* Bar(int width = 201)
    {
        auto* p = Add<FXProgress>(10, 10, width, 20);
        return p;
    }
};

// The tests that run the bar's workers (the thread sanitizer runs the "Thread" suites).
using ProgressThreadTest = ProgressTest;

} // namespace

// Animations are off, so no glide runs and Value reads back at once. Writes below 0, above 100,
// NaN and infinity leave the value as it was. Both 0 and 100 are accepted, so the range is
// inclusive: 100.01 is refused but 100 is kept.
TEST_F(ProgressTest, ValuesOutOfRangeAreIgnored)
{
    auto* p = Bar();
    p->SetAnimations(false);
    struct Case {
        float write, want;
    };
    const Case cases[] = {
        {40, 40},       {-5, 40},      {std::numeric_limits<float>::quiet_NaN(), 40},
        {120, 40},      {100.01f, 40}, {std::numeric_limits<float>::infinity(), 40},
        {0, 0},         {100, 100},    {-0.5, 100},
        {33.3f, 33.3f}, {250, 33.3f},
    };
    // Each case starts from the value the previous case left, so want is the last accepted write.
    // For example, 250 written after 33.3 leaves 33.3.
    for (const Case& c : cases) {
        p->SetValue(c.write);
        EXPECT_FLOAT_EQ(p->Value(), c.want) << c.write;
    }
}

TEST_F(ProgressTest, AHugeBarHeightStillPaintsTheVisiblePart)
{
    auto* p = Bar();
    p->SetAnimations(false);
    p->SetValue(50);
    // The fill would be a layer of 20 million rows; only the 20 visible ones are drawn.
    EXPECT_NO_THROW(p->SetProgressHeight(20000000));
    EXPECT_NO_THROW(p->SetValue(60));
    EXPECT_NO_THROW(form->Repaint());
    // Once the fill is shrunk to 4 rows, the pixel at x 100 on the bar's middle row lies inside
    // the 120 pixels filled at 60, so it must show the accent.
    p->SetProgressHeight(4);
    EXPECT_EQ(Pixel(10 + 100, 10 + 10), RGBOf(kAccent));
}

// The filled rect spans rows 8 to 12 of the 20-pixel bar and the line rect spans rows 9 to 11
// across the whole 200. So x 60 is in the fill, x 170 is past the 134 filled and shows the track,
// and two rows above centre lies outside the line and shows the background.
TEST_F(ProgressTest, FillAt67PercentInBothThemes)
{
    for (bool dark : {false, true}) {
        UseTheme(dark);
        auto* p = Bar();
        p->SetAnimations(false);
        p->SetValue(67);
        // 200 pixels of travel: 134 filled.
        EXPECT_EQ(p->FilledRect(), Rect(0, 8, 134, 12));
        EXPECT_EQ(p->LineRect(), Rect(0, 9, 200, 11));
        const int y = 10 + 10;
        EXPECT_EQ(Pixel(10 + 60, y), RGBOf(kAccent));
        EXPECT_EQ(Pixel(10 + 170, y), RGBOf(dark ? 0xFBFBFB : 0x2B2B2B)) << "track";
        EXPECT_EQ(Pixel(10 + 170, y - 2), RGBOf(p->DrawColors().BackGround()));
        // Each theme pass makes its own bar and frees it, so only one bar sits at (10,10) when the
        // pixels are read.
        delete p;
    }
}

// A change of kind recolours the fill at once, without a new value. Error and Paused each have
// their own colour, and UpdateTheme(false) after the dark theme gives Paused its dark-theme
// colour.
TEST_F(ProgressTest, PausedAndErrorColourTheFill)
{
    auto* p = Bar();
    p->SetAnimations(false);
    p->SetValue(50);
    p->SetProgressKind(FXProgressKind::Error);
    EXPECT_EQ(Pixel(10 + 50, 20), RGBOf(0x1C2BC4));
    p->SetProgressKind(FXProgressKind::Paused);
    EXPECT_EQ(Pixel(10 + 50, 20), RGBOf(0x005D9D));
    UseTheme(true);
    p->UpdateTheme(false);
    EXPECT_EQ(Pixel(10 + 50, 20), RGBOf(0x00E1FC));
}

// Animations are on by default here. Writing 50 from 0 paints once for the write itself, then 25
// steps at i/25 of the way, then the final 100. For example, step 10 is 200 * 50 * 10 / 25 / 100 =
// 40 pixels.
TEST_F(ProgressThreadTest, ValueGlidesIn25StepsAndRestartsFromItsTarget)
{
    auto* p = Bar();
    std::vector<int> widths;
    p->OnPaintBuffer = [&](TObject*) { widths.push_back(p->FilledRect().Width()); };
    p->SetValue(50);
    // RunNested pumps messages until the predicate holds, which here means the glide has finished.
    AppCore().RunNested([&] { return !p->Gliding(); });
    // The first paint is the write's own (already the full offset back to 0), then one per step.
    ASSERT_EQ(widths.size(), 1u + 25 + 1);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(widths[1 + i], std::lround(200 * 50.0 * i / 25 / 100)) << i;
    EXPECT_EQ(widths.back(), 100);

    // A change half way: the glide starts again from where it was heading (50) towards 80.
    widths.clear();
    // This glide runs from 100 back to 0. On the 13th paint a write of 80 is posted, so it runs
    // after the paint handler returns and not inside it. The restarted glide starts from the
    // target 0 and not from the width it had reached, so the last 26 paints climb from 0 to 160
    // (80 percent of 200) without dropping. ValueAdd is 0 once gliding stops.
    p->SetValue(0);
    int steps = 0;
    p->OnPaintBuffer = [&](TObject*) {
        widths.push_back(p->FilledRect().Width());
        if (++steps == 13)
            AppCore().Post([&] { p->SetValue(80); });
    };
    AppCore().RunNested([&] { return !p->Gliding(); });
    ASSERT_GE(widths.size(), 26u);
    const std::vector<int> last(widths.end() - 26, widths.end());
    EXPECT_EQ(last.front(), 0); // where the interrupted glide was heading
    EXPECT_TRUE(std::is_sorted(last.begin(), last.end()));
    EXPECT_EQ(last.back(), 160);
    EXPECT_FLOAT_EQ(p->ValueAdd(), 0);
}

// With no animation, no glide starts and the width is already 100 of 200 right after the write.
TEST_F(ProgressTest, WithoutAnimationsTheFillJumps)
{
    auto* p = Bar();
    p->SetAnimations(false);
    p->SetValue(50);
    EXPECT_FALSE(p->Gliding());
    EXPECT_EQ(p->FilledRect().Width(), 100);
}

// Runs the indeterminate worker for 200 paints, at a wide width and at a very narrow one. With W
// 301 the two segment lengths are ceil(301/3) = 101 and ceil(301/2.2) = 137; with W 12 they are 4
// and 6. Each must appear at least once. From the third paint on, no offset may repeat the one
// before it.
TEST_F(ProgressThreadTest, IndeterminateSegmentsAlternateAndAlwaysMove)
{
    for (int width : {301, 12}) {
        auto* p = Bar(width);
        const int W = width - 1 + 1; // the client width
        std::vector<int> sizes;
        std::vector<int> offsets;
        p->OnPaintBuffer = [&](TObject*) {
            sizes.push_back(p->SegmentSize());
            offsets.push_back(p->SegmentOffset());
        };
        p->SetProgressKind(FXProgressKind::Intermediate);
        ASSERT_TRUE(p->IndeterminateRunning());
        AppCore().RunNested([&] { return sizes.size() >= 200; });
        // Switching back to Normal must stop the worker before the bar is deleted.
        p->SetProgressKind(FXProgressKind::Normal);
        EXPECT_FALSE(p->IndeterminateRunning());
        // Both segment lengths show, and the segment never stands still.
        const int third = static_cast<int>(std::ceil(W / 3.0));
        const int longer = static_cast<int>(std::ceil(W / 2.2));
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), third), sizes.end()) << width;
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), longer), sizes.end()) << width;
        for (std::size_t i = 2; i + 1 < offsets.size(); ++i)
            EXPECT_NE(offsets[i], offsets[i - 1]) << width << " step " << i;
        delete p;
    }
}

// Reset is called while a glide towards 70 and the indeterminate worker may both be running.
// Afterwards nothing runs, the value is 0 and the fill is empty.
TEST_F(ProgressThreadTest, ResetStopsEverythingAndEmptiesTheBar)
{
    auto* p = Bar();
    p->SetValue(70);
    p->SetProgressKind(FXProgressKind::Intermediate);
    int paints = 0;
    p->OnPaintBuffer = [&](TObject*) { ++paints; };
    AppCore().RunNested([&] { return paints >= 5; });
    p->Reset();
    EXPECT_FALSE(p->IndeterminateRunning());
    EXPECT_FALSE(p->Gliding());
    EXPECT_EQ(p->Value(), 0);
    EXPECT_TRUE(p->FilledRect().IsEmpty());
    const int after = paints;
    // Draining the queue delivers anything a worker posted before the reset; the paint count must
    // not rise.
    Application().ProcessMessages();
    EXPECT_EQ(paints, after); // no worker step arrives after the reset
}

// Ten bars each get twenty writes, 5 to 100. Messages are pumped on every fourth write so that
// glides are caught in mid-run. On odd rounds the indeterminate worker gets a pump before it is
// toggled off and on, and each bar is deleted while its worker runs. The test passes if nothing
// faults or races.
TEST(ProgressThreadLifeTest, BarsFreedOrChangedWhileTheirWorkersRun)
{
    // Real time: the workers are genuinely running when the bar changes or goes.
    auto* form = new TForm(Application().Root());
    form->SetBounds(0, 0, 300, 100);
    form->Show();
    for (int i = 0; i < 10; ++i) {
        auto* p = new FXProgress(form);
        p->SetParent(form);
        for (int v = 1; v <= 20; ++v) {
            p->SetValue(static_cast<float>(v * 5));
            if (v % 4 == 0)
                Application().ProcessMessages();
        }
        p->SetProgressKind(FXProgressKind::Intermediate);
        if (i % 2)
            Application().ProcessMessages();
        p->SetProgressKind(FXProgressKind::Normal);
        p->SetProgressKind(FXProgressKind::Intermediate);
        delete p;
    }
    // A last pump delivers whatever the workers queued before the form that owns them is freed.
    Application().ProcessMessages();
    form->Free();
}

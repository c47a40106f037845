/*
 * Drives a popup menu through the headless UI with right-clicks, arrow keys typed into the owner
 * form, and pointer moves and presses. It checks the hover index, sub-menu state, window
 * placement, size and shape, and the events raised. The fixture shows a form at 100,100 holding a
 * target control whose popup menu is the shared menu, and it records OnItemClick indexes. Standard
 * builds five items; the pixel arithmetic in the tests takes rows as 35 pixels high, with a
 * 1-pixel separator and 5 pixels of padding above and below.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kfx/blur_material.h"
#include "kfx/capture.h"
#include "kfx/controls.h"
#include "kfx/popup_menu.h"
#include "kfx/theme_manager.h"
#include "platform/ui/keys.h"
#include "tests/support/gone_watch.h"
#include "tests/support/ui_driver.h"

using namespace platform;
using namespace kfx;
using namespace test_support;
namespace backend = platform::backend;

namespace {

// A plain windowed control; it gives the right-click a target that carries the popup menu.
class TTarget : public FXWindowsControl {
public:
    explicit TTarget(TComponent* owner) : FXWindowsControl(owner) {}
};

struct MenuFixture : ::testing::Test {
    TForm* form = nullptr;
    TTarget* target = nullptr;
    FXPopupMenu* menu = nullptr;
    // Counters bumped by item handlers: opened by "Open" or "Run" clicks, checks by OnCheck.
    int opened = 0, checks = 0;
    std::vector<int> clicked;

    void SetUp() override
    {
        Headless().SetScreenSize(1920, 1080);
        TBlurCache::Instance().Reset();
        ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceLight);
        form = new TForm(Application().Root());
        // The form sits at 100,100 on the screen, so a right-click at form point 50,40 opens the
        // menu at screen point 150,140.
        form->SetBounds(100, 100, 400, 300);
        form->Show();
        target = new TTarget(form);
        target->SetBounds(20, 20, 200, 100);
        target->SetParent(form);
        menu = new FXPopupMenu(form);
        // Instant animation gives the menu its final size as soon as it opens, so sizes can be
        // checked at once.
        menu->SetAnimationType(FXAnimateSelection::Instant);
        menu->OnItemClick = [this](TObject*, FXPopupComponent*, int index) {
            clicked.push_back(index);
        };
        target->SetPopupMenu(menu);
    }
    void TearDown() override
    {
        Application().ClosePopups();
        form->Free();
        TBlurCache::Instance().Reset();
    }
    FXPopupItem* Add(FXPopupComponent* parent, const std::string& text)
    {
        FXPopupItem* item = parent->Items().AddNew();
        item->SetText(text);
        return item;
    }
    // Open, -, Disabled, Word wrap (auto check, checked), More > {Alpha, Beta}
    void Standard()
    {
        // Indexes: 0 Open, 1 separator, 2 Disabled, 3 Word wrap, 4 More; only 0, 3 and 4 can take
        // the highlight.
        Add(menu, "Open")->OnClick = [this](TObject*) { ++opened; };
        Add(menu, "-");
        Add(menu, "Disabled")->SetEnabled(false);
        FXPopupItem* wrap = Add(menu, "Word wrap");
        wrap->SetAutoCheck(true);
        wrap->SetChecked(true);
        wrap->SetShortcut("Ctrl+W");
        wrap->OnCheck = [this](TObject*) { ++checks; };
        FXPopupItem* more = Add(menu, "More");
        Add(more, "Alpha");
        Add(more, "Beta");
    }
    void RightClick(int x, int y)
    {
        MoveTo(*form, x, y);
        Press(*form, x, y, backend::MouseButton::Right);
        Release(*form, x, y, backend::MouseButton::Right);
    }
    void Type(std::uint16_t key) { Key(*form, key); } // into the owner: routed to the menu
    // More is item 4; its sub-menu is the one the keyboard and pointer tests open.
    FXPopupItem* Sub() { return menu->GetMenuItem(4); }
};

} // namespace

TEST_F(MenuFixture, RightClickOpensTheMenuAtThePointerInABorderlessPopup)
{
    Standard();
    RightClick(50, 40);
    ASSERT_TRUE(menu->IsOpen());
    // The menu's top-left is the pointer in screen coordinates: the form at 100,100 plus the click
    // at 50,40.
    EXPECT_EQ(menu->Window()->Left(), 150);
    EXPECT_EQ(menu->Window()->Top(), 140);
    EXPECT_TRUE(menu->Window()->PopupWindow());
    EXPECT_EQ(menu->Window()->Width(), menu->NormalWidth()); // the shortcut widens it
    // 5 + 4 items of 35 + a separator line + 5
    EXPECT_EQ(menu->Window()->Height(), 5 + 4 * 35 + 1 + 5);
    EXPECT_EQ(menu->Glass()->Version(), FXBlurVersion::Screenshot);
    // Opening with the pointer highlights nothing until a key or a move picks an item.
    EXPECT_EQ(menu->HoverOver(), -1);
}

TEST_F(MenuFixture, KeyboardWalk)
{
    Standard();
    RightClick(50, 40);
    struct Step {
        std::uint16_t key;
        int rootHover;
        int subHover; // -2: the sub-menu is closed
    };
    // Separators and disabled items are passed over; the ends hold.
    const std::vector<Step> walk = {
        {VK_DOWN, 0, -2}, {VK_DOWN, 3, -2}, {VK_DOWN, 4, -2}, {VK_DOWN, 4, -2}, {VK_UP, 3, -2},
        {VK_UP, 0, -2},   {VK_UP, 0, -2},   {VK_DOWN, 3, -2}, {VK_DOWN, 4, -2}, {VK_RIGHT, 4, 0},
        {VK_DOWN, 4, 1},  {VK_DOWN, 4, 1},  {VK_LEFT, 4, -2}, {VK_UP, 3, -2},
    };
    for (std::size_t i = 0; i < walk.size(); ++i) {
        Type(walk[i].key);
        EXPECT_EQ(menu->HoverOver(), walk[i].rootHover) << "step " << i;
        if (walk[i].subHover == -2) {
            EXPECT_FALSE(Sub()->IsOpen()) << "step " << i;
        } else {
            ASSERT_TRUE(Sub()->IsOpen()) << "step " << i;
            EXPECT_EQ(Sub()->HoverOver(), walk[i].subHover) << "step " << i;
            // The sub-menu overlaps its parent by 10 pixels at the parent's right edge.
            EXPECT_EQ(Sub()->Window()->Left(),
                      menu->Window()->Left() + menu->Window()->Width() - 10);
        }
    }
    // Enter on the checked auto-check item unchecks it; the menu stays (CloseOnCheck off).
    Type(VK_RETURN);
    // Item 3 started checked, so Enter toggles it off, raising OnCheck once and OnItemClick with
    // index 3.
    EXPECT_FALSE(menu->GetMenuItem(3)->Checked());
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(clicked, std::vector<int>{3});
    EXPECT_TRUE(menu->IsOpen());
    Type(VK_ESCAPE);
    EXPECT_FALSE(menu->IsOpen());
    // Escape leaves no popup registered with the application.
    EXPECT_TRUE(Application().OpenPopups().empty());
}

TEST_F(MenuFixture, AMenuWithoutEnabledItemsKeepsNoHighlight)
{
    // Nothing here can be highlighted: a separator, a disabled item and a hidden one.
    Add(menu, "-");
    Add(menu, "Off")->SetEnabled(false);
    Add(menu, "Hidden")->SetVisible(false);
    menu->Popup(300, 300);
    // Every navigation and activation key must leave the hover at -1 and click nothing.
    for (std::uint16_t key : {VK_DOWN, VK_UP, VK_RIGHT, VK_RETURN, VK_SPACE}) {
        Type(key);
        EXPECT_EQ(menu->HoverOver(), -1);
    }
    EXPECT_TRUE(clicked.empty());
}

TEST_F(MenuFixture, PointerPicksAnItemAndAPressOutsideCloses)
{
    Standard();
    menu->Popup(600, 400);
    TForm& w = *menu->Window();
    // Row y is 5 of padding plus 17, the middle of a 35-pixel row. Rows after the separator shift
    // by its 1 pixel, so More sits at 5 + 3*35 + 1 + 17 = 128.
    MoveTo(w, 50, 5 + 17); // over "Open"
    EXPECT_EQ(menu->HoverOver(), 0);
    MoveTo(w, 50, 5 + 35 + 1 + 17); // over "Disabled": no highlight
    EXPECT_EQ(menu->HoverOver(), -1);
    MoveTo(w, 50, 5 + 3 * 35 + 1 + 17); // over "More": its sub-menu opens
    EXPECT_EQ(menu->HoverOver(), 4);
    EXPECT_TRUE(Sub()->IsOpen());
    MoveTo(w, 50, 5 + 17); // back: the sub-menu closes
    EXPECT_FALSE(Sub()->IsOpen());
    // A full click on Open raises OnClick and, with CloseOnExecute on by default, closes the menu.
    Press(w, 50, 5 + 17);
    Release(w, 50, 5 + 17);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(menu->IsOpen()) << "CloseOnExecute";

    // w from the first opening is used again, so the test relies on the menu keeping its window
    // between openings.
    menu->Popup(600, 400);
    MoveTo(w, 50, 5 + 3 * 35 + 1 + 17);
    ASSERT_TRUE(Sub()->IsOpen());
    Press(*form, 5, 5); // anywhere else in the program
    Release(*form, 5, 5);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(Sub()->IsOpen());
}

TEST_F(MenuFixture, ClosingOptionsAndRadioItems)
{
    FXPopupItem* a = Add(menu, "Small");
    FXPopupItem* b = Add(menu, "Large");
    for (FXPopupItem* i : {a, b}) {
        i->SetRadioItem(true);
        i->SetAutoCheck(true);
        i->OnCheck = [this](TObject*) { ++checks; };
    }
    // Items 0 and 1 form an auto-check radio group; item 2 is a plain command.
    a->SetChecked(true);
    Add(menu, "Run")->OnClick = [this](TObject*) { ++opened; };
    menu->CloseOnExecute = false;
    menu->Popup(300, 300);

    Type(VK_DOWN);
    Type(VK_RETURN); // the checked radio item stays checked, no OnCheck
    EXPECT_TRUE(a->Checked());
    EXPECT_EQ(checks, 0);
    Type(VK_DOWN);
    // Checking Large unchecks Small and raises OnCheck once.
    Type(VK_RETURN);
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(checks, 1);
    ASSERT_TRUE(menu->IsOpen()) << "CloseOnCheck is off";
    Type(VK_DOWN);
    Type(VK_RETURN);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(menu->IsOpen()) << "CloseOnExecute is off";
}

TEST_F(MenuFixture, NearTheCornerTheMenuFlipsThenStaysOnTheWorkArea)
{
    Standard();
    // A 400 by 300 screen puts the cases near the edges; a first opening at 0,0 lays the menu out
    // so NormalWidth holds its real width.
    Headless().SetScreenSize(400, 300);
    menu->Popup(0, 0);
    const int w = menu->NormalWidth(), h = 5 + 4 * 35 + 1 + 5;
    menu->CloseMenu(false);
    struct Case {
        TPoint at;
        TPoint expected;
    };
    // h is 151. At 390,200 both edges overflow, so the menu flips to 390 - w, 200 - 151 = 49. At
    // 390,150 flipping up gives -1, which is clamped to 0. A point off the screen clamps to 0,0.
    const std::vector<Case> cases = {
        {{100, 50}, {100, 50}},           // room enough
        {{390, 200}, {390 - w, 200 - h}}, // flipped left and up
        {{390, 150}, {390 - w, 0}},       // flipped up past the top: clamped
        {{-40, -10}, {0, 0}},             // left of and above the screen
    };
    for (const Case& c : cases) {
        menu->Popup(c.at.X, c.at.Y);
        ASSERT_TRUE(menu->IsOpen());
        EXPECT_EQ(menu->Window()->Left(), c.expected.X) << c.at.X << "," << c.at.Y;
        EXPECT_EQ(menu->Window()->Top(), c.expected.Y) << c.at.X << "," << c.at.Y;
        menu->CloseMenu(false);
    }
    // Restores the screen size the fixture uses.
    Headless().SetScreenSize(1920, 1080);
}

TEST_F(MenuFixture, WidthFollowsTheWidestItem)
{
    Add(menu, "A");
    menu->Popup(100, 100);
    // One short item gives 215, the narrowest width a menu takes.
    EXPECT_EQ(menu->Window()->Width(), 215);
    menu->CloseMenu(false);
    menu->Items().Clear(true);

    Add(menu, "A");
    Add(menu, "An entry whose text is far wider than the narrowest menu");
    Add(menu, "B");
    menu->Popup(100, 100);
    EXPECT_GT(menu->Window()->Width(), 215);
    const TRect middle = menu->GetMenuItem(1)->Bounds();
    // Each item spans the menu's full width, so the wide middle item's right edge equals
    // NormalWidth.
    EXPECT_EQ(middle.Right, menu->NormalWidth());
}

// The opening animation steps come from a worker thread.
using MenuAnimationThreadTest = MenuFixture;

TEST_F(MenuAnimationThreadTest, LinearOpeningFlippedUpGrowsUpwardFromThePoint)
{
    Standard();
    menu->SetAnimationType(FXAnimateSelection::Linear);
    // At y 1070 a 151-pixel menu would pass the bottom of the 1080-pixel screen, so it flips up;
    // while it animates, its bottom stays at 1070 and it grows upward.
    menu->Popup(600, 1070);
    const int h = 5 + 4 * 35 + 1 + 5;
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_LT(menu->Window()->Height(), h);
    EXPECT_EQ(menu->Window()->Top() + menu->Window()->Height(), 1070);
    // The steps arrive through the loop; wait for the last one.
    for (int i = 0; i < 5000 && menu->Animating(); ++i) {
        Application().ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A few more rounds deliver any step still queued after Animating turns false.
    for (int i = 0; i < 20; ++i)
        Application().ProcessMessages();
    EXPECT_FALSE(menu->Animating());
    EXPECT_EQ(menu->Window()->Height(), h);
    EXPECT_EQ(menu->Window()->Top(), 1070 - h);
}

TEST_F(MenuFixture, CornersAreCutOutAndTheAccentOutlineFollowsThem)
{
    Standard();
    const TColor accent = ColorToRGB(menu->DrawColors().Accent());
    // Packs the accent as 0xRRGGBB to compare with the low 24 bits of a frame pixel; the top byte
    // of a frame pixel is alpha.
    const std::uint32_t accentRgb =
        (GetRValue(accent) << 16) | (GetGValue(accent) << 8) | GetBValue(accent);
    struct Case {
        bool radius, border;
    };
    for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " border " << c.border);
        menu->SetEnableRadius(c.radius);
        menu->SetEnableBorder(c.border);
        menu->Popup(600, 400);
        TForm& w = *menu->Window();
        w.Repaint();
        auto* hw = Headless().Find(w.Window()->Id());
        EXPECT_TRUE(hw->Shaped());
        const int r = w.Width() - 1, b = w.Height() - 1;
        for (auto [x, y] : {std::pair{0, 0}, {r, 0}, {0, b}, {r, b}, {3, 1}})
            EXPECT_EQ(hw->FramePixel(x, y) >> 24, c.radius ? 0u : 0xFFu) << x << "," << y;
        EXPECT_EQ(hw->FramePixel(14, 14) >> 24, 0xFFu) << "inside the curve";
        const bool outline = c.radius && c.border;
        // The accent outline shows only with both rounding and border on: the edge midpoints and
        // 4,4 on the curve then take the accent colour. With the border alone, none of these
        // points does.
        for (auto [x, y] : {std::pair{w.Width() / 2, 0},
                            {0, w.Height() / 2},
                            {r, w.Height() / 2},
                            {w.Width() / 2, b},
                            {4, 4}})
            EXPECT_EQ((hw->FramePixel(x, y) & 0xFFFFFF) == accentRgb, outline) << x << "," << y;
        menu->CloseMenu(false);
    }
}

// A menu freed or rebuilt by the handler of its own choice stays until that handler returns.
TEST_F(MenuFixture, AMenuFreedOrRebuiltByItsOwnChoiceGoesOnlyAfterTheHandler)
{
    enum class By { Keyboard, Mouse };
    enum class In { OnItemClick, OnClick };
    enum class Does { FreeMenu, RebuildItems };
    struct Case {
        By by;
        In in;
        Does does;
    };
    const std::vector<Case> cases = {
        {By::Keyboard, In::OnItemClick, Does::FreeMenu},
        {By::Keyboard, In::OnItemClick, Does::RebuildItems},
        {By::Keyboard, In::OnClick, Does::FreeMenu},
        {By::Mouse, In::OnClick, Does::FreeMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "by " << int(c.by) << " in " << int(c.in) << " does " << int(c.does));
        // A fresh menu per case, owned by form; TGoneWatch records when the menu and its item are
        // destroyed.
        auto* m = new FXPopupMenu(form);
        m->SetAnimationType(FXAnimateSelection::Instant);
        FXPopupItem* open = Add(m, "Open");
        TGoneWatch menuGone(m), itemGone(open);
        std::vector<std::string> raised;
        // Frees the menu or swaps its items from inside a handler; neither object may be destroyed
        // before that handler returns.
        auto act = [&] {
            if (c.does == Does::FreeMenu)
                m->Free();
            else {
                m->Items().Clear(true);
                Add(m, "Fresh");
            }
            EXPECT_FALSE(menuGone.gone || itemGone.gone) << "freed under its own handler";
        };
        m->OnItemClick = [&](TObject*, FXPopupComponent*, int) {
            raised.push_back("OnItemClick");
            if (c.in == In::OnItemClick)
                act();
        };
        open->OnClick = [&](TObject* sender) {
            raised.push_back(sender == open ? "OnClick" : "OnClick from a stranger");
            if (c.in == In::OnClick)
                act();
        };
        m->Popup(600, 400);
        TForm* w = m->Window();
        if (c.by == By::Keyboard) {
            Type(VK_DOWN);
            Type(VK_RETURN);
        } else {
            // Clicks the middle of the first row, over Open.
            Click(*w, 50, 5 + 17);
        }
        // Both events still fire, in order, even when the first one frees the menu or its items.
        EXPECT_EQ(raised, (std::vector<std::string>{"OnItemClick", "OnClick"}));
        // Open is destroyed in every case, either with the menu or by Clear.
        EXPECT_TRUE(itemGone.gone);
        EXPECT_EQ(menuGone.gone, c.does == Does::FreeMenu);
        EXPECT_TRUE(Application().OpenPopups().empty());
        if (c.does == Does::RebuildItems) {
            ASSERT_EQ(m->GetMenuItemCount(), 1);
            EXPECT_EQ(m->GetMenuItem(0)->Text(), "Fresh");
            // The rebuilt menu is freed here, since the case itself did not free it.
            m->Free();
        }
    }
}

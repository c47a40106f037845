/*
 * Tests popup forms and hint windows on the headless back end. A popup that is shown is listed
 * among the application's open popups and receives the program's key strokes. A press outside it
 * or a real loss of focus closes it, while a focus change between the program's own windows does
 * not. Hints use a fake clock: they appear once the hint pause has passed, in the window class the
 * application was given, and hide on leaving the control or after the hide pause.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/ui/forms.h"
#include "platform/ui/hint_window.h"
#include "platform/ui/keys.h"
#include "platform/ui/std_controls.h"
#include "tests/support/ui_driver.h"

using namespace platform;
using namespace test_support;
namespace backend = platform::backend;

namespace {

// owner is shown in SetUp; popup is only created and marked as a popup, and each test decides when
// to show it. The key handlers record what each form receives.
struct PopupFixture : ::testing::Test {
    TForm* owner = nullptr;
    TForm* popup = nullptr;
    std::vector<std::uint16_t> popupKeys, ownerKeys;

    void SetUp() override
    {
        owner = new TForm(Application().Root());
        owner->SetBounds(100, 100, 400, 300);
        owner->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
            ownerKeys.push_back(key);
        };
        owner->Show();
        popup = new TForm(Application().Root());
        popup->SetPopupWindow(true);
        popup->SetBounds(150, 150, 120, 80);
        popup->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
            popupKeys.push_back(key);
        };
    }
    void TearDown() override
    {
        popup->Free();
        owner->Free();
    }
    // Sends the form one focus event straight away, rather than queueing it for Serve.
    void Focus(TCustomForm& form, bool in)
    {
        backend::Event e;
        e.kind = in ? backend::Event::Kind::FocusIn : backend::Event::Kind::FocusOut;
        Send(form, e);
    }
};

} // namespace

TEST_F(PopupFixture, PopupWindowIsBorderlessAndTakesTheProgramsKeysWhileShown)
{
    popup->Show();
    auto* window = Headless().Find(popup->Window()->Id());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Borderless());
    ASSERT_EQ(Application().OpenPopups().size(), 1u);

    // The key is sent to the owner, but while the popup is shown it is recorded by the popup's
    // handler and the owner's handler gets nothing.
    Key(*owner, VK_DOWN); // typed into the focused owner window
    EXPECT_EQ(popupKeys, std::vector<std::uint16_t>{VK_DOWN});
    EXPECT_TRUE(ownerKeys.empty());

    popup->Hide();
    EXPECT_TRUE(Application().OpenPopups().empty());
    Key(*owner, VK_UP);
    EXPECT_EQ(ownerKeys, std::vector<std::uint16_t>{VK_UP});
}

TEST_F(PopupFixture, PressOutsideClosesButPressInsideDoesNot)
{
    int closes = 0;
    popup->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    popup->Show();
    // A press and release inside the popup, in the popup's own coordinates, leaves it open.
    Press(*popup, 10, 10);
    Release(*popup, 10, 10);
    EXPECT_TRUE(popup->WindowVisible());

    // A press on the owner closes the popup, and OnClose runs exactly once.
    Press(*owner, 5, 5);
    Release(*owner, 5, 5);
    EXPECT_FALSE(popup->WindowVisible());
    EXPECT_EQ(closes, 1);
}

TEST_F(PopupFixture, LosingTheFocusClosesButMovingItBetweenOurWindowsWaits)
{
    auto* other = new TForm(Application().Root());
    other->Show();
    Focus(*owner, true);
    popup->Show();
    // Focus out and in within one turn of the loop: still ours.
    backend::Event out;
    out.kind = backend::Event::Kind::FocusOut;
    out.window = owner->Window()->Id();
    backend::Event in;
    in.kind = backend::Event::Kind::FocusIn;
    in.window = other->Window()->Id();
    // Both events are queued before Serve runs, so the program handles the loss of focus and the
    // gain of focus in a single turn of its loop.
    Headless().Inject(out);
    Headless().Inject(in);
    Serve();
    EXPECT_TRUE(popup->WindowVisible());

    // A focus out with no focus in after it: the focus has left the program, and the popup closes.
    Focus(*other, false); // to another program
    Serve();
    EXPECT_FALSE(popup->WindowVisible());
    other->Free();
}

TEST(HintTest, HintShowsAfterThePauseInTheChosenWindowKindAndHidesOnLeave)
{
    // From here on time only moves when AdvanceMs is called, so each pause in the test is reached
    // exactly.
    FakeClockScope clock;
    auto* form = new TForm(Application().Root());
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 100, 50);
    panel->SetHint("Saves the game");
    panel->SetShowHint(true);
    auto* plain = new TPanel(form);
    plain->SetParent(form);
    plain->SetBounds(150, 10, 100, 50);

    struct TMyHint : THintWindow {
        explicit TMyHint(TComponent* o) : THintWindow(o) {}
    };
    int made = 0;
    // Every hint window is made through this factory; made counts how often, and the first test
    // below expects one.
    Application().SetHintWindowClass([&](TComponent* o) {
        ++made;
        return new TMyHint(o);
    });
    // Sets the screen cursor position, which places the hint: its top must be at least 130.
    Headless().SetCursorPos({130, 130});
    MoveTo(*form, 30, 30);
    // One millisecond short of the pause there is no hint yet. The next millisecond shows it.
    clock->AdvanceMs(Application().HintPause - 1);
    Serve();
    EXPECT_EQ(Application().HintWindow(), nullptr);
    clock->AdvanceMs(1);
    Serve();
    THintWindow* hint = Application().HintWindow();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_NE(dynamic_cast<TMyHint*>(hint), nullptr);
    EXPECT_TRUE(hint->WindowVisible());
    EXPECT_TRUE(hint->PopupWindow());
    EXPECT_EQ(hint->Hint(), "Saves the game");
    EXPECT_GE(hint->Top(), 130);

    // Moving onto a control with no hint hides the hint at once, and waiting four pauses does not
    // bring it back.
    MoveTo(*form, 160, 30); // a control without a hint
    EXPECT_FALSE(hint->WindowVisible());
    clock->AdvanceMs(Application().HintPause * 4);
    Serve();
    EXPECT_FALSE(hint->WindowVisible());

    // Back over the control: shown again, then hidden after the hide pause.
    MoveTo(*form, 30, 30);
    clock->AdvanceMs(Application().HintPause);
    Serve();
    EXPECT_TRUE(hint->WindowVisible());
    // After HintHidePause the hint hides while the pointer is still over the control.
    clock->AdvanceMs(Application().HintHidePause);
    Serve();
    EXPECT_FALSE(hint->WindowVisible());
    // Clears the factory set above before the form is freed.
    Application().SetHintWindowClass(nullptr);
    form->Free();
}

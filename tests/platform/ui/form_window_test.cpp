/*
 * Drives forms through the headless backend to check window behavior: move, size and activation
 * messages, relaying of notifications to controls, nested update locks, and a dimming overlay that
 * swallows input. Further tests cover Enter and Escape routing, hit areas of a custom title bar,
 * and which window owns a dialog. Before each test WindowFixture creates and shows a red 400x300
 * form at 100,100, and it frees the form afterwards. Add creates controls owned by that form under
 * any parent, and Window looks up the headless window by the form's window id. TRecordingForm and
 * TRecordingPanel override WndProc to record what they receive.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/forms.h"
#include "platform/ui/keys.h"
#include "platform/ui/std_controls.h"
#include "tests/support/ui_driver.h"

using namespace platform;
using namespace test_support;

namespace {

// Records the window messages a form receives.
class TRecordingForm : public TForm {
public:
    explicit TRecordingForm(TComponent* owner) : TForm(owner) {}
    // Entries read "move x,y", "size wxh", "active" or "inactive", in arrival order.
    std::vector<std::string> log;

protected:
    // The base handler runs first, so the form reacts as usual before the message is logged.
    void WndProc(TMessage& m) override
    {
        TForm::WndProc(m);
        // Each 16-bit half is read as signed, so a position left of or above the screen comes out
        // negative: a low half of 0xFFF6 gives -10.
        const int low = static_cast<std::int16_t>(m.LParam & 0xFFFF);
        const int high = static_cast<std::int16_t>((m.LParam >> 16) & 0xFFFF);
        if (m.Msg == WM_MOVE)
            log.push_back("move " + std::to_string(low) + "," + std::to_string(high));
        else if (m.Msg == WM_SIZE)
            log.push_back("size " + std::to_string(low) + "x" + std::to_string(high));
        else if (m.Msg == WM_ACTIVATE)
            log.push_back(m.WParam == WA_INACTIVE ? "inactive" : "active");
    }
};

// A container that notes the relayed messages it gets and may answer them.
class TRecordingPanel : public TPanel {
public:
    explicit TRecordingPanel(TComponent* owner) : TPanel(owner) {}
    // Panels of one test share a single log through this pointer; while it is null nothing is
    // recorded or answered.
    std::vector<std::uint32_t>* log = nullptr;
    // Written into m.Result to show that a non-zero reply does not cut the relay short.
    std::intptr_t answer = 0;

protected:
    void WndProc(TMessage& m) override
    {
        // Only the two tested messages are logged, each as the panel's Tag.
        if ((m.Msg == FX_FORM_MOVED || m.Msg == WM_USER + 5) && log) {
            log->push_back(static_cast<std::uint32_t>(Tag()));
            m.Result = answer;
        }
        TPanel::WndProc(m);
    }
};

struct WindowFixture : ::testing::Test {
    TRecordingForm* form = nullptr;
    void SetUp() override
    {
        form = new TRecordingForm(Application().Root());
        form->SetBounds(100, 100, 400, 300);
        form->SetColor(clRed);
        form->Show();
        // The moves, sizes and activation caused by setup itself are dropped, so each test sees
        // only its own messages.
        form->log.clear();
    }
    void TearDown() override { form->Free(); }

    // The owner is always the form, so every added control is freed with it; the parent may be any
    // nested container.
    template <class T> T* Add(int left, int top, int width, int height, TWinControl* parent)
    {
        auto* c = new T(form);
        c->SetParent(parent);
        c->SetBounds(left, top, width, height);
        return c;
    }
    backend::HeadlessWindow& Window() { return *Headless().Find(form->Window()->Id()); }
};

} // namespace

TEST_F(WindowFixture, MovesResizesAndActivationReachTheFormsMessageHandler)
{
    backend::Event e;
    e.kind = backend::Event::Kind::Moved;
    e.x = 150;
    e.y = 120;
    Send(*form, e);
    e.kind = backend::Event::Kind::Resized;
    e.x = 500;
    e.y = 350;
    Send(*form, e);
    // The first call changes only the position, giving "move 10,20"; the second changes only the
    // size, giving "size 300x200".
    form->SetBounds(10, 20, 500, 350); // a move made by the program counts the same
    form->SetBounds(10, 20, 300, 200);
    e.kind = backend::Event::Kind::FocusIn;
    Send(*form, e);
    e.kind = backend::Event::Kind::FocusOut;
    Send(*form, e);

    const std::vector<std::string> expected = {"move 150,120", "size 500x350", "move 10,20",
                                               "size 300x200", "active",       "inactive"};
    EXPECT_EQ(form->log, expected);
}

TEST_F(WindowFixture, RelayedMessagesReachEveryControlOnceWhateverTheyAnswer)
{
    std::vector<std::uint32_t> log;
    auto* outer = Add<TRecordingPanel>(0, 0, 200, 200, form);
    auto* inner = Add<TRecordingPanel>(10, 10, 100, 100, outer);
    auto* innermost = Add<TRecordingPanel>(10, 10, 50, 50, inner);
    auto* sibling = Add<TRecordingPanel>(200, 0, 100, 100, form);
    int tag = 1;
    for (TRecordingPanel* p : {outer, inner, innermost, sibling}) {
        p->SetTag(tag++);
        p->log = &log;
        p->answer = 1; // a non-zero answer must not stop the notification
    }

    // FX_FORM_MOVED is relayed through the whole tree, depth first: outer 1, inner 2, innermost 3,
    // then sibling 4.
    TMessage m{FX_FORM_MOVED, 0, 0, 0};
    form->NotifyControls(m);
    EXPECT_EQ(log, (std::vector<std::uint32_t>{1, 2, 3, 4}));

    // Messages outside the relayed range go to the direct children only.
    log.clear();
    // WM_USER + 5 reaches only outer (1) and sibling (4).
    TMessage other{WM_USER + 5, 0, 0, 0};
    form->NotifyControls(other);
    EXPECT_EQ(log, (std::vector<std::uint32_t>{1, 4}));
}

TEST_F(WindowFixture, UpdateLockHoldsBackPaintingAndTheLastReleasePaintsOnce)
{
    const int before = Window().PresentCount();
    // Locks nest, so two locks need two releases.
    form->LockWindowUpdate();
    form->LockWindowUpdate();
    form->SetColor(clBlue);
    form->Invalidate();
    Serve();
    form->Repaint();
    EXPECT_EQ(Window().PresentCount(), before);

    // The first release still leaves one lock, and nothing is presented.
    form->UnlockWindowUpdate();
    EXPECT_TRUE(form->WindowUpdateLocked());
    EXPECT_EQ(Window().PresentCount(), before);

    // The last release presents exactly once, and the frame already shows the blue set while
    // locked.
    form->UnlockWindowUpdate();
    EXPECT_FALSE(form->WindowUpdateLocked());
    EXPECT_EQ(Window().PresentCount(), before + 1);
    EXPECT_EQ(PixelAt(*form, 5, 5), 0x0000FFu);
    Serve();
    // No repaint is left pending afterwards, so serving adds no second frame.
    EXPECT_EQ(Window().PresentCount(), before + 1);

    form->UnlockWindowUpdate(); // an unmatched release is ignored
    EXPECT_FALSE(form->WindowUpdateLocked());
}

TEST_F(WindowFixture, OverlayDarkensTheFormAndTakesItsInput)
{
    auto* button = Add<TButton>(10, 10, 80, 30, form);
    button->SetDefault(true);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    form->Repaint();

    form->ShowOverlay(clBlack, 150);
    form->Update();
    // Red under black at 150/255 keeps 105/255 of the red.
    const std::uint32_t under = PixelAt(*form, 300, 200);
    // The tolerance of one allows for rounding in the blend; red sits in the top byte.
    EXPECT_NEAR(static_cast<int>(under >> 16), 105, 1);
    EXPECT_EQ(under & 0xFFFF, 0u);

    // A click on the button and Enter for the default button are both taken by the overlay.
    Click(*form, 20, 20);
    Key(*form, VK_RETURN);
    EXPECT_EQ(clicks, 0);

    // At zero alpha the overlay leaves the form's pixels exactly as they were.
    form->SetOverlayAlpha(0);
    form->Update();
    EXPECT_EQ(PixelAt(*form, 300, 200), 0xFF0000u);

    form->HideOverlay();
    Click(*form, 20, 20);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowFixture, EnterAndEscapeReachTheFocusedControlUnlessADialogButtonTakesThem)
{
    auto* field = Add<TPanel>(10, 60, 100, 30, form);
    field->SetTabStop(true);
    std::vector<char32_t> typed;
    field->OnKeyPress = [&](TObject*, char32_t& key) { typed.push_back(key); };
    field->SetFocus();

    // The focused panel gets Enter as 13 and Escape as 27; Ctrl+Enter gives it no key press.
    Key(*form, VK_RETURN);
    Key(*form, VK_ESCAPE);
    Key(*form, VK_RETURN, backend::kCtrl);
    EXPECT_EQ(typed, (std::vector<char32_t>{13, 27}));

    // A default and a cancel button take the keys; the focused control then gets nothing.
    auto* ok = Add<TButton>(10, 10, 80, 30, form);
    ok->SetDefault(true);
    auto* cancel = Add<TButton>(100, 10, 80, 30, form);
    cancel->SetCancel(true);
    int oks = 0, cancels = 0;
    ok->OnClick = [&](TObject*) { ++oks; };
    cancel->OnClick = [&](TObject*) { ++cancels; };
    typed.clear();
    // Enter now goes to the default button and Escape to the cancel button, each once.
    Key(*form, VK_RETURN);
    Key(*form, VK_ESCAPE);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(typed.empty());
}

TEST_F(WindowFixture, CustomTitleBarDragsFromTheCaptionAndResizesFromTheBorder)
{
    using A = backend::HitArea;
    // The bar covers the top 32 pixels, with a button at its right end.
    auto* bar = Add<TPanel>(0, 0, 400, 32, form);
    auto* closeButton = Add<TButton>(360, 0, 40, 32, bar);
    form->CustomTitleBar()->SetHeight(32);
    form->CustomTitleBar()->SetControl(bar);
    form->CustomTitleBar()->SetEnabled(true);
    // Enabling the custom title bar drops the system frame.
    EXPECT_TRUE(Window().Borderless());

    // The bar's background drags and its button stays client. Points within a few pixels of an
    // edge resize, and corners combine two edges.
    struct Case {
        TPoint p;
        A area;
    } cases[] = {
        {{200, 16}, A::Caption}, {{370, 16}, A::Client},    {{200, 100}, A::Client},
        {{2, 100}, A::Left},     {{398, 100}, A::Right},    {{200, 1}, A::Top},
        {{200, 298}, A::Bottom}, {{1, 1}, A::TopLeft},      {{398, 298}, A::BottomRight},
        {{398, 1}, A::TopRight}, {{1, 298}, A::BottomLeft},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Window().HitTest(c.p), c.area) << c.p.X << "," << c.p.Y;

    // A dialog's fixed border has no resize areas; the caption still drags.
    form->SetBorderStyle(bsDialog);
    // Near the left edge the caption still drags, and below it is plain client area.
    EXPECT_EQ(Window().HitTest({2, 16}), A::Caption);
    EXPECT_EQ(Window().HitTest({2, 100}), A::Client);

    // Under the overlay nothing drags or resizes.
    form->ShowOverlay(clBlack, 150);
    // The overlay turns even the caption into client area.
    EXPECT_EQ(Window().HitTest({200, 16}), A::Client);
    form->HideOverlay();

    // Without a title-bar control only the form's own background drags.
    form->CustomTitleBar()->SetControl(nullptr);
    // With no control set, the bar panel over the point counts as client; narrowing the bar to 100
    // leaves 200,16 on the form's background, which drags.
    EXPECT_EQ(Window().HitTest({200, 16}), A::Client);
    bar->SetWidth(100);
    EXPECT_EQ(Window().HitTest({200, 16}), A::Caption);
    (void)closeButton;
}

TEST_F(WindowFixture, DialogsBelongToTheirOwnerAndAModalOneGivesItTheFocusBack)
{
    // The main form is needed as the owner of an ownerless modal form.
    Application().SetMainForm(form);
    const std::uint32_t main = form->Window()->Id();
    // An owner id of 0 means the window belongs to no other.
    auto ownerOf = [](TForm* f) { return Headless().Find(f->Window()->Id())->OwnerId(); };

    auto* owned = new TForm(form);
    owned->Show();
    EXPECT_EQ(ownerOf(owned), main) << "owned by a shown form";
    owned->Hide();

    // A modal form of nobody belongs to the main form, which has the keys again afterwards.
    auto* modal = new TForm(Application().Root());
    std::uint32_t whileShown = 0;
    const int activations = Window().Activations();
    // Runs once the modal loop is serving, records the owner while the form is up, then ends the
    // loop with mrOk.
    AppCore().Post([&] {
        whileShown = ownerOf(modal);
        modal->SetModalResult(mrOk);
    });
    EXPECT_EQ(modal->ShowModal(), mrOk);
    EXPECT_EQ(whileShown, main);
    // The main form is activated once more when the modal form closes.
    EXPECT_EQ(Window().Activations(), activations + 1);

    // Nobody's plain window, and the main form itself, are windows of their own.
    auto* plain = new TForm(Application().Root());
    plain->Show();
    EXPECT_EQ(ownerOf(plain), 0u);
    EXPECT_EQ(Window().OwnerId(), 0u);
    // The main form is reset before freeing, so later tests start without one.
    Application().SetMainForm(nullptr);
    plain->Free();
    modal->Free();
}

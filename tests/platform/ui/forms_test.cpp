/*
 * Drives forms and controls on the headless back end through test_support's synthetic moves,
 * presses, keys and window events, then checks what the controls report. It covers layout after a
 * resize, mouse capture and click rules, what a form forgets when controls are freed, modal loops,
 * default buttons, errors raised in handlers, painting, reading form text and freeing from inside
 * a handler. Most tests share FormFixture, which shows a 400 x 300 red form and builds children on
 * it. Coordinates given to the drivers are in the form's client space unless a test says
 * otherwise.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/form_reader.h"
#include "platform/ui/forms.h"
#include "platform/ui/keys.h"
#include "platform/ui/std_controls.h"
#include "tests/support/gone_watch.h"
#include "tests/support/ui_driver.h"

using namespace platform;
using namespace test_support;

namespace {

// Each test gets a fresh shown form; TearDown frees it, and with it every control that Add
// created, since the form owns them all.
struct FormFixture : ::testing::Test {
    TForm* form = nullptr;
    void SetUp() override
    {
        form = new TForm(Application().Root());
        form->SetBounds(100, 100, 400, 300);
        form->SetColor(clRed);
        form->Show();
    }
    void TearDown() override { form->Free(); }

    template <class T>
    T* Add(int left, int top, int width, int height, TWinControl* parent = nullptr)
    {
        // The form is always the owner, so it frees the control; the parent, which decides where
        // it sits and paints, may be another control.
        auto* c = new T(form);
        c->SetParent(parent ? parent : form);
        c->SetBounds(left, top, width, height);
        return c;
    }
};

} // namespace

TEST_F(FormFixture, AlignedAndAnchoredChildrenFollowAResize)
{
    auto* top = Add<TPanel>(0, 0, 10, 30);
    top->SetAlign(alTop);
    auto* bottom = Add<TPanel>(0, 0, 10, 20);
    bottom->SetAlign(alBottom);
    auto* left = Add<TPanel>(0, 0, 50, 10);
    left->SetAlignWithMargins(true);
    left->Margins()->SetBounds(5, 6, 7, 8);
    left->SetAlign(alLeft);
    auto* client = Add<TPanel>(0, 0, 10, 10);
    client->SetAlign(alClient);
    auto* pinned = Add<TPanel>(300, 200, 50, 20);
    pinned->SetAnchors({akRight, akBottom});
    auto* stretched = Add<TPanel>(10, 100, 100, 20);
    stretched->SetAnchors({akLeft, akTop, akRight});

    // Growing the form by 100 each way: top and bottom span the new width, left fits between them,
    // client takes what is left, pinned moves by 100, and stretched widens by 100.
    form->SetBounds(100, 100, 500, 400);

    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 500, 30));
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 380, 500, 400));
    // The margins read left 5, top 6, right 7, bottom 8: top = 30 + 6 = 36, bottom = 380 - 8 =
    // 372, right = 5 + 50 = 55; client then starts at 55 + 7 = 62.
    EXPECT_EQ(left->BoundsRect(), Rect(5, 36, 55, 372));
    EXPECT_EQ(client->BoundsRect(), Rect(62, 30, 500, 380));
    EXPECT_EQ(pinned->BoundsRect(), Rect(400, 300, 450, 320));
    EXPECT_EQ(stretched->BoundsRect(), Rect(10, 100, 210, 120));

    // The window system resizing the window has the same effect.
    backend::Event e;
    e.kind = backend::Event::Kind::Resized;
    e.x = 400;
    e.y = 300;
    Send(*form, e);
    // Back at 400 x 300, pinned returns to (300, 200), and client ends at 400 across and 300 - 20
    // = 280 down.
    EXPECT_EQ(pinned->BoundsRect(), Rect(300, 200, 350, 220));
    EXPECT_EQ(client->BoundsRect(), Rect(62, 30, 400, 280));
}

TEST_F(FormFixture, PressThatLeavesTheControlKeepsCaptureAndDoesNotClick)
{
    auto* a = Add<TPanel>(0, 0, 100, 100);
    auto* b = Add<TPanel>(200, 0, 100, 100);
    std::vector<std::string> log;
    auto track = [&](TControl* c, const std::string& name) {
        c->OnMouseEnter = [&log, name](TObject*) { log.push_back(name + " enter"); };
        c->OnMouseLeave = [&log, name](TObject*) { log.push_back(name + " leave"); };
        c->OnClick = [&log, name](TObject*) { log.push_back(name + " click"); };
        c->OnMouseMove = [&log, name](TObject*, TShiftState, int x, int y) {
            log.push_back(name + " move " + std::to_string(x) + "," + std::to_string(y));
        };
        c->OnMouseUp = [&log, name](TObject*, TMouseButton, TShiftState, int x, int y) {
            log.push_back(name + " up " + std::to_string(x) + "," + std::to_string(y));
        };
    };
    track(a, "a");
    track(b, "b");

    // The button goes down over a, the pointer crosses into b while held, goes up over b, then
    // moves once more after the release.
    MoveTo(*form, 50, 50);
    Press(*form, 50, 50);
    MoveTo(*form, 250, 50);
    Release(*form, 250, 50);
    MoveTo(*form, 260, 50);

    // While a holds the capture, b gets its enter but the move and the up go to a, in a's
    // coordinates (a's origin is 0, 0). No click follows. The move after the release reaches b at
    // 260 - 200 = 60.
    const std::vector<std::string> expected = {"a enter",     "a move 50,50",  "a leave",
                                               "b enter",     "a move 250,50", "a up 250,50",
                                               "b move 60,50"};
    EXPECT_EQ(log, expected);
}

TEST_F(FormFixture, ClickArrivesOnlyWhenPressAndReleaseHitTheSameControl)
{
    auto* button = Add<TButton>(10, 10, 80, 30);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    Click(*form, 20, 20);
    EXPECT_EQ(clicks, 1);
    // Pressed on the button, released well outside it: the click count stays at one.
    Press(*form, 20, 20);
    Release(*form, 200, 200);
    EXPECT_EQ(clicks, 1);
}

TEST_F(FormFixture, FreeingAPanelMakesTheFormForgetTheHoveredAndFocusedChildItOwns)
{
    auto* panel = Add<TPanel>(0, 0, 200, 100);
    auto* button = new TButton(panel); // owned by the panel: freed with it
    button->SetParent(panel);
    button->SetBounds(10, 10, 80, 30);
    MoveTo(*form, 20, 20);
    form->SetActiveControl(button);
    ASSERT_EQ(form->ActiveControl(), button);

    // The button was both hovered, from the move to (20, 20), and active. Freeing its owner must
    // clear both references on the form.
    panel->Free();
    EXPECT_EQ(form->ActiveControl(), nullptr);
    // With the hovered button still remembered, the next move would leave a freed control.
    auto* other = Add<TPanel>(0, 0, 200, 100);
    int entered = 0;
    other->OnMouseEnter = [&](TObject*) { ++entered; };
    MoveTo(*form, 30, 30);
    EXPECT_EQ(entered, 1);
}

TEST(ModalTest, ModalResultEndsTheDialogAndTheWindowSystemCloseGivesCancel)
{
    auto* dialog = new TForm(Application().Root());
    dialog->SetBounds(0, 0, 200, 100);
    auto* ok = new TButton(dialog);
    ok->SetParent(dialog);
    ok->SetBounds(10, 10, 80, 30);
    ok->SetModalResult(mrOk);

    // The posted click runs inside the modal loop that ShowModal starts. The button's modal result
    // ends that loop and becomes its return value.
    AppCore().Post([&] { Click(*dialog, 20, 20); });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(dialog->WindowVisible());

    AppCore().Post([&] { CloseByWindowSystem(*dialog); });
    // The window system's close ends the loop with the value 2, without any button.
    EXPECT_EQ(dialog->ShowModal(), 2);
    dialog->Free();
}

TEST_F(FormFixture, EnterClicksTheDefaultButtonWhileTheFocusIsElsewhere)
{
    auto* other = Add<TPanel>(10, 60, 100, 30);
    other->SetTabStop(true);
    auto* def = Add<TButton>(10, 10, 80, 30);
    def->SetDefault(true);
    def->SetModalResult(mrYes);
    int clicks = 0;
    def->OnClick = [&](TObject*) { ++clicks; };
    other->SetFocus();
    ASSERT_EQ(form->ActiveControl(), other);

    // The focus is on the panel, yet Enter still reaches the default button: it is clicked once
    // and passes its modal result to the form.
    Key(*form, VK_RETURN);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form->ModalResult(), mrYes);
}

TEST_F(FormFixture, ExceptionInAClickReachesTheErrorBoxAndTheLoopGoesOn)
{
    auto* button = Add<TButton>(10, 10, 80, 30);
    bool abort = false;
    int clicks = 0;
    button->OnClick = [&](TObject*) {
        ++clicks;
        if (abort)
            throw EAbort();
        throw EInOutError("The disk is gone");
    };
    // Compared with a count taken before the click, so error boxes shown earlier in the run do not
    // matter.
    const int before = Application().ErrorBoxCount();
    Click(*form, 20, 20);
    EXPECT_EQ(Application().ErrorBoxCount(), before + 1);
    EXPECT_EQ(Application().LastErrorMessage(), "The disk is gone");

    // The second click throws EAbort. The handler runs, but no new error box is shown.
    abort = true;
    Click(*form, 20, 20);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Application().ErrorBoxCount(), before + 1);
}

TEST_F(FormFixture, ChildrenPaintOverTheFormAndTransparentOnesLetItShowThrough)
{
    auto* panel = Add<TPanel>(10, 10, 40, 40);
    panel->SetBevelOuter(bvNone);
    panel->SetParentBackground(false);
    panel->SetColor(clBlue);
    auto* box = Add<TPaintBox>(20, 20, 20, 20, panel);
    box->OnPaint = [&](TObject*) {
        TCanvas& c = box->Canvas();
        c.Brush().SetColor(clLime);
        c.FillRect(Rect(0, 0, 5, 5));
    };
    form->Repaint();

    // The panel covers 10..50 and the paint box 30..50 in form coordinates. The lime square is
    // 30..35, and 55, 55 lies outside the panel.
    EXPECT_EQ(PixelAt(*form, 5, 5), 0xFF0000u);   // form: red
    EXPECT_EQ(PixelAt(*form, 12, 12), 0x0000FFu); // panel: blue
    EXPECT_EQ(PixelAt(*form, 32, 32), 0x00FF00u); // paint box corner: lime
    EXPECT_EQ(PixelAt(*form, 45, 45), 0x0000FFu); // the rest of the paint box shows the panel
    EXPECT_EQ(PixelAt(*form, 55, 55), 0xFF0000u);
}

namespace {

// A form type that registers OkClick as a named method and Title as a named field, so form text
// can refer to both by name: OnClick = OkClick binds the handler, and the control named Title is
// stored in the field.
class TSampleForm : public TForm {
    PLATFORM_CLASS(TSampleForm, TForm)
public:
    explicit TSampleForm(TComponent* owner) : TForm(owner) {}
    static void DefineProperties(TClassBuilder<TSampleForm>& c)
    {
        c.Method("OkClick", &TSampleForm::OkClick);
        c.Field("Title", &TSampleForm::Title);
    }
    void OkClick(TObject*) { ++clicks; }
    TLabel* Title = nullptr;
    int clicks = 0;
};
PLATFORM_DEFINE_CLASS(TSampleForm)

} // namespace

TEST(FormFileTest, ReadsControlsWithNestedPropertiesAndEvents)
{
    const char* text = R"(object SampleForm: TSampleForm
  Left = 0
  Top = 0
  Caption = 'Sample'
  ClientWidth = 300
  ClientHeight = 200
  Color = clMaroon
  Font.Name = 'Segoe UI'
  Font.Size = 12
  object Header: TPanel
    Align = alTop
    Height = 40
    BevelOuter = bvNone
    Caption = ''
    object Title: TLabel
      Left = 10
      Top = 8
      Caption = 'Hello'
      Font.Color = clWhite
    end
  end
  object Ok: TButton
    Left = 200
    Top = 150
    Width = 80
    Height = 30
    Caption = 'OK'
    Default = True
    ModalResult = 1
    Anchors = [akRight, akBottom]
    Cursor = crHandPoint
    OnClick = OkClick
  end
end
)";
    auto* form = new TSampleForm(Application().Root());
    // Builds the controls described in the text under the form, and sets their properties, field
    // and event bindings.
    LoadForm(form, text, "sample.dfm");
    ASSERT_NE(form->Title, nullptr);
    EXPECT_EQ(form->Title->Caption(), "Hello");
    EXPECT_EQ(form->Title->Parent()->Name(), "Header");
    EXPECT_EQ(form->Title->Font()->Color(), clWhite);
    EXPECT_EQ(form->Title->Font()->Size(), 12); // size from the form, colour its own
    auto* ok = form->FindComponent<TButton>("Ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->Cursor(), crHandPoint);
    // Aligned to the top, the header takes the form's 300 client width.
    EXPECT_EQ(form->FindComponent<TPanel>("Header")->Width(), 300);

    form->Show();
    // The Ok button spans 200..280 across and 150..180 down, so this click lands on it and OkClick
    // runs.
    Click(*form, 210, 160);
    EXPECT_EQ(form->clicks, 1);
    form->Free();
}

TEST_F(FormFixture, AControlPartlyOutsideTheWindowPaintsItsVisiblePart)
{
    // The box spans 380..420 x 280..320 on a 400 x 300 form, so only 380..400 x 280..300 can show.
    // Blue covers 380..390, lime the rest, and 375 lies left of the box.
    auto* box = Add<TPaintBox>(380, 280, 40, 40);
    box->OnPaint = [&](TObject*) {
        TCanvas& c = box->Canvas();
        c.Brush().SetColor(clLime);
        c.FillRect(Rect(0, 0, 40, 40));
        c.Brush().SetColor(clBlue);
        c.FillRect(Rect(0, 0, 10, 10));
    };
    form->Repaint();
    EXPECT_EQ(PixelAt(*form, 385, 285), 0x0000FFu);
    EXPECT_EQ(PixelAt(*form, 395, 295), 0x00FF00u);
    EXPECT_EQ(PixelAt(*form, 375, 295), 0xFF0000u);
}

// Freeing a window, or the control whose handler runs, from inside that handler is put off
// until the handler has returned (the dispatch goes on reading both).
TEST(DeferredFreeTest, AFormOrControlFreedByItsOwnHandlerGoesWhenTheHandlerReturns)
{
    enum class What { FormByClick, FormByKey, ButtonByClick };
    // Each case builds its own window, with a key preview so the form's OnKeyDown sees the key
    // before the focused button.
    for (What what : {What::FormByClick, What::FormByKey, What::ButtonByClick}) {
        SCOPED_TRACE(int(what));
        auto* w = new TForm(Application().Root());
        w->SetBounds(0, 0, 200, 100);
        w->SetKeyPreview(true);
        w->Show();
        auto* button = new TButton(w);
        button->SetParent(w);
        button->SetBounds(10, 10, 80, 30);
        // Either the window itself or the button. TGoneWatch reports when this object has actually
        // been freed.
        TComponent* doomed = what == What::ButtonByClick ? static_cast<TComponent*>(button) : w;
        TGoneWatch watch(doomed);
        int handled = 0;
        auto freeIt = [&] {
            ++handled;
            doomed->Free();
            // Inside the handler, Free has been asked for but the object must still exist.
            EXPECT_FALSE(watch.gone);
        };
        if (what == What::FormByKey)
            w->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { freeIt(); };
        else
            button->OnClick = [&](TObject*) { freeIt(); };
        if (what == What::FormByKey) {
            button->SetFocus();
            backend::Event e;
            e.kind = backend::Event::Kind::KeyDown;
            e.key = VK_RETURN;
            Send(*w, e);
        } else {
            Click(*w, 20, 20);
        }
        EXPECT_EQ(handled, 1);
        // Once the event has been dispatched, the deferred free has happened.
        EXPECT_TRUE(watch.gone);
        if (what == What::ButtonByClick) {
            // The freed button has also left its parent's list, and a later move over its old
            // place must not reach it.
            EXPECT_EQ(w->ControlCount(), 0);
            MoveTo(*w, 30, 30);
            w->Free();
        }
    }
}

// A big form file: every control is found by name, sits under its parent once, and the form
// frees them all (last created first) without a stale entry left in a parent's list.
TEST(FormFileTest, AFormOfThousandsOfControlsReadsAndFrees)
{
    // Builds 3000 panels, each holding a single label, with Left cycling through 0..299 (i % 300).
    std::string text = "object Big: TForm\n  ClientWidth = 400\n  ClientHeight = 300\n";
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        text += "  object Panel" + n + ": TPanel\n    Left = " + std::to_string(i % 300) +
                "\n    object Label" + n + ": TLabel\n      Caption = 'L" + n +
                "'\n    end\n  end\n";
    }
    text += "end\n";
    auto* form = new TForm(Application().Root());
    LoadForm(form, text, "big.dfm");
    // The form owns all 3000 panels and 3000 labels, but only the panels are its direct children.
    EXPECT_EQ(form->ComponentCount(), 6000);
    EXPECT_EQ(form->ControlCount(), 3000);
    auto* label = form->FindComponent<TLabel>("label2999");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), form->FindComponent<TPanel>("Panel2999"));
    EXPECT_EQ(label->Parent()->ControlCount(), 1);
    // Frees one panel out of the middle of the form's list; the count of children drops by one.
    form->FindComponent<TPanel>("Panel1500")->Free();
    EXPECT_EQ(form->ControlCount(), 2999);
    // Owned by the form, the label outlives its parent and only loses it.
    EXPECT_EQ(form->FindComponent<TLabel>("Label1500")->Parent(), nullptr);
    form->Free();
}

// control_sheet <out.png>: lays out the push buttons of the game's dialogs (at rest, hovered,
// pressed, disabled, with a picture and sub text, with glyphs) and the check boxes of the
// settings dialog (unchecked, checked, half-way through the animation) on a maroon form, and
// writes the form's frame as a PNG picture. Runs on the headless backend with a fake clock, so
// the fades and the check-mark animation stop exactly where the sheet wants them.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/core/clock.h"
#include "platform/gfx/color.h"
#include "platform/ui/backends/headless/headless_backend.h"
#include "platform/ui/forms.h"
#include "platform/ui/std_controls.h"
#include "tav/visual/button.h"
#include "tav/visual/checkbox.h"

using namespace platform;
using namespace tav;

namespace {

// Fill a dialog button takes while the pointer is over it: DialogButton assigns it to
// Colors()->Enter.
constexpr TColor kDialogRed = 0x0000CE;

// The sheet's form. Every helper below creates its control owned by and parented to it, so main
// sets it before calling any helper.
TForm* gForm = nullptr;
// Points at the clock of main's FakeClockScope and is valid only inside main's try block. Pump
// dereferences it without a check whenever ms > 0.
FakeClock* gClock = nullptr;

// Moves the fake clock one millisecond at a time and handles messages after each step, so
// timer-driven fades and animations see every tick. The last ProcessMessages runs even for ms = 0,
// which flushes pending messages without moving time. For example, Pump(12) makes 12 clock steps
// and 13 message passes.
void Pump(int ms = 0)
{
    for (int i = 0; i < ms; ++i) {
        gClock->AdvanceMs(1);
        Application().ProcessMessages();
    }
    Application().ProcessMessages();
}

TLabel* Caption(const std::string& text, int x, int y, int size = 10, bool bold = false)
{
    auto* l = new TLabel(gForm);
    l->SetParent(gForm);
    // Turned off before the font changes so the label uses its own font settings rather than the
    // form's.
    l->SetParentFont(false);
    l->Font()->SetName(bold ? "Segoe UI Semibold" : "Segoe UI");
    l->Font()->SetSize(size);
    l->Font()->SetColor(clWhite);
    l->SetTransparent(true);
    l->SetCaption(text);
    l->SetLeft(x);
    l->SetTop(y);
    return l;
}

// The common look of the dialogs' buttons.
CButton* DialogButton(const std::string& text, int x, int y, int w, int h)
{
    auto* b = new CButton(gForm);
    b->SetParent(gForm);
    b->SetBounds(x, y, w, h);
    b->SetCursor(crHandPoint);
    b->SetUseAccentColor(CAccentColor::None);
    b->SetAllignment(taLeftJustify);
    b->SetBImageLayout(cpTop);
    b->SetRoundTransparent(false);
    b->SetRoundAmount(0);
    // Fill and text colour per state: Enter when hovered, Leave at rest, Down when pressed. The
    // pressed state flips to a white fill with black text, while the other two keep white text.
    b->Colors()->Enter = kDialogRed;
    b->Colors()->Leave = clMaroon;
    b->Colors()->Down = clWhite;
    b->Colors()->BLine = clWhite;
    b->TextColors()->Enter = clWhite;
    b->TextColors()->Leave = clWhite;
    b->TextColors()->Down = clBlack;
    b->TextColors()->BLine = clBlack;
    b->Pen()->Color = clWhite;
    b->Pen()->Width = 2;
    // State changes fade over time driven by the clock, which is why main pumps after each
    // SetState before moving on.
    b->Animations()->FadeAnimation = true;
    b->Animations()->FASpeed = 10;
    b->Animations()->SetPressAnimation(false);
    b->Font()->SetName("Segoe UI Semibold");
    b->Font()->SetColor(clWhite);
    b->SetText(text);
    return b;
}

CCheckBox* SettingsBox(const std::string& text, int x, int y)
{
    // Fixed 393x57 bounds with a 25x25 box. The preset and accent colour are switched off so only
    // the colours and fonts set here apply.
    auto* c = new CCheckBox(gForm);
    c->SetParent(gForm);
    c->SetBounds(x, y, 393, 57);
    c->Presets()->Kind = ccpNone;
    c->SetAccentColor(CAccentColor::None);
    c->SetTrueTransparency(true);
    // The mid-animation sample in main depends on these animation values together with its
    // Pump(15) after the click.
    c->Animation()->Enable = true;
    c->Animation()->FInverval = 1;
    c->Animation()->Step = 4;
    c->Options()->DrawStyle = cdmDetalied;
    c->Options()->Roundness = 0;
    c->Options()->Width = 3;
    c->BoxSize()->SetHorizontal(25);
    c->BoxSize()->SetVertical(25);
    c->SetParentFont(false);
    c->Font()->SetName("Segoe UI");
    c->Font()->SetHeight(-19);
    c->Font()->SetColor(clWhite);
    c->SetText(text);
    return c;
}

// A piece picture for the promotion-style button: a white queen glyph on transparency.
void QueenPicture(TStreamedPicture& picture)
{
    TBitmap bmp;
    // A 32-bit premultiplied bitmap, so a pixel of all-zero bytes is fully transparent.
    bmp.SetPixelFormat(TPixelFormat::pf32bit);
    bmp.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    bmp.SetSize(72, 72);
    for (int y = 0; y < bmp.Height(); ++y) // fully transparent to start with
        std::memset(bmp.ScanLine(y), 0, static_cast<std::size_t>(bmp.Width()) * 4);
    // Reports the raw scan-line writes to the bitmap before its canvas draws on it.
    bmp.PixelsChanged();
    TCanvas& c = bmp.Canvas();
    // A clear brush makes TextOut draw only the glyph, without filling a background box, so the
    // rest stays transparent.
    c.Brush().SetStyle(TBrushStyle::bsClear);
    c.Font().SetName("DejaVu Sans");
    c.Font().SetHeight(-64);
    c.Font().SetColor(clWhite);
    const std::string queen = "\u265B";
    const TSize e = c.TextExtent(queen);
    // Centres the glyph in the 72x72 square. For example, an extent of 50x60 gives a top-left
    // corner of (11, 6).
    c.TextOut((72 - e.cx) / 2, (72 - e.cy) / 2, queen);
    picture.SetGraphic(&bmp);
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 marks wrong usage; 1 marks a failure while drawing or writing.
    if (argc != 2) {
        std::fprintf(stderr, "usage: control_sheet <out.png>\n");
        return 2;
    }
    // Chooses the headless backend through the environment ahead of the first Application() call.
    // The final 1 overwrites any value already set.
    setenv("PLATFORM_UI_BACKEND", "headless", 1);
    try {
        // The fake clock lives exactly as long as this block, which is also how long gClock stays
        // usable.
        FakeClockScope clock;
        gClock = &clock.Clock();
        gForm = new TForm(Application().Root());
        gForm->SetBorderStyle(bsNone);
        gForm->SetBounds(0, 0, 800, 800);
        gForm->SetColor(clMaroon);
        gForm->Show();

        Caption("Dialog buttons", 24, 14, 14, true);
        const char* states[] = {"at rest", "hovered", "pressed", "disabled"};
        CButton* row[4];
        // The columns are 170 apart and 150 wide, leaving 20 px gaps, so the last one starts at x
        // = 534. Each caption sits 6 px below its 90-tall button (50 + 90 = 140, caption at 146).
        for (int i = 0; i < 4; ++i) {
            row[i] = DialogButton("Close", 24 + i * 170, 50, 150, 90);
            row[i]->SetButtonIcon(cicNo);
            Caption(states[i], 24 + i * 170, 146);
        }
        // The hovered sample is entered and then pumped so its fade runs. The pressed sample first
        // goes through Enter and then Down, each with its own pump, as a pointer would. The
        // disabled sample needs no clock.
        row[1]->SetState(mbsEnter);
        Pump(12);
        row[2]->SetState(mbsEnter);
        Pump(12);
        row[2]->SetState(mbsDown);
        Pump(12);
        row[3]->SetEnabled(false);

        // The second row starts at y 190.
        CButton* retry = DialogButton("Play again", 24, 190, 170, 90);
        retry->SetButtonIcon(cicRetry);
        retry->SetModalResult(mrOk);
        Caption("cicRetry", 24, 286);
        CButton* load = DialogButton("Load textures", 214, 190, 200, 90);
        load->SetButtonIcon(cicSegoeFluent);
        load->SetBSegoeIcon("\uE197");
        Caption("cicSegoeFluent U+E197", 214, 286);
        // A 50x50 button at y 210 sits centred in the 90-tall row: 190 + (90 - 50) / 2 = 210.
        CButton* reset = DialogButton("", 434, 210, 50, 50);
        reset->SetButtonIcon(cicSegoeFluent);
        reset->SetBSegoeIcon("\uE149");
        Caption("U+E149, no text", 434, 286);
        // No glyph is set here, so the button shows whatever CButton draws by default for
        // cicSegoeFluent.
        CButton* star = DialogButton("Default glyph", 554, 190, 200, 90);
        star->SetButtonIcon(cicSegoeFluent);
        Caption("cicSegoeFluent (U+E734)", 554, 286);

        // Declared inside the try block after the form exists, so it is destroyed only after the
        // frame is written and gForm is deleted. All three promotion buttons are given its
        // address.
        TStreamedPicture queen;
        QueenPicture(queen);
        // The promotion buttons are 217 wide and 20 apart: x = 24, 261 and 498.
        CButton* promote = DialogButton("QUEEN", 24, 330, 217, 140);
        promote->SetBPicture(&queen);
        promote->SetSubText("Promote pawn to a queen");
        promote->SetSubTextEnabled(true);
        promote->Font()->SetHeight(-27);
        Caption("picture and sub text", 24, 476);
        CButton* promoteHover = DialogButton("ROOK", 261, 330, 217, 140);
        promoteHover->SetBPicture(&queen);
        promoteHover->SetSubText("Promote pawn to a rook");
        promoteHover->SetSubTextEnabled(true);
        promoteHover->Font()->SetHeight(-27);
        promoteHover->SetState(mbsEnter);
        Pump(12);
        Caption("hovered", 261, 476);
        CButton* promoteOff = DialogButton("BISHOP", 498, 330, 217, 140);
        promoteOff->SetBPicture(&queen);
        promoteOff->SetSubText("Promote pawn to a bishop");
        promoteOff->SetSubTextEnabled(true);
        promoteOff->Font()->SetHeight(-27);
        promoteOff->SetEnabled(false);
        Caption("disabled (picture at opacity 100)", 498, 476);

        Caption("Settings check boxes", 24, 516, 14, true);
        // The check boxes are 60 px apart from y 550. Their captions at x 420 start just past each
        // box's right edge (24 + 393 = 417).
        CCheckBox* off = SettingsBox("Enable sound", 24, 550);
        off->SetChecked(false);
        Caption("unchecked", 420, 570);
        CCheckBox* on = SettingsBox("Enable animations", 24, 610);
        on->SetChecked(true);
        Caption("checked", 420, 630);
        CCheckBox* mid = SettingsBox("Enable hints", 24, 670);
        // Settles the unchecked state with a flush before Click starts the animation that Pump(15)
        // then stops part way.
        mid->SetChecked(false);
        Pump();
        mid->Click();
        Pump(15); // 60 % of the way: the mark is past its elbow
        CCheckBox* disabled = SettingsBox("Autosave game when closed", 24, 730);
        disabled->SetChecked(true);
        disabled->SetEnabled(false);
        Caption("checked, disabled", 420, 750);
        Caption("checking, mid-animation", 420, 690);

        // Forces a fresh paint at this fake-clock instant, so the frame holds exactly the states
        // the pumps reached.
        gForm->Invalidate();
        gForm->PaintNow();
        // The cast yields null if the form's window is not a headless one; that case is reported
        // like a failed write, with exit code 1.
        auto* window = dynamic_cast<backend::HeadlessWindow*>(gForm->Window());
        if (!window || !window->WriteFramePng(argv[1])) {
            std::fprintf(stderr, "control_sheet: cannot write %s\n", argv[1]);
            return 1;
        }
        delete gForm;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "control_sheet: %s\n", e.what());
        return 1;
    }
    return 0;
}

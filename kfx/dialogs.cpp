/*
 * Builds the message dialog's window at run time and runs it modally. ExecuteInherited makes a new
 * FXForm, measures dialog units on its canvas, sizes the title and message text boxes from them,
 * adds an empty button footer and installs the key handler. FXDialog::Prepare then widens the form
 * and fills the footer from right to left with buttons that copy ButtonDesign, and picks the
 * default buttons. ModalExecution fixes the size, centres the window, dims the parent for the
 * length of the modal loop and can free the window, clearing every pointer into it first.
 */
#include "kfx/dialogs.h"

#include <algorithm>
#include <cmath>

#include "kfx/button.h"
#include "kfx/forms.h"
#include "kfx/panel.h"
#include "kfx/textbox.h"
#include "kfx/utilities.h"
#include "platform/core/application_core.h"
#include "platform/core/utf8.h"
#include "platform/ui/keys.h"

using namespace platform;

namespace kfx {

namespace {

// Computes a*b/c in double, rounded to the nearest integer, so the product cannot overflow int; a
// zero divisor gives -1. Example: MulDiv(6, 7, 2) = 21. Every call in this file divides by 1 or 2.
int MulDiv(int a, int b, int c)
{
    return c == 0 ? -1 : static_cast<int>(std::lround(double(a) * b / c));
}

// The smoke over the parent form lasts exactly as long as the modal loop.
class SmokeScope {
public:
    // Only a fluent form gets the smoke; any other form, or null, leaves FForm null and nothing to
    // undo.
    explicit SmokeScope(TCustomForm* parent) : FForm(dynamic_cast<FXForm*>(parent))
    {
        if (FForm)
            FForm->SetSmokeEffect(true);
    }
    // Runs when the scope ends, also when ShowModal leaves by an exception, so the parent never
    // stays dimmed.
    ~SmokeScope()
    {
        if (FForm)
            FForm->SetSmokeEffect(false);
    }
    SmokeScope(const SmokeScope&) = delete;
    SmokeScope& operator=(const SmokeScope&) = delete;

private:
    FXForm* FForm;
};

} // namespace

// Built once on first use and shared by every dialog; the labels follow the order of the button
// kinds, as kButtonResults does.
const TButtonLabelsArray& DefaultButtonLabels()
{
    static const TButtonLabelsArray labels = {"Yes",       "No",         "Ok",     "Cancel",
                                              "Abort",     "Retry",      "Ignore", "All",
                                              "No to All", "Yes to All", "Help",   "Close"};
    return labels;
}

// ---- FXDialogBox ------------------------------------------------------------------------------

FXDialogBox::FXDialogBox()
    : FTitleFont(std::make_unique<TFont>()), FTextFont(std::make_unique<TFont>()),
      FButtonDesign(std::make_unique<FXButton>(nullptr)), FButtonLabels(DefaultButtonLabels())
{
    // These colours are provisional: ExecuteInherited recolours both fonts to contrast with the
    // form.
    FTextFont->SetName("Segoe UI");
    FTextFont->SetSize(11);
    FTextFont->SetColor(clBlack);
    FTitleFont->SetName("Segoe UI Bold");
    FTitleFont->SetSize(14);
    FTitleFont->SetColor(clBlack);
}

// Delegating first builds the fonts, the design button and the labels; the owner is then used for
// centring and for the smoke.
FXDialogBox::FXDialogBox(TCustomForm* Owner) : FXDialogBox() { FParent = Owner; }

FXDialogBox::~FXDialogBox()
{
    // Frees a window still held, for example after Prepare without a run or after
    // ModalExecution(false).
    if (Form) {
        Form->Free();
        Form = nullptr;
    }
}

void FXDialogBox::ExecuteInherited()
{
    if (Form) {
        // Built before (Prepare called again): that window goes, with the controls on it.
        FXForm* previous = Form;
        // The members are cleared before the free, so nothing reachable from the dialog points at
        // the window being freed.
        Form = nullptr;
        MainPrompt = Prompt = nullptr;
        ButtonFooter = nullptr;
        previous->Free();
    }
    Form = new FXForm(Application().Root(), 0);
    Form->Constraints()->SetMinWidth(300);
    Form->SetPosition(poScreenCenter);
    Form->SetBorderStyle(bsSizeable);
    // The dialog cannot be resized: no minimise or maximise, only the close that cancels.
    Form->SetBorderIcons({biSystemMenu});
    Form->SetCaption("");

    FFormColor = Form->Color();
    // A luminance of 155 or less counts as a dark form and gets white text; above that, black.
    // Both fonts take the same ink.
    const TColor ink = GetColorLuminance(FFormColor) <= 155 ? clWhite : clBlack;
    FTextFont->SetColor(ink);
    FTitleFont->SetColor(ink);
    Form->Font()->Assign(*FTextFont);
    TCanvas& canvas = Form->Canvas();
    canvas.Font().Assign(*FTextFont);

    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const TSize extent = canvas.TextExtent(letters);
    // X is the mean width of the 52 letters (truncated), Y the text height. Example: an extent of
    // 364 by 20 gives {7, 20}.
    DialogUnits = {extent.cx / 52, extent.cy};

    FTitlebarHeight = Form->GetTitlebarHeight();
    // The client starts as tall as the title bar (0 without one) and zero wide; the prompt and
    // footer sections then grow it.
    Form->SetClientHeight(FTitlebarHeight);
    Form->SetClientWidth(0);

    if (PromptCreation) {
        MainPrompt = new FXTextBox(Form);
        MainPrompt->SetParent(Form);
        MainPrompt->SetLayoutVertical(FXLayout::Beginning);
        MainPrompt->SetText(FTitle);
        MainPrompt->TextFont()->Assign(*FTitleFont);
        // Left is three dialog units across, top two lines down. With {7, 20}: left 21, top 40.
        MainPrompt->SetLeft(MulDiv(6, DialogUnits.X, 2));
        MainPrompt->SetTop(MulDiv(2, DialogUnits.Y, 1));
        MainPrompt->SetWordWrap(false);

        Prompt = new FXTextBox(Form);
        Prompt->SetParent(Form);
        Prompt->SetLayoutVertical(FXLayout::Beginning);
        Prompt->TextFont()->Assign(*FTextFont);
        Prompt->SetLeft(MainPrompt->Left());
        // With Y 20, the title at 40 and a 32-pixel title bar, the text starts at 40 + 40 + 32 =
        // 112.
        Prompt->SetTop(MulDiv(2, DialogUnits.Y, 1) + MainPrompt->Top() + FTitlebarHeight);
        const std::size_t length = Utf8Length(FText); // characters, not bytes
        // Text of up to 80 characters caps the width at its own length in dialog units; longer
        // text caps at 65 units. Example: 100 characters with X 7 allow at most 455 pixels.
        const int chars = length <= 80 ? static_cast<int>(length) : 65;
        Prompt->Constraints()->SetMaxWidth(MulDiv(chars, DialogUnits.X, 1));
        // The text box is never narrower than the title above it.
        Prompt->Constraints()->SetMinWidth(MainPrompt->Width());
        // As wide as the text on one line, up to the maximum; longer text wraps there.
        canvas.Font().Assign(*FTextFont);
        const int oneLine = canvas.TextWidth(FText) + 4;
        Prompt->SetText(FText);
        Prompt->SetWordWrap(true);
        // The upper bound is raised to the minimum when the title is wider than the cap, since
        // std::clamp needs low not above high. Example: one line of 600, minimum 150, maximum 455
        // gives 455 and the text wraps.
        Prompt->SetWidth(std::clamp(
            oneLine, Prompt->Constraints()->MinWidth(),
            std::max(Prompt->Constraints()->MinWidth(), Prompt->Constraints()->MaxWidth())));
        // Without a title the text moves up into the title's place.
        if (FTitle.empty())
            Prompt->SetTop(MainPrompt->Top());
        // Our form has no window frame around its client, so the space the frame would add
        // below the text is kept explicitly: a text line's height.
        Form->SetClientHeight(Prompt->Top() + Prompt->Height() + DialogUnits.Y);
        // Equal margins on both sides: the text box's left offset is repeated on the right.
        Form->SetClientWidth(2 * Prompt->Left() + Prompt->Width());
    }

    if (HasButtons) {
        // A throwaway button with the design's font gives the natural height; the dialog's buttons
        // take 90 percent of it.
        FXButton probe(nullptr);
        probe.TextFont()->Assign(*FButtonDesign->TextFont());
        FButtonHeight = static_cast<int>(0.9 * probe.Height());
        // Half a text line; with Y 20 the gap is 10 pixels, used above, below and between buttons.
        FButtonOffset = MulDiv(1, DialogUnits.Y, 2);
        // The footer, margins included, goes below the text, never over it.
        Form->SetClientHeight(Form->ClientHeight() + FButtonHeight + 2 * FButtonOffset);
        ButtonFooter = new FXPanel(Form);
        ButtonFooter->SetParent(Form);
        ButtonFooter->SetAnchors({akLeft, akBottom});
        ButtonFooter->SetAutoSize(false);
        ButtonFooter->SetColor(ChangeColorLight(FFormColor, -10));
        const int h = FButtonHeight + 2 * FButtonOffset;
        // The footer fills the bottom h pixels of the client across its full width; with buttons
        // 27 high and a gap of 10, h is 47.
        ButtonFooter->SetBounds(0, Form->ClientHeight() - h, Form->ClientWidth(), h);
        ButtonFooter->SetVisible(true);
    }
    // Escape answers Cancel whatever buttons there are (none, too); Enter presses the default
    // button unless a focused button takes it itself.
    Form->SetKeyPreview(true);
    // The handler captures this, so it relies on the dialog outliving the form; the destructor
    // frees the form.
    Form->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState) {
        if (Key == VK_ESCAPE) {
            // Zeroing the key consumes it, so the focused control does not act on it as well.
            Key = 0;
            Form->SetModalResult(mrCancel);
            return;
        }
        // A focused button handles Enter itself; without a footer there is nothing to choose.
        if (Key != VK_RETURN || dynamic_cast<FXButton*>(Form->ActiveControl()) || !ButtonFooter)
            return;
        FXButton* chosen = nullptr;
        for (TControl* c : ButtonFooter->ControlList())
            if (auto* b = dynamic_cast<FXButton*>(c);
                b && b->Default() && (!chosen || b->Left() > chosen->Left()))
                chosen = b;
        if (chosen) {
            Key = 0;
            // Setting a modal result ends the modal loop with that result.
            Form->SetModalResult(chosen->ModalResult());
        }
    };
}

void FXDialogBox::HighlightDefaultButton()
{
    if (!ButtonFooter)
        return;
    for (TControl* c : ButtonFooter->ControlList())
        if (auto* b = dynamic_cast<FXButton*>(c); b && b->Default())
            b->SetButtonKind(FXButtonKind::Accent);
}

TModalResult FXDialogBox::ModalExecution(bool FreeForm)
{
    // Equal minimum and maximum pin the current size, so the sizeable border cannot resize the
    // dialog.
    Form->Constraints()->SetMinWidth(Form->Width());
    Form->Constraints()->SetMaxWidth(Form->Width());
    Form->Constraints()->SetMinHeight(Form->Height());
    Form->Constraints()->SetMaxHeight(Form->Height());
    if (!FScreenCenter) {
        TCustomForm* center = FParent ? FParent : Application().MainForm();
        Form->SetPosition(poDesigned);
        // Centring on itself is skipped; with no reference form the screen centre is used instead.
        if (center && center != Form) {
            // Example: a parent at 100 and 800 wide with a 400-wide dialog puts the dialog's left
            // at 100 + 400 - 200 = 300.
            Form->SetBounds(center->Left() + center->Width() / 2 - Form->Width() / 2,
                            center->Top() + center->Height() / 2 - Form->Height() / 2,
                            Form->Width(), Form->Height());
        } else {
            Form->SetPosition(poScreenCenter);
        }
    }
    TModalResult result = mrNone;
    {
        SmokeScope smoke(FParent);
        if (OnShown)
            AppCore().Post([this] { OnShown(*this); }, Form);
        result = Form->ShowModal();
    }
    if (FreeForm) {
        FXForm* form = Form;
        Form = nullptr;
        MainPrompt = Prompt = nullptr;
        ButtonFooter = nullptr;
        form->Free();
    }
    return result;
}

// ---- FXDialog ---------------------------------------------------------------------------------

TModalResult FXDialog::Execute()
{
    // The window is freed after the run, so Form is null again when Execute returns.
    Prepare();
    return ModalExecution(true);
}

void FXDialog::Prepare()
{
    ExecuteInherited();
    // Relies on the footer from ExecuteInherited, which needs HasButtons left true.
    Form->Constraints()->SetMinHeight(Form->ClientHeight());
    // One more gap of width on the right; the footer is then stretched again to the wider client.
    Form->SetClientWidth(Form->ClientWidth() + FButtonOffset);
    const int footerHeight = ButtonFooter->Height();
    ButtonFooter->SetBounds(0, Form->ClientHeight() - footerHeight, Form->ClientWidth(),
                            footerHeight);

    // Indexed by button kind; kinds not in FButtons stay null.
    std::array<FXButton*, kMsgDlgBtnCount> made{};
    // x walks leftwards from the form's outer width less two gaps; each button's right edge sits
    // one gap left of x.
    int x = Form->Width() - 2 * FButtonOffset;
    TCanvas& measure = Form->Canvas();
    for (int kind = 0; kind < kMsgDlgBtnCount; ++kind) {
        if (!FButtons.Contains(static_cast<TMsgDlgBtn>(kind)))
            continue;
        auto* b = new FXButton(ButtonFooter);
        b->SetAnimation(false);
        b->SetParent(ButtonFooter);
        b->SetAnchors({akRight, akBottom});
        measure.Font().Assign(*FButtonDesign->TextFont());
        // Label width plus 50, at least 90. Example: a 15-pixel label gives 90.
        const int width = std::max(measure.TextWidth(FButtonLabels[kind]) + 50, 90);
        b->SetBounds(x - width - FButtonOffset, (FButtonHeight - FButtonOffset) / 2, width,
                     FButtonHeight);
        b->SetModalResult(kButtonResults[kind]);
        b->SetText(FButtonLabels[kind]);
        b->SetCustomColors(FButtonDesign->CustomColors());
        b->SetCustomButtonColors(FButtonDesign->CustomButtonColors());
        b->TextFont()->Assign(*FButtonDesign->TextFont());
        b->SetWordWrap(FButtonDesign->WordWrap());
        b->SetImageLayout(FButtonDesign->ImageLayout());
        b->SetLayoutHorizontal(FButtonDesign->LayoutHorizontal());
        b->SetLayoutVertical(FButtonDesign->LayoutVertical());
        b->SetButtonKind(FButtonDesign->ButtonKind());
        b->SetRoundness(FButtonDesign->Roundness());
        made[kind] = b;
        // Moves x past this button and one gap, so the next kind lands to its left.
        x -= width + FButtonOffset;
    }
    // A negative x means the row ran past the left edge; the form grows by the overrun plus a gap
    // and the right-anchored buttons move with the right edge. Example: x = -40 with a gap of 10
    // adds 50.
    if (x < 0) {
        Form->SetClientWidth(Form->ClientWidth() + std::abs(x) + FButtonOffset);
        ButtonFooter->SetWidth(Form->ClientWidth());
    }

    auto has = [this](TMsgDlgBtn k) { return FButtons.Contains(k); };
    if (has(mbCancel))
        made[mbCancel]->SetCancel(true);
    // OK, else Yes, becomes default; the next step may add a second one, so Yes and All can both
    // be default.
    if (has(mbOK))
        made[mbOK]->SetDefault(true);
    else if (has(mbYes))
        made[mbYes]->SetDefault(true);
    if (has(mbAll)) {
        made[mbAll]->SetDefault(true);
    } else if (has(mbYesToAll)) {
        made[mbYesToAll]->SetDefault(true);
    } else {
        // Without All or Yes to All the lowest made kind is marked, which may already be the
        // default. Example: {No, Cancel} makes No the default.
        for (FXButton* b : made)
            if (b) {
                b->SetDefault(true);
                break;
            }
    }
    // Every default gets the accent look, overriding the kind copied from ButtonDesign.
    HighlightDefaultButton();
    // The default button starts with the focus, so Enter answers it.
    FXButton* first = nullptr;
    // The same rightmost-default rule as the Enter handler, so the focused button and Enter agree.
    for (FXButton* b : made)
        if (b && b->Default() && (!first || b->Left() > first->Left()))
            first = b;
    if (first && first->CanFocus())
        Form->SetActiveControl(first);
}

} // namespace kfx

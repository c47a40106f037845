#pragma once

// The message dialog: a modal fluent form built at run time with a bold title, a wrapped
// message and a row of buttons, the first kind rightmost. Its buttons copy the look of a
// template button (ButtonDesign). Escape and the title bar's close answer mrCancel, also when
// the dialog has no buttons.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/graphics.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"

namespace kfx {

class FXButton;
class FXForm;
class FXPanel;
class FXTextBox;

enum class FXMessageType : std::uint8_t { Information, Error, Question, Sucess, Warning, Star };

using TButtonLabelsArray = std::array<std::string, platform::kMsgDlgBtnCount>;

// The modal result of each button kind, in the order of the kinds.
constexpr std::array<platform::TModalResult, platform::kMsgDlgBtnCount> kButtonResults = {
    platform::mrYes,     platform::mrNo,       platform::mrOk,     platform::mrCancel,
    platform::mrAbort,   platform::mrRetry,    platform::mrIgnore, platform::mrAll,
    platform::mrNoToAll, platform::mrYesToAll, platform::mrHelp,   platform::mrClose};
const TButtonLabelsArray& DefaultButtonLabels();

class FXDialogBox {
public:
    FXDialogBox();
    explicit FXDialogBox(platform::TCustomForm* Owner);
    virtual ~FXDialogBox();
    FXDialogBox(const FXDialogBox&) = delete;
    FXDialogBox& operator=(const FXDialogBox&) = delete;

    // Builds the dialog's window: title, text and an empty button footer.
    virtual void ExecuteInherited();
    // Shows the window modally; its modal result. FreeForm releases the window afterwards.
    platform::TModalResult ModalExecution(bool FreeForm);
    // Buttons marked Default get the accent look.
    void HighlightDefaultButton();

    platform::TCustomForm* ParentForm() const { return FParent; }
    void SetParentForm(platform::TCustomForm* v) { FParent = v; }
    bool ScreenCenter() const { return FScreenCenter; }
    void SetScreenCenter(bool v) { FScreenCenter = v; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& v) { FTitle = v; }
    const std::string& Text() const { return FText; }
    void SetText(const std::string& v) { FText = v; }
    FXButton* ButtonDesign() const { return FButtonDesign.get(); }
    TButtonLabelsArray& ButtonLabels() { return FButtonLabels; }
    void SetButtonLabels(const TButtonLabelsArray& v) { FButtonLabels = v; }
    platform::TFont& TitleFont() { return *FTitleFont; }
    platform::TFont& TextFont() { return *FTextFont; }

    // The window of the current run (tests and callers that watch it); null between runs.
    FXForm* Form = nullptr;
    FXTextBox* MainPrompt = nullptr;
    FXTextBox* Prompt = nullptr;
    FXPanel* ButtonFooter = nullptr;
    // Called once the window is shown and running modally (tests answer it from here).
    std::function<void(FXDialogBox& Sender)> OnShown;

protected:
    std::string FTitle, FText;
    std::unique_ptr<platform::TFont> FTitleFont, FTextFont;
    std::unique_ptr<FXButton> FButtonDesign;
    platform::TColor FFormColor = 0;
    TButtonLabelsArray FButtonLabels;
    platform::TCustomForm* FParent = nullptr;
    int FTitlebarHeight = 0, FButtonOffset = 0, FButtonHeight = 0;
    bool PromptCreation = true;
    platform::TPoint DialogUnits{};
    bool HasButtons = true;
    bool FScreenCenter = false;
};

class FXDialog : public FXDialogBox {
public:
    using FXDialogBox::FXDialogBox;

    // The modal result of the button that closed the dialog; mrCancel for Escape or the
    // title bar's close.
    platform::TModalResult Execute();
    // Builds the window with its buttons without running it (Execute is Prepare, then the
    // modal run); the caller shows or frees Form.
    void Prepare();

    FXMessageType Kind() const { return FKind; }
    void SetKind(FXMessageType v) { FKind = v; }
    platform::TMsgDlgButtons Buttons() const { return FButtons; }
    void SetButtons(platform::TMsgDlgButtons v) { FButtons = v; }

private:
    FXMessageType FKind = FXMessageType::Information;
    platform::TMsgDlgButtons FButtons{platform::mbOK};
};

} // namespace kfx

// Plays a few moves in the real game window on the headless backend and writes what a player
// sees at each step as PNG files: the board, a selection, a drag, the open button bar, a
// notification, the move list, the dialogs and full screen.

#include <cstdio>
#include <functional>
#include <string>

#include "chess/ui/game_form.h"
#include "platform/core/timer.h"
#include "platform/sys/process_cmdline.h"
#include "platform/ui/keys.h"
#include "tests/support/ui_driver.h"

using namespace chess;
using namespace test_support;

namespace {

std::string Out;
TGameForm* Form = nullptr;

void Shot(platform::TCustomForm& F, const std::string& Name)
{
    F.Repaint();
    Serve();
    auto* w = Headless().Find(F.Window()->Id());
    if (!w || !w->WriteFramePng(Out + "/" + Name + ".png"))
        std::fprintf(stderr, "chess_screenshots: could not write %s\n", Name.c_str());
}

platform::TPoint CellPoint(const char* Name)
{
    const platform::TRect& b = Form->Game().CellVisuals[Name[1] - '1'][Name[0] - 'a'].Bounds;
    return {Form->DrawBox->Left() + b.Left + b.Width() / 2,
            Form->DrawBox->Top() + b.Top + b.Height() / 2};
}

void ClickCell(const char* Name)
{
    const platform::TPoint p = CellPoint(Name);
    Click(*Form, p.X, p.Y);
}

platform::TCustomForm* ModalForm()
{
    for (platform::TCustomForm* f : platform::Application().Forms())
        if (f->Modal() && f->WindowVisible())
            return f;
    return nullptr;
}

// Photographs the next dialog, then lets Answer close it.
void OnDialog(const std::string& Name, std::function<void(platform::TCustomForm&)> Answer)
{
    auto* timer = new platform::TTimer(platform::Application().Root());
    timer->SetInterval(1);
    timer->OnTimer = [timer, Name, Answer](platform::TObject*) {
        platform::TCustomForm* f = ModalForm();
        if (!f)
            return;
        timer->SetEnabled(false);
        Shot(*f, Name);
        Answer(*f);
    };
}

void CloseWith(platform::TCustomForm& F, int Result) { F.SetModalResult(Result); }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: chess_screenshots <output folder>\n");
        return 2;
    }
    Out = argv[1];
    // The output folder is ours, not a game file for the window to open.
    platform::SetCommandLine(1, argv);
    platform::Application().CreateForm(Form);
    Form->Show();
    Serve();
    Form->Game().NewGame();
    Form->RedrawAll();
    Shot(*Form, "start-position");

    ClickCell("e2");
    ClickCell("e4");
    ClickCell("e7");
    ClickCell("e5");
    ClickCell("g1");
    MoveTo(*Form, CellPoint("f3").X, CellPoint("f3").Y);
    Shot(*Form, "selected-piece");
    ClickCell("g1");

    const platform::TPoint from = CellPoint("f1");
    const platform::TPoint to = CellPoint("c4");
    MoveTo(*Form, from.X, from.Y);
    Press(*Form, from.X, from.Y);
    MoveTo(*Form, (from.X + to.X) / 2 + 7, (from.Y + to.Y) / 2 + 11);
    Shot(*Form, "drag");
    Release(*Form, (from.X + to.X) / 2 + 7, (from.Y + to.Y) / 2 + 11);
    MoveTo(*Form, 5, 300);

    Form->Settings().EnableAnimations = false;
    const platform::TRect menu = Form->ButtonRects()[0];
    Click(*Form, Form->ButtonBox->Left() + menu.Left + 5, Form->ButtonBox->Top() + menu.Top + 5);
    for (int i = 0; i < 2000 && Form->MenuAnim->Running(); ++i)
        Serve();
    const platform::TRect hint = Form->ButtonRects()[2];
    MoveTo(*Form, Form->ButtonBox->Left() + hint.Left + 8, Form->ButtonBox->Top() + hint.Top + 8);
    Shot(*Form, "button-bar-open");
    MoveTo(*Form, 5, 300);

    Form->ShowNotification("Saved game!");
    Shot(*Form, "notification");

    // The move list beside the board, one move taken back: the current move is marked and the
    // move that can be redone is greyed.
    for (const char* cell : {"b8", "c6", "d2", "d3", "g8", "f6", "c1", "g5", "f8", "e7"})
        ClickCell(cell);
    MoveTo(*Form, 5, 300);
    Key(*Form, 'M');
    Key(*Form, 'Z', platform::backend::kCtrl);
    Shot(*Form, "move-list");
    Key(*Form, 'M');
    OnDialog("dialog-game-options", [](platform::TCustomForm& F) { CloseWith(F, 1); });
    Form->ShowGameOptions();

    OnDialog("dialog-error", [](platform::TCustomForm& F) { CloseWith(F, 1); });
    Form->MakeError("Texture error",
                    "The textures could not be loaded. The defaults have been restored.");
    OnDialog("dialog-settings", [](platform::TCustomForm& F) { CloseWith(F, 1); });
    Form->ShowSettings();
    OnDialog("dialog-about", [](platform::TCustomForm& F) { CloseWith(F, 1); });
    Form->ShowAbout();
    OnDialog("dialog-promote", [](platform::TCustomForm& F) { CloseWith(F, 1); });
    Form->ShowPromotionDialog();
    OnDialog("dialog-win", [](platform::TCustomForm& F) { CloseWith(F, 1); });
    Form->ShowGameOverDialog("White won!");
    Form->Game().EndReason = "Draw by threefold repetition";
    OnDialog("dialog-win-reason", [](platform::TCustomForm& F) { CloseWith(F, 1); });
    Form->ShowGameOverDialog("It's a tie!");

    Key(*Form, platform::VK_F11);
    Form->RedrawAll();
    Shot(*Form, "full-screen");
    Form->Settings().AutosaveGame = false;
    return 0;
}

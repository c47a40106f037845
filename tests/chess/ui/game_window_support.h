#pragma once

// Drives the real game window on the headless backend: the window is made as the program makes
// it (Application().CreateForm), the default Assets are found through the working folder, and
// dialogs are answered by a posted call that finds the open modal form and clicks its controls.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "chess/rules/fen.h"
#include "chess/ui/game_form.h"
#include "platform/core/application_core.h"
#include "platform/core/timer.h"
#include "platform/sys/files.h"
#include "platform/sys/sound.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_driver.h"

namespace game_ui_test {

using namespace chess;
using platform::TCustomForm;

// The open modal form of class T, or null; a dialog opened from another dialog is found too.
template <class T> T* ModalFormOf()
{
    for (TCustomForm* f : platform::Application().Forms())
        if (auto* t = dynamic_cast<T*>(f); t && f->Modal() && f->WindowVisible())
            return t;
    return nullptr;
}

// Runs Answer on the next modal dialog of class T, as soon as it is open: a 1 ms timer looks for
// it, and timers tick in the dialog's own loop too. The timer is returned so that a caller that
// expects no such dialog can free it.
template <class T> platform::TTimer* AnswerDialogOf(std::function<void(T&)> Answer)
{
    auto* timer = new platform::TTimer(platform::Application().Root());
    timer->SetInterval(1);
    timer->OnTimer = [timer, Answer](platform::TObject*) {
        T* f = ModalFormOf<T>();
        if (!f)
            return;
        timer->SetEnabled(false);
        Answer(*f);
    };
    return timer;
}

inline void AnswerDialog(std::function<void(TCustomForm&)> Answer)
{
    AnswerDialogOf<TCustomForm>(std::move(Answer));
}

// Serves the loop until Done holds (real time, at most 10 s).
inline bool WaitUntil(const std::function<bool()>& Done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        test_support::Serve();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::vector<std::string> SoundsPlayed()
{
    std::vector<std::string> names;
    for (const auto& r : platform::NullAudioLog())
        if (r.Event == platform::TSoundEvent::Started) {
            const auto slash = r.Name.find_last_of("\\/");
            names.push_back(slash == std::string::npos ? r.Name : r.Name.substr(slash + 1));
        }
    return names;
}

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::current_path(test_support::BinaryDir());
        Start();
    }

    // Creates the window as the program does; a window of an earlier start goes first.
    void Start()
    {
        if (Form) {
            platform::Application().SetMainForm(nullptr);
            Form->Free();
            Form = nullptr;
        }
        platform::Application().CreateForm(Form);
        Form->Show();
        test_support::Serve();
    }

    // The middle of a cell ("e2") in form coordinates.
    platform::TPoint CellPoint(const std::string& Name) const
    {
        const int x = Name[0] - 'a';
        const int y = Name[1] - '1';
        const platform::TRect& b = Form->Game().CellVisuals[y][x].Bounds;
        return {Form->DrawBox->Left() + b.Left + b.Width() / 2,
                Form->DrawBox->Top() + b.Top + b.Height() / 2};
    }

    void ClickCell(const std::string& Name)
    {
        const platform::TPoint p = CellPoint(Name);
        test_support::Click(*Form, p.X, p.Y);
    }

    void Move(const std::string& From, const std::string& To)
    {
        ClickCell(From);
        ClickCell(To);
    }

    const TCell& At(const std::string& Name) const
    {
        return Form->Game().Board.Cells[Name[1] - '1'][Name[0] - 'a'];
    }

    void SetPosition(std::string_view Fen)
    {
        TFenPosition pos;
        std::string error;
        ASSERT_TRUE(ParseFen(Fen, pos, error)) << error;
        Form->Game().NewGame();
        Form->Game().Board = pos.Board;
        Form->Game().Turn = pos.Turn;
        Form->RedrawAll();
    }

    void Key(std::uint16_t K, std::uint16_t Shift = 0) { test_support::Key(*Form, K, Shift); }

    std::string DataFile(const std::string& Name) const
    {
        return platform::NativePath(Form->DataFolder() + Name);
    }

    TGameForm* Form = nullptr;
};

} // namespace game_ui_test

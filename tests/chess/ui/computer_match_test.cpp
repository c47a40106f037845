#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

#include "chess/storage/new_game_options.h"
#include "chess/storage/saved_record.h"
#include "chess/ui/computer_match.h"
#include "chess/ui/new_game_form.h"
#include "chess/ui/promote_form.h"
#include "chess/ui/win_form.h"
#include "tests/chess/ui/game_window_support.h"

using namespace game_ui_test;

namespace {

class ComputerMatchTest : public GameWindowTest {
protected:
    // Starts a game from the dialog as a player would: Setup clicks its buttons.
    void StartFromDialog(const std::function<void(TNewGameForm&)>& Setup)
    {
        AnswerDialogOf<TNewGameForm>([Setup](TNewGameForm& d) {
            Setup(d);
            test_support::Click(d, "StartButton");
        });
        Form->ShowNewGame();
        ASSERT_NE(Form->Match(), nullptr);
    }

    void Begin(const TNewGameOptions& Options)
    {
        StartFromDialog([&](TNewGameForm& d) { d.Load(Options, FindInstalledEngines()); });
    }

    const TGameRecord& Record() { return Form->History().Record(); }

    // Waits for the computer's move: the record reaches Ply and the engine is quiet. The bound
    // is wide for the engine built with a sanitizer on a loaded machine.
    bool WaitForPly(int Ply)
    {
        for (int i = 0; i < 3; ++i)
            if (WaitUntil([&] {
                    return Record().Ply() == Ply && Form->Match() && !Form->Match()->Thinking();
                }))
                return true;
        return false;
    }

    std::string IniText() const { return test_support::ReadFile(DataFile(SettingsFileName)); }
};

TNewGameOptions ComputerPlays(TPieceColor Side, int Level)
{
    TNewGameOptions o;
    (Side == TPieceColor::White ? o.White : o.Black) = {true, "builtin", Level};
    return o;
}

} // namespace

TEST_F(ComputerMatchTest, APlayerWhoNeverOpensTheDialogKeepsTwoPlayersAndTheFile)
{
    EXPECT_EQ(Form->Match(), nullptr);
    Move("e2", "e4");
    Move("e7", "e5"); // both sides are the player's
    EXPECT_EQ(Record().Ply(), 2);
    EXPECT_TRUE(Record().Tags().empty());
    bool canClose = false;
    Form->FormCloseQuery(nullptr, canClose);
    EXPECT_EQ(IniText().find(NewGameSection), std::string::npos) << IniText();
}

TEST_F(ComputerMatchTest, TheDialogsChoicesStartTheGameAndComeBackNextTime)
{
    StartFromDialog([](TNewGameForm& d) {
        EXPECT_EQ(d.WhitePlayer->Text(), "Human");
        EXPECT_FALSE(d.BlackEngine->Visible());
        test_support::Click(d, "BlackPlayer");
        EXPECT_EQ(d.BlackPlayer->Text(), "Computer");
        EXPECT_TRUE(d.BlackEngine->Visible());
        test_support::Click(d, "BlackLevel"); // 5 -> 6
        for (int i = 0; i < 2; ++i)
            test_support::Click(d, "ClockButton"); // no clock -> 1+0 -> 3+2
        EXPECT_EQ(d.ClockButton->Text(), "3 + 2");
        EXPECT_FALSE(d.MinutesButton->Visible());
    });
    TNewGameOptions expected;
    expected.Black = {true, "builtin", 6};
    expected.BaseMinutes = 3;
    expected.IncrementSeconds = 2;
    EXPECT_EQ(Form->Match()->Options(), expected);
    EXPECT_EQ(ReadNewGameOptions(Form->DataFolder()), expected);
    EXPECT_EQ(Record().Tag("White"), "Human");
    EXPECT_EQ(Record().Tag("Black"), "Chess engine, level 6");
    EXPECT_EQ(Record().Tag("TimeControl"), "180+2");

    // The next opening shows them; cancelling changes nothing.
    AnswerDialogOf<TNewGameForm>([](TNewGameForm& d) {
        EXPECT_EQ(d.BlackPlayer->Text(), "Computer");
        EXPECT_EQ(d.BlackLevel->Text(), "Level 6");
        EXPECT_EQ(d.ClockButton->Text(), "3 + 2");
        test_support::Click(d, "ClockButton"); // 5+0, dropped by Cancel
        test_support::Click(d, "CancelButton");
    });
    Form->ShowNewGame();
    EXPECT_EQ(ReadNewGameOptions(Form->DataFolder()), expected);

    // N is a two-player game again, without the clock and the names.
    Key('N');
    EXPECT_EQ(Form->Match(), nullptr);
    EXPECT_TRUE(Record().Tags().empty());
}

TEST_F(ComputerMatchTest, TheComputerAnswersAndUndoGoesBackToThePlayersTurn)
{
    Begin(ComputerPlays(TPieceColor::Black, 1));
    EXPECT_EQ(Record().Tag("TimeControl"), "-");
    Move("e2", "e4");
    ASSERT_TRUE(WaitForPly(2)) << Form->NotificationText();
    EXPECT_EQ(Form->Game().Turn, TPieceColor::White);
    const TPoint to = Record().Moves()[1].Move.To;
    EXPECT_EQ(Form->Game().Board.At(to).Color, TPieceColor::Black) << CellName(to);
    // The players and the clock go into the PGN of the export and of the saved game.
    Form->History().Save(Form->DataFolder());
    for (const std::string& pgn :
         {Form->History().Pgn(), test_support::ReadFile(DataFile(SavedRecordFileName))}) {
        EXPECT_NE(pgn.find("[White \"Human\"]"), std::string::npos) << pgn;
        EXPECT_NE(pgn.find("[Black \"Chess engine, level 1\"]"), std::string::npos) << pgn;
        EXPECT_NE(pgn.find("[TimeControl \"-\"]"), std::string::npos) << pgn;
        EXPECT_NE(pgn.find("1. e4 "), std::string::npos) << pgn;
    }

    Key('Z', platform::backend::kCtrl);
    test_support::Serve();
    ASSERT_TRUE(WaitUntil([&] { return Record().Ply() == 0; }));
    EXPECT_EQ(Form->Game().Turn, TPieceColor::White);
    EXPECT_FALSE(Form->Match()->Thinking());
    EXPECT_EQ(At("e2").Piece, TPiece::Pawn);
}

TEST_F(ComputerMatchTest, TheBoardTakesNoMovesWhileTheComputerIsToMove)
{
    Begin(ComputerPlays(TPieceColor::White, 1));
    // The engine thinks for White; a click on a white pawn selects nothing.
    ClickCell("d2");
    EXPECT_EQ(Form->Game().SelectedCell, NoCell);
    ASSERT_TRUE(WaitForPly(1)) << Form->NotificationText();
    EXPECT_EQ(Form->Game().Turn, TPieceColor::Black);
}

TEST_F(ComputerMatchTest, TheComputerPromotesWithoutTheDialog)
{
    bool asked = false;
    platform::TTimer* watcher = AnswerDialogOf<TPromoteForm>([&](TPromoteForm& d) {
        asked = true;
        d.SetModalResult(1);
    });
    Begin(ComputerPlays(TPieceColor::White, 10));
    ASSERT_TRUE(Form->History().Import("7k/1P6/8/8/8/8/8/K7 w - - 0 1"));
    ASSERT_TRUE(WaitForPly(1)) << Form->NotificationText();
    EXPECT_FALSE(asked);
    watcher->Free();
    const TRecordMove& move = Record().Moves()[0];
    EXPECT_EQ(CellName(move.Move.From), "b7");
    EXPECT_NE(move.Move.Promotion, TPiece::Empty);
    EXPECT_EQ(At("b8").Piece, move.Move.Promotion);
}

TEST_F(ComputerMatchTest, AFlagFallEndsTheGameAndADialogStopsTheClock)
{
    struct Case {
        const char* fen;
        const char* title;
        const char* result;
        const char* reason;
    };
    const Case cases[] = {
        {nullptr, "Black won!", "0-1", "White ran out of time"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "It's a tie!", "1/2-1/2",
         "White ran out of time; Black cannot mate"},
    };
    for (const Case& c : cases) {
        TNewGameOptions o; // two people with a clock of one minute
        o.BaseMinutes = 1;
        Begin(o);
        // The clock starts again on the fake time with the next game.
        platform::FakeClockScope time;
        Form->Game().NewGame();
        if (c.fen) {
            ASSERT_TRUE(Form->History().Import(c.fen));
        }
        test_support::Serve();
        Form->Match()->PauseForDialog();
        time->AdvanceMs(120000);
        test_support::Serve();
        EXPECT_TRUE(Form->Game().GameActive); // paused: nothing ran
        Form->Match()->ResumeAfterDialog();
        std::string title, result, reason;
        AnswerDialogOf<TWinForm>([&](TWinForm& d) {
            title = d.WinTitle->Caption();
            result = Record().Result();
            reason = Record().ResultReason();
            test_support::Click(d, "PlayAgainButton");
        });
        time->AdvanceMs(59000);
        test_support::Serve();
        EXPECT_TRUE(title.empty());
        time->AdvanceMs(1000 + ClockTickMs);
        // The dialog's answer waits on a timer: time goes on while the dialog is open.
        std::atomic<bool> answered{false};
        std::thread ticker([&] {
            while (!answered) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                time->AdvanceMs(1);
            }
        });
        const bool ended = WaitUntil([&] { return !title.empty(); });
        answered = true;
        ticker.join();
        ASSERT_TRUE(ended) << c.reason;
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(reason, c.reason);
        // Play again: the same players and a full clock.
        ASSERT_NE(Form->Match(), nullptr);
        EXPECT_GT(Form->Match()->Clock().RemainingMs(TPieceColor::White), 59000);
        Key('N');
    }
}

TEST_F(ComputerMatchTest, AnEngineThatFailsLeavesItsSideToAPerson)
{
    // Scripts that answer the handshake, then die or answer a move that is not legal.
    const std::pair<const char*, const char*> engines[] = {{"dies", "exit 1"},
                                                           {"cheats", "echo 'bestmove e2e5'"}};
    for (const auto& [name, onGo] : engines) {
        const auto path = test_support::TempDir() / name;
        test_support::WriteFile(path, std::string("#!/bin/sh\nwhile read line; do\n"
                                                  "  case \"$line\" in\n"
                                                  "    uci) echo uciok;;\n"
                                                  "    isready) echo readyok;;\n"
                                                  "    go*) ") +
                                          onGo + ";;\n  esac\ndone\n");
        ::chmod(path.c_str(), 0755);
        TNewGameOptions o;
        o.White = {true, name, 3};
        Form->StartMatch(o, {EngineInfo{name, name, path.string(), {}, false}});
        ASSERT_TRUE(WaitUntil([&] { return !Form->Match()->IsComputer(TPieceColor::White); }))
            << name;
        EXPECT_EQ(Form->NotificationText(), EngineLostText) << name;
        // The game goes on between people: White's move is the player's now.
        Move("e2", "e4");
        Move("e7", "e5");
        EXPECT_EQ(Record().Ply(), 2) << name;
    }
    // The window goes before the test ends: its notification fades on a worker thread.
    platform::Application().SetMainForm(nullptr);
    Form->Free();
    Form = nullptr;
}

// The game's history in the window on the headless backend: undo and redo by keys and buttons,
// the clipboard, the move list, the draw rules and the history kept across a restart.

#include <filesystem>
#include <fstream>

#include "chess/record/pgn.h"
#include "chess/storage/saved_game.h"
#include "chess/storage/saved_record.h"
#include "chess/ui/error_form.h"
#include "chess/ui/game_options_form.h"
#include "chess/ui/win_form.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/keys.h"
#include "tests/chess/record/record_test_util.h"
#include "tests/chess/ui/game_window_support.h"

namespace game_ui_test {
namespace {

using platform::backend::kCtrl;
using platform::backend::kShift;

class GameHistoryTest : public GameWindowTest {
protected:
    std::string Fen() const { return WriteFen(Form->Game().Board, Form->Game().Turn); }

    // Index 0 is the step back and 1 the step forward, as the tests below use them. The rectangles
    // are relative to ButtonBox, so its position is added to reach form coordinates, and the click
    // lands in the middle.
    void ClickHistoryButton(int Index)
    {
        const platform::TRect r = Form->HistoryButtonRects()[Index];
        test_support::Click(*Form, Form->ButtonBox->Left() + r.Left + r.Width() / 2,
                            Form->ButtonBox->Top() + r.Top + r.Height() / 2);
    }

    // Sets the headless backend's clipboard, then sends Ctrl+V so that the paste goes through the
    // form's key handling.
    void Paste(const std::string& Text)
    {
        platform::backend::Current().SetClipboardText(Text);
        Key('V', kCtrl);
    }
};

// Both history buttons start greyed; after three moves only the step back is enabled.
TEST_F(GameHistoryTest, KeysAndButtonsStepThroughTheGame)
{
    EXPECT_FALSE(Form->HistoryButtonEnabled(0));
    EXPECT_FALSE(Form->HistoryButtonEnabled(1));
    const std::string start = Fen();
    Move("e2", "e4");
    const std::string afterE4 = Fen();
    Move("e7", "e5");
    const std::string afterE5 = Fen();
    Move("g1", "f3");
    const std::string afterNf3 = Fen();
    EXPECT_TRUE(Form->HistoryButtonEnabled(0));
    EXPECT_FALSE(Form->HistoryButtonEnabled(1));

    ClickCell("b8"); // a selection goes with the step back
    const std::size_t sounds = SoundsPlayed().size();
    // Ctrl+Z steps back one half-move and plays ClickSound; Ctrl+Y and Ctrl+Shift+Z both step
    // forward.
    Key('Z', kCtrl);
    EXPECT_EQ(Fen(), afterE5);
    EXPECT_EQ(Form->Game().SelectedCell, NoCell);
    ASSERT_GT(SoundsPlayed().size(), sounds);
    EXPECT_EQ(SoundsPlayed().back(), ClickSound);
    ClickHistoryButton(0);
    EXPECT_EQ(Fen(), afterE4);
    EXPECT_TRUE(Form->HistoryButtonEnabled(1));
    Key('Y', kCtrl);
    EXPECT_EQ(Fen(), afterE5);
    Key('Z', kCtrl | kShift);
    EXPECT_EQ(Fen(), afterNf3);
    EXPECT_FALSE(Form->HistoryButtonEnabled(1));
    ClickHistoryButton(1); // greyed: nothing happens
    EXPECT_EQ(Fen(), afterNf3);
    // Five steps back from three half-moves: the extra two find nothing to undo and leave the
    // start position.
    for (int i = 0; i < 5; ++i)
        Key('Z', kCtrl);
    EXPECT_EQ(Fen(), start);

    // A different move drops what could be redone; the game goes on from the shown position.
    Move("d2", "d4");
    EXPECT_FALSE(Form->HistoryButtonEnabled(1));
    // The record holds only d4: the undone e4, e5 and Nf3 are gone.
    EXPECT_EQ(Form->History().Record().Length(), 1);
    EXPECT_EQ(Form->Game().Turn, TPieceColor::Black);
}

TEST_F(GameHistoryTest, AHundredHalfMovesBackToTheStartAndForwardToTheEnd)
{
    const TGameRecord game = chess_test::RandomGame(100, 3);
    // Played through the turn flow itself, as clicks would (promotions answer the dialog).
    for (const TRecordMove& move : game.Moves()) {
        // The promotion dialog is answered by modal result: 1 for a queen, 2 a rook, 3 a bishop
        // and 4 a knight, matching the piece the generated record wants.
        if (move.Move.Promotion != TPiece::Empty)
            AnswerDialog([piece = move.Move.Promotion](TCustomForm& d) {
                d.SetModalResult(piece == TPiece::Queen    ? 1
                                 : piece == TPiece::Rook   ? 2
                                 : piece == TPiece::Bishop ? 3
                                                           : 4);
            });
        // An EAbort thrown out of MakeMove is caught here, so the loop goes on to the next move.
        try {
            Form->Game().MakeMove(move.Move.From, move.Move.To);
        } catch (const platform::EAbort&) {
        }
    }
    const TBoard end = Form->Game().Board;
    // The played moves must match the generated game exactly before undo and redo are compared.
    ASSERT_EQ(Form->History().Record().UciMoves(), game.UciMoves());
    // Undoing until nothing is left must reach the game's start board; redoing to the end must
    // give its last board and FEN.
    while (Form->History().CanUndo())
        Form->History().Undo();
    EXPECT_EQ(Form->Game().Board, game.Start().Board);
    while (Form->History().CanRedo())
        Form->History().Redo();
    EXPECT_EQ(Form->Game().Board, end);
    EXPECT_EQ(Form->History().Record().CurrentFen(), game.CurrentFen());
}

TEST_F(GameHistoryTest, UndoAfterMateReopensTheGame)
{
    // The dialog is answered with modal result 8; the close query that follows is recorded and
    // refused below.
    AnswerDialog([](TCustomForm& d) { d.SetModalResult(8); });
    // The game-over dialog's Close would end the program: keep the window for the test.
    bool closed = false;
    Form->OnCloseQuery = [&](platform::TObject*, bool& CanClose) {
        closed = true;
        CanClose = false;
    };
    // f3 e5 g4 Qh4 is mate by Black, hence the result 0-1.
    for (auto [from, to] : {std::pair{"f2", "f3"}, {"e7", "e5"}, {"g2", "g4"}, {"d8", "h4"}})
        Move(from, to);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Form->Game().GameActive);
    EXPECT_EQ(Form->History().Record().Result(), "0-1");
    // One step back undoes the mating move, so the game is active again with Black to move, and
    // the next move is recorded with its SAN.
    Key('Z', kCtrl);
    EXPECT_TRUE(Form->Game().GameActive);
    EXPECT_EQ(Form->Game().Turn, TPieceColor::Black);
    Move("d8", "e7");
    EXPECT_EQ(Form->History().Record().Moves().back().San, "Qe7");
}

TEST_F(GameHistoryTest, CopiesPgnAndFenAndPastesEitherAsOneUndoableStep)
{
    Move("e2", "e4");
    Move("c7", "c5");
    // Ctrl+C copies the game as PGN with a Result tag of *. Ctrl+Shift+C copies the full FEN, here
    // with the en passant square c6 after c5 and move number 2.
    Key('C', kCtrl);
    const std::string pgn = platform::backend::Current().ClipboardText();
    EXPECT_NE(pgn.find("[Result \"*\"]\n\n1. e4 c5 *\n"), std::string::npos) << pgn;
    Key('C', kCtrl | kShift);
    EXPECT_EQ(platform::backend::Current().ClipboardText(),
              "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2");
    const std::string before = Fen();

    // A pasted PGN with a tag and a comment replaces the game: four half-moves, with White to
    // move.
    Paste("[Event \"x\"]\n1. d4 d5 2. c4 {the gambit} e6 *");
    EXPECT_EQ(Form->History().Record().Length(), 4);
    EXPECT_EQ(At("c4").Piece, TPiece::Pawn);
    EXPECT_EQ(Form->Game().Turn, TPieceColor::White);
    Key('Z', kCtrl); // the whole import goes back
    EXPECT_EQ(Fen(), before);
    // The record is back to the two half-moves played before the paste.
    EXPECT_EQ(Form->History().Record().Length(), 2);
    Key('Y', kCtrl);
    EXPECT_EQ(At("c4").Piece, TPiece::Pawn);

    // Leading spaces and a trailing newline are accepted. A FEN starts a record with no moves and
    // the side to move the FEN gives.
    Paste("  8/8/8/4k3/8/8/4P3/4K3 b - - 0 1\n");
    EXPECT_EQ(Form->Game().Turn, TPieceColor::Black);
    EXPECT_EQ(Form->History().Record().Length(), 0);
    EXPECT_TRUE(Form->Game().GameActive);
}

TEST_F(GameHistoryTest, ExportsAndImportsPgnFilesThroughTheChooser)
{
    Move("d2", "d4");
    Move("g8", "f6");
    const std::string path = (std::filesystem::temp_directory_path() / "my game").string();
    // The chooser hook returns a path without an extension, and the export writes the path plus
    // .pgn.
    platform::SetFileDialogHook(
        [&](const std::string&, const std::string&) -> std::optional<std::string> { return path; });
    Form->ExportGame();
    EXPECT_NE(test_support::ReadFile(path + ".pgn").find("1. d4 Nf6 *"), std::string::npos)
        << "the extension is added";
    const std::string fen = Fen();
    // N starts a new game, so the import has to bring back the exported position and its two
    // half-moves.
    Key('N');
    platform::SetFileDialogHook(
        [&](const std::string&, const std::string&) -> std::optional<std::string> {
            return path + ".pgn";
        });
    Form->ImportGame();
    // An empty hook lets the file chooser behave as usual for later tests.
    platform::SetFileDialogHook({});
    EXPECT_EQ(Fen(), fen);
    EXPECT_EQ(Form->History().Record().Length(), 2);
}

TEST_F(GameHistoryTest, ABadPasteChangesNothingAndSaysWhere)
{
    Move("e2", "e4");
    const std::string before = Fen();
    std::string title, text;
    AnswerDialogOf<TErrorForm>([&](TErrorForm& d) {
        title = d.Title->Caption();
        text = d.Message->Caption();
        d.SetModalResult(1);
    });
    Paste("1. e4 e5\n2. Ke3");
    EXPECT_EQ(title, ImportErrorTitle);
    // Column 4 is where Ke3 starts on the second line: the 2, the dot and a space take columns 1
    // to 3.
    EXPECT_EQ(text, "line 2, column 4: expected a legal move for White: illegal move 'Ke3'");
    // A failed paste leaves the position, the one-move record and the redo state as they were.
    EXPECT_EQ(Fen(), before);
    EXPECT_EQ(Form->History().Record().Length(), 1);
    EXPECT_FALSE(Form->History().CanRedo());
}

TEST_F(GameHistoryTest, MoveListShowsTheGameAndAClickGoesThere)
{
    const int boardWidth = Form->BoardRect().Width();
    const platform::TRect boardAlone = Form->BoardRect();
    // The move list is off by default and takes no width.
    EXPECT_FALSE(Form->History().Options().ShowMoveList);
    EXPECT_EQ(Form->MoveListRect().Width(), 0);
    for (auto [from, to] : {std::pair{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}})
        Move(from, to);
    // M shows the list to the right of the board, which may shrink for it, and writes the setting
    // to settings.ini at once.
    Key('M');
    ASSERT_GT(Form->MoveListRect().Width(), 0);
    EXPECT_GE(Form->MoveListRect().Left, Form->BoardRect().Right);
    EXPECT_LE(Form->BoardRect().Width(), boardWidth);
    const std::string ini = test_support::ReadFile(DataFile("settings.ini"));
    EXPECT_NE(ini.find("Show Move List=1"), std::string::npos) << ini;

    // Row 1 holds "1. e4 e5": a click on e4 shows the game after it.
    const platform::TRect list = Form->MoveListRect();
    // A point a fifth of the list's width plus 10 pixels in, and 10 pixels below its top, falls on
    // White's move in row 1. MoveListPlyAt counts half-moves from 0, so e4 is 0.
    const platform::TPoint onE4{list.Left + list.Width() / 5 + 10, list.Top + 10};
    EXPECT_EQ(Form->MoveListPlyAt(onE4), 0);
    // The list point is relative to DrawBox, so DrawBox's offset is added for the form click.
    test_support::Click(*Form, Form->DrawBox->Left() + onE4.X, Form->DrawBox->Top() + onE4.Y);
    // After the click one half-move is shown: Black is to move and e5 is still empty.
    EXPECT_EQ(Form->History().Record().Ply(), 1);
    EXPECT_EQ(Form->Game().Turn, TPieceColor::Black);
    EXPECT_EQ(At("e5").Piece, TPiece::Empty);

    Key('M');
    EXPECT_EQ(Form->BoardRect(), boardAlone) << "hidden, the board takes its old place";
    // Hiding the list wrote the setting back, so a fresh window starts without it.
    Start();
    EXPECT_FALSE(Form->History().Options().ShowMoveList);
}

TEST_F(GameHistoryTest, ARestartKeepsTheHistoryAndAnOldSaveLoadsAsBefore)
{
    for (auto [from, to] : {std::pair{"e2", "e4"}, {"e7", "e5"}, {"g1", "f3"}})
        Move(from, to);
    // The position after e5 is taken by one step back and one forward, which leaves the game at
    // Nf3.
    const std::string afterE5 = [&] {
        Key('Z', kCtrl);
        const std::string fen = Fen();
        Key('Y', kCtrl);
        return fen;
    }();
    // Closing and then serving the loop lets the closing steps write the record file.
    Form->Close();
    test_support::Serve();
    EXPECT_TRUE(std::filesystem::exists(DataFile(SavedRecordFileName)));
    Start();
    // The restarted window has the three half-moves back and can undo them.
    EXPECT_EQ(Form->History().Record().Length(), 3);
    Key('Z', kCtrl);
    EXPECT_EQ(Fen(), afterE5);

    // A history that leads elsewhere is left out; the saved game loads as it is.
    Key('S');
    // S saved the position shown after the undo, which is the one after e5. The file is kept to
    // check that later starts leave it unchanged.
    const std::string dat = test_support::ReadFile(DataFile(SavedGameFileName));
    {
        // The record is replaced by a game that does not lead to the saved position, so the start
        // drops it and uses the saved game alone.
        std::ofstream out(DataFile(SavedRecordFileName), std::ios::binary);
        out << "1. d4 *\n";
    }
    Start();
    EXPECT_EQ(Form->History().Record().Length(), 0);
    EXPECT_EQ(Fen(), afterE5);
    // Without a record file the saved game still loads, with nothing to undo.
    std::filesystem::remove(DataFile(SavedRecordFileName));
    Start();
    EXPECT_EQ(Fen(), afterE5);
    EXPECT_FALSE(Form->History().CanUndo());
    EXPECT_EQ(test_support::ReadFile(DataFile(SavedGameFileName)), dat);
}

TEST_F(GameHistoryTest, DrawRulesAreOffByDefaultAndEndTheGameWhenOn)
{
    // Off: king against king plays on, as the game always did.
    SetPosition("4k3/8/8/8/8/8/3r4/4K3 w - - 0 1");
    // Kxd2 leaves the two kings alone; with the rules off, Black just gets the move.
    Move("e1", "d2");
    EXPECT_TRUE(Form->Game().GameActive);
    EXPECT_EQ(Form->Game().Turn, TPieceColor::Black);
    // No [Game] section may have been written while the draw rules kept their default.
    EXPECT_FALSE(std::filesystem::exists(DataFile("settings.ini")) &&
                 test_support::ReadFile(DataFile("settings.ini")).find("[Game]") !=
                     std::string::npos);

    // The option is set in memory, and the position is set up again before the same capture.
    Form->History().Options().DrawRules = true;
    SetPosition("4k3/8/8/8/8/8/3r4/4K3 w - - 0 1");
    std::string title, reason;
    AnswerDialogOf<TWinForm>([&](TWinForm& d) {
        title = d.WinTitle->Caption();
        // The reason is read from whichever label of the win form is not its title.
        for (int i = 0; i < d.ComponentCount(); ++i)
            if (auto* label = dynamic_cast<platform::TLabel*>(d.Components(i));
                label && label != d.WinTitle)
                reason = label->Caption();
        // Play Again starts a new game from the initial position, which the repetition below
        // starts from.
        test_support::Click(d, "PlayAgainButton");
    });
    Move("e1", "d2");
    EXPECT_EQ(title, "It's a tie!");
    EXPECT_EQ(reason, "Draw by insufficient material");

    // Threefold repetition is offered, and D claims it.
    for (int i = 0; i < 2; ++i)
        for (auto [from, to] : {std::pair{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}})
            Move(from, to);
    // The knights go out and back twice, so the initial position stands for the third time after
    // eight half-moves.
    EXPECT_EQ(Form->NotificationText(), "Threefold repetition: press D to claim a draw.");
    AnswerDialogOf<TWinForm>([&](TWinForm& d) {
        title = d.WinTitle->Caption();
        test_support::Click(d, "PlayAgainButton");
    });
    // The title is cleared so that only the win form opened by D can set it again.
    title.clear();
    Key('D');
    EXPECT_EQ(title, "It's a tie!");
}

TEST_F(GameHistoryTest, ResignAndAgreedDrawGoThroughTheOptionsDialogWithAConfirmation)
{
    Move("e2", "e4");
    // The message box hook answers yes to the confirmation, so the resignation goes through.
    platform::SetMessageBoxHook(
        [](const std::string&, const std::string&) { return platform::IDYES; });
    AnswerDialogOf<TGameOptionsForm>(
        [](TGameOptionsForm& d) { test_support::Click(d, "ResignButton"); });
    std::string title;
    AnswerDialogOf<TWinForm>([&](TWinForm& d) {
        title = d.WinTitle->Caption();
        test_support::Click(d, "PlayAgainButton");
    });
    Form->ShowGameOptions();
    platform::SetMessageBoxHook({});
    EXPECT_EQ(title, "White won!") << "Black was to move and resigned";

    // Clicking the check box and then Close turns the draw rules on and writes Draw Rules=1 to
    // settings.ini.
    AnswerDialogOf<TGameOptionsForm>([](TGameOptionsForm& d) {
        test_support::Click(d, "Option_DrawRules");
        test_support::Click(d, "CloseButton");
    });
    Form->ShowGameOptions();
    EXPECT_TRUE(Form->History().Options().DrawRules);
    EXPECT_NE(test_support::ReadFile(DataFile("settings.ini")).find("Draw Rules=1"),
              std::string::npos);
}

} // namespace
} // namespace game_ui_test

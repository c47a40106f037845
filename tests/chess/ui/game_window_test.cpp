// The game window played through its real code on the headless backend: pointer and key input
// go through the form's input routing to the board view, the button bar and the dialogs.

#include <fstream>

#include "chess/storage/saved_game.h"
#include "chess/ui/error_form.h"
#include "chess/ui/settings_form.h"
#include "chess/ui/win_form.h"
#include "platform/sys/ini_file.h"
#include "platform/sys/process_cmdline.h"
#include "platform/ui/keys.h"
#include "tests/chess/ui/game_window_support.h"
#include "tests/support/picture_files.h"

namespace game_ui_test {
namespace {

using test_support::MoveTo;
using test_support::Press;
using test_support::Release;

// Counts CRLF pairs only, so a lone LF is not counted. Stopping one short of the end keeps Text[i
// + 1] in range, and an empty text gives 0.
int CountLines(const std::string& Text)
{
    int n = 0;
    for (std::size_t i = 0; i + 1 < Text.size(); ++i)
        if (Text[i] == '\r' && Text[i + 1] == '\n')
            ++n;
    return n;
}

// Every number below assumes the designed 1019 x 738 client area, which is checked first.
TEST_F(GameWindowTest, LayoutFollowsTheFormulaAtTheDesignedSizeAndWhenNarrow)
{
    ASSERT_EQ(Form->ClientWidth(), 1019);
    ASSERT_EQ(Form->ClientHeight(), 738);
    // DrawBox: 1019 x (738 - 50 - 738/14); the board as high as the free height, 10 px right
    // of centre.
    EXPECT_EQ(Form->DrawBox->Top(), 50);
    // 738 / 14 is 52 in integer division, so DrawBox is 636 pixels high.
    EXPECT_EQ(Form->DrawBox->Height(), 738 - 50 - 52);
    // A 586-pixel square: (1019 - 586) / 2 rounds down to 216, and the 10-pixel shift gives 226.
    EXPECT_EQ(Form->BoardRect(), platform::Rect(226, 0, 812, 586));
    EXPECT_EQ(Form->CellWidth(), 62); // round(100 * 586 / 940)
    // Cell a1 is row 0, the bottom rank. It sits 16 + 6 pixels in from the board's left and top,
    // then seven steps of 62 + 6 further down, 498 in all.
    EXPECT_EQ(Form->Game().CellVisuals[0][0].Bounds,
              platform::Bounds(226 + 16 + 6, 16 + 6 + 7 * (62 + 6), 62, 62));
    // The button bar: 42-pixel squares, the menu button apart from the rest.
    EXPECT_EQ(Form->ButtonRects()[0], platform::Rect(25, 5, 67, 47));
    // The second button starts 30 pixels after the first one's right edge at 67; the third starts
    // 10 pixels after the second's right edge at 97 + 42.
    EXPECT_EQ(Form->ButtonRects()[1].Left, 67 + 30);
    EXPECT_EQ(Form->ButtonRects()[2].Left, 97 + 42 + 10);

    // At 400 pixels wide, the width limits the board: it stays square with 40 pixels of the width
    // left over.
    Form->SetBounds(Form->Left(), Form->Top(), 400, 738);
    test_support::Serve();
    const int w = Form->DrawBox->Width();
    EXPECT_EQ(Form->BoardRect().Width(), w - 40);
    EXPECT_EQ(Form->BoardRect().Height(), w - 40);
}

TEST_F(GameWindowTest, ClickMovesAPieceAndPlaysTheClickAfterTheTurnPassed)
{
    // SelectedCell is {file, rank} counted from 0, so e2 is {4, 1}, while CellVisuals is indexed
    // [rank][file], so [3][4] is e4.
    ClickCell("e2");
    EXPECT_EQ(Form->Game().SelectedCell, (platform::TPoint{4, 1}));
    EXPECT_EQ(Form->Game().CellVisuals[3][4].Higlighted, THiglightType::Move);
    ClickCell("e4");
    EXPECT_EQ(At("e4").Piece, TPiece::Pawn);
    EXPECT_EQ(At("e2").Piece, TPiece::Empty);
    EXPECT_EQ(Form->Game().Turn, TPieceColor::Black);
    // Selecting plays nothing: the only sound of the whole move is one click.wav.
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{"click.wav"});

    // An opponent's piece: a notification and no selection; the selected piece deselects.
    ClickCell("e4");
    EXPECT_EQ(Form->NotificationText(), NotYourPieceText);
    EXPECT_EQ(Form->Game().SelectedCell, NoCell);
    // Selecting e7 and clicking it again drops the selection.
    ClickCell("e7");
    ClickCell("e7");
    EXPECT_EQ(Form->Game().SelectedCell, NoCell);
}

TEST_F(GameWindowTest, DragShowsThePieceUnderThePointerAtReducedOpacityOverTheBareCell)
{
    const platform::TPoint from = CellPoint("e2");
    const platform::TPoint to = CellPoint("e4");
    // DragState 1 is a press that is not yet a drag, 2 a drag under way and 0 neither; the 5-pixel
    // move keeps it at 1.
    MoveTo(*Form, from.X, from.Y);
    Press(*Form, from.X, from.Y);
    MoveTo(*Form, from.X, from.Y - 5);
    EXPECT_EQ(Form->Game().DragState, 1); // not yet beyond 10 pixels
    MoveTo(*Form, to.X, to.Y);
    ASSERT_EQ(Form->Game().DragState, 2);
    // Repaint renders the drag so that BoardBitmap holds it before the state is changed.
    Form->Repaint();

    // The source cell shows the bare board: render the same state without the pawn.
    platform::TBitmap dragging = Form->BoardBitmap();
    TGame& g = Form->Game();
    // The pawn's cell is kept so that the drag state can be put back exactly after the comparison.
    const TCell pawn = g.Board.Cells[1][4];
    g.Board.Cells[1][4].Piece = TPiece::Empty;
    g.DragState = 0;
    g.SelectedCell = NoCell;
    Form->DrawBoardBitmap();
    const platform::TRect cell = g.CellVisuals[1][4].Bounds;
    const platform::TRect& br = Form->BoardRect();
    // Every seventh pixel of the source cell is compared; form coordinates minus BoardRect's
    // origin give bitmap coordinates.
    for (int y = cell.Top; y < cell.Bottom; y += 7)
        for (int x = cell.Left; x < cell.Right; x += 7)
            ASSERT_EQ(dragging.Canvas().Pixel(x - br.Left, y - br.Top),
                      Form->BoardBitmap().Canvas().Pixel(x - br.Left, y - br.Top))
                << x << "," << y;
    // The drag state is restored and redrawn before the release below.
    g.Board.Cells[1][4] = pawn;
    g.DragState = 2;
    g.SelectedCell = {4, 1};
    Form->DrawBoardBitmap();

    // Under the pointer: the piece at 200/255 over the board, neither of the two alone.
    const std::uint32_t shown = test_support::PixelAt(*Form, to.X, to.Y + 10);
    const std::uint32_t board = platform::ColorToRGB(
        Form->BoardBitmap().Canvas().Pixel(to.X - br.Left, to.Y + 10 - 50 - br.Top));
    // Swaps the lowest and the third byte of ColorToRGB's value so that it is in the byte order
    // the PixelAt value is compared in.
    const std::uint32_t boardRgb =
        ((board & 0xFF) << 16) | (board & 0xFF00) | ((board >> 16) & 0xFF);
    EXPECT_NE(shown, boardRgb);

    // Releasing over e4 completes the move and ends the drag.
    Release(*Form, to.X, to.Y);
    EXPECT_EQ(At("e4").Piece, TPiece::Pawn);
    EXPECT_EQ(Form->Game().DragState, 0);
}

TEST_F(GameWindowTest, ScholarsMateEndsInWhiteWonAndPlayAgainGivesTheInitialPosition)
{
    std::string title;
    bool background = false;
    // The game-over dialog is read, its Background image is checked for a non-empty picture, and
    // Play Again is clicked.
    AnswerDialog([&](TCustomForm& d) {
        auto* win = dynamic_cast<TWinForm*>(&d);
        ASSERT_NE(win, nullptr);
        title = win->WinTitle->Caption();
        auto* bg = dynamic_cast<tav::CImage*>(d.FindComponent("Background"));
        background = bg && bg->Picture()->Graphic() && !bg->Picture()->Graphic()->Empty();
        test_support::Click(d, "PlayAgainButton");
    });
    // Scholar's mate: Qxf7 is mate on White's fourth move.
    for (auto [from, to] : {std::pair{"e2", "e4"},
                            {"e7", "e5"},
                            {"f1", "c4"},
                            {"b8", "c6"},
                            {"d1", "h5"},
                            {"g8", "f6"},
                            {"h5", "f7"}})
        Move(from, to);
    EXPECT_EQ(title, "White won!");
    EXPECT_TRUE(background);
    EXPECT_TRUE(Form->Game().GameActive);
    // The first 43 characters are the FEN board field: eight ranks and seven slashes.
    EXPECT_EQ(WriteFen(Form->Game().Board, Form->Game().Turn).substr(0, 43),
              StartFen.substr(0, 43));
    // The last move ended the game: "win.wav", and no click after it.
    const auto sounds = SoundsPlayed();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), "win.wav");
}

TEST_F(GameWindowTest, StalemateEndsInATieAndCloseEndsTheProgramWithAutosave)
{
    // With White's king on f7 and Black's on h8, Qg6 leaves Black no legal move while not in
    // check.
    SetPosition("7k/5K2/8/6Q1/8/8/8/8 w - - 0 1");
    std::string title;
    AnswerDialog([&](TCustomForm& d) {
        title = dynamic_cast<TWinForm&>(d).WinTitle->Caption();
        // CloseButton ends the program, so the window is hidden afterwards.
        test_support::Click(d, "CloseButton");
    });
    Move("g5", "g6");
    EXPECT_EQ(title, "It's a tie!");
    EXPECT_FALSE(Form->WindowVisible());
    // The closing steps stored the final position.
    const std::string saved = test_support::ReadFile(DataFile(SavedGameFileName));
    // The saved game has 68 CRLF lines, and its first line is 1 here.
    EXPECT_EQ(CountLines(saved), 68);
    EXPECT_EQ(saved.substr(0, 3), "1\r\n"); // Black to move
    EXPECT_TRUE(std::filesystem::exists(DataFile("settings.ini")));
    EXPECT_TRUE(std::filesystem::exists(DataFile("form-positions.ini")));
}

TEST_F(GameWindowTest, PromotionGoesThroughTheDialogWithoutTheBackgroundCopy)
{
    SetPosition("7k/1P6/8/8/8/8/8/K7 w - - 0 1");
    bool background = true;
    // The promotion dialog is expected to have no background picture; choosing the knight makes b8
    // a white knight.
    AnswerDialog([&](TCustomForm& d) {
        auto* bg = dynamic_cast<tav::CImage*>(d.FindComponent("Background"));
        background = bg && bg->Picture()->Graphic() && !bg->Picture()->Graphic()->Empty();
        test_support::Click(d, "KnightButton");
    });
    Move("b7", "b8");
    EXPECT_FALSE(background);
    EXPECT_EQ(At("b8").Piece, TPiece::Knight);
    EXPECT_EQ(At("b8").Color, TPieceColor::White);
    // No closing sound for this dialog.
    for (const std::string& s : SoundsPlayed())
        EXPECT_NE(s, CloseMenuSound);
}

TEST_F(GameWindowTest, CheckNotificationIsCutShortByTheClickOfTheMove)
{
    SetPosition("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    // Ra8 gives check along the eighth rank, so the notification sound starts, and then the move's
    // click cuts it off.
    Move("a1", "a8");
    EXPECT_EQ(Form->NotificationText(), CheckText);
    const auto log = platform::NullAudioLog();
    ASSERT_GE(log.size(), 3u);
    const auto n = log.size();
    // The last three log entries are: the notification started, then cut off, then click.wav
    // started.
    EXPECT_EQ(log[n - 3].Event, platform::TSoundEvent::Started);
    EXPECT_NE(log[n - 3].Name.find("notif.wav"), std::string::npos);
    EXPECT_EQ(log[n - 2].Event, platform::TSoundEvent::CutOff);
    EXPECT_EQ(log[n - 1].Event, platform::TSoundEvent::Started);
    EXPECT_NE(log[n - 1].Name.find("click.wav"), std::string::npos);
}

TEST_F(GameWindowTest, KeysSaveLoadRestartHintAndFullScreen)
{
    Move("e2", "e4");
    // S saves and shows a notification. The file is then removed so that the Ctrl+S save can be
    // compared with the first one.
    Key('S');
    EXPECT_EQ(Form->NotificationText(), SavedGameText);
    const std::string saved = test_support::ReadFile(DataFile(SavedGameFileName));
    EXPECT_EQ(CountLines(saved), 68);
    std::filesystem::remove(DataFile(SavedGameFileName));
    Key('S', platform::backend::kCtrl); // Ctrl+S saves like S
    EXPECT_EQ(test_support::ReadFile(DataFile(SavedGameFileName)), saved);

    // N clears the board to a new game, L loads the saved game back, and R starts over again.
    Key('N');
    EXPECT_EQ(At("e4").Piece, TPiece::Empty);
    Key('L');
    EXPECT_EQ(Form->NotificationText(), LoadedGameText);
    EXPECT_EQ(At("e4").Piece, TPiece::Pawn);
    Key('R');
    EXPECT_EQ(At("e4").Piece, TPiece::Empty);

    // H marks suggested cells as Suggest; the test expects ten such cells in the position after R.
    Key('H');
    int hinted = 0;
    for (const auto& row : Form->Game().CellVisuals)
        for (const auto& v : row)
            hinted += v.Higlighted == THiglightType::Suggest;
    EXPECT_EQ(hinted, 10);

    // F11 goes full screen at screen width, hides the menu bar and turns alpha blending off. A
    // second F11 gives back the old bounds and the menu bar.
    const platform::TRect before = Form->BoundsRect();
    Key(platform::VK_F11);
    EXPECT_TRUE(Form->Settings().Fullscreen);
    EXPECT_EQ(Form->Width(), platform::Screen().Width());
    EXPECT_FALSE(Form->MenuBar->Visible());
    EXPECT_FALSE(Form->AlphaBlend());
    Key(platform::VK_F11);
    EXPECT_FALSE(Form->Settings().Fullscreen);
    EXPECT_EQ(Form->BoundsRect(), before);
    EXPECT_TRUE(Form->MenuBar->Visible());
}

TEST_F(GameWindowTest, HiddenSaveButtonAnswersAtItsRestingPlace)
{
    ASSERT_EQ(Form->MenuAnim->CurrentValue(), 0); // the menu is closed
    // ButtonRects()[3] is the save button, which is hidden while the menu is closed; a click at
    // its rectangle still saves.
    const platform::TRect r = Form->ButtonRects()[3];
    const int x = Form->ButtonBox->Left() + r.Left + r.Width() / 2;
    const int y = Form->ButtonBox->Top() + r.Top + r.Height() / 2;
    test_support::Click(*Form, x, y);
    EXPECT_TRUE(std::filesystem::exists(DataFile(SavedGameFileName)));
    EXPECT_EQ(Form->NotificationText(), SavedGameText);
    const auto sounds = SoundsPlayed();
    ASSERT_GE(sounds.size(), 2u);
    // The first sound is InteractSound, and at least one more follows it.
    EXPECT_EQ(sounds[0], InteractSound);
}

TEST_F(GameWindowTest, MenuSlidesInOneStepWithAnimationsOff)
{
    // With animations off, the menu animation goes straight to its end value.
    Form->Settings().EnableAnimations = false;
    const platform::TRect r = Form->ButtonRects()[0];
    const int x = Form->ButtonBox->Left() + r.Left + r.Width() / 2;
    const int y = Form->ButtonBox->Top() + r.Top + r.Height() / 2;
    // The status turns Stopped before OnFinish runs, and OnFinish flips the direction: wait
    // for the flip, which is the end of the whole run.
    test_support::Click(*Form, x, y);
    // WaitUntil serves the loop in real time for up to 10 s. Open means Running is false and
    // Inverse is set, with CurrentValue at 100.
    ASSERT_TRUE(WaitUntil([&] { return !Form->MenuAnim->Running() && Form->MenuAnim->Inverse(); }));
    EXPECT_EQ(Form->MenuAnim->CurrentValue(), 100);
    test_support::Click(*Form, x, y);
    // The second click runs it back to 0 and turns Inverse off.
    ASSERT_TRUE(
        WaitUntil([&] { return !Form->MenuAnim->Running() && !Form->MenuAnim->Inverse(); }));
    EXPECT_EQ(Form->MenuAnim->CurrentValue(), 0);
}

TEST_F(GameWindowTest, LongNotificationGrowsTallerNotWider)
{
    // The short text sets the box size that the long one is measured against.
    Form->ShowNotification("Saved game!");
    const int width = Form->NotificationBitmap().Width();
    const int height = Form->NotificationBitmap().Height();
    Form->ShowNotification("A much longer message that cannot fit on one line of the box, so it "
                           "wraps onto several lines inside it.");
    EXPECT_EQ(Form->NotificationBitmap().Width(), width);
    EXPECT_GT(Form->NotificationBitmap().Height(), height);
}

TEST_F(GameWindowTest, ErrorDialogCaptionIsItsTitle)
{
    std::string caption, title, text;
    AnswerDialog([&](TCustomForm& d) {
        auto& e = dynamic_cast<TErrorForm&>(d);
        caption = e.Caption();
        title = e.Title->Caption();
        text = e.Message->Caption();
        test_support::Click(d, "OkButton");
    });
    // The first argument becomes both the window caption and the title label, and the second
    // becomes the message.
    Form->MakeError("HOLD UP!", "Something is not right.");
    EXPECT_EQ(caption, "HOLD UP!");
    EXPECT_EQ(title, "HOLD UP!");
    EXPECT_EQ(text, "Something is not right.");
    // Closing the dialog plays CloseMenuSound.
    EXPECT_EQ(SoundsPlayed().back(), CloseMenuSound);
}

// A textures folder of pictures far too large to decode (valid 16384 x 4096 files of a few
// dozen kilobytes each) makes the start fall back to the default folder with the usual error,
// without decoding any of them.
TEST_F(GameWindowTest, HostileTexturesFolderGivesTheTextureErrorAndTheDefaults)
{
    const std::filesystem::path hostile = test_support::TempDir() / "hostile";
    std::filesystem::create_directories(hostile);
    // One noisy grey 16384 x 4096 PNG is written as background.png and under each texture file
    // name.
    const std::vector<std::uint8_t> png = test_support::NoisyGreyPng(16384, 4096);
    std::vector<std::string> names{"background.png"};
    // Slots whose file name is empty are skipped; the others lose their first character before
    // being used as file names.
    for (int slot = 0; slot < TextureSlotCount; ++slot)
        if (!TextureFileName(slot).empty())
            names.push_back(TextureFileName(slot).substr(1));
    for (const std::string& name : names)
        test_support::WriteFile(hostile / name, std::string(png.begin(), png.end()));
    // The settings point the textures folder at the hostile one before Start, so the new window
    // reads it.
    platform::TIniFile(DataFile(SettingsFileName))
        .WriteString("Options", "Textures Folder", hostile.string());

    std::vector<std::string> errors;
    AnswerDialog([&](TCustomForm& d) {
        auto& e = dynamic_cast<TErrorForm&>(d);
        errors.push_back(e.Title->Caption() + " | " + e.Message->Caption());
        test_support::Click(d, "OkButton");
    });
    Start();
    // Exactly one error is shown, the folder goes back to the default, and the first texture is
    // not the huge picture.
    EXPECT_EQ(errors, std::vector<std::string>{"Texture error | The textures could not be loaded. "
                                               "The defaults have been restored."});
    EXPECT_EQ(Form->Settings().TexturesFolder, DefaultTexturesFolder);
    EXPECT_LT(Form->Textures()[0]->Width(), 16384);
}

TEST_F(GameWindowTest, SettingsDialogShowsTheOptionsAndSilencesTheNextEffectAtOnce)
{
    // Hints are turned off first, so the dialog's check boxes can be seen to reflect the settings
    // rather than fixed defaults.
    Form->Settings().EnableHints = false;
    bool sound = false, anim = false, hint = true, soundAfterClick = true;
    AnswerDialog([&](TCustomForm& d) {
        auto& s = dynamic_cast<TSettingsForm&>(d);
        sound = s.Option_Sound->Checked();
        anim = s.Option_Anim->Checked();
        hint = s.Option_hint->Checked();
        // Clicking the sound box changes Settings().EnableSound at once, before the dialog closes.
        test_support::Click(d, "Option_Sound");
        soundAfterClick = Form->Settings().EnableSound;
        test_support::Click(d, "CButton1");
    });
    // The audio log is cleared so that any sound from the dialog, even its closing one, would
    // show.
    platform::NullAudioClear();
    Form->ShowSettings();
    EXPECT_TRUE(sound);
    EXPECT_TRUE(anim);
    EXPECT_FALSE(hint);
    EXPECT_FALSE(soundAfterClick);
    EXPECT_TRUE(SoundsPlayed().empty()); // not even the dialog's closing sound
}

TEST_F(GameWindowTest, ClosingWithAutosaveOffKeepsNoGameAndFullScreenIsRemembered)
{
    // With autosave off, closing writes no saved game but still writes the full-screen state.
    Form->Settings().AutosaveGame = false;
    Key(platform::VK_F11);
    Form->Close();
    test_support::Serve();
    EXPECT_FALSE(std::filesystem::exists(DataFile(SavedGameFileName)));
    const std::string ini = test_support::ReadFile(DataFile("settings.ini"));
    EXPECT_NE(ini.find("Fullscreen=1"), std::string::npos) << ini;

    Start(); // the next start opens full screen
    EXPECT_TRUE(Form->Settings().Fullscreen);
    EXPECT_FALSE(Form->MenuBar->Visible());
}

TEST_F(GameWindowTest, TheWindowOpensWhereAndAsLargeAsItWasClosed)
{
    // The first bounds are kept to show that the restored ones differ from them.
    const platform::TRect first = Form->BoundsRect();
    // Closing and serving the loop lets the window store its bounds, and the next start takes
    // them.
    Form->SetBounds(40, 60, 900, 700);
    Form->Close();
    test_support::Serve();

    Start();
    EXPECT_EQ(Form->BoundsRect(), platform::Bounds(40, 60, 900, 700));
    EXPECT_NE(Form->BoundsRect(), first);
}

TEST_F(GameWindowTest, CreditsNameTheRealSourcesAndCloseWithTheSound)
{
    std::string credits;
    AnswerDialog([&](TCustomForm& d) {
        // The captions of all the About dialog's labels are joined, one per line, so that each
        // credit can be searched for.
        for (int i = 0; i < d.ComponentCount(); ++i)
            if (auto* l = dynamic_cast<platform::TLabel*>(d.Components(i)))
                credits += l->Caption() + "\n";
        test_support::Click(d, "CloseButton");
    });
    Form->ShowAbout();
    EXPECT_NE(credits.find("Sound effects: made by the game's own generator"), std::string::npos);
    EXPECT_NE(credits.find("Background picture: made by the same generator"), std::string::npos);
    EXPECT_EQ(credits.find("tools/"), std::string::npos); // words, not a build path
    EXPECT_NE(credits.find("Noto Sans Symbols2"), std::string::npos);
    EXPECT_NE(credits.find("Game version: 1.0.0"), std::string::npos);
    EXPECT_EQ(SoundsPlayed().back(), CloseMenuSound);
}

// Each dialog is a component of the game form while it shows and is freed when it closes, so
// showing them again and again leaves nothing behind (the sanitizer build checks the freeing).
TEST_F(GameWindowTest, DialogsAreComponentsOfTheFormOnlyWhileTheyShow)
{
    // The component count before any dialog opens; each open dialog adds one, and its closing
    // takes it off.
    const int before = Form->ComponentCount();
    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"error", [&] { Form->MakeError("HOLD UP!", "Again."); }},
        {"settings", [&] { Form->ShowSettings(); }},
        {"about", [&] { Form->ShowAbout(); }},
        {"promotion", [&] { Form->ShowPromotionDialog(); }},
        {"game over", [&] { Form->ShowGameOverDialog("White wins"); }},
    };
    // Two rounds show that reopening each dialog still leaves the count where it was.
    for (int round = 0; round < 2; ++round)
        for (const auto& [name, show] : dialogs) {
            bool owned = false;
            AnswerDialog([&](TCustomForm& d) {
                owned = d.Owner() == Form && Form->ComponentCount() == before + 1;
                // Cancel answers every dialog the same way.
                d.SetModalResult(platform::mrCancel);
            });
            show();
            EXPECT_TRUE(owned) << name;
            EXPECT_EQ(Form->ComponentCount(), before) << name;
        }
}

// One command-line parameter, whether it should turn debug mode on, and the test name suffix.
struct DebugSwitchCase {
    const char* Param;
    bool Debug;
    const char* Name;
};

class DebugSwitchTest : public GameWindowTest,
                        public ::testing::WithParamInterface<DebugSwitchCase> {
protected:
    // The command line is set before the base SetUp, which starts the window that reads it.
    void SetUp() override
    {
        platform::SetCommandLine(std::vector<std::string>{"Chess", GetParam().Param});
        // A parameter that is no switch names a game file: that one does not exist.
        if (GetParam().Param[0] != '-' && GetParam().Param[0] != '/')
            AnswerDialogOf<TErrorForm>([](TErrorForm& d) { d.SetModalResult(1); });
        GameWindowTest::SetUp();
    }
};

TEST_P(DebugSwitchTest, OnlyTheExactSwitchTurnsTheOverlayOn)
{
    EXPECT_EQ(Form->DebugMode(), GetParam().Debug);
}

// Only -debug and /debug turn debug mode on. -DEBUG is a switch that matches neither, and a bare
// debug names a game file.
INSTANTIATE_TEST_SUITE_P(Switches, DebugSwitchTest,
                         ::testing::Values(DebugSwitchCase{"-debug", true, "Dash"},
                                           DebugSwitchCase{"/debug", true, "Slash"},
                                           DebugSwitchCase{"-DEBUG", false, "UpperCase"},
                                           DebugSwitchCase{"debug", false, "Bare"}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace game_ui_test

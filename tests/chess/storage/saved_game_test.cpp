/*
 * Exercises saving a chess game to a 68-line text file in the data folder and loading it back. It
 * covers the exact bytes written for a fresh game, how an existing file or link is replaced and
 * which mode it gets, and round trips that keep castling and en-passant state. It also covers
 * tolerant reading, refusal of any bad file as a whole with a reset and one notification, and the
 * request, start-up and autosave wrappers. Each fixture test starts from a game reset by NewGame,
 * the resolved data folder and a RecordingHost whose log shows what the storage code asked the
 * window to do. The real file is read and written through SavedFile, so tests can plant bytes
 * before a load or inspect them after a save.
 */
#include "chess/storage/saved_game.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "chess/rules/move_rules.h"
#include "chess/storage/data_folder.h"
#include "platform/core/exceptions.h"
#include "platform/sys/files.h"
#include "tests/chess/rules/rules_test_util.h"
#include "tests/chess/storage/storage_test_util.h"
#include "tests/support/test_env.h"

using namespace chess;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

bool Contains(const TPointList& list, TPoint p)
{
    return std::find(list.begin(), list.end(), p) != list.end();
}

// Every line, the last included, gets End appended, so an empty list joins to an empty text.
std::string Join(const Lines& lines, const char* end = "\r\n")
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

// The file a new game right after start-up is saved as.
Lines StartFileLines()
{
    Lines lines{"2", "False:False:False", "False:False:False", "0:0:0:0:0#0"};
    for (const char* cell : {"1:2", "2:2", "3:2", "4:2", "5:2", "3:2", "2:2", "1:2"})
        lines.push_back(cell);
    lines.insert(lines.end(), 8, "6:2");
    lines.insert(lines.end(), 32, "0:0");
    lines.insert(lines.end(), 8, "6:1");
    for (const char* cell : {"1:1", "2:1", "3:1", "4:1", "5:1", "3:1", "2:1", "1:1"})
        lines.push_back(cell);
    return lines;
}

class SavedGameTest : public testing::Test {
protected:
    storage_test::RecordingHost host;
    // Built from host, so it has to be declared after host: members are constructed in declaration
    // order.
    TGame game{host};
    std::string folder;

    void SetUp() override
    {
        folder = ResolveDataFolder();
        // A fresh game, so a save right away must match StartFileLines.
        game.NewGame();
    }

    // SavedGamePath gives the game's own path form, and NativePath turns it into one the
    // std::filesystem calls here accept.
    fs::path SavedFile() const { return platform::NativePath(SavedGamePath(folder)); }
    void WriteSaved(const std::string& bytes) const { test_support::WriteFile(SavedFile(), bytes); }
    std::string ReadSaved() const { return test_support::ReadFile(SavedFile()); }

    // A game in progress, with a selection, so a reset is visible.
    void PlaySomeMoves()
    {
        // White pawn {4,1} to {4,3}, black pawn {4,6} to {4,4}, then the white king {4,0} to
        // {4,1}, so row 1 column 4 no longer holds the start pawn.
        ApplyMove(game.Board, {4, 1}, {4, 3});
        ApplyMove(game.Board, {4, 6}, {4, 4});
        ApplyMove(game.Board, {4, 0}, {4, 1});
        // ApplyMove only gets the board, so the side to move is set here directly.
        game.Turn = TPieceColor::Black;
        game.SelectCell({3, 6});
        // Cleared so that later log checks see only what the load or save under test produced.
        host.Log.clear();
    }

    // Saves this game and loads it into a fresh one.
    void SaveAndLoadInto(TGame& other)
    {
        SaveGame(game, folder);
        // An ASSERT failing here only returns from this helper, not from the calling test.
        ASSERT_TRUE(LoadGame(other, folder, host));
    }
};

TEST_F(SavedGameTest, DataFolderIsTheMakersRoamingFolderForChess)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    // The folder ends with a separator, so the file path below is the folder followed by the file
    // name.
    EXPECT_EQ(platform::NativePath(folder), std::string(config) + "/Tavrin Software/Chess/");
    EXPECT_TRUE(platform::DirectoryExists(folder));
    EXPECT_EQ(platform::NativePath(SavedGamePath(folder)),
              std::string(config) + "/Tavrin Software/Chess/saved-game.dat");
}

TEST_F(SavedGameTest, NewGameAfterStartIsSavedByteForByte)
{
    EXPECT_FALSE(SavedGameExists(folder));
    SaveGame(game, folder);
    EXPECT_TRUE(SavedGameExists(folder));
    EXPECT_EQ(ReadSaved(), Join(StartFileLines()));
}

TEST_F(SavedGameTest, SavingReplacesTheWholeFileAndLeavesNoTemporaryFile)
{
    // Junk longer than the save, so any bytes left over from the old file would show after the
    // save.
    WriteSaved(std::string(5000, 'x'));
    SaveGame(game, folder);
    EXPECT_EQ(ReadSaved(), Join(StartFileLines()));
    std::vector<std::string> names;
    for (const auto& entry : platform::ListDirectory(folder))
        names.push_back(entry.name);
    // Only the saved game may remain, so any temporary file used while writing must be gone
    // afterwards.
    EXPECT_EQ(names, std::vector<std::string>{"saved-game.dat"});
}

// A saved game replaced through a link gets the mode of a new user file, not that of whatever
// the link pointed at (a device is 0666); a regular file keeps its own.
TEST_F(SavedGameTest, SavingOverALinkGivesAUserFilesMode)
{
    // With a umask of 022 a new file made with 0666 ends up as 0644, the mode the two link cases
    // expect.
    const mode_t mask = ::umask(0022);
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        fs::perms mode;
    };
    const Case cases[] = {
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         fs::perms(0644)},
        {"link to a shared file",
         [](const fs::path& p) {
             test_support::WriteFile(p.string() + ".shared", "x");
             fs::permissions(p.string() + ".shared", fs::perms(0666));
             // The relative target resolves beside the link, pointing at the 0666 file made just
             // above.
             fs::create_symlink(p.filename().string() + ".shared", p);
         },
         fs::perms(0644)},
        {"private file",
         [](const fs::path& p) {
             test_support::WriteFile(p, "x");
             fs::permissions(p, fs::perms(0600));
         },
         fs::perms(0600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(SavedFile());
        c.make(SavedFile());
        SaveGame(game, folder);
        // symlink_status looks at the path itself, so a link left in place would show as a
        // symlink, not a regular file.
        const fs::file_status st = fs::symlink_status(SavedFile());
        EXPECT_EQ(st.type(), fs::file_type::regular);
        // Masked with perms::all so that only the permission bits are compared.
        EXPECT_EQ(st.permissions() & fs::perms::all, c.mode);
    }
    ::umask(mask);
}

TEST_F(SavedGameTest, SavingIntoAMissingFolderRaises)
{
    EXPECT_THROW(SaveGame(game, folder + "missing\\"), platform::EInOutError);
}

TEST_F(SavedGameTest, RoundTripKeepsLostCastlingRights)
{
    // All four castling rights at first, with kings and rooks on their home cells.
    game.Board = chess_test::Board("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // The white king goes out and back; the black king-side rook too.
    ApplyMove(game.Board, {4, 0}, {5, 0});
    ApplyMove(game.Board, {7, 7}, {7, 6});
    ApplyMove(game.Board, {5, 0}, {4, 0});
    ApplyMove(game.Board, {7, 6}, {7, 7});

    TGame loaded{host};
    SaveAndLoadInto(loaded);
    EXPECT_EQ(loaded.Board, game.Board);
    EXPECT_EQ(loaded.Turn, TPieceColor::White);

    const TPointList white = GetLegalMoves(loaded.Board, {4, 0});
    EXPECT_FALSE(Contains(white, TPoint{6, 0}));
    EXPECT_FALSE(Contains(white, TPoint{2, 0}));
    const TPointList black = GetLegalMoves(loaded.Board, {4, 7});
    EXPECT_FALSE(Contains(black, TPoint{6, 7}));
    EXPECT_TRUE(Contains(black, TPoint{2, 7}));
}

TEST_F(SavedGameTest, RoundTripKeepsCaptureEnPassant)
{
    game.Board = chess_test::Board("4k3/1p6/8/P7/8/8/8/4K3 b - - 0 1");
    ApplyMove(game.Board, {1, 6}, {1, 4});
    game.Turn = TPieceColor::White;
    SaveGame(game, folder);
    // Castling rights were gone before the double step.
    EXPECT_EQ(ReadSaved().substr(0, 48),
              "2\r\nTrue:True:True\r\nTrue:True:True\r\n1:6:1:4:6#1\r\n");

    TGame loaded{host};
    ASSERT_TRUE(LoadGame(loaded, folder, host));
    EXPECT_EQ(loaded.Board, game.Board);
    ASSERT_TRUE(Contains(GetLegalMoves(loaded.Board, {0, 4}), TPoint{1, 5}));
    ApplyMove(loaded.Board, {0, 4}, {1, 5});
    EXPECT_EQ(loaded.Board.Cells[4][1].Piece, TPiece::Empty);
}

TEST_F(SavedGameTest, LoadingStartsFreshAndKeepsVacatedCellColours)
{
    PlaySomeMoves();
    const TBoard saved = game.Board;
    SaveGame(game, folder);
    ASSERT_EQ(game.SelectedCell, (TPoint{3, 6}));

    TGame loaded{host};
    loaded.GameActive = false;
    ASSERT_TRUE(LoadGame(loaded, folder, host));
    EXPECT_EQ(loaded.Board, saved);
    EXPECT_EQ(loaded.Board.Cells[1][4], (TCell{TPiece::King, TPieceColor::White}));
    // The king's old cell is empty yet still carries White, and Board equality includes that
    // colour.
    EXPECT_EQ(loaded.Board.Cells[0][4], (TCell{TPiece::Empty, TPieceColor::White}));
    EXPECT_EQ(loaded.Turn, TPieceColor::Black);
    EXPECT_EQ(loaded.SelectedCell, NoCell);
    EXPECT_TRUE(loaded.GameActive);
    EXPECT_TRUE(host.Log.empty());
}

TEST_F(SavedGameTest, TolerantReadingAndIgnoredTrailingLines)
{
    const Lines start = StartFileLines();
    struct Case {
        const char* name;
        std::string text;
    };
    Lines mixedCase = start;
    mixedCase[1] = "false:FALSE:fAlSe";
    Lines extraParts = start;
    // Text after a second # on the movement line and a third part on a cell line are both ignored.
    extraParts[3] = "0:0:0:0:0#0#7:x";
    extraParts[4] = "1:2:junk";
    const Case cases[] = {
        {"lines after the 68th", Join(start) + "garbage\r\n7:9\r\n\r\nmore"},
        {"LF line ends", Join(start, "\n")},
        {"no end on the last line", Join(start).substr(0, Join(start).size() - 2)},
        {"booleans in any case", Join(mixedCase)},
        {"extra parts", Join(extraParts)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaySomeMoves();
        WriteSaved(c.text);
        EXPECT_TRUE(LoadGame(game, folder, host));
        // FormatSavedGame gives the save text without writing it, so each tolerant form must read
        // as the canonical start file.
        EXPECT_EQ(FormatSavedGame(game.Turn, game.Board), Join(start));
    }
    EXPECT_TRUE(host.Log.empty());
}

TEST_F(SavedGameTest, BadFilesAreRefusedAsAWhole)
{
    const auto with = [](int line, const std::string& text) {
        // Line is 1-based, the way the parser numbers lines in its errors.
        return [=](Lines& l) { l[static_cast<std::size_t>(line - 1)] = text; };
    };
    struct Case {
        const char* name;
        std::function<void(Lines&)> change;
    };
    const Case cases[] = {
        {"piece 7", with(5, "7:2")},
        {"colour 9 on the last line", with(68, "3:9")},
        {"67 lines", [](Lines& l) { l.pop_back(); }},
        {"empty file", [](Lines& l) { l.clear(); }},
        {"a blank line inside", [](Lines& l) { l.insert(l.begin() + 10, ""); }},
        {"non-integer cell", with(30, "x:0")},
        {"non-integer colour", with(30, "0:1.0")},
        {"blank around a number", with(30, " 0:0")},
        {"cell without colour", with(10, "1")},
        {"flags with two parts", with(2, "True:False")},
        {"flag that is not a boolean", with(3, "True:False:1")},
        {"move with four parts", with(4, "1:6:1:4")},
        {"moved cell without #", with(4, "1:6:1:4:6")},
        {"moved piece out of range", with(4, "1:6:1:4:8#1")},
        {"coordinate beyond 32 bits", with(4, "99999999999:0:0:0:0#0")},
        {"non-integer turn", with(1, "White")},
        {"turn of no side", with(1, "0")},
        {"turn beyond the colours", with(1, "3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines lines = StartFileLines();
        // Valid content up to the fault, so a partial load would show.
        lines[0] = "1";
        lines[1] = "True:True:True";
        lines[36] = "5:1";
        c.change(lines);
        WriteSaved(Join(lines));

        PlaySomeMoves();
        TGame expected{host};
        expected.Board = game.Board;
        // NewGame on a copy of the played board gives the reset state a refused load must produce.
        expected.NewGame();
        host.Log.clear();

        EXPECT_FALSE(LoadGame(game, folder, host));
        EXPECT_EQ(game.Board, expected.Board);
        EXPECT_EQ(game.Turn, TPieceColor::White);
        EXPECT_EQ(game.SelectedCell, NoCell);
        // A refused file gives exactly one notification, with no redraw.
        EXPECT_EQ(host.Log, std::vector<std::string>{"notify " + std::string(LoadErrorText)});
    }
}

TEST_F(SavedGameTest, MissingOrOddFilesResetTheGame)
{
    const fs::path file = SavedFile();
    const auto expectRefused = [&](const char* what) {
        SCOPED_TRACE(what);
        PlaySomeMoves();
        host.Log.clear();
        EXPECT_FALSE(LoadGame(game, folder, host));
        EXPECT_EQ(game.Turn, TPieceColor::White);
        // PlaySomeMoves put the king on this cell, so finding the start pawn here proves the game
        // was reset.
        EXPECT_EQ(game.Board.Cells[1][4], (TCell{TPiece::Pawn, TPieceColor::White}));
        EXPECT_EQ(host.Log, std::vector<std::string>{"notify " + std::string(LoadErrorText)});
    };
    expectRefused("no file");

    fs::create_directory(file);
    expectRefused("a folder");
    fs::remove(file);

    // A FIFO must neither block the game nor be read.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    expectRefused("a FIFO");
    fs::remove(file);

    // The 68 lines must lie within the first megabyte; what follows them does not matter.
    WriteSaved(std::string(2 << 20, '1') + "\r\n" + Join(StartFileLines()));
    expectRefused("a first line of two megabytes");

    // 3 MiB after 68 valid lines is still accepted, because only the first megabyte has to hold
    // them.
    WriteSaved(Join(StartFileLines()) + std::string(3 << 20, 'z'));
    EXPECT_TRUE(LoadGame(game, folder, host));
}

TEST_F(SavedGameTest, WindowRequests)
{
    using Log = std::vector<std::string>;
    const std::string loadError = "notify " + std::string(LoadErrorText);

    // L without a saved game: a new game and the error, no "Loaded game!".
    PlaySomeMoves();
    EXPECT_FALSE(LoadGameRequest(game, folder, host));
    // A failed request still redraws, after the error, so the board shown is the new game.
    EXPECT_EQ(host.Log, (Log{loadError, "redraw"}));
    EXPECT_EQ(game.Turn, TPieceColor::White);

    // Start-up without a saved game does nothing, not even the error.
    host.Log.clear();
    LoadSavedGameAtStart(game, folder, host);
    EXPECT_TRUE(host.Log.empty());

    PlaySomeMoves();
    const TBoard played = game.Board;
    SaveGameRequest(game, folder, host);
    EXPECT_EQ(host.Log, Log{"notify Saved game!"});

    host.Log.clear();
    TGame other{host};
    EXPECT_TRUE(LoadGameRequest(other, folder, host));
    EXPECT_EQ(host.Log, (Log{"notify Loaded game!", "redraw"}));
    EXPECT_EQ(other.Board, played);

    TGame started{host};
    started.NewGame();
    LoadSavedGameAtStart(started, folder, host);
    EXPECT_EQ(started.Board, played);

    // A failed save reaches the caller and shows nothing.
    host.Log.clear();
    // SaveGameRequest lets the write error through to the caller before it notifies anything.
    EXPECT_THROW(SaveGameRequest(game, folder + "missing\\", host), platform::EInOutError);
    EXPECT_TRUE(host.Log.empty());
}

TEST_F(SavedGameTest, AutosaveOnlyWhenTheOptionIsOnAndNeverFails)
{
    TSettings settings;
    settings.AutosaveGame = false;
    AutosaveOnClose(game, settings, folder);
    EXPECT_FALSE(SavedGameExists(folder));

    settings.AutosaveGame = true;
    // With the option on, a failing write into a missing folder is swallowed.
    EXPECT_NO_THROW(AutosaveOnClose(game, settings, folder + "missing\\"));
    AutosaveOnClose(game, settings, folder);
    EXPECT_EQ(ReadSaved(), Join(StartFileLines()));
}

TEST(SavedGameValues, ConversionsWriteAndReadTheLineForms)
{
    const TMovement move{{TPiece::Pawn, TPieceColor::Black}, {1, 6}, {1, 4}};
    // From x, from y, to x, to y, then piece#colour: {1,6} to {1,4} for a black pawn gives
    // "1:6:1:4:6#1".
    EXPECT_EQ(MovementToString(move), "1:6:1:4:6#1");
    EXPECT_EQ(StringToMovement("1:6:1:4:6#1"), move);
    // Negative coordinates read back as given, colour 2 is White, and a trailing ":junk" is
    // ignored.
    EXPECT_EQ(StringToMovement("-1:-1:0:0:0#2:junk"),
              (TMovement{{TPiece::Empty, TPieceColor::White}, {-1, -1}, {0, 0}}));

    const TPlayerData data{true, false, true};
    EXPECT_EQ(PlayerDataToString(data), "True:False:True");
    // Booleans read in any case, and a fourth part is ignored.
    EXPECT_EQ(StringToPlayerData("TRUE:false:True:extra"), data);

    EXPECT_EQ(CellToString({TPiece::Queen, TPieceColor::White}), "4:2");
    EXPECT_EQ(StringToCell("0:1"), (TCell{TPiece::Empty, TPieceColor::Black}));

    // Rejected: a missing colour, a piece above 6, a colour above 2, a negative number, letters
    // and a trailing blank.
    for (const char* bad : {"", "4", "4:", "7:2", "3:9", "-1:0", "a:b", "4:2 "})
        EXPECT_THROW(StringToCell(bad), platform::EConvertError) << bad;
    EXPECT_THROW(StringToPlayerData("True:False"), platform::EConvertError);
    EXPECT_THROW(StringToPlayerData("Yes:No:No"), platform::EConvertError);
    EXPECT_THROW(StringToMovement("1:6:1:4:6:1"), platform::EConvertError);
}

TEST(SavedGameValues, ParserNamesTheFaultyLine)
{
    Lines lines = StartFileLines();
    lines[41] = "3:9";
    TSavedGame parsed;
    std::string error;
    EXPECT_FALSE(ParseSavedGame(Join(lines), parsed, error));
    // lines[41] is the 42nd line, and the error numbers lines from 1.
    EXPECT_EQ(error, "line 42: colour 9 is not 0 to 2");
}

TEST_F(SavedGameTest, SavedGameStepLeavesAReadableFileInPlace)
{
    EXPECT_NO_THROW(SavedGameStep(folder)); // no file: nothing to do
    SaveGame(game, folder);
    EXPECT_NO_THROW(SavedGameStep(folder));
    EXPECT_EQ(ReadSaved(), Join(StartFileLines()));
}

TEST_F(SavedGameTest, SavedGameStepRaisesTheSystemMessageForAnUnreadableFile)
{
    SaveGame(game, folder);
    ASSERT_EQ(::chmod(SavedFile().c_str(), 0), 0);
    // A user allowed to read mode-0 files, such as root, cannot show the error, so the test is
    // skipped.
    if (std::ifstream(SavedFile()).good())
        GTEST_SKIP() << "this user can read any file";
    try {
        SavedGameStep(folder);
        FAIL() << "no error raised";
    } catch (const platform::EInOutError& e) {
        // The exception carries the system's own message for the failed open.
        EXPECT_STREQ(e.what(), "Permission denied");
    }
    ::chmod(SavedFile().c_str(), 0600);
    EXPECT_EQ(ReadSaved(), Join(StartFileLines()));
}

} // namespace

// A game file named on the command line (the desktop's "Open with"): the window starts with
// that game, over the saved one; a file that cannot be read or is no game is reported and the
// window starts as it would without it.

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "chess/storage/saved_game.h"
#include "chess/storage/saved_record.h"
#include "chess/ui/error_form.h"
#include "chess/ui/game_file_argument.h"
#include "chess/ui/game_history.h"
#include "platform/sys/process_cmdline.h"
#include "platform/ui/backend.h"
#include "tests/chess/ui/game_window_support.h"

namespace game_ui_test {
namespace {

namespace fs = std::filesystem;

// The board field and side to move of the initial position, compared against Fen() cut after its
// first space plus the side letter.
const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w";

// SetUp here replaces the base one, which would start the window, and only makes the binary folder
// the working folder.
class GameFileArgumentTest : public GameWindowTest {
protected:
    // The window is started by each test, after it has set the command line.
    void SetUp() override { fs::current_path(test_support::BinaryDir()); }
    // Puts back a command line with only the program name, so no later test sees the file
    // argument.
    void TearDown() override { platform::SetCommandLine(std::vector<std::string>{"Chess"}); }

    void StartWith(const std::string& Argument)
    {
        // The -debug switch goes before the file; the parsing rules skip it as a switch.
        platform::SetCommandLine(std::vector<std::string>{"Chess", "-debug", Argument});
        Start();
    }

    std::string Fen() const { return WriteFen(Form->Game().Board, Form->Game().Turn); }
};

// A parameter starting with '-' or '/' counts as a switch whatever its case, and only the first
// other parameter is taken. A bare word such as debug is a file name.
TEST(GameFileArgument, TheFirstParameterThatIsNoSwitchNamesTheFile)
{
    const struct {
        std::vector<std::string> params;
        std::optional<std::string> file;
    } cases[] = {
        {{}, std::nullopt},
        {{"-debug"}, std::nullopt},
        {{"/debug"}, std::nullopt}, // the slash form of the switch
        {{"--gtest_filter=x", "-DEBUG"}, std::nullopt},
        {{"/debug", "/home/a b/game.pgn"}, "/home/a b/game.pgn"},
        {{"game.pgn", "other.pgn"}, "game.pgn"},
        {{"debug"}, "debug"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> line{"Chess"};
        line.insert(line.end(), c.params.begin(), c.params.end());
        platform::SetCommandLine(line);
        EXPECT_EQ(chess::GameFileArgument(), c.file) << testing::PrintToString(c.params);
    }
}

// The game is saved with S first, so the test can check that opening the named file leaves the
// saved game file as it was.
TEST_F(GameFileArgumentTest, OpensTheNamedGameAndKeepsTheSavedOne)
{
    Start();
    Move("e2", "e4");
    Key('S');
    const std::string saved = test_support::ReadFile(DataFile(SavedGameFileName));
    const fs::path pgn = fs::temp_directory_path() / "my game.pgn";
    test_support::WriteFile(pgn, "[Event \"Club\"]\n\n1. d4 d5 2. c4 *\n");

    StartWith(pgn.string());
    // After 1. d4 d5 2. c4 Black is to move; only the board and the side letter are compared.
    EXPECT_EQ(Fen().substr(0, Fen().find(' ') + 2),
              "rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b");
    EXPECT_EQ(Form->History().Record().Length(), 3);
    EXPECT_EQ(test_support::ReadFile(DataFile(SavedGameFileName)), saved);
    Move("d5", "c4"); // the game goes on from there
    EXPECT_EQ(At("c4").Piece, TPiece::Pawn);
    EXPECT_EQ(At("c4").Color, TPieceColor::Black);
}

struct BadFileCase {
    const char* name;
    std::function<std::string()> make; // makes the file, returns the argument
    const char* says;                  // part of the error text
};

class BadGameFileTest : public GameFileArgumentTest,
                        public testing::WithParamInterface<BadFileCase> {};

// The answer is posted before the start because the error dialog opens while the window is being
// made.
TEST_P(BadGameFileTest, IsReportedAndTheWindowStartsAsWithoutIt)
{
    const std::string argument = GetParam().make();
    std::string title, text;
    AnswerDialogOf<TErrorForm>([&](TErrorForm& d) {
        title = d.Title->Caption();
        text = d.Message->Caption();
        d.SetModalResult(1);
    });
    StartWith(argument);
    EXPECT_EQ(title, ImportErrorTitle);
    EXPECT_NE(text.find(GetParam().says), std::string::npos) << text;
    // The window falls back to the plain initial position, with an empty record and nothing to
    // undo, and it still takes moves.
    EXPECT_EQ(Fen().substr(0, Fen().find(' ') + 2), StartFen);
    EXPECT_EQ(Form->History().Record().Length(), 0);
    EXPECT_FALSE(Form->History().CanUndo());
    Move("e2", "e4");
    EXPECT_EQ(At("e4").Piece, TPiece::Pawn);
}

std::string TempFile(const std::string& Name, const std::string& Text)
{
    const fs::path path = fs::temp_directory_path() / Name;
    test_support::WriteFile(path, Text);
    return path.string();
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadGameFileTest,
    testing::Values(
        BadFileCase{"Missing", [] { return std::string("no such game.pgn"); }, "Cannot open file"},
        BadFileCase{"Folder",
                    [] {
                        // create_directories also succeeds when the folder is left over from an
                        // earlier run.
                        const fs::path dir = fs::temp_directory_path() / "games.pgn";
                        fs::create_directories(dir);
                        return dir.string();
                    },
                    "is not a regular file"},
        BadFileCase{"Fifo",
                    [] {
                        // A named pipe made with mkfifo, another kind of file that is not a
                        // regular one.
                        const fs::path fifo = fs::temp_directory_path() / "pipe.pgn";
                        ::mkfifo(fifo.c_str(), 0600);
                        return fifo.string();
                    },
                    "is not a regular file"},
        BadFileCase{"Huge",
                    [] {
                        const std::string path = TempFile("huge.pgn", "1. e4 *\n");
                        // resize_file makes the file one byte over SavedRecordMaxBytes, so the
                        // size check rejects it whatever its text.
                        fs::resize_file(path, chess::SavedRecordMaxBytes + 1);
                        return path;
                    },
                    "is larger than"},
        BadFileCase{"Empty", [] { return TempFile("empty.pgn", ""); }, "expected a PGN game"},
        BadFileCase{"IllegalMove", [] { return TempFile("bad.pgn", "1. e4 e5\n2. Ke3 *\n"); },
                    "illegal move 'Ke3'"},
        BadFileCase{
            "Binary",
            [] { return TempFile("picture.pgn", std::string("\x89PNG\r\n\x1a\n\0\0", 10)); },
            "line 1"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace game_ui_test

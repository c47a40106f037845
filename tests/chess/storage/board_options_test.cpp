/*
 * Tests ProcessBoardOptions, which writes the board display options to the settings file when its
 * flag is false and reads them back when it is true. The fixture resolves the data folder before
 * each test; IniText and WriteIni read or replace the file's raw bytes so tests can check exactly
 * what was stored or plant bad values.
 */
#include "chess/storage/board_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "chess/storage/data_folder.h"
#include "chess/storage/settings.h"
#include "platform/sys/files.h"

using namespace chess;

namespace {

class BoardOptionsTest : public testing::Test {
protected:
    std::string folder;

    void SetUp() override { folder = ResolveDataFolder(); }

    std::string IniText() const
    {
        // Binary mode keeps \r\n line ends as they are, so byte-for-byte comparisons hold.
        std::ifstream in(platform::NativePath(folder + SettingsFileName), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteIni(const std::string& Text) const
    {
        std::ofstream(platform::NativePath(folder + SettingsFileName), std::ios::binary) << Text;
    }
};

// A player who never touches the board options keeps "settings.ini" byte for byte.
TEST_F(BoardOptionsTest, DefaultsLeaveTheSettingsFileAsItWas)
{
    TSettings settings;
    // The general settings are processed first so the file already holds its usual content before
    // the snapshot is taken.
    ProcessSettings(settings, folder, false);
    const std::string before = IniText();
    TBoardOptions options;
    ProcessBoardOptions(options, folder, false);
    EXPECT_EQ(IniText(), before);
    ProcessBoardOptions(options, folder, true);
    // Reading back a file that holds no board keys yields the defaults.
    EXPECT_EQ(options, TBoardOptions{});
}

TEST_F(BoardOptionsTest, ChangedOptionsComeBackAndStayWrittenOnceInTheFile)
{
    TBoardOptions options;
    options.Orientation = TBoardOrientation::SideToMove;
    options.ShowCoordinates = false;
    ProcessBoardOptions(options, folder, false);
    const std::string text = IniText();
    // Orientation is stored as an integer, and SideToMove is written as 2.
    EXPECT_NE(text.find("Board Orientation=2"), std::string::npos) << text;
    EXPECT_NE(text.find("Show Coordinates=0"), std::string::npos) << text;
    // Options left at their defaults are not written, so Mark Check is absent.
    EXPECT_EQ(text.find("Mark Check"), std::string::npos) << text;

    TBoardOptions read;
    ProcessBoardOptions(read, folder, true);
    EXPECT_EQ(read, options);

    // Back to the default: the key stays and says so.
    read.Orientation = TBoardOrientation::WhiteBottom;
    ProcessBoardOptions(read, folder, false);
    // Once written, a key is kept when it returns to the default, and WhiteBottom is written as 0.
    EXPECT_NE(IniText().find("Board Orientation=0"), std::string::npos);
}

TEST_F(BoardOptionsTest, BadValuesKeepTheCurrentOnes)
{
    // 7 is out of range, "yes" is not a number and -1 is invalid; only Mark Last Move=0 is a value
    // that can be accepted.
    WriteIni("[Options]\r\nBoard Orientation=7\r\nShow Coordinates=yes\r\nMark Last Move=0\r\n"
             "Mark Check=-1\r\n");
    TBoardOptions options;
    options.Orientation = TBoardOrientation::BlackBottom;
    // Orientation is set to BlackBottom before the read, so a rejected value is seen to leave that
    // value in place.
    ProcessBoardOptions(options, folder, true);
    EXPECT_EQ(options.Orientation, TBoardOrientation::BlackBottom);
    EXPECT_TRUE(options.ShowCoordinates);
    EXPECT_FALSE(options.MarkLastMove);
    EXPECT_TRUE(options.MarkCheck);
}

} // namespace

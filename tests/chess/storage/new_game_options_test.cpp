/*
 * Tests storing new-game choices (who plays each side, engine level and clock) in the settings
 * file of the resolved data folder. ReadNewGameOptions falls back to defaults for a missing
 * section and for bad values, and WriteNewGameOptions leaves other sections intact.
 * TimeControlText renders the clock as base seconds plus increment.
 */
#include <gtest/gtest.h>

#include "chess/storage/data_folder.h"
#include "chess/storage/new_game_options.h"
#include "chess/storage/settings.h"
#include "platform/sys/files.h"
#include "tests/support/test_env.h"

using namespace chess;

namespace {

std::string IniFile() { return platform::NativePath(ResolveDataFolder() + SettingsFileName); }

} // namespace

TEST(NewGameOptionsTest, WithoutTheSectionTwoPeoplePlayWithoutAClock)
{
    // With no new-game section, the defaults come back: two humans and no clock.
    EXPECT_EQ(ReadNewGameOptions(ResolveDataFolder()), TNewGameOptions{});
    test_support::WriteFile(IniFile(), "[Options]\nEnable hints=0\n");
    const TNewGameOptions o = ReadNewGameOptions(ResolveDataFolder());
    EXPECT_FALSE(o.HasComputer());
    EXPECT_FALSE(o.HasClock());
    // With no clock, the time control text is a single dash.
    EXPECT_EQ(TimeControlText(o), "-");
}

TEST(NewGameOptionsTest, ChoicesComeBackAndOtherSectionsKeepTheirBytes)
{
    const std::string before = "[Application]\nFullscreen=0\n[Options]\nEnable hints=1\n";
    test_support::WriteFile(IniFile(), before);
    TNewGameOptions o;
    o.Black = {true, "stockfish", 3};
    o.BaseMinutes = 5;
    o.IncrementSeconds = 3;
    WriteNewGameOptions(o, ResolveDataFolder());
    EXPECT_EQ(ReadNewGameOptions(ResolveDataFolder()), o);
    // 5 minutes is 300 seconds, plus a 3-second increment.
    EXPECT_EQ(TimeControlText(o), "300+3");
    std::string after = test_support::ReadFile(IniFile());
    // Carriage returns are dropped so the check holds whichever line ends the writer uses.
    std::erase(after, '\r'); // the file's own line ends
    // rfind at position 0 tests for a prefix: the old sections must survive unchanged at the start
    // of the file.
    EXPECT_EQ(after.rfind(before, 0), 0u) << after;
    // White was never changed, yet it is written as Human.
    EXPECT_NE(after.find("[NewGame]\nWhite=Human\n"), std::string::npos) << after;
}

TEST(NewGameOptionsTest, BadValuesFallBackOrAreHeldInRange)
{
    struct Case {
        const char* file;
        TNewGameOptions expected;
    };
    TNewGameOptions clamped;
    // Level 99 is held at the maximum and -4 at the minimum; White=Computer with no engine named
    // gets the built-in engine.
    clamped.White = {true, "builtin", MaxEngineLevel};
    clamped.Black.Level = MinEngineLevel;
    TNewGameOptions noClock;
    // An unknown player kind, a negative or non-numeric clock and an empty engine name each leave
    // the defaults, so there is no clock.
    const Case cases[] = {
        {"[NewGame]\nWhite=Computer\nWhite Level=99\nBlack Level=-4\n", clamped},
        {"[NewGame]\nWhite=robot\nClock Minutes=-5\nClock Increment=x\n", noClock},
        {"[NewGame]\nWhite Engine=\nClock Minutes=abc\n", noClock},
    };
    for (const Case& c : cases) {
        test_support::WriteFile(IniFile(), c.file);
        EXPECT_EQ(ReadNewGameOptions(ResolveDataFolder()), c.expected) << c.file;
    }
}

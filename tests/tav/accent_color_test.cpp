/*
 * Tests of the accent color lookup through its test hooks: the fixture swaps the clock and the
 * color source for lambdas over its own fields, so a test sets `now` and `value` and counts
 * `reads` to see when GetAccentColor reads the source again rather than answering from its cache.
 * Each test starts with an emptied cache and a cleared refresh flag and callback, and TearDown
 * removes the hooks before the fixture they capture goes away. The last test uses the default
 * source against the isolated registry store.
 */
#include <gtest/gtest.h>

#include "platform/sys/registry.h"
#include "tav/components.h"

using namespace tav;
using Clock = std::chrono::steady_clock;

namespace {

struct AccentFixture : testing::Test {
    // Starts far past the clock's epoch, so stepping it back 40 seconds still gives an ordinary
    // time point.
    Clock::time_point now = Clock::time_point(std::chrono::hours(1000));
    // Empty unless a test sets it, which is the missing-value case.
    std::optional<std::uint32_t> value;
    int reads = 0;

    void SetUp() override
    {
        // Clears a value cached by an earlier test, which would otherwise answer the first request
        // without a read.
        ResetAccentCache();
        ForceAccentRefresh = false;
        OnAccentRefresh = nullptr;
        SetAccentClock([this] { return now; });
        SetAccentColorSource([this] {
            ++reads;
            return value;
        });
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they must be removed before it is destroyed.
        SetAccentClock(nullptr);
        SetAccentColorSource(nullptr);
        ResetAccentCache();
    }
};

} // namespace

TEST_F(AccentFixture, DwmValueLosesItsAlphaByte)
{
    value = 0xFFD77800u;
    EXPECT_EQ(GetAccentColor(CAccentColor::Accent), 0xD77800);
    // Any alpha byte goes, not only 0xFF.
    ForceAccentRefresh = true;
    value = 0xC4D77800u;
    EXPECT_EQ(GetAccentColor(CAccentColor::Accent), 0xD77800);
    ForceAccentRefresh = false;
}

TEST_F(AccentFixture, MissingValueGivesTheDefaultAccent)
{
    EXPECT_EQ(GetAccentColor(CAccentColor::Accent), 0xD77800);
    EXPECT_EQ(GetAccentColor(CAccentColor::None), 0xD47800);
    EXPECT_EQ(GetAccentColor(CAccentColor::AccentCustom), 0xC57517);
}

TEST_F(AccentFixture, AdjustedAccentMovesIntoTheMiddleBand)
{
    value = 0xFF3C3C3Cu; // brightness 60
    EXPECT_EQ(GetColorBrightness(0x3C3C3C, 255), 60);
    EXPECT_EQ(GetAccentColor(CAccentColor::AccentAdjust), 0x6E6E6E); // 50 lighter
    ForceAccentRefresh = true;
    value = 0xFFC8C8C8u;                                             // brightness 200
    EXPECT_EQ(GetAccentColor(CAccentColor::AccentAdjust), 0x9B9B9B); // 45 darker
    ForceAccentRefresh = false;
}

TEST_F(AccentFixture, SecondRequestWithinThirtySecondsReadsNothing)
{
    int refreshes = 0;
    OnAccentRefresh = [&] { ++refreshes; };
    GetAccentColor(CAccentColor::Accent);
    EXPECT_EQ(reads, 1);
    now += std::chrono::seconds(30);
    GetAccentColor(CAccentColor::Accent);
    now += std::chrono::milliseconds(999); // still 30 whole seconds
    GetAccentColor(CAccentColor::AccentAdjust);
    EXPECT_EQ(reads, 1);
    now += std::chrono::milliseconds(1);
    GetAccentColor(CAccentColor::Accent);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(refreshes, 2);
    // A clock that went back more than 30 seconds also refreshes.
    now -= std::chrono::seconds(40);
    GetAccentColor(CAccentColor::Accent);
    EXPECT_EQ(reads, 3);
}

TEST_F(AccentFixture, ForcedRefreshReadsEveryTime)
{
    ForceAccentRefresh = true;
    GetAccentColor(CAccentColor::Accent);
    GetAccentColor(CAccentColor::Accent);
    EXPECT_EQ(reads, 2);
    ForceAccentRefresh = false;
}

TEST(AccentBrightness, UsesTheRawChannels)
{
    EXPECT_EQ(GetColorBrightness(0xFFFFFF, 255), 255);
    EXPECT_EQ(GetColorBrightness(0x0000FF, 100), 33);
    EXPECT_EQ(GetColorBrightness(0, 255), 0);
}

TEST(AccentColorRegistryTest, TheDefaultSourceReadsTheDesktopAccentFromTheRegistryStore)
{
    {
        platform::TRegistry registry;
        registry.SetRootKey(platform::HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("Software\\Microsoft\\Windows\\DWM", true));
        // Stored as a signed int; the cast keeps all 32 bits, the alpha byte included.
        registry.WriteInteger("AccentColor", static_cast<int>(0xFF336699u));
    }
    // Drops any cached value so the request reads the store just written.
    tav::ResetAccentCache();
    EXPECT_EQ(tav::GetAccentColor(tav::CAccentColor::Accent), 0x336699);
}

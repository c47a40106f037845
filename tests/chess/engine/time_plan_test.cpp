#include <gtest/gtest.h>

#include <cstdint>

#include "chess/engine/time_plan.h"

using namespace chess::engine;

namespace {

struct ClockCase {
    std::int64_t Left, Inc;
    int MovesToGo;
    std::int64_t Overhead;
    std::int64_t Soft, Hard;
};

} // namespace

TEST(TimePlanTest, ClockPlansKeepTheOverheadAndAReserve)
{
    const ClockCase cases[] = {
        // Sudden death: a thirtieth of the usable time, four of those at most.
        {10'000, 0, 0, 0, 333, 1332},
        {10'000, 0, 0, 300, 323, 1292},
        // The increment mostly spent.
        {10'000, 100, 0, 30, 407, 1628},
        // Few moves to the control: the hard limit stops at the reserve.
        {5'000, 0, 5, 30, 994, 3976},
        {5'000, 0, 1, 30, 4920, 4920},
        {5'000, 0, 1, 300, 4650, 4650},
        // More than 50 moves to go count as 50.
        {60'000, 0, 200, 0, 1200, 4800},
        // The last seconds: the reserve halves what is left after the overhead.
        {400, 0, 0, 30, 12, 48},
        {100, 0, 1, 30, 35, 35},
        {100, 2'000, 0, 30, 35, 35},
        {310, 100, 0, 300, 5, 5},
        // Nothing left once the overhead is off, or a flag already down: move at once.
        {300, 0, 0, 300, 1, 1},
        {200, 1'000, 3, 300, 1, 1},
        {0, 0, 0, 0, 1, 1},
        // A negative overhead or increment counts as none.
        {10'000, -50, 0, -20, 333, 1332},
    };
    for (const ClockCase& c : cases) {
        const TimePlan plan = PlanClockTime(c.Left, c.Inc, c.MovesToGo, c.Overhead);
        SCOPED_TRACE(testing::Message() << "left " << c.Left << " inc " << c.Inc << " movestogo "
                                        << c.MovesToGo << " overhead " << c.Overhead);
        EXPECT_EQ(plan.SoftMs, c.Soft);
        EXPECT_EQ(plan.HardMs, c.Hard);
    }
}

TEST(TimePlanTest, HardLimitNeverPassesTheClockLessTheOverhead)
{
    for (std::int64_t left :
         {0, 1, 29, 30, 31, 50, 99, 100, 101, 250, 1'000, 3'000, 10'000, 600'000})
        for (std::int64_t inc : {0, 100, 2'000, 30'000})
            for (int movesToGo : {0, 1, 2, 40})
                for (std::int64_t overhead : {0, 30, 300, 5'000}) {
                    const TimePlan plan = PlanClockTime(left, inc, movesToGo, overhead);
                    SCOPED_TRACE(testing::Message()
                                 << left << ' ' << inc << ' ' << movesToGo << ' ' << overhead);
                    EXPECT_GE(plan.SoftMs, 1);
                    EXPECT_LE(plan.SoftMs, plan.HardMs);
                    EXPECT_LE(plan.HardMs, std::max<std::int64_t>(1, left - overhead));
                }
}

TEST(TimePlanTest, MoveTimeIsSpentLessTheOverhead)
{
    EXPECT_EQ(PlanMoveTime(1'000, 30).HardMs, 970);
    EXPECT_EQ(PlanMoveTime(1'000, 0).HardMs, 1'000);
    EXPECT_EQ(PlanMoveTime(20, 30).HardMs, 1);
    EXPECT_EQ(PlanMoveTime(1'000, 30).SoftMs, 0); // no early stop between iterations
}

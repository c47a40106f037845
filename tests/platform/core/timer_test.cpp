#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/application_core.h"
#include "platform/core/clock.h"
#include "platform/core/exceptions.h"
#include "platform/core/reflection.h"
#include "platform/core/timer.h"

using namespace platform;

namespace {

// Timers on a fake clock: the test moves time and lets the loop serve what is due.
class TimerTest : public testing::Test {
protected:
    void SetUp() override { app.ProcessMessages(); }

    void Advance(std::int64_t ms)
    {
        clock->AdvanceMs(ms);
        app.ProcessMessages();
    }

    // A timer that counts its ticks.
    TTimer* Counting(std::uint32_t interval, int& ticks)
    {
        auto* timer = new TTimer(&owner);
        timer->SetInterval(interval);
        timer->OnTimer = [&ticks](TObject*) { ++ticks; };
        return timer;
    }

    FakeClockScope clock;
    TApplicationCore app;
    TComponent owner{nullptr};
};

} // namespace

TEST_F(TimerTest, NeverFiresEarlyAndFiresOncePerLateWakeUp)
{
    int ticks = 0;
    Counting(100, ticks);
    // (advance by, total ticks after it)
    const std::vector<std::pair<int, int>> steps = {
        {0, 0},   {99, 0}, {1, 1}, // exactly one interval after the start
        {99, 1},  {1, 2},          // the next interval counts from the tick
        {350, 3},                  // late: one tick, not three
        {99, 3},  {1, 4},          // and the interval counts from that late tick
    };
    for (auto [by, expected] : steps) {
        Advance(by);
        EXPECT_EQ(ticks, expected) << "after advancing " << by << " ms";
    }
}

TEST_F(TimerTest, DisabledZeroIntervalOrUnassignedTimersNeverFire)
{
    int disabled = 0, zero = 0;
    Counting(10, disabled)->SetEnabled(false);
    Counting(0, zero);
    auto* silent = new TTimer(&owner);
    silent->SetInterval(10); // no OnTimer: ticks do nothing
    Advance(1000);
    EXPECT_EQ(disabled, 0);
    EXPECT_EQ(zero, 0);
}

TEST_F(TimerTest, ChangingIntervalOrEnabledStartsTheIntervalAgain)
{
    struct Case {
        const char* change;
        std::function<void(TTimer*)> apply; // applied 60 ms into a 100 ms interval
        int firstTickAfterChange;           // ms after the change
    };
    const std::vector<Case> cases = {
        {"new interval", [](TTimer* t) { t->SetInterval(80); }, 80},
        {"disable and enable",
         [](TTimer* t) {
             t->SetEnabled(false);
             t->SetEnabled(true);
         },
         100},
        {"same interval again (no change)", [](TTimer* t) { t->SetInterval(100); }, 40},
        {"enabled again (no change)", [](TTimer* t) { t->SetEnabled(true); }, 40},
    };
    for (const Case& c : cases) {
        int ticks = 0;
        TTimer* timer = Counting(100, ticks);
        Advance(60);
        c.apply(timer);
        Advance(c.firstTickAfterChange - 1);
        EXPECT_EQ(ticks, 0) << c.change << ": fired early";
        Advance(1);
        EXPECT_EQ(ticks, 1) << c.change << ": did not fire on time";
        delete timer;
    }
}

TEST_F(TimerTest, HandlersMayFreeTheirTimerOrStopAnotherDueOne)
{
    int secondTicks = 0;
    TTimer* second = nullptr;
    auto* first = new TTimer(&owner);
    first->SetInterval(50);
    first->OnTimer = [&](TObject* sender) {
        second->SetEnabled(false); // due at the same moment, but must not fire now
        delete sender;
    };
    second = Counting(50, secondTicks);
    Advance(50);
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(secondTicks, 0);
    second->SetEnabled(true);
    Advance(50);
    EXPECT_EQ(secondTicks, 1);
}

TEST_F(TimerTest, ExceptionsFromOnTimerFollowTheLoopRule)
{
    std::vector<std::string> shown;
    app.OnException = [&](const std::exception& E) { shown.push_back(E.what()); };
    auto* failing = new TTimer(&owner);
    failing->SetInterval(10);
    failing->OnTimer = [](TObject*) { throw EInvalidOperation("tick failed"); };
    auto* aborting = new TTimer(&owner);
    aborting->SetInterval(10);
    aborting->OnTimer = [](TObject*) { Abort(); };
    int ticks = 0;
    Counting(10, ticks);
    Advance(10);
    Advance(10);
    EXPECT_EQ(shown, (std::vector<std::string>{"tick failed", "tick failed"}));
    EXPECT_EQ(ticks, 2);
}

TEST_F(TimerTest, TimersFireInDeadlineOrder)
{
    std::string order;
    for (auto [name, interval] : {std::pair{"c", 30}, {"a", 10}, {"b", 20}}) {
        auto* timer = new TTimer(&owner);
        timer->SetInterval(interval);
        timer->OnTimer = [&order, name = std::string(name)](TObject*) { order += name; };
    }
    Advance(30); // all three are due: the one due first goes first
    EXPECT_EQ(order, "abc");
}

TEST_F(TimerTest, PublishedPropertiesAreReadableByName)
{
    TTimer timer(nullptr);
    SetPropValue(&timer, "interval", Variant(750));
    SetPropValue(&timer, "ENABLED", Variant(false));
    EXPECT_EQ(timer.Interval(), 750u);
    EXPECT_FALSE(timer.Enabled());
    const TPropInfo* onTimer = FindPropInfo(&timer, "OnTimer");
    ASSERT_NE(onTimer, nullptr);
    EXPECT_EQ(onTimer->Kind, TTypeKind::Method);
}

/*
 * Tests worker threads built from TThread against a real message loop on the test thread. TWorker
 * runs a lambda as Execute, so each test states the worker's behaviour in place. The tests cover
 * hand-over of calls to the UI thread through Synchronize and Queue, WaitFor serving those calls,
 * termination, self-freeing, suspension and priority. Sleeps run on a fake clock where a test
 * installs one. The fixture drains pending messages before each test and clears the event source
 * afterwards.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/application_core.h"
#include "platform/core/clock.h"
#include "platform/core/exceptions.h"
#include "platform/core/thread.h"
#include "tests/platform/core/loop_test_support.h"

using namespace platform;
using loop_test::DeadlockGuard;
using loop_test::ObservedSource;

namespace {

// A worker whose body is a lambda; stops itself in its destructor as subclasses must.
class TWorker : public TThread {
public:
    // The body gets the worker itself, so it can call Synchronize, Terminated and SetReturnValue.
    explicit TWorker(std::function<void(TWorker&)> body) : FBody(std::move(body)) {}
    ~TWorker() override
    {
        // The wait finishes before FBody is destroyed, since members die after this body runs and
        // a still-running Execute would otherwise call a destroyed function. A worker that frees
        // itself is not waited for.
        Terminate();
        if (Started() && !FreeOnTerminate)
            WaitFor();
        // Set last, so a test that sees the flag knows the destructor body has finished.
        if (Destroyed)
            *Destroyed = true;
    }
    using TThread::SetReturnValue;
    std::atomic<bool>* Destroyed = nullptr;

protected:
    void Execute() override { FBody(*this); }

private:
    std::function<void(TWorker&)> FBody;
};

class ThreadTest : public testing::Test {
protected:
    // Drains pending messages so none left over reaches this test.
    void SetUp() override { app.ProcessMessages(); }
    void TearDown() override { TApplicationCore::SetEventSource(nullptr); }

    TApplicationCore app;
};

} // namespace

TEST_F(ThreadTest, SynchronizeReturnsOnlyAfterTheUiThreadRanTheCall)
{
    // ObservedSource lets the test wait until the worker has woken the loop, meaning its call is
    // queued.
    auto source = std::make_shared<ObservedSource>();
    TApplicationCore::SetEventSource(source);
    std::atomic<bool> ran{false};
    std::atomic<bool> ranBeforeReturn{false};
    std::thread::id ranOn;
    std::mutex m;
    std::condition_variable cv;
    bool returned = false;

    TWorker worker([&](TWorker& self) {
        self.Synchronize([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
        // Records whether the call had already run when Synchronize returned.
        ranBeforeReturn = ran.load();
        {
            std::lock_guard lock(m);
            returned = true;
        }
        cv.notify_all();
    });
    DeadlockGuard guard("Synchronize");
    worker.Start();
    source->AwaitWakes(1); // the hand-over is queued
    {
        // Give a Synchronize that does not wait every chance to return before we serve it.
        std::unique_lock lock(m);
        // wait_for returns false when the 200 ms pass without returned becoming true, which is the
        // expected outcome.
        EXPECT_FALSE(cv.wait_for(lock, std::chrono::milliseconds(200), [&] { return returned; }))
            << "Synchronize returned before the UI thread served it";
    }
    // The synchronised call runs here on the test thread, which ranOn checks.
    app.ProcessMessages();
    worker.WaitFor();
    EXPECT_TRUE(ranBeforeReturn);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(ThreadTest, SynchronizeOnTheUiThreadRunsAtOnce)
{
    bool ran = false;
    // On the main thread, Synchronize runs the call inline, and CurrentThread returns nullptr
    // there.
    TThread::Synchronize(nullptr, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(TThread::CurrentThreadIsMain());
    EXPECT_EQ(TThread::CurrentThread(), nullptr);
}

TEST_F(ThreadTest, ExceptionInASynchronizedCallComesBackToTheWorker)
{
    std::string caught;
    TWorker worker([&](TWorker&) {
        try {
            // The throw happens on the UI thread but must reach this catch on the worker.
            TThread::Synchronize(TThread::CurrentThread(),
                                 [] { throw EConvertError("not a number"); });
        } catch (const EConvertError& e) {
            caught = e.Message();
        }
    });
    std::vector<std::string> shown;
    app.OnException = [&](const std::exception& E) { shown.push_back(E.what()); };
    DeadlockGuard guard("Synchronize raising");
    worker.Start();
    // No ProcessMessages call is made, so WaitFor on the UI thread has to serve the synchronised
    // call itself.
    worker.WaitFor();
    EXPECT_EQ(caught, "not a number");
    EXPECT_TRUE(shown.empty()) << "the worker owns the exception, not the loop";
}

TEST_F(ThreadTest, WaitForOnTheUiThreadServesAWorkerThatSynchronises)
{
    int served = 0; // UI thread only
    TWorker worker([&](TWorker& self) {
        // 200 Synchronize calls plus one Queue call add up to the 201 checked below.
        for (int i = 0; i < 200; ++i)
            self.Synchronize([&] { ++served; });
        self.Queue([&] { ++served; });
        // WaitFor returns this value.
        self.SetReturnValue(7);
    });
    DeadlockGuard guard("WaitFor on the UI thread while the worker synchronises");
    worker.Start();
    EXPECT_EQ(worker.WaitFor(), 7);
    app.ProcessMessages(); // the queued call may come after the last wait
    EXPECT_EQ(served, 201);
    EXPECT_TRUE(worker.Finished());
}

TEST_F(ThreadTest, DestroyingARunningThreadStopsItWithoutDeadlock)
{
    std::atomic<int> steps{0};
    DeadlockGuard guard("destroying a synchronising thread");
    {
        // Leaving the scope runs the destructor while the worker is still looping; it must
        // terminate the worker and wait for it even though a Synchronize may be pending.
        TWorker worker([&](TWorker& self) {
            while (!self.Terminated())
                self.Synchronize([&] { ++steps; });
        });
        worker.Start();
        while (steps < 3)
            app.HandleMessage();
    }
    EXPECT_GE(steps, 3);
}

TEST_F(ThreadTest, QueueDoesNotWaitAndKeepsOrder)
{
    std::string trace; // UI thread only
    TWorker worker([&](TWorker& self) {
        // The Queue calls do not wait; the result "abc" shows they run in order and before the
        // later synchronised call.
        self.Queue([&] { trace += "a"; });
        self.Queue([&] { trace += "b"; });
        self.Synchronize([&] { trace += "c"; });
    });
    DeadlockGuard guard("Queue");
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(trace, "abc");
}

TEST_F(ThreadTest, FreeOnTerminateRunsOnTerminateOnTheUiThreadThenFrees)
{
    std::atomic<bool> destroyed{false};
    std::thread::id terminateOn;
    bool terminated = false;
    // With FreeOnTerminate set, the thread deletes itself, so the test never deletes the worker
    // and reads only the Destroyed flag afterwards.
    auto* worker = new TWorker([](TWorker&) {});
    worker->Destroyed = &destroyed;
    worker->FreeOnTerminate = true;
    worker->OnTerminate = [&](TThread* sender) {
        EXPECT_EQ(sender, worker);
        terminateOn = std::this_thread::get_id();
        terminated = true;
    };
    // Waiting on a thread that has not started raises EThread.
    EXPECT_THROW(worker->WaitFor(), EThread);
    DeadlockGuard guard("FreeOnTerminate");
    worker->Start();
    // Pumps the loop until OnTerminate has run on this thread.
    app.RunNested([&] { return terminated; });
    // The worker is freed after OnTerminate, so the test spins until the destructor sets the flag.
    while (!destroyed)
        std::this_thread::yield();
    EXPECT_EQ(terminateOn, std::this_thread::get_id());
}

TEST_F(ThreadTest, AnonymousThreadRunsItsProcedure)
{
    std::atomic<bool> ran{false};
    bool queued = false;
    // The anonymous thread is created suspended and runs only after Start.
    TThread* thread = TThread::CreateAnonymousThread([&] {
        ran = true;
        TThread::Queue(nullptr, [&] { queued = true; });
    });
    EXPECT_TRUE(thread->Suspended());
    DeadlockGuard guard("anonymous thread");
    thread->Start();
    app.RunNested([&] { return queued; });
    EXPECT_TRUE(ran);
}

TEST_F(ThreadTest, MisuseRaisesEThread)
{
    TWorker idle([](TWorker&) {});
    // Waiting before Start, starting twice and waiting from inside the thread itself each raise
    // EThread.
    EXPECT_THROW(idle.WaitFor(), EThread);
    idle.Start();
    EXPECT_THROW(idle.Start(), EThread);
    idle.WaitFor();

    std::atomic<bool> selfWaitRefused{false};
    TWorker selfWaiter([&](TWorker& self) {
        try {
            self.WaitFor();
        } catch (const EThread&) {
            selfWaitRefused = true;
        }
    });
    selfWaiter.Start();
    selfWaiter.WaitFor();
    EXPECT_TRUE(selfWaitRefused);
}

TEST_F(ThreadTest, ExceptionEscapingExecuteIsKept)
{
    // The exception is kept in FatalException, and WaitFor does not rethrow it.
    TWorker worker([](TWorker&) { throw EInOutError("gone"); });
    worker.Start();
    worker.WaitFor();
    ASSERT_TRUE(worker.FatalException());
    EXPECT_THROW(std::rethrow_exception(worker.FatalException()), EInOutError);
}

TEST_F(ThreadTest, TerminateBeforeStartSkipsExecute)
{
    std::atomic<bool> ran{false};
    TWorker worker([&](TWorker&) { ran = true; });
    // A thread terminated before Start ends without running Execute.
    worker.Terminate();
    worker.Start();
    worker.WaitFor();
    EXPECT_FALSE(ran);
}

TEST_F(ThreadTest, SuspendHoldsTheWorkerAtItsNextSleepUntilResume)
{
    FakeClockScope clock;
    std::atomic<int> steps{0};
    TWorker worker([&](TWorker& self) {
        while (!self.Terminated()) {
            ++steps;
            TThread::Sleep(10);
        }
    });
    DeadlockGuard guard("suspend and resume");
    worker.Start();
    // Waits until the worker sleeps on the fake clock, so exactly one step has run.
    ASSERT_TRUE(clock->WaitForSleepers(1));
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(worker.Suspended());

    worker.Suspend();
    EXPECT_TRUE(worker.Suspended());
    // The second advance gives a worker that ignores the suspension time to sleep again, which the
    // next check would catch.
    clock->AdvanceMs(10); // ends the sleep; the worker stops at the gate
    clock->AdvanceMs(100);
    EXPECT_FALSE(clock->WaitForSleepers(1, std::chrono::milliseconds(100)));
    EXPECT_EQ(steps, 1) << "a suspended worker went on";

    worker.Resume();
    ASSERT_TRUE(clock->WaitForSleepers(1));
    EXPECT_EQ(steps, 2);

    // Terminate alone would leave the worker asleep; the advance ends its sleep so the loop can
    // see Terminated.
    worker.Terminate();
    clock->AdvanceMs(10);
    worker.WaitFor();
}

TEST_F(ThreadTest, ResumeStartsAThreadCreatedSuspended)
{
    std::atomic<bool> ran{false};
    TWorker worker([&](TWorker&) { ran = true; });
    // A new worker is suspended and not started, and Resume is what starts it.
    EXPECT_TRUE(worker.Suspended());
    EXPECT_FALSE(worker.Started());
    worker.Resume();
    worker.WaitFor();
    EXPECT_TRUE(ran);
}

TEST_F(ThreadTest, WorkerSleepsOnTheFakeClockUntilTimeIsAdvancedPastItsDeadline)
{
    FakeClockScope clock;
    std::atomic<bool> woke{false};
    TWorker worker([&](TWorker&) {
        TThread::Sleep(500);
        woke = true;
    });
    DeadlockGuard guard("fake-clock sleep");
    worker.Start();
    ASSERT_TRUE(clock->WaitForSleepers(1));
    // 499 of the 500 ms leaves the worker still asleep; the final millisecond wakes it.
    clock->AdvanceMs(499);
    EXPECT_TRUE(clock->WaitForSleepers(1, std::chrono::milliseconds(50)));
    EXPECT_FALSE(woke);
    clock->AdvanceMs(1);
    worker.WaitFor();
    EXPECT_TRUE(woke);
}

TEST_F(ThreadTest, PriorityLowersTheWorkersNiceValue)
{
    std::atomic<int> nice{-100};
    // The body reads the nice value of its own thread; -100 lies outside the valid nice range, so
    // a missing write shows up.
    TWorker worker([&](TWorker&) { nice = ::getpriority(PRIO_PROCESS, ::gettid()); });
    worker.SetPriority(tpIdle);
    worker.Start();
    worker.WaitFor();
    // tpIdle maps to nice 19, the lowest priority.
    EXPECT_EQ(nice, 19);
    EXPECT_EQ(worker.Priority(), tpIdle);
}

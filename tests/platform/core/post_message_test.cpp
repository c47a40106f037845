/*
 * Tests queued delivery. PostMessage to a component and TApplicationCore::Post of a callable both
 * wait until the loop processes messages, then run in posting order across both kinds. Messages to
 * a deleted target are dropped, and posts made on a worker thread are delivered by the loop.
 * TListener appends each received message to a shared trace so the order can be compared as one
 * string.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/core/application_core.h"
#include "platform/core/component.h"
#include "platform/core/post_message.h"
#include "platform/core/thread.h"
#include "tests/platform/core/loop_test_support.h"

using namespace platform;

namespace {

// Writes each message it receives into a shared trace.
class TListener : public TComponent {
public:
    TListener(std::string name, std::string& trace)
        : TComponent(nullptr), FName(std::move(name)), FTrace(trace)
    {}
    void Dispatch(TMessage& message) override
    {
        // Trace entry format is "name:Msg/WParam/LParam ", e.g. "a:1600/1/2 ".
        FTrace += FName + ":" + std::to_string(message.Msg) + "/" + std::to_string(message.WParam) +
                  "/" + std::to_string(message.LParam) + " ";
    }

private:
    std::string FName;
    std::string& FTrace;
};

class PostMessageTest : public testing::Test {
protected:
    // Drains anything left queued so each test's trace sees only its own posts.
    void SetUp() override { app.ProcessMessages(); }
    TApplicationCore app;
};

} // namespace

TEST_F(PostMessageTest, DeliveredLaterInPostingOrder)
{
    std::string trace;
    TListener a("a", trace), b("b", trace);
    PostMessage(&a, 1600, 1, 2);
    TApplicationCore::Post([&] { trace += "call "; });
    // WParam and LParam are omitted; the expected trace shows they arrive as 0.
    PostMessage(&b, 1601);
    EXPECT_EQ(trace, "");
    app.ProcessMessages();
    EXPECT_EQ(trace, "a:1600/1/2 call b:1601/0/0 ");
}

TEST_F(PostMessageTest, MessagesToAFreedTargetAreDropped)
{
    std::string trace;
    TListener kept("kept", trace);
    auto* doomed = new TListener("doomed", trace);
    PostMessage(doomed, 1700);
    PostMessage(&kept, 1701);
    PostMessage(doomed, 1702);
    // Both queued messages for doomed are dropped on delivery, while kept's message posted between
    // them still arrives.
    delete doomed;
    app.ProcessMessages();
    EXPECT_EQ(trace, "kept:1701/0/0 ");
}

using PostMessageThreadTest = PostMessageTest;

TEST_F(PostMessageThreadTest, WorkerPostsAreDeliveredByTheLoop)
{
    std::string trace;
    TListener target("t", trace);
    TThread* worker = TThread::CreateAnonymousThread([&] { PostMessage(&target, 1800, 7); });
    // Created before Start, so a hang waiting for the worker's post ends the process instead of
    // stalling the run.
    loop_test::DeadlockGuard guard("a worker's PostMessage");
    worker->Start();
    // Runs the loop until the listener has written to the trace, which happens during dispatch on
    // this thread.
    app.RunNested([&] { return !trace.empty(); });
    EXPECT_EQ(trace, "t:1800/7/0 ");
}

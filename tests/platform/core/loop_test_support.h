#pragma once

// Helpers for the event-loop and thread tests: a guard that ends the process when a scenario
// hangs (a deadlock must fail the test, not stall the run), and an event source that tells the
// test when the loop is really blocked.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/event_source.h"

namespace loop_test {

class DeadlockGuard {
public:
    explicit DeadlockGuard(std::string what, std::chrono::seconds limit = std::chrono::seconds(60))
        : what_(std::move(what))
    {
        thread_ = std::thread([this, limit] {
            std::unique_lock lock(mutex_);
            if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
                std::fprintf(stderr, "DEADLOCK: %s did not finish\n", what_.c_str());
                std::fflush(stderr);
                std::_Exit(3);
            }
        });
    }
    ~DeadlockGuard()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// The default source, plus a count of the waits that have begun, so a test can act only once
// the loop is blocked.
class ObservedSource : public platform::IEventSource {
public:
    bool WaitAndDispatch(std::optional<std::chrono::milliseconds> timeout) override
    {
        {
            std::lock_guard lock(mutex_);
            ++waits_;
        }
        cv_.notify_all();
        return inner_.WaitAndDispatch(timeout);
    }
    bool DispatchPending() override { return inner_.DispatchPending(); }
    void Wake() override
    {
        {
            std::lock_guard lock(mutex_);
            ++wakes_;
        }
        cv_.notify_all();
        inner_.Wake();
    }

    // Blocks until at least `count` waits have begun.
    void AwaitWaits(int count)
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return waits_ >= count; });
    }
    void AwaitWakes(int count)
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return wakes_ >= count; });
    }
    int Waits()
    {
        std::lock_guard lock(mutex_);
        return waits_;
    }

private:
    platform::ConditionEventSource inner_;
    std::mutex mutex_;
    std::condition_variable cv_;
    int waits_ = 0;
    int wakes_ = 0;
};

} // namespace loop_test

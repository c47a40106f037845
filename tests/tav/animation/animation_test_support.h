#pragma once

// Shared by the animation tests: a clock that records every sleep and lets a test hold a worker
// inside one, and target components with the kinds of properties an animation may be pointed at.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/thread.h"

namespace anim_test {

// Time moves only by sleeps (each sleep jumps to its deadline at once) and by AdvanceMs, so a
// run takes no real time and every instant a test sees is exact.
class RecordingClock final : public platform::IClock {
public:
    struct Sleep {
        std::int64_t Ms;
        platform::TThread* Thread;
    };
    // Called on the sleeping thread with the 1-based number of the sleep, before it returns.
    using Hook = std::function<void(int index, platform::TThread* thread)>;

    using platform::IClock::SleepUntil;
    platform::ClockTime Now() const override
    {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void SleepUntil(platform::ClockTime deadline) override
    {
        Hook hook;
        int index = 0;
        platform::TThread* thread = platform::TThread::CurrentThread();
        {
            std::lock_guard lock(mutex_);
            sleeps_.push_back(
                {std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now_).count(),
                 thread});
            index = static_cast<int>(sleeps_.size());
            if (deadline > now_) {
                now_ = deadline;
            }
            hook = hook_;
        }
        changed_.notify_all();
        if (hook) {
            hook(index, thread);
        }
    }
    std::optional<std::chrono::milliseconds> RealTimeUntil(platform::ClockTime) const override
    {
        return std::nullopt;
    }

    void AdvanceMs(std::int64_t ms)
    {
        std::lock_guard lock(mutex_);
        now_ += std::chrono::milliseconds(ms);
    }
    std::int64_t NowMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Now().time_since_epoch())
            .count();
    }
    void SetHook(Hook hook)
    {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }
    std::vector<Sleep> Sleeps() const
    {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }
    std::vector<std::int64_t> SleepsOf(platform::TThread* thread) const
    {
        std::vector<std::int64_t> result;
        for (const Sleep& s : Sleeps()) {
            if (s.Thread == thread) {
                result.push_back(s.Ms);
            }
        }
        return result;
    }
    // Waits in real time (bounded) until at least `count` sleeps have begun.
    bool WaitForSleeps(std::size_t count) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return sleeps_.size() >= count; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    platform::ClockTime now_{std::chrono::seconds(5000)};
    std::vector<Sleep> sleeps_;
    Hook hook_;
};

// Installs a RecordingClock for the lifetime of the object.
class RecordingClockScope {
public:
    RecordingClockScope()
        : clock_(std::make_shared<RecordingClock>()), previous_(platform::SetCurrentClock(clock_))
    {}
    ~RecordingClockScope() { platform::SetCurrentClock(previous_); }
    RecordingClock* operator->() { return clock_.get(); }
    RecordingClock& Clock() { return *clock_; }

private:
    std::shared_ptr<RecordingClock> clock_;
    std::shared_ptr<platform::IClock> previous_;
};

// A one-shot gate between a worker and the test: the worker Arrives and waits until the test
// Releases it.
class Gate {
public:
    void Arrive()
    {
        std::unique_lock lock(mutex_);
        arrived_ = true;
        cv_.notify_all();
        cv_.wait(lock, [&] { return released_; });
    }
    bool AwaitArrival()
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return arrived_; });
    }
    void Release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool arrived_ = false;
    bool released_ = false;
};

class TTestFont : public platform::TPersistent {
    PLATFORM_CLASS(TTestFont, platform::TPersistent)
public:
    static void DefineProperties(platform::TClassBuilder<TTestFont>& c);
    std::int32_t Size = 9;
    std::vector<bool> SizeWritesOnMain;
    void SetSize(std::int32_t value)
    {
        Size = value;
        SizeWritesOnMain.push_back(platform::TThread::CurrentThreadIsMain());
    }
};

// A stand-in for a control: Integer, Int64, Boolean, String and read-only properties and an
// object-valued Font.
class TTestTarget : public platform::TComponent {
    PLATFORM_CLASS(TTestTarget, platform::TComponent)
public:
    explicit TTestTarget(platform::TComponent* owner) : TComponent(owner) {}
    static void DefineProperties(platform::TClassBuilder<TTestTarget>& c);

    std::int32_t Left = 0;
    std::int64_t Wide = 0;
    bool Visible = true;
    std::string Caption;
    TTestFont Font;
    TTestFont* NoFont = nullptr;
    std::vector<std::int32_t> LeftWrites;
    std::vector<bool> LeftWritesOnMain;

    void SetLeft(std::int32_t value)
    {
        Left = value;
        LeftWrites.push_back(value);
        LeftWritesOnMain.push_back(platform::TThread::CurrentThreadIsMain());
    }
    std::int32_t GetLeft() const { return Left; }
    std::int32_t Fixed() const { return 7; }
};

} // namespace anim_test

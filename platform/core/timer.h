#pragma once

// TTimer: the component form of the loop's interval timer (see timer_engine.h for the rules:
// never early, one tick per late wake-up, a change of Interval or Enabled starts the interval
// again). OnTimer runs on the UI thread from the event loop, under the loop's exception rule.
// OnTimer is a plain member: assigning it does not restart the interval, and a running timer
// without a handler ticks without effect.

#include <cstdint>
#include <functional>

#include "platform/core/component.h"
#include "platform/core/timer_engine.h"

namespace platform {

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TTimer : public TComponent {
    PLATFORM_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* AOwner);
    static void DefineProperties(TClassBuilder<TTimer>& c);

    // Milliseconds between ticks; 0 stops the timer. Default 1000.
    std::uint32_t Interval() const { return FEngine.Interval(); }
    void SetInterval(std::uint32_t value) { FEngine.SetInterval(value); }
    // Default true.
    bool Enabled() const { return FEngine.Enabled(); }
    void SetEnabled(bool value) { FEngine.SetEnabled(value); }

    TNotifyEvent OnTimer;

protected:
    // Runs OnTimer; what the loop calls each tick.
    virtual void Timer();

private:
    TimerEngine FEngine;
};

} // namespace platform

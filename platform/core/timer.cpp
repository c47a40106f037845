#include "platform/core/timer.h"

namespace platform {

PLATFORM_DEFINE_CLASS(TTimer)

void TTimer::DefineProperties(TClassBuilder<TTimer>& c)
{
    c.Boolean("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
    c.Integer("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
    c.Event("OnTimer", &TTimer::OnTimer);
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
    // OnTimer is a plain member, so the engine always has a handler and the timer runs by
    // Enabled and Interval alone; a tick without OnTimer does nothing.
    FEngine.SetHandler([this] { Timer(); });
}

void TTimer::Timer()
{
    // A copy: the handler may free this timer.
    const TNotifyEvent handler = OnTimer;
    if (handler)
        handler(this);
}

} // namespace platform

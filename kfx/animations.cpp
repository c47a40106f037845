/*
 * TIntAni is a worker thread that walks an integer along an easing curve, chosen from a table by
 * two enumerations. Execute copies the settings once, sleeps any start delay and then sends each
 * value to OnSync through Synchronize, which blocks. It ends with a repeat of the last value and
 * OnDone. Each value is StartValue plus the rounded, saturated product of the curve and
 * DeltaValue.
 */
#include "kfx/animations.h"

#include <cmath>
#include <limits>

#include "kfx/anim_colection.h"

namespace kfx {

namespace {

using C = TIntAniCollection;

// Rows follow TAniFunctionKind, columns TAniKind.
constexpr TAniFunction kCurves[][3] = {
    {C::Linear, C::Linear, C::Linear},
    {C::Quadratic_In, C::Quadratic_Out, C::Quadratic_InOut},
    {C::Cubic_In, C::Cubic_Out, C::Cubic_InOut},
    {C::Quartic_In, C::Quartic_Out, C::Quartic_InOut},
    {C::Quintic_In, C::Quintic_Out, C::Quintic_InOut},
    {C::Back_In, C::Back_Out, C::Back_InOut},
    {C::Bounce_In, C::Bounce_Out, C::Bounce_InOut},
    {C::Expo_In, C::Expo_Out, C::Expo_InOut},
    {C::Sine_In, C::Sine_Out, C::Sine_InOut},
    {C::Circle_In, C::Circle_Out, C::Circle_InOut},
};

// Halves to even, and a wild curve value saturates instead of overflowing.
std::int32_t AddRounded(std::int32_t base, long double offset)
{
    // nearbyint uses the current rounding mode, half to even by default: base 10 with offset 2.5
    // gives 12, with 3.5 gives 14. NaN fails the first test and gives the minimum.
    const long double v = base + std::nearbyint(offset);
    if (!(v >= std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (v > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(v);
}

} // namespace

TAniFunction AniFunctionFor(TAniKind Kind, TAniFunctionKind FunctionKind)
{
    const auto kind = static_cast<unsigned>(Kind);
    const auto family = static_cast<unsigned>(FunctionKind);
    // Guards the table lookup against kinds outside both enumerations; the Linear row gives the
    // same curve for every kind.
    if (kind >= 3 || family >= std::size(kCurves)) {
        return nullptr;
    }
    return kCurves[family][kind];
}

// Picks a curve at once, Linear In by default, so AniFunction is usable before any run.
TIntAni::TIntAni() { UpdateFunction(); }

TIntAni::TIntAni(bool FreeOnFinish, TAniKind aAniKind, TAniFunctionKind aAniFunctionKind,
                 std::int32_t aStartValue, std::int32_t aDeltaValue, TAniSyncProc aSyncProc,
                 TAniDoneProc aDoneProc)
    : OnSync(std::move(aSyncProc)), OnDone(std::move(aDoneProc)), AniKind(aAniKind),
      AniFunctionKind(aAniFunctionKind), StartValue(aStartValue), DeltaValue(aDeltaValue)
{
    FreeOnTerminate = FreeOnFinish;
    UpdateFunction();
}

TIntAni::~TIntAni()
{
    // Execute uses this object's members: the run must be over before they go.
    if (Started() && !Finished() && !FreeOnTerminate) {
        try {
            WaitFor();
        } catch (...) {
        }
    }
}

bool TIntAni::UpdateFunction()
{
    // Called again by Execute, so kind changes made before Start take effect.
    AniFunction = AniFunctionFor(AniKind, AniFunctionKind);
    return AniFunction != nullptr;
}

std::int32_t TIntAni::EndValue() const
{
    // Adds in unsigned arithmetic: StartValue 2147483647 with DeltaValue 1 wraps to -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(StartValue) +
                                     static_cast<std::uint32_t>(DeltaValue));
}

void TIntAni::SetEndValue(std::int32_t Value)
{
    // Start 10 and SetEndValue(110) store Delta 100; a later StartValue of 20 makes EndValue 120.
    DeltaValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(Value) -
                                           static_cast<std::uint32_t>(StartValue));
}

void TIntAni::Sync(std::int32_t Value)
{
    if (OnSync) {
        // Value is captured by copy, so the handler sees this step's value even if CurrentValue
        // moves on.
        Synchronize([this, Value] { OnSync(Value); });
    }
}

void TIntAni::Execute()
{
    if (!UpdateFunction()) {
        return;
    }
    // Read once, before the delay, so later changes to these settings don't touch this run.
    const std::uint32_t duration = Duration;
    const std::int32_t start = StartValue;
    const std::int32_t delta = DeltaValue;
    std::uint32_t steps = Step;

    if (DelayStartTime > 0) {
        Sleep(DelayStartTime);
    }

    // The single value is sent here and sent once more after the branch.
    if (steps == 0 || duration == 0) {
        // Nothing to spread over time: one step straight to the end value.
        FPercent = 1;
        CurrentValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(start) +
                                                 static_cast<std::uint32_t>(delta));
        Sync(CurrentValue);
    } else {
        // Duration 400 with Step 25 gives 16 ms, and step 25 reaches p = 400/400 = 1.
        double timeout = std::nearbyint(double(duration) / steps);
        // Duration 10 with Step 25 gives 0.4, which rounds to 0. The run then uses 10 steps of 1
        // ms and p goes i/10 up to 1.
        if (timeout < 1) {
            // Steps shorter than a millisecond: one step per millisecond, ending at P = 1.
            timeout = 1;
            steps = duration;
        }
        for (std::uint32_t i = 1; i <= steps; ++i) {
            // i starts at 1, so the start value itself is never sent.
            const double p = (i * timeout) / duration;
            FPercent = p;
            CurrentValue =
                AddRounded(start, static_cast<long double>(AniFunction(float(p))) * delta);
            Sync(CurrentValue);
            Sleep(static_cast<std::int64_t>(timeout));
        }
    }
    // Sends the last value once more before OnDone, which also runs on the UI thread.
    Sync(CurrentValue);
    if (OnDone) {
        Synchronize([this] { OnDone(); });
    }
}

} // namespace kfx

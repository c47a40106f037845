#pragma once

// TIntAni: a short-lived worker that walks an integer from StartValue by DeltaValue along one
// easing curve in Step steps over Duration milliseconds, handing each value to the UI thread
// (OnSync, waited for) and ending with one more OnSync and OnDone there.
//
// The run reads Duration, StartValue and DeltaValue once and ignores Terminate: an owner that
// must cut a run short waits for its end or makes OnSync do nothing. Step 0 or Duration 0 is one
// step straight to the end value.

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/core/thread.h"

namespace kfx {

enum class TAniKind : std::uint8_t { akIn, akOut, akInOut };
enum class TAniFunctionKind : std::uint8_t {
    afkLinear,
    afkQuadratic,
    afkCubic,
    afkQuartic,
    afkQuintic,
    afkBack,
    afkBounce,
    afkExpo,
    afkSine,
    afkCircle
};
using enum TAniKind;
using enum TAniFunctionKind;

using TAniFunction = float (*)(float P);
using TAniSyncProc = std::function<void(std::int32_t Value)>;
using TAniDoneProc = std::function<void()>;

// The curve for a pair of kinds, or nullptr for a kind outside the enumerations.
TAniFunction AniFunctionFor(TAniKind Kind, TAniFunctionKind FunctionKind);

class TIntAni : public platform::TThread {
public:
    TIntAni();
    TIntAni(bool FreeOnFinish, TAniKind aAniKind, TAniFunctionKind aAniFunctionKind,
            std::int32_t aStartValue, std::int32_t aDeltaValue, TAniSyncProc aSyncProc,
            TAniDoneProc aDoneProc);
    ~TIntAni() override;

    // Chooses AniFunction from the two kinds; false when they name no curve.
    bool UpdateFunction();

    // ---- Settings (before Start) ---------------------------------------------------------------

    TAniSyncProc OnSync;
    TAniDoneProc OnDone;
    std::uint8_t Step = 25;
    TAniKind AniKind = akIn;
    TAniFunctionKind AniFunctionKind = afkLinear;
    std::uint32_t DelayStartTime = 0;
    std::uint32_t Duration = 400;
    std::int32_t StartValue = 0;
    std::int32_t DeltaValue = 0;

    std::int32_t EndValue() const;
    // Sets DeltaValue against the current StartValue.
    void SetEndValue(std::int32_t Value);

    // ---- Progress (written by the worker; read in callbacks) -----------------------------------

    std::atomic<std::int32_t> CurrentValue{0};
    double Percent() const { return FPercent.load(); }
    bool Running() const { return Started() && !Finished(); }

    TAniFunction AniFunction = nullptr;

protected:
    void Execute() override;

private:
    void Sync(std::int32_t Value);

    std::atomic<double> FPercent{0};
};

} // namespace kfx

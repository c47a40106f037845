#pragma once

// The animation vocabulary shared by the controllers: the run status, the nine curves and the
// function that maps a step of a run onto one of those curves.

#include <cstdint>

#include "platform/core/reflection.h"

namespace tav {

enum class TAnimationStatus : std::uint8_t { Stopped, Running, Paused };

enum class TAnimationKind : std::uint8_t {
    Linear,
    Exponential,
    ReverseExpo,
    Random,
    Spring,
    Sinus,
    SinusArc,
    Wobbly,
    Pulse
};

PLATFORM_ENUM(TAnimationStatus, "Stopped", "Running", "Paused")
PLATFORM_ENUM(TAnimationKind, "Linear", "Exponential", "ReverseExpo", "Random", "Spring", "Sinus",
              "SinusArc", "Wobbly", "Pulse")

// The offset from the start value at Step (0 based) of a run of TotalSteps steps that covers
// Delta in all. Step 0 gives 0 for every kind but Random; the last step lands on Delta for
// Linear, Exponential, ReverseExpo and Sinus. A run needs at least two steps: fewer raises
// EArgumentException.
double CalculateAnimationValue(TAnimationKind Kind, std::int32_t Step, std::int32_t TotalSteps,
                               double Delta);

} // namespace tav

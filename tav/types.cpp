/*
 * Builds TRoundRect values from a rectangle and one corner size, and reduces the four corner sizes
 * to a single rounded mean.
 */
#include "tav/types.h"

#include <cmath>

namespace tav {

TRoundRect TRoundRect::Create(const platform::TRect& Rect, std::int32_t Roundness)
{
    TRoundRect r;
    r.SetRect(Rect);
    r.SetRoundness(Roundness);
    return r;
}

std::int32_t TRoundRect::RoundX() const
{
    // Corners 10, 10, 10 and 11 give a mean of 10.25, which returns 10; corners 10, 10, 11 and 11
    // give 10.5, which also returns 10.
    const double mean = (double(RoundTL) + RoundTR + RoundBL + RoundBR) / 4;
    return static_cast<std::int32_t>(std::nearbyint(mean)); // default rounding: half to even
}

std::int32_t TRoundRect::RoundY() const { return RoundX(); }

void TRoundRect::SetRoundness(std::int32_t Value) { RoundTL = RoundTR = RoundBL = RoundBR = Value; }

} // namespace tav

#pragma once
// The filter a picture is stretched with: exact copies stay sharp, strong reductions average
// every source pixel, everything else is bilinear.

#include <cairo.h>
#include <cmath>

namespace platform {

inline cairo_filter_t ScaleFilter(double sx, double sy)
{
    if (std::abs(sx) == 1.0 && std::abs(sy) == 1.0)
        return CAIRO_FILTER_NEAREST;
    return std::abs(sx) < 0.5 || std::abs(sy) < 0.5 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR;
}

} // namespace platform

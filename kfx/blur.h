#pragma once

// Blurs for the frosted-glass look: a separable Gaussian blur of a 24-bit bitmap in place, and
// a fast blur that blurs a reduced copy and scales it back with mirrored edges.

#include <array>
#include <cstdint>

#include "platform/gfx/graphics.h"

namespace kfx {

// The normalised weights for a radius, cut where less than 1/510 of the total lies outside;
// Weights[50 + j] is the weight of offset j, for j in -Size .. Size.
struct TGaussianKernel {
    std::int32_t Size = 0;
    std::array<float, 101> Weights{};
};
TGaussianKernel MakeGaussianKernel(double Radius);

// Blurs Bitmap in place; it must be a 24-bit bitmap, otherwise raises Exception "GaussianBlur
// only works for 24-bit bitmaps". A radius of 0 or less (or an empty bitmap) changes nothing.
void GaussianBlur(platform::TBitmap& Bitmap, double Radius);

// Blurs a copy reduced by Factor (at least 4 x 4) by Radius and draws it back over Bitmap.
void FastBlur(platform::TBitmap& Bitmap, std::int32_t Factor, bool HighQuality, double Radius);

} // namespace kfx

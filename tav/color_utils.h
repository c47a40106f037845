#pragma once

// Colour arithmetic on resolved RGB colours, and colours with an alpha byte for the
// anti-aliased drawing.

#include <cstdint>

#include "platform/gfx/color.h"
#include "platform/gfx/gdiplus.h"

namespace tav {

using platform::TColor;

// Adds Amount to red, green and blue, each clamped to 0..255.
TColor ChangeColorLight(TColor Color, std::int32_t Amount);
// Per channel From + ((To - From) * Amount) div 255.
TColor ColorBlend(TColor FromColor, TColor ToColor, std::uint8_t Amount);

// A colour with alpha: red, green, blue, alpha.
struct TRGBAlpha {
    std::uint8_t R = 0, G = 0, B = 0, A = 0;

    static TRGBAlpha Create(TColor Color, std::uint8_t Alpha);
    // alpha * 2^24 + red * 2^16 + green * 2^8 + blue
    platform::gdiplus::ARGB MakeGDIPColor() const
    {
        return platform::gdiplus::MakeARGB(A, R, G, B);
    }
};

platform::gdiplus::ARGB MakeGDIPColor(TColor Color, std::uint8_t Alpha);
// A solid anti-aliased-drawing brush of the colour with the alpha.
platform::gdiplus::SolidBrush MakeGDIBrush(TColor Color, std::uint8_t Alpha);

} // namespace tav

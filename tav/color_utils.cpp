/*
 * Colour arithmetic on colours first resolved by ColorToRGB, split into channels and rebuilt with
 * RGB. The alpha helpers pack a resolved colour and an alpha byte into a GDI+ ARGB value or a
 * solid brush.
 */
#include "tav/color_utils.h"

#include <algorithm>

namespace tav {

using namespace platform;

TColor ChangeColorLight(TColor Color, std::int32_t Amount)
{
    const TColor c = ColorToRGB(Color);
    // Widened to 64 bits before the add, so no Amount can overflow; channel 250 with Amount 10
    // clamps to 255.
    auto channel = [Amount](int v) {
        return static_cast<std::uint8_t>(
            std::clamp<std::int64_t>(std::int64_t(v) + Amount, 0, 255));
    };
    return RGB(channel(GetRValue(c)), channel(GetGValue(c)), channel(GetBValue(c)));
}

TColor ColorBlend(TColor FromColor, TColor ToColor, std::uint8_t Amount)
{
    const TColor f = ColorToRGB(FromColor), t = ColorToRGB(ToColor);
    // C++ division truncates toward zero, as the blend needs.
    auto channel = [Amount](int from, int to) {
        // Example: from 200 to 100 at Amount 128 gives (-100 * 128) / 255 = -50, so the channel is
        // 150.
        return static_cast<std::uint8_t>(from + (to - from) * Amount / 255);
    };
    return RGB(channel(GetRValue(f), GetRValue(t)), channel(GetGValue(f), GetGValue(t)),
               channel(GetBValue(f), GetBValue(t)));
}

TRGBAlpha TRGBAlpha::Create(TColor Color, std::uint8_t Alpha)
{
    const TColor c = ColorToRGB(Color);
    return {GetRValue(c), GetGValue(c), GetBValue(c), Alpha};
}

gdiplus::ARGB MakeGDIPColor(TColor Color, std::uint8_t Alpha)
{
    return TRGBAlpha::Create(Color, Alpha).MakeGDIPColor();
}

gdiplus::SolidBrush MakeGDIBrush(TColor Color, std::uint8_t Alpha)
{
    return gdiplus::SolidBrush(MakeGDIPColor(Color, Alpha));
}

} // namespace tav

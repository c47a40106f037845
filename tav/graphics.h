#pragma once

// Text helpers (largest fitting font size, text in a rectangle with word wrap and alignment,
// its measuring), the copy of a rounded-rectangle region between surfaces, a horizontal
// gradient, and the placement of a picture in a rectangle by a draw mode.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/gfx/graphics.h"
#include "tav/types.h"

namespace tav {

using platform::TCanvas;
using platform::TColor;
using platform::TGraphic;
using platform::TRect;

enum class TDrawMode : std::uint8_t {
    Fill,
    Fit,
    Stretch,
    Center,
    CenterFill,
    Center3Fill,
    CenterFit,
    Normal,
    Tile
};
PLATFORM_ENUM(TDrawMode, "Fill", "Fit", "Stretch", "Center", "CenterFill", "Center3Fill",
              "CenterFit", "Normal", "Tile")

enum class TTextFlag : std::uint8_t {
    WordWrap,
    Top,
    VerticalCenter,
    Bottom,
    Left,
    Center,
    Right,
    NoClip,
    Prefix,
    EndEllipsis,
    AutoWordWrap
};

// A set of TTextFlag, element i being bit i.
class TTextFlags {
public:
    constexpr TTextFlags() = default;
    constexpr TTextFlags(std::initializer_list<TTextFlag> flags)
    {
        for (TTextFlag f : flags)
            FBits = static_cast<std::uint16_t>(FBits | Bit(f));
    }
    constexpr bool Contains(TTextFlag f) const { return FBits & Bit(f); }
    constexpr void Include(TTextFlag f) { FBits = static_cast<std::uint16_t>(FBits | Bit(f)); }
    constexpr void Exclude(TTextFlag f) { FBits = static_cast<std::uint16_t>(FBits & ~Bit(f)); }
    constexpr std::uint16_t Bits() const { return FBits; }
    friend constexpr bool operator==(TTextFlags, TTextFlags) = default;

private:
    static constexpr std::uint16_t Bit(TTextFlag f)
    {
        return static_cast<std::uint16_t>(1u << static_cast<unsigned>(f));
    }
    std::uint16_t FBits = 0;
};

// Largest font size at which Text fits Width x Height (sets the canvas font's size); 0 for an
// empty text, at least 1 otherwise.
int GetMaxFontSize(TCanvas& Canvas, const std::string& Text, int Width, int Height);
void DrawTextRect(TCanvas& Canvas, const TRect& Rect, const std::string& Text, TTextFlags Flags,
                  int Inset = 0);
TRect MeasureTextRect(TCanvas& Canvas, const TRect& Rect, const std::string& Text, TTextFlags Flags,
                      int Inset = 0);
int GetLineHeight(TCanvas& Canvas, const std::string& Line);
std::vector<std::string> WrapTextLines(TCanvas& Canvas, const std::string& Text, const TRect& Rect);

void CopyRoundRect(TCanvas& SourceCanvas, TRoundRect SourceRoundRect, TCanvas& DestCanvas,
                   TRect DestRect, int Inset = 0);
void GradientFillHorizontal(TCanvas& Canvas, const TRect& Rect, TColor FromColor, TColor ToColor);

std::vector<TRect> GetDrawModeRects(const TRect& Rect, const TGraphic* Graphic, TDrawMode DrawMode,
                                    int Inset = 0);

} // namespace tav

#pragma once

// The fluent controls' drawing layer: anti-aliased shapes drawn on a transparent 32-bit layer
// and composed over the target (so soft edges blend with what is there), bitmaps scaled with
// an opacity, pictures placed by a draw mode, and text laid out in a box.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/timer.h"
#include "platform/gfx/gdiplus.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/png_image.h"
#include "tav/graphics.h"

namespace kfx {

using platform::TBitmap;
using platform::TCanvas;
using platform::TColor;
using platform::TGraphic;
using platform::TPoint;
using platform::TRect;
using tav::TDrawMode;

// ---- Values -----------------------------------------------------------------------------------

// 0xAARRGGBB from a 0x00BBGGRR colour (system colours are not resolved).
platform::gdiplus::ARGB MakeARGB(TColor Color, std::uint8_t Alpha);
// A 0..100 percentage as an alpha byte.
std::uint8_t PercentToAlpha(double Percent);
inline std::uint8_t GetRValue(TColor C) { return C & 0xFF; }
inline std::uint8_t GetGValue(TColor C) { return (C >> 8) & 0xFF; }
inline std::uint8_t GetBValue(TColor C) { return (C >> 16) & 0xFF; }

// A rectangle with four corner diameters: top-left, top-right, bottom-left, bottom-right.
struct FXRoundRect {
    TRect Rect;
    std::int32_t RoundTL = 0, RoundTR = 0, RoundBL = 0, RoundBR = 0;

    static FXRoundRect Create(const TRect& R, std::int32_t Corner);
    static FXRoundRect Create(const TRect& R, std::int32_t RoundX, std::int32_t RoundY);
    std::int32_t Width() const { return Rect.Width(); }
    std::int32_t Height() const { return Rect.Height(); }
};

struct FXLine {
    TPoint Point1, Point2;

    static FXLine Create(TPoint P1, TPoint P2) { return {P1, P2}; }
    TRect Rect() const;
    void OffSet(std::int32_t DX, std::int32_t DY);
};
// Point1 kept, Point2 moved to Percent of the way: a stroke drawn to Percent of its length.
FXLine ScaleLine(const FXLine& Line, double Percent);

enum class FXTextFlag : std::uint8_t {
    WordWrap,
    Top,
    VerticalCenter,
    Bottom,
    Left,
    Center,
    Right,
    Auto,
    NoClip,
    HotkeyChars,
    ShowAccelChar,
    TrimCutoff,
    TrimDots,
    TrimCharacter,
    TrimWord,
    TrimPath
};

class FXTextFlags {
public:
    constexpr FXTextFlags() = default;
    constexpr FXTextFlags(std::initializer_list<FXTextFlag> Flags)
    {
        for (FXTextFlag f : Flags) {
            Include(f);
        }
    }
    constexpr bool Contains(FXTextFlag F) const { return FBits & Bit(F); }
    constexpr void Include(FXTextFlag F) { FBits = static_cast<std::uint16_t>(FBits | Bit(F)); }

private:
    static constexpr std::uint16_t Bit(FXTextFlag F)
    {
        return static_cast<std::uint16_t>(1u << static_cast<unsigned>(F));
    }
    std::uint16_t FBits = 0;
};

// ---- Shapes through a transparent layer -------------------------------------------------------

// Bitmap becomes a Width x Height premultiplied 32-bit bitmap of transparent black; at a Scale
// other than 1 it holds that many device pixels per logical one under a logical canvas.
void PrepareAlphaBitmap(TBitmap& Bitmap, int Width, int Height, double Scale = 1.0);
void AlphaFillRect(TCanvas& Canvas, const TRect& Rect, TColor Color, std::uint8_t Alpha);
void DrawRoundRect(TCanvas& Canvas, const FXRoundRect& R,
                   const platform::gdiplus::SolidBrush* Brush, const platform::gdiplus::Pen* Pen);
void DrawSmoothLine(TCanvas& Canvas, const FXLine& Line, const platform::gdiplus::Pen* Pen);

// ---- Pictures ---------------------------------------------------------------------------------

// Bitmap scaled into Rect with Opacity; Tile mirrors the picture past its edges, so scaling
// keeps the edge colours instead of fading them.
void DrawBitmapScaled(TBitmap& Target, const TRect& Rect, const TBitmap& Bitmap,
                      std::uint8_t Opacity, bool HighQuality, bool Tile);
void DrawBitmapScaled(TCanvas& Target, const TRect& Rect, const TBitmap& Bitmap,
                      std::uint8_t Opacity, bool HighQuality);
void PngToBitmap32(TBitmap& Bitmap, const platform::TPngImage* Png, bool Premultiply);
void DrawGraphicOpacity(TCanvas& Canvas, const TRect& Rect, const TGraphic* Graphic,
                        std::uint8_t Opacity);
// Where Graphic goes in Rect for Mode; Inset then shrinks every rectangle on each side.
// An empty graphic (no size) gives no rectangle.
std::vector<TRect> GetDrawModeRects(const TRect& Rect, const TGraphic* Graphic, TDrawMode Mode,
                                    int Inset = 0);
void DrawImageInRect(TCanvas& Canvas, const TRect& Rect, const TGraphic* Graphic, int Inset,
                     TDrawMode Mode);

// ---- Text -------------------------------------------------------------------------------------

void DrawTextRect(TCanvas& Canvas, TRect Rect, const std::string& Text, int Inset,
                  FXTextFlags Flags);
// The rectangle DrawTextRect fills; TextRect is left as given for an empty text.
void MeasureTextRect(TCanvas& Canvas, TRect Rect, const std::string& Text, TRect& TextRect,
                     int Inset, FXTextFlags Flags);
std::vector<std::string> WrapTextLines(TCanvas& Canvas, const std::string& Text, const TRect& Rect);
int GetLineHeight(TCanvas& Canvas, const std::string& Line);
// The font height (negative: pixels) at which Text fits MaxWidth x MaxHeight; the canvas font
// keeps it. 0 for an empty text, the font untouched.
int GetMaxFontHeight(TCanvas& Canvas, const std::string& Text, int MaxWidth, int MaxHeight);

// ---- Other ------------------------------------------------------------------------------------

// SourceRect of Source blended onto DestRect of Dest with a constant Alpha, stretching.
void CopyRectAlpha(TCanvas& Dest, const TRect& DestRect, TCanvas& Source, std::uint8_t Alpha,
                   const TRect& SourceRect);
// A frame of Thickness at the canvas origin, rounded by Corner when positive.
void DrawFrameBorder(TCanvas& Canvas, const TRect& Rect, TColor Color, int Corner, int Thickness);

// Rounds the corners of Rect (curves Diameter pixels across): the pixels outside the curves
// take KeyColor, which a window with that transparent colour leaves see-through; with
// DrawBorder, a one-pixel outline in BorderColor runs along the curves and the straight edges.
// Hard-edged, so that no pixel blends key and content.
void CarveRoundCorners(TCanvas& Canvas, const TRect& Rect, int Diameter, TColor KeyColor,
                       bool DrawBorder = false, TColor BorderColor = 0);
// Starts the timer's interval again.
void RestartTimer(platform::TTimer& Timer);

} // namespace kfx

#pragma once

// Drawing bitmaps and other graphics scaled into a rectangle with an opacity, translucent
// rectangle fills, and PNG images turned into 32-bit bitmaps with alpha.
//
// The drawing-surface forms (Canvas.DrawBitmapAlpha(...) and so on) are the same functions with
// the canvas first; the surface's AlphaFillRect is the four-argument overload, which always
// fills through a bitmap.

#include <cstdint>

#include "platform/gfx/graphics.h"
#include "platform/gfx/png_image.h"

namespace tav {

using platform::TBitmap;
using platform::TCanvas;
using platform::TColor;
using platform::TGraphic;
using platform::TRect;

void DrawBitmapAlpha(TCanvas& Canvas, const TRect& Rect, const TBitmap* Bitmap,
                     std::uint8_t Opacity, bool HighQuality);
void DrawGraphicAlpha(TCanvas& Canvas, const TRect& Rect, const TGraphic* Graphic,
                      std::uint8_t Opacity, bool HighQuality);
void StretchDrawAlpha(TCanvas& Canvas, const TRect& Rect, const TGraphic* Graphic,
                      std::uint8_t Opacity);
void AlphaFillRect(TCanvas& Canvas, const TRect& Rect, TColor Color, std::uint8_t Alpha,
                   bool ThroughBitmap);
void AlphaFillRect(TCanvas& Canvas, const TRect& Rect, TColor Color, std::uint8_t Alpha);

void PngToBitmap(TBitmap& Bitmap, const platform::TPngImage* Png, bool Premultiply);
void GraphicToBitmap(TBitmap& Bitmap, const TGraphic* Graphic);

} // namespace tav

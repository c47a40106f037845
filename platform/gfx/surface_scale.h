#pragma once

// A surface that shows a logical area at device resolution (a form's back buffer on a scaled
// desktop). Cairo's device scale and offset map the logical coordinates every drawing call uses
// onto the surface's pixels; code that touches pixels itself asks here where a logical pixel
// lies. A surface never marked is logical pixel for pixel (scale 1).

#include <cmath>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class TBitmap;

struct SurfaceScale {
    double scale = 1.0;
    // Where logical (0, 0) lies on the surface, in device pixels.
    double offsetX = 0.0;
    double offsetY = 0.0;
    // The logical size the surface stands for.
    int width = 0;
    int height = 0;

    // The device pixel edge of a logical coordinate. Adjacent logical rectangles tile exactly.
    int DeviceX(int x) const { return int(std::lround(x * scale + offsetX)); }
    int DeviceY(int y) const { return int(std::lround(y * scale + offsetY)); }
};

// Device length of a logical one at `scale` (a window's or a buffer's size).
inline int DeviceLength(int logical, double scale)
{
    return scale == 1.0 ? logical : int(std::lround(logical * scale));
}

void SetSurfaceScale(cairo_surface_t* surface, const SurfaceScale& value);
// Scale 1 and the pixel size for a surface never marked.
SurfaceScale GetSurfaceScale(cairo_surface_t* surface);

// Sizes an off-screen bitmap to show a logical width x height at `scale`: its pixels are device
// pixels, its canvas draws in logical ones. Scale 1 leaves a plain bitmap of that size.
void SetLogicalSize(TBitmap& bitmap, int width, int height, double scale);

} // namespace platform

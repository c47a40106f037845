/*
 * Records a surface's logical scale, offset and size in two places: cairo's device scale and
 * offset, which drawing calls use, and a heap copy kept as user data, which GetSurfaceScale
 * returns. The identity value removes the copy, so the surface reads as unmarked again.
 */
#include "platform/gfx/surface_scale.h"

#include <cairo.h>

#include "platform/gfx/graphics.h"

namespace platform {

namespace {
cairo_user_data_key_t scaleKey;
}

void SetSurfaceScale(cairo_surface_t* surface, const SurfaceScale& value)
{
    if (!surface)
        return;
    cairo_surface_set_device_scale(surface, value.scale, value.scale);
    cairo_surface_set_device_offset(surface, value.offsetX, value.offsetY);
    if (value.scale == 1.0 && value.offsetX == 0.0 && value.offsetY == 0.0) {
        // Null data under the key drops any earlier copy, and cairo deletes it through the destroy
        // function it was stored with.
        cairo_surface_set_user_data(surface, &scaleKey, nullptr, nullptr);
        return;
    }
    // Cairo owns the copy and deletes it when it is replaced or when the surface is destroyed.
    cairo_surface_set_user_data(surface, &scaleKey, new SurfaceScale(value),
                                [](void* p) { delete static_cast<SurfaceScale*>(p); });
}

SurfaceScale GetSurfaceScale(cairo_surface_t* surface)
{
    if (!surface)
        return {1.0, 0.0, 0.0, 0, 0};
    if (auto* s = static_cast<SurfaceScale*>(cairo_surface_get_user_data(surface, &scaleKey)))
        return *s;
    return {1.0, 0.0, 0.0, cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface)};
}

void SetLogicalSize(TBitmap& bitmap, int width, int height, double scale)
{
    // Device size: logical 100 x 50 at scale 1.5 gives 150 x 75 pixels.
    bitmap.SetSize(DeviceLength(width, scale), DeviceLength(height, scale));
    cairo_surface_t* surface = bitmap.Surface();
    if (!surface)
        return;
    const SurfaceScale now = GetSurfaceScale(surface);
    // An unmarked surface at scale 1 whose pixel size matches also returns here, so the canvas
    // target is kept.
    if (now.scale == scale && now.width == width && now.height == height)
        return;
    // A new surface has no context yet; an old one drops its context, which read the old scale.
    bitmap.Canvas().SetTarget(surface);
    SetSurfaceScale(surface, {scale, 0.0, 0.0, width, height});
}

} // namespace platform

#pragma once
// Image surfaces for pictures and back buffers. A large one gets memory of its own, aligned and
// advised for transparent huge pages: its pixels are all written at once (decoding, filling,
// scaling), and thousands of first-touch faults of small pages are a large part of start-up,
// above all in virtual machines. Small ones come from cairo as usual.

#include <cairo.h>

namespace platform {

// Like cairo_image_surface_create: zeroed pixels, an error surface when it cannot be made.
cairo_surface_t* CreateImageSurface(cairo_format_t format, int width, int height);

} // namespace platform

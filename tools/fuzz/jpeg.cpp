// Feeds arbitrary bytes to the JPEG decoder: it loads or raises EInvalidGraphic, and a loaded
// picture renders.

#include <cstddef>
#include <cstdint>

#include "platform/core/exceptions.h"
#include "platform/gfx/jpeg_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform;
    TJPEGImage picture;
    try {
        picture.LoadFromMemory(data, size, "fuzz");
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    picture.Render();
    return 0;
}

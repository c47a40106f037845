// Feeds arbitrary bytes to the GIF decoder: it loads or raises EInvalidGraphic, and a loaded
// picture renders.

#include <cstddef>
#include <cstdint>

#include "platform/core/exceptions.h"
#include "platform/gfx/gif_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform;
    TGIFImage picture;
    try {
        picture.LoadFromMemory(data, size, "fuzz");
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    picture.Render();
    return 0;
}

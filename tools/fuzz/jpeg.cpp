// Feeds arbitrary bytes to the JPEG decoder: it loads or raises EInvalidGraphic, and a loaded
// picture renders.

#include <cstddef>
#include <cstdint>

#include "platform/gfx/jpeg_image.h"
#include "tools/fuzz/decode_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return DecodePicture<platform::TJPEGImage>(data, size);
}

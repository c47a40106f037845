// Feeds arbitrary bytes to the PNG decoder: it loads or raises EInvalidGraphic, and a loaded
// picture renders. The mutator mends each chunk's checksum after mutating, or libpng would
// refuse nearly every mutation at the first chunk and the fuzzer would never get further.

#include <cstddef>
#include <cstdint>
#include <zlib.h>

#include "platform/gfx/png_image.h"
#include "tools/fuzz/decode_picture.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    // Signature, then chunks of length, type, data, CRC over type and data.
    for (std::size_t at = 8; at + 12 <= size;) {
        const std::size_t length = std::size_t(data[at]) << 24 | std::size_t(data[at + 1]) << 16 |
                                   std::size_t(data[at + 2]) << 8 | data[at + 3];
        if (length > size - at - 12)
            break;
        const auto crc =
            static_cast<std::uint32_t>(::crc32(0, data + at + 4, static_cast<uInt>(length + 4)));
        std::uint8_t* out = data + at + 8 + length;
        out[0] = std::uint8_t(crc >> 24);
        out[1] = std::uint8_t(crc >> 16);
        out[2] = std::uint8_t(crc >> 8);
        out[3] = std::uint8_t(crc);
        at += length + 12;
    }
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return DecodePicture<platform::TPngImage>(data, size);
}

/*
 * Creates cairo image surfaces, giving those of at least 2 MiB of pixels their own anonymous
 * mapping that starts on a 2 MiB boundary and carries huge-page advice. The mapping's start and
 * length travel with the surface as user data, so destroying the surface unmaps them through
 * Unmap. Sizes below the threshold, invalid sizes and any failure along the way fall back to
 * cairo_image_surface_create.
 */
#include "platform/gfx/surface_memory.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace platform {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kPage = 4096;

struct Mapping {
    void* start;
    std::size_t length;
};

// Only its address matters: it names the user-data slot that holds the Mapping.
const cairo_user_data_key_t kMappingKey{};

void Unmap(void* data)
{
    auto* mapping = static_cast<Mapping*>(data);
    munmap(mapping->start, mapping->length);
    delete mapping;
}

// length bytes starting on a huge-page boundary, or nullptr.
void* MapAligned(std::size_t length)
{
    // Maps one huge page more than asked for, so that an aligned start with length bytes after it
    // always lies inside the mapping; anonymous pages arrive zeroed.
    void* base = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    const auto raw = reinterpret_cast<std::uintptr_t>(base);
    // Rounds up to the next 2 MiB boundary. If mmap returns boundary + 4096, the head trimmed is 2
    // MiB − 4096 bytes and the tail trimmed is 4096; if it returns a boundary, no head is trimmed
    // and the whole extra huge page is.
    const std::uintptr_t start = (raw + kHugePage - 1) & ~(kHugePage - 1);
    if (start > raw)
        munmap(base, start - raw);
    const std::uintptr_t end = start + length;
    if (raw + length + kHugePage > end)
        munmap(reinterpret_cast<void*>(end), raw + length + kHugePage - end);
    // Only advice: without huge pages the memory is still ordinary memory.
    madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

} // namespace

cairo_surface_t* CreateImageSurface(cairo_format_t format, int width, int height)
{
    const int stride = cairo_format_stride_for_width(format, width);
    // ARGB32 at width 1024 has stride 4096, so height 512 (exactly 2 MiB) takes the mapped path
    // and height 511 goes to cairo.
    if (stride <= 0 || height <= 0 || std::size_t(stride) * std::size_t(height) < kHugePage)
        return cairo_image_surface_create(format, width, height);
    // Whole pages, so the tail that MapAligned trims begins on a page boundary.
    const std::size_t length =
        (std::size_t(stride) * std::size_t(height) + kPage - 1) & ~(kPage - 1);
    void* pixels = MapAligned(length);
    if (!pixels)
        return cairo_image_surface_create(format, width, height);
    auto* mapping = new Mapping{pixels, length};
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(pixels), format, width, height, stride);
    // Before the user data is attached, destroying the surface does not release the mapping, so it
    // is unmapped here by hand.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kMappingKey, mapping, Unmap) !=
            CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        Unmap(mapping);
        return cairo_image_surface_create(format, width, height);
    }
    return surface;
}

} // namespace platform

/*
 * Provides pixel buffers. Requests below kMappedPixelBytes, and all requests in address-sanitised
 * builds, come from calloc; larger ones get a private anonymous mapping aligned to a huge-page
 * boundary and advised for huge pages. Only the size decides the path, so FreePixels must receive
 * the same size given to AllocatePixels: it uses it to choose between free and munmap and to
 * recompute the mapped length. CreateImageSurface wraps such memory in a cairo image surface and
 * attaches a record whose callback frees it when cairo destroys the surface.
 */
#include "platform/gfx/pixel_memory.h"

#include <cairo.h>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

// Address-checked builds keep every buffer on the heap, where overruns are caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kChecked = true;
#else
constexpr bool kChecked = false;
#endif
#else
constexpr bool kChecked = false;
#endif

// Allocation and release make the same choice from the same size, which keeps each buffer's path
// consistent.
bool Mapped(std::size_t bytes) { return bytes >= kMappedPixelBytes && !kChecked; }

// What a buffer of `bytes` maps: whole small pages, rounded up to whole huge pages when that
// costs little memory (at most an eighth), else the tail stays in small pages.
std::size_t MappedLength(std::size_t bytes)
{
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, 3,800,000 bytes round up to 3,801,088. The next 2 MB multiple,
    // 4,194,304, adds 393,216, which is within an eighth (475,136), so huge pages win. For
    // 3,000,000 bytes (3,002,368 rounded), the 1,191,936 extra exceeds 375,296, so the small-page
    // length stays.
    const std::size_t length = (bytes + page - 1) / page * page;
    const std::size_t huge = (length + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    return huge - length <= length / 8 ? huge : length;
}

// Maps `bytes` starting on a huge-page boundary, so every whole 2 MB of it can be one huge page.
void* MapAligned(std::size_t bytes)
{
    // Keeps length plus one extra huge page from overflowing.
    if (bytes > SIZE_MAX / 2)
        return nullptr;
    const std::size_t length = MappedLength(bytes);
    // Maps one extra huge page so that an aligned start of the full length lies inside the
    // mapping.
    void* raw = mmap(nullptr, length + kHugePageBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    // Returns the unaligned head and, below, the tail past aligned + length, leaving exactly the
    // mapping that FreePixels later unmaps.
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = start + length + kHugePageBytes;
    if (end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    // Only whole 2 MB units are advised. Without huge pages the mapping still works with normal
    // pages, so the result goes unchecked.
    madvise(reinterpret_cast<void*>(aligned), length / kHugePageBytes * kHugePageBytes,
            MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

struct SurfaceMemory {
    void* data;
    std::size_t bytes;
};

// Only the key's address matters to cairo; its contents are never read.
const cairo_user_data_key_t kSurfaceMemoryKey{};

void ReleaseSurfaceMemory(void* p)
{
    auto* memory = static_cast<SurfaceMemory*>(p);
    FreePixels(memory->data, memory->bytes);
    delete memory;
}

} // namespace

void* AllocatePixels(std::size_t bytes)
{
    if (!Mapped(bytes))
        return std::calloc(bytes ? bytes : 1, 1);
    return MapAligned(bytes);
}

void FreePixels(void* memory, std::size_t bytes) noexcept
{
    if (!memory)
        return;
    if (!Mapped(bytes))
        std::free(memory);
    else
        munmap(memory, MappedLength(bytes));
}

cairo_surface_t* CreateImageSurface(int cairoFormat, int width, int height)
{
    const auto format = cairo_format_t(cairoFormat);
    const int stride = cairo_format_stride_for_width(format, width);
    // Small or invalid requests go to cairo's own allocation; invalid sizes then come back as
    // cairo's error surface.
    if (width <= 0 || height <= 0 || stride <= 0 ||
        !Mapped(std::size_t(stride) * std::size_t(height)))
        return cairo_image_surface_create(format, width, height);
    const std::size_t bytes = std::size_t(stride) * std::size_t(height);
    void* data = AllocatePixels(bytes);
    if (!data)
        return cairo_image_surface_create(format, -1, -1); // cairo's own error surface
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(data), format, width, height, stride);
    auto* memory = new (std::nothrow) SurfaceMemory{data, bytes};
    // If the record cannot be attached, the surface does not own the memory, so the surface, the
    // record and the pixels are each released here.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || !memory ||
        cairo_surface_set_user_data(surface, &kSurfaceMemoryKey, memory, ReleaseSurfaceMemory) !=
            CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        delete memory;
        FreePixels(data, bytes);
        return cairo_image_surface_create(format, -1, -1);
    }
    return surface;
}

} // namespace platform

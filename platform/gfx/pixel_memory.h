#pragma once

// Memory for large pixel buffers.
//
// A fresh page costs a fault on first touch, and a picture of a few megapixels touches
// thousands of them; on virtual machines each fault is expensive enough to dominate decoding.
// Buffers of at least kMappedPixelBytes are therefore mapped on their own, aligned so the kernel
// may back them with huge pages (one fault per 2 MB). Smaller buffers come from the heap.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;
constexpr std::size_t kMappedPixelBytes = std::size_t(1) << 20;

// Zero-filled memory of `bytes`, or nullptr when none is left; give it back with FreePixels and
// the same size.
void* AllocatePixels(std::size_t bytes);
void FreePixels(void* memory, std::size_t bytes) noexcept;

// Allocator for pixel vectors: large ones from the memory above.
template <class T> struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U> PixelAllocator(const PixelAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        void* p = bytes < kMappedPixelBytes ? ::operator new(bytes) : AllocatePixels(bytes);
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < kMappedPixelBytes)
            ::operator delete(p);
        else
            FreePixels(p, n * sizeof(T));
    }
    template <class U> bool operator==(const PixelAllocator<U>&) const noexcept { return true; }
};
using PixelBytes = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

// cairo_image_surface_create (`format` a cairo_format_t) with the memory above: zero pixels,
// an error surface when the size is invalid or memory runs out.
cairo_surface_t* CreateImageSurface(int format, int width, int height);

} // namespace platform

/*
 * Checks the pixel allocator in three ways. It tests raw AllocatePixels/FreePixels buffers on both
 * sides of the heap/mapping threshold, compares cairo image surfaces built by CreateImageSurface
 * against cairo's own, and resizes PixelBytes vectors across the threshold. Every buffer is freed
 * with the same byte count it was allocated with, because FreePixels takes the size back along
 * with the pointer.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/pixel_memory.h"

using namespace platform;

namespace {

// Returns true for zero bytes, because the loop never runs; the tests use it to prove fresh memory
// starts cleared.
bool AllZero(const std::uint8_t* p, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        if (p[i])
            return false;
    return true;
}

} // namespace

// Sizes on both sides of the heap/mapping threshold, with and without a tail rounded up to a
// huge page, each zeroed and writable to its last byte.
TEST(PixelMemory, BuffersOfEverySizeAreZeroedAndWholeAndLargeOnesStartOnAHugePage)
{
    // kMappedPixelBytes - 1 and kMappedPixelBytes straddle the threshold, while 9 * kHugePageBytes
    // / 2 + 1 is four and a half huge pages plus one byte, so its tail is not a whole huge page.
    const std::size_t sizes[] = {1,
                                 kMappedPixelBytes - 1,
                                 kMappedPixelBytes,
                                 std::size_t(1448) * 1448, // just under 2 MiB
                                 kHugePageBytes,
                                 std::size_t(1732) * 1732 * 4, // tail rounded up
                                 9 * kHugePageBytes / 2 + 1};  // tail left in small pages
    for (const std::size_t bytes : sizes) {
        // Tags any failure inside the loop with the size that produced it.
        SCOPED_TRACE(bytes);
        auto* p = static_cast<std::uint8_t*>(AllocatePixels(bytes));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(AllZero(p, bytes));
        // Filling every byte and reading the last one back touches the whole length, so a buffer
        // shorter than requested faults or fails here.
        std::memset(p, 0xAB, bytes);
        EXPECT_EQ(p[bytes - 1], 0xAB);
#ifndef __SANITIZE_ADDRESS__ // address-checked builds keep pixels on the heap
        // Only buffers at or past the threshold must start on a huge-page boundary; smaller ones
        // come from the heap with ordinary alignment.
        if (bytes >= kMappedPixelBytes) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kHugePageBytes, 0u);
        }
#endif
        FreePixels(p, bytes);
    }
}

// Freeing one buffer must give back exactly its own pages, never a neighbour's.
TEST(PixelMemory, FreeingABufferLeavesItsNeighboursIntact)
{
    // Three buffers of four and a half huge pages plus a byte, filled with 1, 2 and 3 in turn, so
    // a neighbour that was released or overwritten shows up as a fault or a wrong first or last
    // byte.
    const std::size_t bytes = 9 * kHugePageBytes / 2 + 1;
    std::vector<std::uint8_t*> buffers;
    for (int i = 0; i < 3; ++i) {
        buffers.push_back(static_cast<std::uint8_t*>(AllocatePixels(bytes)));
        ASSERT_NE(buffers.back(), nullptr);
        std::memset(buffers.back(), i + 1, bytes);
    }
    // Only the middle buffer is freed, so buffers 0 and 2 must still hold their own fill at both
    // ends.
    FreePixels(buffers[1], bytes);
    for (int i : {0, 2}) {
        EXPECT_EQ(buffers[std::size_t(i)][0], i + 1);
        EXPECT_EQ(buffers[std::size_t(i)][bytes - 1], i + 1);
        FreePixels(buffers[std::size_t(i)], bytes);
    }
}

// Surfaces from CreateImageSurface must match cairo's: the same stride, cleared pixels and
// drawable data, and for sizes cairo rejects, the same error status.
TEST(PixelMemory, LargeSurfacesDrawAndBadSizesFailLikeCairosOwn)
{
    for (const auto& [width, height] : {std::pair{10, 10}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(width);
        cairo_surface_t* s = CreateImageSurface(CAIRO_FORMAT_ARGB32, width, height);
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_width(s), width);
        const int stride = cairo_image_surface_get_stride(s);
        // For ARGB32 at width 10 this is 40 bytes, and larger widths must match cairo's padding
        // too.
        EXPECT_EQ(stride, cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width));
        EXPECT_TRUE(AllZero(cairo_image_surface_get_data(s), std::size_t(stride) * height));
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Drawing may be pending, so the surface is flushed before its data is read directly.
        cairo_surface_flush(s);
        const auto* last = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(s) + std::size_t(stride) * (height - 1));
        // ARGB32 keeps each pixel as one native-endian 32-bit word, so opaque red reads as
        // 0xFFFF0000; checking the last pixel of the last row shows the paint covered the whole
        // buffer.
        EXPECT_EQ(last[width - 1], 0xFFFF0000u);
        cairo_surface_destroy(s);
    }
    for (const auto& [width, height] :
         {std::pair{0, 10}, std::pair{-1, 5}, std::pair{40000, 40000}}) {
        SCOPED_TRACE(width);
        cairo_surface_t* ours = CreateImageSurface(CAIRO_FORMAT_ARGB32, width, height);
        cairo_surface_t* theirs = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        EXPECT_EQ(cairo_surface_status(ours), cairo_surface_status(theirs));
        cairo_surface_destroy(ours);
        cairo_surface_destroy(theirs);
    }
}

// A pixel vector growing from the heap into mapped memory keeps what it held.
TEST(PixelMemory, PixelVectorsKeepTheirContentsAcrossTheThreshold)
{
    // 1000 bytes of 7 start below the threshold, resizing to three times the threshold moves them
    // into mapped memory, and shrinking back to 10 with shrink_to_fit moves them again, keeping
    // the old bytes each time.
    PixelBytes bytes(1000, 7);
    bytes.resize(3 * kMappedPixelBytes, 9);
    EXPECT_EQ(bytes[999], 7);
    EXPECT_EQ(bytes[1000], 9);
    EXPECT_EQ(bytes.back(), 9);
    bytes.resize(10);
    bytes.shrink_to_fit();
    EXPECT_EQ(bytes[9], 7);
}

#pragma once

// Parts of presented frames, and how a frame drawn at twice the display scale compares with the
// 1x one blown up. A picture rendered at 2x has edges of its own; one drawn at 1x and scaled up
// repeats each pixel in 2 x 2 blocks (or smooths between them).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/forms.h"
#include "tests/support/ui_driver.h"

namespace test_support {

// Device pixels as 0xRRGGBB, row after row.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// The device pixels [left, left + width) x [top, top + height) of the form's last frame.
inline Frame FramePart(platform::TCustomForm& form, int left, int top, int width, int height)
{
    Frame f{width, height, {}};
    auto* w = Headless().Find(form.Window()->Id());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            f.pixels.push_back(w ? w->FramePixel(left + x, top + y) & 0xFFFFFF : 0);
    return f;
}

inline Frame WholeFrame(platform::TCustomForm& form)
{
    auto* w = Headless().Find(form.Window()->Id());
    return w ? FramePart(form, 0, 0, w->FrameWidth(), w->FrameHeight()) : Frame{};
}

struct DoubledComparison {
    int differing = 0;    // pixels of `two` unlike the pixel of `one` they would be doubled from
    int unevenBlocks = 0; // 2 x 2 blocks of `two` whose pixels are not all alike
    int inked = 0;        // pixels of `two` other than `background`
};

// `two` is twice `one`'s size.
inline DoubledComparison CompareWithDoubled(const Frame& one, const Frame& two,
                                            std::uint32_t background = 0xFFFFFF)
{
    DoubledComparison c;
    for (int y = 0; y < two.height; ++y)
        for (int x = 0; x < two.width; ++x) {
            c.differing += one.At(x / 2, y / 2) != two.At(x, y);
            c.inked += two.At(x, y) != background;
        }
    for (int y = 0; y + 1 < two.height; y += 2)
        for (int x = 0; x + 1 < two.width; x += 2) {
            const std::uint32_t a = two.At(x, y);
            c.unevenBlocks +=
                two.At(x + 1, y) != a || two.At(x, y + 1) != a || two.At(x + 1, y + 1) != a;
        }
    return c;
}

// The largest step of one colour channel between neighbours of a row: a sharp edge keeps its
// full step at 2x, a 1x picture blown up with smoothing halves it.
inline int SharpestStep(const Frame& f)
{
    int best = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 1; x < f.width; ++x)
            for (int shift = 0; shift < 24; shift += 8)
                best = std::max(best, std::abs(int((f.At(x, y) >> shift) & 0xFF) -
                                               int((f.At(x - 1, y) >> shift) & 0xFF)));
    return best;
}

// A control's text and edges drawn at 2x rather than its 1x picture blown up: the sharpest step
// keeps most of its height (smoothing halves it), and the stems and corners have shapes of their
// own, so many pixels differ from the doubled 1x ones and many 2 x 2 blocks are uneven.
inline ::testing::AssertionResult RenderedAtDeviceResolution(const Frame& one, const Frame& two)
{
    const int step1 = SharpestStep(one), step2 = SharpestStep(two);
    const DoubledComparison c = CompareWithDoubled(one, two);
    if (step2 > step1 * 3 / 4 && c.differing > 200 && c.unevenBlocks > 50)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "sharpest step " << step2 << " at 2x against " << step1 << " at 1x; " << c.differing
           << " pixels differ from the doubled 1x picture, " << c.unevenBlocks
           << " uneven 2x2 blocks";
}

} // namespace test_support

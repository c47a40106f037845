#include "kfx/blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kfx/graphics.h"
#include "platform/core/exceptions.h"
#include "platform/gfx/surface_scale.h"

namespace kfx {

using platform::TBitmap;

TGaussianKernel MakeGaussianKernel(double Radius)
{
    constexpr double kMaxData = 255;
    constexpr double kGranularity = 1;
    TGaussianKernel k;
    float* w = k.Weights.data() + 50;
    float total = 0;
    for (int j = -50; j <= 50; ++j) {
        const double t = j / Radius;
        w[j] = static_cast<float>(std::exp(-t * t / 2));
        total += w[j];
    }
    for (int j = -50; j <= 50; ++j) {
        w[j] /= total;
    }
    k.Size = 50;
    double tail = 0;
    while (tail < kGranularity / (2 * kMaxData) && k.Size > 1) {
        tail += 2 * double(w[k.Size]);
        --k.Size;
    }
    total = 0;
    for (int j = -k.Size; j <= k.Size; ++j) {
        total += w[j];
    }
    for (int j = -k.Size; j <= k.Size; ++j) {
        w[j] /= total;
    }
    // A little over 1 in all, so a uniform area keeps its exact value through the truncation.
    w[0] += 0.000001f;
    return k;
}

namespace {

// Blurs Count lines of Lanes values each at once: In holds Size padding lines, the Count
// lines and Size more padding lines (the edge lines repeated); Store(line, sums) receives the
// sums of each line. Sums are in double precision so the truncation to bytes is exact for
// uniform areas, and the kernel's symmetry halves the multiplications.
template <class StoreFn>
void BlurLines(const TGaussianKernel& k, const double* in, int count, int lanes,
               std::vector<double>& acc, StoreFn&& store)
{
    const int size = k.Size;
    const float* w = k.Weights.data() + 50;
    acc.resize(static_cast<std::size_t>(lanes));
    double* __restrict a = acc.data();
    for (int i = 0; i < count; ++i) {
        const double* __restrict centre = in + static_cast<std::size_t>(i + size) * lanes;
        const double w0 = w[0];
        for (int x = 0; x < lanes; ++x) {
            a[x] = w0 * centre[x];
        }
        for (int j = 1; j <= size; ++j) {
            const double wj = w[j];
            const double* __restrict before = centre - static_cast<std::size_t>(j) * lanes;
            const double* __restrict after = centre + static_cast<std::size_t>(j) * lanes;
            for (int x = 0; x < lanes; ++x) {
                a[x] += wj * (before[x] + after[x]);
            }
        }
        store(i, a);
    }
}

inline std::uint8_t ToByte(double sum)
{
    if (sum >= 255) {
        return 255;
    }
    if (sum > 0) {
        return static_cast<std::uint8_t>(sum);
    }
    return 0;
}

} // namespace

void GaussianBlur(TBitmap& Bitmap, double Radius)
{
    if (Bitmap.PixelFormat() != platform::TPixelFormat::pf24bit) {
        throw platform::Exception("GaussianBlur only works for 24-bit bitmaps");
    }
    const int width = Bitmap.Width();
    const int height = Bitmap.Height();
    if (!(Radius > 0) || width <= 0 || height <= 0) {
        return;
    }
    const TGaussianKernel k = MakeGaussianKernel(Radius);
    const int size = k.Size;
    std::vector<double> padded;
    std::vector<double> acc;

    // Rows: each pixel is 4 lanes (blue, green, red, unused).
    padded.resize(static_cast<std::size_t>(width + 2 * size) * 4);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = Bitmap.ScanLine(y);
        for (int x = -size; x < width + size; ++x) {
            const std::uint8_t* p = row + std::clamp(x, 0, width - 1) * 4;
            double* d = &padded[static_cast<std::size_t>(x + size) * 4];
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
            d[3] = 0;
        }
        BlurLines(k, padded.data(), width, 4, acc, [&](int x, const double* s) {
            std::uint8_t* p = row + x * 4;
            p[0] = ToByte(s[0]);
            p[1] = ToByte(s[1]);
            p[2] = ToByte(s[2]);
        });
    }

    // Columns, a strip of them at a time so the work stays in the cache: a "line" is one
    // row of the strip and the kernel runs down the rows.
    constexpr int kStrip = 64;
    for (int x0 = 0; x0 < width; x0 += kStrip) {
        const int strip = std::min(kStrip, width - x0);
        const int lanes = strip * 3;
        padded.resize(static_cast<std::size_t>(height + 2 * size) * lanes);
        for (int y = -size; y < height + size; ++y) {
            const std::uint8_t* row = Bitmap.ScanLine(std::clamp(y, 0, height - 1)) + x0 * 4;
            double* d = &padded[static_cast<std::size_t>(y + size) * lanes];
            for (int i = 0; i < strip; ++i) {
                d[i * 3 + 0] = row[i * 4 + 0];
                d[i * 3 + 1] = row[i * 4 + 1];
                d[i * 3 + 2] = row[i * 4 + 2];
            }
        }
        BlurLines(k, padded.data(), height, lanes, acc, [&](int y, const double* s) {
            std::uint8_t* row = Bitmap.ScanLine(y) + x0 * 4;
            for (int i = 0; i < strip; ++i) {
                row[i * 4 + 0] = ToByte(s[i * 3 + 0]);
                row[i * 4 + 1] = ToByte(s[i * 3 + 1]);
                row[i * 4 + 2] = ToByte(s[i * 3 + 2]);
            }
        });
    }
    Bitmap.PixelsChanged();
}

void FastBlur(TBitmap& Bitmap, std::int32_t Factor, bool HighQuality, double Radius)
{
    if (Bitmap.Width() <= 0 || Bitmap.Height() <= 0) {
        return;
    }
    Factor = std::max(Factor, 1);
    // A bitmap of a scaled screen has more pixels per logical one: the radius grows with them.
    const platform::SurfaceScale g = platform::GetSurfaceScale(Bitmap.Surface());
    TBitmap small(std::max(Bitmap.Width() / Factor, 4), std::max(Bitmap.Height() / Factor, 4));
    small.SetPixelFormat(platform::TPixelFormat::pf24bit);
    const platform::TRect smallRect{0, 0, small.Width(), small.Height()};
    if (HighQuality) {
        DrawBitmapScaled(small, smallRect, Bitmap, 255, false, true);
    } else {
        small.Canvas().StretchDraw(smallRect, Bitmap);
    }
    GaussianBlur(small, Radius * g.scale);
    DrawBitmapScaled(Bitmap, {0, 0, g.width, g.height}, small, 255, false, true);
}

} // namespace kfx

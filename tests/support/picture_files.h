#pragma once

// Small GIF and PNG files built in memory, for tests and benchmarks that need pictures with
// exact frames, disposals or header fields (hostile ones included) without keeping binaries.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct GifFrameSpec {
    int left = 0, top = 0, width = 1, height = 1;
    int disposal = 0;     // 0 none, 1 keep, 2 background, 3 previous
    int transparent = -1; // index, or -1
    int delayCs = 0;
    bool interlaced = false;
    std::vector<std::uint8_t> indices; // width x height in display order
};

// GIF LZW for indices below 1 << minCodeSize, packed in sub-blocks.
inline std::vector<std::uint8_t> GifLzw(const std::vector<std::uint8_t>& in, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    int size = minCodeSize + 1;
    const auto put = [&](int code) {
        bits |= std::uint32_t(code) << count;
        for (count += size; count >= 8; count -= 8, bits >>= 8)
            bytes.push_back(std::uint8_t(bits));
    };
    // Dictionary as a trie: child[code * 256 + index] = code + 1.
    std::vector<std::uint16_t> child(4096 * 256, 0);
    int next = clear + 2;
    put(clear);
    int prefix = in.empty() ? 0 : in[0];
    for (std::size_t i = 1; i < in.size(); ++i) {
        std::uint16_t& slot = child[std::size_t(prefix) * 256 + in[i]];
        if (slot) {
            prefix = slot - 1;
            continue;
        }
        put(prefix);
        if (next < 4096) {
            if (next == (1 << size))
                ++size;
            slot = std::uint16_t(next++ + 1);
        } else {
            put(clear);
            std::fill(child.begin(), child.end(), 0);
            next = clear + 2;
            size = minCodeSize + 1;
        }
        prefix = in[i];
    }
    put(prefix);
    put(clear + 1);
    if (count > 0)
        bytes.push_back(std::uint8_t(bits));
    std::vector<std::uint8_t> blocks;
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, bytes.size() - at);
        blocks.push_back(std::uint8_t(n));
        blocks.insert(blocks.end(), bytes.begin() + std::ptrdiff_t(at),
                      bytes.begin() + std::ptrdiff_t(at + n));
    }
    blocks.push_back(0);
    return blocks;
}

// A GIF89a file with a global colour table of `colours` (2, 4, ..., 256 entries).
inline std::vector<std::uint8_t> GifFile(int width, int height,
                                         const std::vector<std::array<std::uint8_t, 3>>& colours,
                                         const std::vector<GifFrameSpec>& frames)
{
    int depth = 1;
    while ((1 << depth) < int(colours.size()))
        ++depth;
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    const auto word = [&](int v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    word(width);
    word(height);
    out.push_back(std::uint8_t(0x80 | (depth - 1)));
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < (1 << depth); ++i)
        for (int c = 0; c < 3; ++c)
            out.push_back(i < int(colours.size()) ? colours[std::size_t(i)][std::size_t(c)] : 0);
    for (const GifFrameSpec& f : frames) {
        out.insert(out.end(), {0x21, 0xF9, 4});
        out.push_back(std::uint8_t(f.disposal << 2 | (f.transparent >= 0 ? 1 : 0)));
        word(f.delayCs);
        out.push_back(std::uint8_t(f.transparent >= 0 ? f.transparent : 0));
        out.push_back(0);
        out.push_back(0x2C);
        word(f.left);
        word(f.top);
        word(f.width);
        word(f.height);
        out.push_back(f.interlaced ? 0x40 : 0);
        std::vector<std::uint8_t> rows;
        if (f.interlaced) {
            static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.height; y += step[pass])
                    rows.insert(rows.end(), f.indices.begin() + std::ptrdiff_t(y) * f.width,
                                f.indices.begin() + std::ptrdiff_t(y + 1) * f.width);
        } else {
            rows = f.indices;
        }
        const int minCodeSize = std::max(2, depth);
        out.push_back(std::uint8_t(minCodeSize));
        const auto data = GifLzw(rows, minCodeSize);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    return out;
}

// A PNG file from its header fields and already filtered rows (a filter byte before each row);
// `extra` chunks (type, data) go between the header and the image data.
inline std::vector<std::uint8_t>
PngFile(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType,
        const std::vector<std::uint8_t>& filteredRows,
        const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& extra = {})
{
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto be32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(std::uint8_t(x >> s));
    };
    const auto chunk = [&](const std::string& type, const std::vector<std::uint8_t>& data) {
        be32(out, std::uint32_t(data.size()));
        const std::size_t at = out.size();
        out.insert(out.end(), type.begin(), type.end());
        out.insert(out.end(), data.begin(), data.end());
        be32(out, std::uint32_t(::crc32(0, out.data() + at, uInt(out.size() - at))));
    };
    std::vector<std::uint8_t> ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr.insert(ihdr.end(), {std::uint8_t(bitDepth), std::uint8_t(colourType), 0, 0, 0});
    chunk("IHDR", ihdr);
    for (const auto& [type, data] : extra)
        chunk(type, data);
    uLongf packedSize = compressBound(uLong(filteredRows.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, filteredRows.data(), uLong(filteredRows.size()), 9);
    packed.resize(packedSize);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return out;
}

// The shapes of hostile files that hide little image data in a long file, or much work in a
// short one.

// A 1-bit grey PNG whose zlib stream goes on after the rows with `tailMegabytes` MB of zeros
// (which libpng would inflate after the last row).
inline std::vector<std::uint8_t> PngWithDataTail(std::uint32_t width, std::uint32_t height,
                                                 std::size_t tailMegabytes)
{
    const std::vector<std::uint8_t> rows(std::size_t(height) * (1 + (width + 7) / 8), 0);
    std::vector<std::uint8_t> packed;
    z_stream z{};
    deflateInit(&z, 9);
    const std::vector<std::uint8_t> zeros(std::size_t(1) << 20, 0);
    std::vector<std::uint8_t> out(std::size_t(1) << 16);
    const auto feed = [&](const std::uint8_t* data, std::size_t size, int flush) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = uInt(size);
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            packed.insert(packed.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    feed(rows.data(), rows.size(), Z_NO_FLUSH);
    for (std::size_t i = 0; i < tailMegabytes; ++i)
        feed(zeros.data(), zeros.size(), Z_NO_FLUSH);
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    // The header and an empty image from PngFile, with the stream swapped in.
    std::vector<std::uint8_t> file = PngFile(width, height, 1, 0, rows);
    std::vector<std::uint8_t> result(file.begin(), file.begin() + 33); // signature + IHDR
    const auto be32 = [&](std::uint32_t x) {
        for (int sh = 24; sh >= 0; sh -= 8)
            result.push_back(std::uint8_t(x >> sh));
    };
    be32(std::uint32_t(packed.size()));
    const std::size_t at = result.size();
    result.insert(result.end(), {'I', 'D', 'A', 'T'});
    result.insert(result.end(), packed.begin(), packed.end());
    be32(std::uint32_t(::crc32(0, result.data() + at, uInt(result.size() - at))));
    result.insert(result.end(), file.end() - 12, file.end()); // IEND
    return result;
}

// A 1-bit grey PNG of a huge declared size with hardly any image data, padded to `padding`
// bytes by an ancillary chunk: the file's length alone would let the size through.
inline std::vector<std::uint8_t> PaddedPng(std::uint32_t width, std::uint32_t height,
                                           std::size_t padding)
{
    const std::vector<std::uint8_t> rows(std::size_t(height) * (1 + (width + 7) / 8) / 64, 0);
    return PngFile(width, height, 1, 0, rows, {{"paDd", std::vector<std::uint8_t>(padding, 0)}});
}

// A GIF of a 1 x 1 screen with `count` 1 x 1 frames all outside it: one frame's bytes repeated.
inline std::vector<std::uint8_t> OffscreenFramesGif(int count)
{
    GifFrameSpec frame;
    frame.left = 100;
    frame.top = 100;
    frame.indices = {0};
    const std::vector<std::uint8_t> one = GifFile(1, 1, {{0, 0, 0}, {255, 255, 255}}, {frame});
    const std::size_t header = 13 + 6; // screen descriptor and a two-colour table
    std::vector<std::uint8_t> out(one.begin(), one.begin() + std::ptrdiff_t(header));
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), one.begin() + std::ptrdiff_t(header), one.end() - 1);
    out.push_back(0x3B);
    return out;
}

// The same off-screen frames, each with a colour table of its own (two colours that no other
// frame has), so that no two frames can share their colours.
inline std::vector<std::uint8_t> OffscreenFramesGifWithOwnColours(int count)
{
    const std::vector<std::uint8_t> one = OffscreenFramesGif(1);
    const std::size_t header = 13 + 6, control = 8, descriptor = 10;
    std::vector<std::uint8_t> out(one.begin(), one.begin() + std::ptrdiff_t(header));
    for (int i = 0; i < count; ++i) {
        const auto frame = one.begin() + std::ptrdiff_t(header);
        out.insert(out.end(), frame, frame + std::ptrdiff_t(control + descriptor - 1));
        out.push_back(0x80); // a table of two colours follows
        out.insert(out.end(),
                   {std::uint8_t(i), std::uint8_t(i >> 8), std::uint8_t(i >> 16), 0, 0, 0});
        out.insert(out.end(), frame + std::ptrdiff_t(control + descriptor), one.end() - 1);
    }
    out.push_back(0x3B);
    return out;
}

// A progressive JPEG with its last scan repeated until the file holds `scans` more scans.
inline std::vector<std::uint8_t> JpegWithRepeatedScans(const std::vector<std::uint8_t>& jpeg,
                                                       int scans)
{
    std::size_t lastScan = 0;
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            lastScan = i;
    std::size_t end = jpeg.size();
    while (end >= 2 && !(jpeg[end - 2] == 0xFF && jpeg[end - 1] == 0xD9))
        --end;
    if (lastScan == 0 || end < 2)
        return jpeg;
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(end - 2));
    for (int i = 0; i < scans; ++i)
        out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(lastScan),
                   jpeg.begin() + std::ptrdiff_t(end - 2));
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// A JPEG whose frame declares Width x Height, padded with application segments to `padding`
// bytes right after its start marker.
inline std::vector<std::uint8_t> PaddedJpeg(std::vector<std::uint8_t> jpeg, std::uint16_t width,
                                            std::uint16_t height, std::size_t padding)
{
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = std::uint8_t(height >> 8);
            jpeg[i + 6] = std::uint8_t(height);
            jpeg[i + 7] = std::uint8_t(width >> 8);
            jpeg[i + 8] = std::uint8_t(width);
            break;
        }
    std::vector<std::uint8_t> segments;
    while (segments.size() < padding) {
        const std::size_t length = std::min<std::size_t>(65533, padding - segments.size()) + 2;
        segments.insert(segments.end(),
                        {0xFF, 0xE9, std::uint8_t(length >> 8), std::uint8_t(length)});
        segments.insert(segments.end(), length - 2, 0);
    }
    jpeg.insert(jpeg.begin() + 2, segments.begin(), segments.end());
    return jpeg;
}

// A valid 1-bit grey PNG of a large size whose rows hold `noise` scattered bytes each, so that
// its data is long enough for any size gate, yet the file stays small (about 8 bytes a row).
inline std::vector<std::uint8_t> NoisyGreyPng(std::uint32_t width, std::uint32_t height,
                                              int noise = 12)
{
    const std::size_t rowBytes = 1 + (width + 7) / 8;
    std::vector<std::uint8_t> rows(std::size_t(height) * rowBytes, 0);
    std::uint32_t state = 2463534242u;
    for (std::size_t y = 0; y < height; ++y)
        for (int i = 0; i < noise; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            rows[y * rowBytes + 1 + state % (rowBytes - 1)] = std::uint8_t(state >> 8);
        }
    return PngFile(width, height, 1, 0, rows);
}

} // namespace test_support

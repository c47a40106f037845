// Truncated and bit-flipped pictures fed to the three decoders: each load either succeeds or
// raises EInvalidGraphic; nothing crashes or reads out of bounds (the sanitizer build checks
// the latter).

#include <gtest/gtest.h>
#include <vector>

#include <random>

#include "platform/gfx/picture.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_env.h"

using namespace platform;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& fixture)
{
    const std::string s =
        test_support::ReadFile(test_support::SourceRoot() / "tests/data/gfx" / fixture);
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> PngBytes()
{
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 12 * 9; ++i)
        for (int c = 0; c < 4; ++c)
            rgba.push_back(std::uint8_t(i * 7 + c * 50));
    TPngImage png;
    png.SetPixels(12, 9, rgba);
    return png.SaveToMemory();
}

template <class Graphic> void Load(const std::vector<std::uint8_t>& bytes)
{
    Graphic graphic;
    try {
        graphic.LoadFromMemory(bytes.data(), bytes.size(), "fuzz");
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(std::string(e.what()).find("fuzz"), std::string::npos) << e.what();
        return;
    }
    // Whatever loaded must also draw.
    TBitmap bitmap(8, 8);
    bitmap.Canvas().StretchDraw({0, 0, 8, 8}, graphic);
}

template <class Graphic> void Fuzz(const std::vector<std::uint8_t>& original)
{
    ASSERT_FALSE(original.empty());
    for (std::size_t n = 0; n < original.size(); ++n)
        Load<Graphic>({original.begin(), original.begin() + std::ptrdiff_t(n)});
    std::mt19937 random(1234);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> bytes = original;
        const int flips = 1 + round % 4;
        for (int f = 0; f < flips; ++f) {
            const std::size_t at = random() % bytes.size();
            bytes[at] ^= std::uint8_t(1u << (random() % 8));
        }
        Load<Graphic>(bytes);
    }
}

// A header that declares a huge picture.
std::vector<std::uint8_t> WithSize(std::vector<std::uint8_t> bytes, std::size_t at, int bytesWide,
                                   bool bigEndian, std::uint32_t value)
{
    for (int i = 0; i < bytesWide; ++i) {
        const int shift = bigEndian ? 8 * (bytesWide - 1 - i) : 8 * i;
        bytes[at + std::size_t(i)] = std::uint8_t(value >> shift);
    }
    return bytes;
}

} // namespace

TEST(DecoderFuzz, Png) { Fuzz<TPngImage>(PngBytes()); }
TEST(DecoderFuzz, Gif)
{
    Fuzz<TGIFImage>(Bytes("anim.gif"));
    Fuzz<TGIFImage>(Bytes("transparent.gif"));
}
TEST(DecoderFuzz, Jpeg)
{
    Fuzz<TJPEGImage>(Bytes("photo.jpg"));
    Fuzz<TJPEGImage>(Bytes("progressive.jpg"));
}

TEST(DecoderFuzz, HugeOrEmptyDeclaredSizesAreRefused)
{
    // GIF logical screen: width at 6, height at 8, little-endian.
    const auto gif = Bytes("anim.gif");
    for (std::uint32_t w : {0u, 65535u}) {
        TGIFImage image;
        const auto bytes = WithSize(gif, 6, 2, false, w);
        EXPECT_THROW(image.LoadFromMemory(bytes.data(), bytes.size(), "big.gif"), EInvalidGraphic);
    }
    // JPEG: the SOF height/width follow the marker FFC0/FFC2 + length + precision.
    for (const char* name : {"photo.jpg", "progressive.jpg"}) {
        auto jpeg = Bytes(name);
        for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
            if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
                const auto big =
                    WithSize(WithSize(jpeg, i + 5, 2, true, 60000), i + 7, 2, true, 60000);
                TJPEGImage image;
                EXPECT_THROW(image.LoadFromMemory(big.data(), big.size(), "big.jpg"),
                             EInvalidGraphic);
                break;
            }
    }
    // PNG: IHDR width at 16 (the CRC no longer matches either; both must be refused).
    const auto png = WithSize(PngBytes(), 16, 4, true, 100000);
    TPngImage image;
    EXPECT_THROW(image.LoadFromMemory(png.data(), png.size(), "big.png"), EInvalidGraphic);
}

namespace {

// The PNG chunk checksum, so that a patched header still passes libpng's check.
std::vector<std::uint8_t> WithChunkCrc(std::vector<std::uint8_t> png, std::size_t chunk,
                                       std::size_t length)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = chunk + 4; i < chunk + 8 + length; ++i) {
        crc ^= png[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return WithSize(std::move(png), chunk + 8 + length, 4, true, ~crc);
}

template <class Picture> std::string LoadError(const std::vector<std::uint8_t>& bytes)
{
    Picture picture;
    try {
        picture.LoadFromMemory(bytes.data(), bytes.size(), "bomb");
    } catch (const EInvalidGraphic& e) {
        return e.Message();
    }
    return "loaded " + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height());
}

} // namespace

// A few hundred bytes declaring 16384 x 4096 are refused at the header, before the decoder
// allocates anything for the declared size; sizes the data can fill still load.
TEST(DecoderFuzz, DeclaredSizesTheDataCannotFillAreRefusedAtTheHeader)
{
    const std::string refused = "the data is too short for the declared size 16384 x 4096";
    auto gif = WithSize(WithSize(Bytes("anim.gif"), 6, 2, false, 16384), 8, 2, false, 4096);
    EXPECT_NE(LoadError<TGIFImage>(gif).find(refused), std::string::npos)
        << LoadError<TGIFImage>(gif);
    const auto png =
        WithChunkCrc(WithSize(WithSize(PngBytes(), 16, 4, true, 16384), 20, 4, true, 4096), 8, 13);
    EXPECT_NE(LoadError<TPngImage>(png).find(refused), std::string::npos)
        << LoadError<TPngImage>(png);
    auto jpeg = Bytes("photo.jpg");
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg = WithSize(WithSize(jpeg, i + 5, 2, true, 4096), i + 7, 2, true, 16384);
            break;
        }
    EXPECT_NE(LoadError<TJPEGImage>(jpeg).find(refused), std::string::npos)
        << LoadError<TJPEGImage>(jpeg);

    // Whatever decodes within 12 MB is not refused for its length: a 1700 x 1700 screen (4 bytes
    // a pixel) loads from a short file, 1800 x 1800 does not.
    gif = WithSize(WithSize(Bytes("anim.gif"), 6, 2, false, 1700), 8, 2, false, 1700);
    EXPECT_EQ(LoadError<TGIFImage>(gif), "loaded 1700 x 1700");
    gif = WithSize(WithSize(Bytes("anim.gif"), 6, 2, false, 1800), 8, 2, false, 1800);
    EXPECT_NE(LoadError<TGIFImage>(gif).find("too short"), std::string::npos);
    EXPECT_TRUE(InputCanFill(16384, 4096, 65100));
    EXPECT_FALSE(InputCanFill(16384, 4096, 65000));
}

// Short files whose pictures would take more than the 12 MB that any file's length allows are
// refused; those within it load. The rows of a PNG must also come out of its compressed data.
TEST(DecoderFuzz, ShortPngsAreHeldToTheirDecodedSize)
{
    const auto rows = [](int width, int height, int bitsPerPixel) {
        return std::vector<std::uint8_t>(
            std::size_t(height) * std::size_t(1 + (width * bitsPerPixel + 7) / 8), 0);
    };
    const std::vector<std::uint8_t> trns = {0, 0};
    const std::vector<std::uint8_t> plte = {0, 0, 0, 255, 255, 255};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::string result;
    };
    const Case cases[] = {
        {"1-bit grey, 2 MP", test_support::PngFile(1448, 1448, 1, 0, rows(1448, 1448, 1)),
         "loaded 1448 x 1448"},
        {"1-bit grey with a transparent grey, 2 MP",
         test_support::PngFile(1448, 1448, 1, 0, rows(1448, 1448, 1), {{"tRNS", trns}}),
         "too short"},
        {"1-bit grey with a transparent grey, 1 MP",
         test_support::PngFile(1024, 1024, 1, 0, rows(1024, 1024, 1), {{"tRNS", trns}}),
         "loaded 1024 x 1024"},
        {"1-bit palette, 2 MP",
         test_support::PngFile(1448, 1448, 1, 3, rows(1448, 1448, 1), {{"PLTE", plte}}),
         "loaded 1448 x 1448"},
        {"1-bit palette, 3 MP",
         test_support::PngFile(1732, 1732, 1, 3, rows(1732, 1732, 1), {{"PLTE", plte}}),
         "too short"},
        // 8 MB of RGBA rows from a few hundred bytes would need deflate to expand 1032 times.
        {"RGBA, 0.5 MP, rows cut short", test_support::PngFile(724, 724, 8, 6, rows(724, 2, 32)),
         "too short"},
    };
    for (const Case& c : cases) {
        EXPECT_LT(c.file.size(), 1024u) << c.what;
        const std::string result = LoadError<TPngImage>(c.file);
        EXPECT_NE(result.find(c.result), std::string::npos) << c.what << ": " << result;
    }
}

// Long files with little image data, and short ones with much work in them: padding must not
// buy a huge declared size, frames off the screen and repeated scans count against the budget.
TEST(DecoderFuzz, PaddingFramesAndScansCountAgainstTheBudget)
{
    const auto jpeg = Bytes("progressive.jpg");
    struct Case {
        const char* what;
        std::string kind;
        std::vector<std::uint8_t> file;
        std::string result;
    };
    std::vector<Case> cases = {
        {"png 16384 x 4096 padded to 80 KB", "png", test_support::PaddedPng(16384, 4096, 80000),
         "too short"},
        {"jpeg 16384 x 4096 padded to 80 KB", "jpg",
         test_support::PaddedJpeg(jpeg, 16384, 4096, 80000), "too short"},
        {"jpeg with 600 scans", "jpg", test_support::JpegWithRepeatedScans(jpeg, 600),
         "more than 500 scans"},
        {"jpeg with 20 scans", "jpg", test_support::JpegWithRepeatedScans(jpeg, 10), "loaded"},
        {"gif of 1,000 off-screen frames", "gif", test_support::OffscreenFramesGif(1000), "loaded"},
    };
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Many frames take minutes in an unoptimised, address-checked build. Frames sharing the
    // screen's colours cost a few words each; 130,000 colour tables of their own reach the
    // budget.
    cases.push_back({"gif of 130,000 off-screen frames", "gif",
                     test_support::OffscreenFramesGif(130000), "loaded"});
    cases.push_back({"gif of 130,000 off-screen frames with their own colours", "gif",
                     test_support::OffscreenFramesGifWithOwnColours(130000), "too many frames"});
#endif
    for (const Case& c : cases) {
        const std::string result = c.kind == "png"   ? LoadError<TPngImage>(c.file)
                                   : c.kind == "jpg" ? LoadError<TJPEGImage>(c.file)
                                                     : LoadError<TGIFImage>(c.file);
        EXPECT_NE(result.find(c.result), std::string::npos) << c.what << ": " << result;
    }
}

// Once the last row is in, the rest of the file is not read: libpng would otherwise inflate
// whatever follows in the stream (gigabytes of zeros cost it minutes). A broken chunk after the
// image shows it: reading it would fail its checksum.
TEST(DecoderFuzz, PngReadingStopsWhenTheImageIsComplete)
{
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        TPngImage source;
        std::vector<std::uint8_t> rgba(std::size_t(9) * 7 * 4, 200);
        source.SetPixels(9, 7, rgba);
        std::vector<std::uint8_t> file = source.SaveToMemory();
        if (interlaced) {
            // The same rows written as Adam7 through the test builder: 1-bit grey, 9 x 7.
            std::vector<std::uint8_t> rows;
            static const int xs[] = {0, 4, 0, 2, 0, 1, 0}, dx[] = {8, 8, 4, 4, 2, 2, 1},
                             ys[] = {0, 0, 4, 0, 2, 0, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
            for (int pass = 0; pass < 7; ++pass) {
                const int w = (9 - xs[pass] + dx[pass] - 1) / dx[pass];
                const int h = (7 - ys[pass] + dy[pass] - 1) / dy[pass];
                if (w <= 0 || h <= 0)
                    continue;
                for (int y = 0; y < h; ++y) {
                    rows.push_back(0);
                    rows.insert(rows.end(), std::size_t((w + 7) / 8), 0xFF);
                }
            }
            file = test_support::PngFile(9, 7, 1, 0, rows);
            file[28] = 1; // interlace method
            const std::uint32_t crc = std::uint32_t(::crc32(0, file.data() + 12, 17));
            for (int i = 0; i < 4; ++i)
                file[29 + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
        }
        // Before IEND: a second IDAT of junk whose checksum is wrong.
        const std::vector<std::uint8_t> junk = {0, 0, 0, 4, 'I', 'D', 'A', 'T',
                                                1, 2, 3, 4, 0,   0,   0,   0};
        file.insert(file.end() - 12, junk.begin(), junk.end());
        EXPECT_EQ(LoadError<TPngImage>(file), "loaded 9 x 7");
    }
}

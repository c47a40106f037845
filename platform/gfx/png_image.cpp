/*
 * Decodes PNG files from memory with libpng into a TPngImage, either at full size or reduced row
 * by row to fit a box, and encodes straight RGBA back to PNG. Each decode builds its results in a
 * heap PngDecodeState so they survive libpng's longjmp; TakeDecoded or TakeReduced then moves them
 * into the image's fields and raises Changed. An image holds some of: palette indices, straight
 * RGBA, the original file bytes and a cairo surface. Render, StraightPixels and DecodeSourceAgain
 * rebuild whichever form is missing from the others, and Compact drops the rebuildable forms when
 * the file bytes are kept. The last scaled rendering is cached separately.
 */
#include "platform/gfx/png_image.h"
#include "platform/gfx/pixel_memory.h"
#include "platform/gfx/scale_filter.h"

#include <utility>

#include <cairo.h>
#include <png.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "platform/core/exceptions.h"

namespace platform {
namespace {

// Feeds libpng sequentially from one buffer; pos never passes size.
struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    // Set once the rows are being read: the last row (of the last pass) and whether every row
    // has come in, at which point libpng wants only the rest of the compressed stream.
    std::uint32_t rows = 0;
    bool interlaced = false;
    bool* complete = nullptr; // kept beyond the frame that the jump leaves
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // All rows are in: libpng goes on to inflate what is left of the stream, and a file may
    // hold gigabytes of zeros there. Nothing in it changes the picture, so reading ends here.
    if (reader->rows != 0 &&
        (reader->interlaced ? png_get_current_pass_number(png) >= 7
                            : png_get_current_row_number(png) >= reader->rows)) {
        *reader->complete = true;
        // Lands in Decode's setjmp branch with complete set, which keeps the decoded picture
        // instead of throwing. An interlaced image has passed its last pass once the pass number
        // reaches 7.
        png_longjmp(png, 1);
    }
    // Written as size - pos so the check cannot overflow. png_error ends in OnError and a longjmp
    // carrying this message.
    if (length > reader->size - reader->pos)
        png_error(png, "the file is truncated");
    std::memcpy(out, reader->data + reader->pos, length);
    reader->pos += length;
}

// A fixed buffer, so the message survives the longjmp without any allocation. Longer messages are
// cut to 199 characters.
struct ErrorState {
    char message[200] = {};
};

void OnError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
    // Passed through "%s" so the text is never read as a format.
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a decode.
void OnWarning(png_structp, png_const_charp) {}

void WriteToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    // Each piece libpng writes is appended, so out ends up holding the whole file.
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    // PNG integers are big-endian: bytes 00 00 01 00 give 256.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Bytes of image data (IDAT chunks) in the file: what the size gate weighs, since padding in
// other chunks or after the end decodes to nothing.
std::size_t ImageDataBytes(const std::uint8_t* data, std::size_t size)
{
    std::size_t total = 0;
    // Chunks start after the 8-byte signature, each laid out as length, type, data and a 4-byte
    // CRC. A chunk cut short counts only its bytes present: in a 100-byte file, an IDAT declaring
    // 1000 bytes at position 33 adds 59 and ends the walk.
    for (std::size_t pos = 8; size >= 8 && pos <= size - 8;) {
        const std::size_t length = BigEndian32(data + pos);
        const std::size_t left = size - pos - 8;
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0)
            total += length < left ? length : left;
        if (std::memcmp(data + pos + 4, "IEND", 4) == 0 || length > left)
            break;
        // Because length is at most left here, pos stays within size plus 4, and the loop test
        // stops any chunk header that does not fit.
        pos += 8 + length + 4;
    }
    return total;
}

} // namespace

// Allocated on the heap by Decode and filled step by step. Its fields are read again in the setjmp
// branch after a longjmp.
struct PngDecodeState {
    int width = 0, height = 0;
    int colorType = 0, bitDepth = 0;
    bool hasAlpha = false;
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<std::uint8_t> trns;
    PixelBytes rgba, indices, rows;
    std::vector<png_bytep> rowPointers;
    SurfacePtr surface; // opaque pictures only
    std::string problem;
    bool complete = false; // every row came in
    // Reading at a reduced size: each row is added into the sums of the output row it falls
    // on, which is written out once its last source row is in.
    int fitWidth = 0, fitHeight = 0;
    // Source rows fed so far, used to finish the last output row when reading stopped early.
    int rowsAdded = 0;
    std::vector<std::uint8_t> row;
    std::vector<std::uint64_t> sums;    // per output pixel: red, green, blue times alpha; alpha
    std::vector<std::uint32_t> columns; // source columns per output column
    std::vector<std::uint32_t> sumOf;   // the output column of each source column, times 4
    // Source rows gathered since the last output row was written.
    int rowsInSums = 0;
};

namespace {

// Palettes, low and high bit depths and grey arrive as 8-bit RGB; transparency as alpha.
void ExpandToEightBitRgb(png_structp png, png_infop info, int colorType, PngDecodeState& d)
{
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        // Palette, grey or RGB images with a transparent entry or colour gain a real alpha
        // channel.
        png_set_tRNS_to_alpha(png);
        d.hasAlpha = true;
    }
    if (colorType & PNG_COLOR_MASK_ALPHA)
        d.hasAlpha = true;
    // Expands palettes to RGB and grey below 8 bits to 8 bits; strip_16 turns 16-bit samples into
    // 8-bit ones.
    png_set_expand(png);
    png_set_strip_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
}

// Adds straight RGBA source row y to the sums and writes out the output row once complete:
// an average over the source pixels it covers, weighted by their alpha.
void AddReducedRow(PngDecodeState& d, int y)
{
    // Maps source rows evenly onto output rows. With height 1000 and fitHeight 300, rows 0 to 3 go
    // to output row 0 and rows 4 to 6 to output row 1.
    const int outY = int(std::int64_t(y) * d.fitHeight / d.height);
    const std::uint8_t* in = d.row.data();
    for (int x = 0; x < d.width; ++x, in += 4) {
        std::uint64_t* sum = &d.sums[d.sumOf[std::size_t(x)]];
        const std::uint32_t a = in[3];
        sum[0] += in[0] * a;
        sum[1] += in[1] * a;
        sum[2] += in[2] * a;
        sum[3] += a;
    }
    ++d.rowsInSums;
    d.rowsAdded = y + 1;
    // An output row is finished once the next source row maps elsewhere or this is the last row.
    if (y + 1 < d.height && int(std::int64_t(y + 1) * d.fitHeight / d.height) == outY)
        return;
    const int stride = cairo_image_surface_get_stride(d.surface.get());
    auto* out = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(d.surface.get()) +
                                                 std::size_t(stride) * outY);
    std::uint8_t* straight =
        d.hasAlpha ? d.rgba.data() + std::size_t(outY) * d.fitWidth * 4 : nullptr;
    for (int x = 0; x < d.fitWidth; ++x) {
        std::uint64_t* sum = &d.sums[std::size_t(x) * 4];
        // The number of source pixels in this output pixel's box, which divides every sum.
        const std::uint64_t n = std::uint64_t(d.columns[std::size_t(x)]) * d.rowsInSums;
        const auto a = std::uint32_t((sum[3] + n / 2) / n);
        std::uint32_t pixel = a << 24;
        for (int c = 0; c < 3; ++c) {
            // Premultiplied channels are the rounded average of colour times alpha over 255. Take
            // a box of an opaque red pixel and a fully transparent one (n = 2): the alpha sum is
            // 255 and the red sum 65025, giving alpha 128, premultiplied red (65025 + 255) / 510 =
            // 128, and straight red 255.
            pixel |= std::uint32_t((sum[c] + 255 * n / 2) / (255 * n)) << (16 - 8 * c);
            if (straight)
                straight[x * 4 + c] =
                    std::uint8_t(sum[3] == 0 ? 0 : (sum[c] + sum[3] / 2) / sum[3]);
        }
        if (straight)
            straight[x * 4 + 3] = std::uint8_t(a);
        // An RGB24 surface ignores the top byte, so opaque output simply sets it.
        out[x] = d.hasAlpha ? pixel : pixel | 0xFF000000u;
        // Cleared for the next output row.
        sum[0] = sum[1] = sum[2] = sum[3] = 0;
    }
    d.rowsInSums = 0;
}

} // namespace

// The base is default-constructed and the assignment leaves it alone, so the other image's change
// handler is not copied.
TPngImage::TPngImage(const TPngImage& other) : TGraphic() { *this = other; }

TPngImage& TPngImage::operator=(const TPngImage& other)
{
    if (this == &other)
        return *this;
    FWidth = other.FWidth;
    FHeight = other.FHeight;
    FColorType = other.FColorType;
    FBitDepth = other.FBitDepth;
    FHasAlpha = other.FHasAlpha;
    FPalette = other.FPalette;
    FTrns = other.FTrns;
    FSource = other.FSource;
    // An image holding only a surface, with neither indices nor file bytes, gives the copy
    // straight pixels derived from that surface. The surface caches are not copied; they are
    // rebuilt on demand.
    FRGBA = other.FIndices.empty() && !other.FSource ? other.StraightPixels() : other.FRGBA;
    FIndices = other.FIndices;
    FTransparent = other.FTransparent;
    FCache.reset();
    FScaled.reset();
    Changed();
    return *this;
}

TPngImage& TPngImage::operator=(TPngImage&& other) noexcept
{
    if (this == &other)
        return *this;
    // Leaves the moved-from image with zero width and height.
    FWidth = std::exchange(other.FWidth, 0);
    FHeight = std::exchange(other.FHeight, 0);
    FColorType = other.FColorType;
    FBitDepth = other.FBitDepth;
    FHasAlpha = other.FHasAlpha;
    FPalette = std::move(other.FPalette);
    FTrns = std::move(other.FTrns);
    FRGBA = std::move(other.FRGBA);
    FIndices = std::move(other.FIndices);
    FSource = std::move(other.FSource);
    FTransparent = other.FTransparent;
    FCache = std::move(other.FCache);
    FScaled = std::move(other.FScaled);
    Changed();
    return *this;
}

TPNGTransparencyMode TPngImage::TransparencyMode() const
{
    if (FColorType == COLOR_RGBALPHA || FColorType == COLOR_GRAYSCALEALPHA)
        return TPNGTransparencyMode::ptmPartial;
    // Palette transparency with only 0 and 255 entries is on/off. For example, entries {0, 255,
    // 128} make it partial.
    if (FColorType == COLOR_PALETTE && !FTrns.empty()) {
        for (std::uint8_t a : FTrns)
            if (a != 0 && a != 255)
                return TPNGTransparencyMode::ptmPartial;
        return TPNGTransparencyMode::ptmBit;
    }
    // Other pictures that gained alpha, such as those with a tRNS colour key, count as on/off.
    return FHasAlpha ? TPNGTransparencyMode::ptmBit : TPNGTransparencyMode::ptmNone;
}

void TPngImage::SetPixels(int width, int height, const std::vector<std::uint8_t>& rgba)
{
    // The product is taken in size_t so large sizes cannot wrap int.
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * height * 4)
        throw EInvalidGraphic("Invalid PNG pixel data");
    FWidth = width;
    FHeight = height;
    FColorType = COLOR_RGBALPHA;
    FBitDepth = 8;
    FHasAlpha = true;
    FPalette.clear();
    FTrns.clear();
    FIndices.clear();
    // Without file bytes these pixels are the only copy, and Compact leaves them in place.
    FSource.reset();
    FRGBA.assign(rgba.begin(), rgba.end());
    FTransparent = true;
    FCache.reset();
    FScaled.reset();
    Changed();
}

void TPngImage::LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    // A zero box means a full-size decode.
    Decode(data, size, name, 0, 0);
}

void TPngImage::LoadFittingFromMemory(const std::uint8_t* data, std::size_t size,
                                      const std::string& name, int maxWidth, int maxHeight)
{
    // Negative bounds become 0, which turns off reading at a reduced size.
    Decode(data, size, name, std::max(0, maxWidth), std::max(0, maxHeight));
    ScaleDownToFit(maxWidth, maxHeight); // an interlaced picture, decoded whole
}

void TPngImage::Decode(const std::uint8_t* data, std::size_t size, const std::string& name,
                       int fitWidth, int fitHeight)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        throw EInvalidGraphic("\"" + name + "\" is not a PNG image");

    ErrorState error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    if (!png)
        throw EOutOfResources("Out of memory reading \"" + name + "\"");
    png_infop info = png_create_info_struct(png);
    // Starts at 0 because libpng reads and checks the signature itself.
    MemoryReader reader{data, size, 0};

    // Everything that must survive a longjmp lives here, outside the setjmp frame's locals.
    auto decoded = std::make_unique<PngDecodeState>();

    // A non-zero return means a longjmp from OnError, ReadFromMemory or one of the checks below.
    // An incomplete read throws with the recorded problem if one was set, otherwise with libpng's
    // message.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (!decoded->complete) {
            const std::string why = decoded->problem.empty() ? error.message : decoded->problem;
            throw EInvalidGraphic("Invalid PNG image \"" + name + "\": " + why);
        }
        if (decoded->fitWidth > 0) {
            // The last row is in its buffer: libpng was looking past it when reading ended.
            if (decoded->rowsAdded < decoded->height)
                AddReducedRow(*decoded, decoded->height - 1);
            TakeReduced(*decoded);
        } else {
            TakeDecoded(*decoded, data, size);
        }
        return;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, 16u << 20);
    // Only the palette and transparency matter here. libpng reads the other known chunks
    // whole, and for them it only warns about a declared length over the limit above: a 100
    // byte file could make it allocate gigabytes. Skipped chunks are read in small pieces.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // Reads the chunks before the image data, including the header, palette and transparency.
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0 || w > unsigned(kMaxImageSide) || h > unsigned(kMaxImageSide) ||
        std::int64_t(w) * h > kMaxImagePixels) {
        decoded->problem = "unsupported size " + std::to_string(w) + " x " + std::to_string(h);
        // Jumps to the setjmp branch, which throws with this problem.
        png_longjmp(png, 1);
    }
    // Decoded bytes per pixel up to the first drawing: indices and the drawing surface for a
    // palette; straight and premultiplied colours with alpha; the drawing surface alone
    // otherwise. The rows, each with its filter byte, must come out of deflate (at most 1032:1).
    const bool alpha =
        (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const int decodedPerPixel = colorType == PNG_COLOR_TYPE_PALETTE ? 5 : alpha ? 8 : 4;
    const std::int64_t filteredRow =
        1 + (std::int64_t(w) * png_get_channels(png, info) * bitDepth + 7) / 8;
    const std::size_t imageData = ImageDataBytes(data, size);
    // Refuses headers whose declared rows could not come out of the compressed bytes present, at
    // the highest ratio allowed per input byte, before any large allocation.
    if (!InputCanFill(w, h, imageData, decodedPerPixel) ||
        filteredRow * h / kMaxPixelsPerInputByte > std::int64_t(imageData)) {
        decoded->problem = "the data is too short for the declared size " + std::to_string(w) +
                           " x " + std::to_string(h);
        png_longjmp(png, 1);
    }
    decoded->width = int(w);
    decoded->height = int(h);
    decoded->colorType = colorType;
    decoded->bitDepth = bitDepth;

    // The reduced path needs both bounds set, a picture larger than them and no interlacing.
    // Interlaced pictures take the full path, and LoadFittingFromMemory scales them afterwards.
    if (fitWidth > 0 && fitHeight > 0 && (int(w) > fitWidth || int(h) > fitHeight) &&
        interlace == PNG_INTERLACE_NONE) {
        // Larger than it is wanted: read row by row as straight RGBA into the reduced picture,
        // never holding the full size.
        if (colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png);
        ExpandToEightBitRgb(png, info, colorType, *decoded);
        // Every row now has 4 bytes per pixel; opaque pictures get alpha 255.
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        // Confirms that the transforms really produce 8-bit RGBA, which AddReducedRow steps
        // through 4 bytes at a time.
        if (png_get_rowbytes(png, info) != std::size_t(w) * 4) {
            decoded->problem = "unexpected row layout";
            png_longjmp(png, 1);
        }
        // Keeps the aspect ratio: 4000 x 3000 into 800 x 800 gives a scale of 0.2 and a 800 x 600
        // result.
        const double scale = std::min(double(fitWidth) / w, double(fitHeight) / h);
        decoded->fitWidth = std::clamp(int(std::lround(w * scale)), 1, fitWidth);
        decoded->fitHeight = std::clamp(int(std::lround(h * scale)), 1, fitHeight);
        decoded->surface.reset(
            CreateImageSurface(decoded->hasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                               decoded->fitWidth, decoded->fitHeight));
        if (cairo_surface_status(decoded->surface.get()) != CAIRO_STATUS_SUCCESS) {
            decoded->problem = "out of memory";
            png_longjmp(png, 1);
        }
        // Flushes before writing straight into the surface memory; TakeReduced marks it dirty
        // afterwards.
        cairo_surface_flush(decoded->surface.get());
        if (decoded->hasAlpha)
            decoded->rgba.resize(std::size_t(decoded->fitWidth) * decoded->fitHeight * 4);
        decoded->row.resize(std::size_t(w) * 4);
        decoded->sums.assign(std::size_t(decoded->fitWidth) * 4, 0);
        decoded->columns.assign(std::size_t(decoded->fitWidth), 0);
        decoded->sumOf.resize(w);
        for (png_uint_32 x = 0; x < w; ++x) {
            // Spreads source columns evenly: with w = 5 and fitWidth = 2, columns 0 to 2 go to
            // output 0 and 3 to 4 to output 1, so columns holds {3, 2}.
            const auto outX = std::uint32_t(std::int64_t(x) * decoded->fitWidth / w);
            ++decoded->columns[outX];
            decoded->sumOf[x] = outX * 4;
        }
        // Set only now, so reading the header can never trigger the early stop.
        reader.complete = &decoded->complete;
        reader.rows = h;
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, decoded->row.data(), nullptr);
            AddReducedRow(*decoded, int(y));
        }
        // Reached when no early stop happened: the read struct is freed before the results are
        // taken.
        png_destroy_read_struct(&png, &info, nullptr);
        TakeReduced(*decoded);
        return;
    }

    // Palette pictures keep their indices, one byte each (png_set_packing spreads sub-byte
    // depths), along with the palette and transparency entries.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &palette, &count) && palette)
            for (int i = 0; i < count; ++i)
                decoded->palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
        png_bytep trans = nullptr;
        int transCount = 0;
        if (png_get_tRNS(png, info, &trans, &transCount, nullptr) && trans) {
            decoded->trns.assign(trans, trans + transCount);
            decoded->hasAlpha = true;
        }
        if (bitDepth < 8)
            png_set_packing(png);
    } else {
        ExpandToEightBitRgb(png, info, colorType, *decoded);
        // Opaque rows arrive as the drawing surface holds them: blue, green, red, 255.
        if (!decoded->hasAlpha)
            png_set_bgr(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    // Lets png_read_image run every interlace pass into the same rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // One byte per pixel for palette indices, four for everything else.
    const std::size_t expected = colorType == PNG_COLOR_TYPE_PALETTE ? w : std::size_t(w) * 4;
    if (rowBytes != expected) {
        decoded->problem = "unexpected row layout";
        png_longjmp(png, 1);
    }
    decoded->rowPointers.resize(h);
    // Opaque colour or grey pictures decode straight into the surface, one row pointer per stride,
    // since cairo's stride may exceed w * 4.
    if (colorType != PNG_COLOR_TYPE_PALETTE && !decoded->hasAlpha) {
        decoded->surface.reset(CreateImageSurface(CAIRO_FORMAT_RGB24, int(w), int(h)));
        if (cairo_surface_status(decoded->surface.get()) != CAIRO_STATUS_SUCCESS) {
            decoded->problem = "out of memory";
            png_longjmp(png, 1);
        }
        const int stride = cairo_image_surface_get_stride(decoded->surface.get());
        auto* data = cairo_image_surface_get_data(decoded->surface.get());
        for (png_uint_32 y = 0; y < h; ++y)
            decoded->rowPointers[y] = data + std::size_t(stride) * y;
    } else {
        // Everything else goes to one packed buffer, which later becomes the indices or the
        // straight RGBA.
        decoded->rows.resize(rowBytes * h);
        for (png_uint_32 y = 0; y < h; ++y)
            decoded->rowPointers[y] = decoded->rows.data() + rowBytes * y;
    }
    reader.complete = &decoded->complete;
    reader.rows = h;
    reader.interlaced = interlace != PNG_INTERLACE_NONE;
    png_read_image(png, decoded->rowPointers.data());
    // No png_read_end: nothing after the image changes what we keep.
    png_destroy_read_struct(&png, &info, nullptr);
    // Also reached when no early stop happened; the file bytes are passed on in case they are
    // kept.
    TakeDecoded(*decoded, data, size);
}

void TPngImage::TakeReduced(PngDecodeState& decoded)
{
    // The surface was written directly, so cairo is told its contents changed.
    cairo_surface_mark_dirty(decoded.surface.get());
    FWidth = decoded.fitWidth;
    FHeight = decoded.fitHeight;
    FHasAlpha = decoded.hasAlpha;
    FColorType = FHasAlpha ? COLOR_RGBALPHA : COLOR_RGB;
    FBitDepth = 8;
    FPalette.clear();
    FTrns.clear();
    FRGBA = std::move(decoded.rgba);
    PixelBytes().swap(FIndices);
    // No file bytes are kept: decoding them again would give the full size rather than the reduced
    // one.
    FSource.reset();
    FTransparent = FHasAlpha;
    FCache = std::move(decoded.surface);
    FScaled.reset();
    Changed();
}

void TPngImage::TakeDecoded(PngDecodeState& decoded, const std::uint8_t* data, std::size_t size)
{
    // Only the opaque non-palette path produced a surface.
    if (decoded.surface)
        cairo_surface_mark_dirty(decoded.surface.get());
    if (decoded.colorType == PNG_COLOR_TYPE_PALETTE) {
        // For opaque pictures decoded into a surface, rows is empty, so FRGBA stays empty and the
        // surface is the only pixel data.
        decoded.indices = std::move(decoded.rows);
    } else {
        decoded.rgba = std::move(decoded.rows);
    }

    FWidth = decoded.width;
    FHeight = decoded.height;
    FColorType = static_cast<std::uint8_t>(decoded.colorType);
    FBitDepth = static_cast<std::uint8_t>(decoded.bitDepth);
    FHasAlpha = decoded.hasAlpha;
    FPalette = std::move(decoded.palette);
    FTrns = std::move(decoded.trns);
    FRGBA = std::move(decoded.rgba);
    FIndices = std::move(decoded.indices);
    FSource.reset();
    // Non-palette pictures keep the file so their pixels can be dropped and decoded again. Palette
    // pictures keep only their indices, which are already compact.
    if (FIndices.empty())
        FSource = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    FTransparent = FHasAlpha;
    FCache = std::move(decoded.surface);
    FScaled.reset();
    Changed();
}

// Estimates decoded memory from the header alone, with the same bytes per pixel as the decode
// gate: width at offset 16, height at 20, colour type at 25. A 1000 x 1000 RGBA file gives
// 8,000,000; a non-PNG gives -1.
std::int64_t PngDecodedBytes(const std::uint8_t* data, std::size_t size)
{
    if (size < 26 || png_sig_cmp(data, 0, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return -1;
    const std::int64_t w = BigEndian32(data + 16), h = BigEndian32(data + 20);
    const int colorType = data[25];
    const int perPixel = colorType == PNG_COLOR_TYPE_PALETTE  ? 5
                         : (colorType & PNG_COLOR_MASK_ALPHA) ? 8
                                                              : 4;
    return w * h * perPixel;
}

// rgba holds width * 4 bytes per row with no padding. With alpha false, the fourth byte of each
// pixel is dropped and RGB is written.
std::vector<std::uint8_t> EncodePngRGBA(int width, int height, const std::uint8_t* rgba, bool alpha)
{
    std::vector<std::uint8_t> out;
    if (width <= 0 || height <= 0)
        throw EInvalidGraphic("Cannot save an empty image as PNG");
    ErrorState error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Declared before setjmp so it is already built when a longjmp reaches the branch below.
    std::vector<std::uint8_t> row(std::size_t(width) * 4);
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // Any libpng error during writing arrives here through OnError.
        throw EInvalidGraphic(std::string("Cannot encode PNG: ") + error.message);
    }
    png_set_write_fn(png, &out, WriteToVector, FlushNothing);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = rgba + std::size_t(y) * width * 4;
        if (alpha) {
            png_write_row(png, const_cast<png_bytep>(src));
        } else {
            for (int x = 0; x < width; ++x)
                std::memcpy(&row[std::size_t(x) * 3], src + std::size_t(x) * 4, 3);
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap, bool alpha)
{
    // Turns the bitmap's premultiplied 32-bit pixels into straight RGBA before encoding.
    SurfacePtr surface = bitmap.Render();
    if (!surface)
        throw EInvalidGraphic("Cannot save an empty image as PNG");
    cairo_surface_flush(surface.get());
    const int w = bitmap.Width(), h = bitmap.Height();
    const int stride = cairo_image_surface_get_stride(surface.get());
    const auto* data = cairo_image_surface_get_data(surface.get());
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = src[x];
            std::uint32_t a = alpha ? p >> 24 : 255;
            std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (alpha && a != 0 && a != 255) {
                // Undoes the premultiplication with rounding: alpha 128 and red 64 give (16320 +
                // 64) / 128 = 128.
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            std::uint8_t* o = &rgba[(std::size_t(y) * w + x) * 4];
            o[0] = std::uint8_t(r);
            o[1] = std::uint8_t(g);
            o[2] = std::uint8_t(b);
            o[3] = std::uint8_t(a);
        }
    }
    return EncodePngRGBA(w, h, rgba.data(), alpha);
}

std::vector<std::uint8_t> TPngImage::SaveToMemory() const
{
    // Re-encodes from straight pixels rather than returning the original file, so palette pictures
    // are saved as RGB or RGBA.
    return EncodePngRGBA(FWidth, FHeight, StraightPixels().data(), FHasAlpha);
}

std::array<std::uint8_t, 4> TPngImage::PaletteEntry(std::uint8_t index) const
{
    std::array<std::uint8_t, 4> rgba{0, 0, 0, 255}; // an index beyond the palette draws black
    if (index < FPalette.size())
        rgba = {FPalette[index][0], FPalette[index][1], FPalette[index][2], 255};
    if (index < FTrns.size())
        rgba[3] = FTrns[index];
    return rgba;
}

const PixelBytes& TPngImage::StraightPixels() const
{
    // An opaque picture with a surface reads its pixels back exactly from it. With alpha, the
    // surface holds premultiplied values, so straight ones come from the file instead.
    if (FRGBA.empty() && FSource && (FHasAlpha || !FCache))
        DecodeSourceAgain();
    if (FRGBA.empty() && !FIndices.empty()) {
        FRGBA.resize(FIndices.size() * 4);
        for (std::size_t i = 0; i < FIndices.size(); ++i) {
            const auto rgba = PaletteEntry(FIndices[i]);
            std::memcpy(&FRGBA[i * 4], rgba.data(), 4);
        }
    } else if (FRGBA.empty() && FCache && !Empty()) {
        cairo_surface_flush(FCache.get());
        const int stride = cairo_image_surface_get_stride(FCache.get());
        const auto* data = cairo_image_surface_get_data(FCache.get());
        FRGBA.resize(std::size_t(FWidth) * FHeight * 4);
        for (int y = 0; y < FHeight; ++y) {
            const auto* src =
                reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
            std::uint8_t* out = &FRGBA[std::size_t(y) * FWidth * 4];
            for (int x = 0; x < FWidth; ++x, out += 4) {
                // Channels come from the native 32-bit pixel value, matching how cairo stores
                // RGB24.
                out[0] = std::uint8_t(src[x] >> 16);
                out[1] = std::uint8_t(src[x] >> 8);
                out[2] = std::uint8_t(src[x]);
                out[3] = 255;
            }
        }
    }
    return FRGBA;
}

void TPngImage::DecodeSourceAgain() const
{
    TPngImage again;
    // Always a full-size decode; a surface is taken only when none is held, and the RGBA only if
    // one was produced.
    again.LoadFromMemory(FSource->data(), FSource->size(), "picture");
    if (again.FCache && !FCache)
        FCache = std::move(again.FCache); // opaque: decoded straight into a surface
    if (!again.FRGBA.empty())
        FRGBA = std::move(again.FRGBA);
}

void TPngImage::Compact() const
{
    // Only an image with its file bytes can give up its surface and pixels, since both can be
    // decoded again.
    if (!FSource || (!FCache && FRGBA.empty()))
        return;
    FCache.reset();
    PixelBytes().swap(FRGBA);
    // Megabytes freed in the middle of the heap stay with the process unless handed back.
    malloc_trim(0);
}

SurfacePtr TPngImage::Render() const
{
    if (Empty())
        return nullptr;
    // After Compact, the file is decoded again before drawing.
    if (!FCache && FRGBA.empty() && FSource)
        DecodeSourceAgain();
    if (!FCache) {
        cairo_surface_t* s = CreateImageSurface(
            FHasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, FWidth, FHeight);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            throw EOutOfResources("Out of memory drawing a PNG image");
        }
        const int stride = cairo_image_surface_get_stride(s);
        auto* data = cairo_image_surface_get_data(s);
        const auto premultiplied = [this](const std::uint8_t* src) {
            const std::uint32_t a = FHasAlpha ? src[3] : 255;
            const std::uint32_t r = src[0], g = src[1], b = src[2];
            if (a == 255)
                return 0xFF000000u | r << 16 | g << 8 | b;
            if (a == 0)
                return 0u;
            // Rounds down: red 200 at alpha 128 becomes 200 * 128 / 255 = 100.
            return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
        };
        if (FRGBA.empty() && !FIndices.empty()) {
            // A palette picture draws through a table, without its straight pixels.
            std::array<std::uint32_t, 256> table{};
            for (int i = 0; i < 256; ++i)
                table[std::size_t(i)] = premultiplied(PaletteEntry(std::uint8_t(i)).data());
            for (int y = 0; y < FHeight; ++y) {
                const std::uint8_t* index = IndexRow(y);
                auto* dst = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
                for (int x = 0; x < FWidth; ++x)
                    dst[x] = table[index[x]];
            }
        } else {
            for (int y = 0; y < FHeight; ++y) {
                const std::uint8_t* src = RGBARow(y);
                auto* dst = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
                for (int x = 0; x < FWidth; ++x, src += 4)
                    dst[x] = premultiplied(src);
            }
        }
        cairo_surface_mark_dirty(s);
        FCache.reset(s);
        // With file bytes kept, the straight pixels are freed after drawing, since they can be
        // rebuilt.
        if (FSource)
            PixelBytes().swap(FRGBA);
    }
    // The caller gets its own reference and shares the cached surface.
    return SurfacePtr(cairo_surface_reference(FCache.get()));
}

namespace {

SurfacePtr Resample(cairo_surface_t* source, int sw, int sh, int width, int height)
{
    cairo_surface_t* s = CreateImageSurface(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    const double sx = double(width) / sw, sy = double(height) / sh;
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), ScaleFilter(sx, sy));
    // PAD repeats the edge pixels, so borders do not fade into transparency, and SOURCE replaces
    // the new surface's pixels outright.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return SurfacePtr(s);
}

} // namespace

SurfacePtr TPngImage::RenderScaled(int width, int height) const
{
    if (Empty() || width <= 0 || height <= 0)
        return nullptr;
    // Only the last requested size is cached.
    if (FScaled && cairo_image_surface_get_width(FScaled.get()) == width &&
        cairo_image_surface_get_height(FScaled.get()) == height)
        return SurfacePtr(cairo_surface_reference(FScaled.get()));
    // Strong reductions go by halves first: each halving averages 2 x 2 pixels with the cheap
    // bilinear filter, which looks like the box filter at a tenth of its cost.
    SurfacePtr current = Render();
    int cw = FWidth, ch = FHeight;
    // 4000 x 3000 down to 300 x 200 halves to 2000 x 1500, then 1000 x 750, then 500 x 375, and
    // one last resample reaches 300 x 200.
    while (cw >= 2 * width || ch >= 2 * height) {
        // Halving rounds up, so an odd side never loses its last pixel.
        const int nw = cw >= 2 * width ? (cw + 1) / 2 : cw;
        const int nh = ch >= 2 * height ? (ch + 1) / 2 : ch;
        current = Resample(current.get(), cw, ch, nw, nh);
        cw = nw;
        ch = nh;
    }
    FScaled = cw == width && ch == height ? std::move(current)
                                          : Resample(current.get(), cw, ch, width, height);
    return SurfacePtr(cairo_surface_reference(FScaled.get()));
}

void TPngImage::ScaleDownToFit(int maxWidth, int maxHeight)
{
    // Scales only down, and only when a bound is exceeded.
    if (Empty() || maxWidth <= 0 || maxHeight <= 0 || (FWidth <= maxWidth && FHeight <= maxHeight))
        return;
    const double scale = std::min(double(maxWidth) / FWidth, double(maxHeight) / FHeight);
    const int width = std::clamp(int(std::lround(FWidth * scale)), 1, maxWidth);
    const int height = std::clamp(int(std::lround(FHeight * scale)), 1, maxHeight);
    // Rendered before the fields are cleared, because it reads the current pixels.
    SurfacePtr scaled = RenderScaled(width, height);
    FScaled.reset();
    FCache.reset();
    PixelBytes().swap(FRGBA);
    PixelBytes().swap(FIndices);
    // Source, palette and indices go: the scaled surface is now the picture, saved as 8-bit RGB or
    // RGBA.
    FSource.reset();
    FPalette.clear();
    FTrns.clear();
    FWidth = width;
    FHeight = height;
    FBitDepth = 8;
    FColorType = FHasAlpha ? COLOR_RGBALPHA : COLOR_RGB;
    if (FHasAlpha) {
        // Straight pixels beside the drawable ones: there is no file left to decode them from.
        cairo_surface_flush(scaled.get());
        const int stride = cairo_image_surface_get_stride(scaled.get());
        const auto* data = cairo_image_surface_get_data(scaled.get());
        FRGBA.resize(std::size_t(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            const auto* src =
                reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
            std::uint8_t* out = &FRGBA[std::size_t(y) * width * 4];
            for (int x = 0; x < width; ++x, out += 4) {
                const std::uint32_t a = src[x] >> 24;
                // Undoes the premultiplication; fully transparent pixels become black.
                const auto straight = [a](std::uint32_t c) {
                    return std::uint8_t(
                        a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
                };
                out[0] = straight((src[x] >> 16) & 0xFF);
                out[1] = straight((src[x] >> 8) & 0xFF);
                out[2] = straight(src[x] & 0xFF);
                out[3] = std::uint8_t(a);
            }
        }
    }
    // The scaled surface becomes the drawing cache.
    FCache = std::move(scaled);
    Changed();
}

void TPngImage::AssignTo(TBitmap& dest) const
{
    if (Empty()) {
        dest.SetSize(0, 0);
        return;
    }
    // The bitmap is emptied, given the format matching the surface (opaque 24-bit or premultiplied
    // 32-bit) and then sized.
    dest.SetSize(0, 0);
    dest.SetTransparent(false);
    if (!FHasAlpha) {
        dest.SetPixelFormat(TPixelFormat::pf24bit);
        dest.SetAlphaFormat(TAlphaFormat::afIgnored);
    } else {
        dest.SetPixelFormat(TPixelFormat::pf32bit);
        dest.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    }
    dest.SetSize(FWidth, FHeight);
    SurfacePtr surface = Render();
    const int stride = cairo_image_surface_get_stride(surface.get());
    const auto* data = cairo_image_surface_get_data(surface.get());
    for (int y = 0; y < FHeight; ++y)
        std::memcpy(dest.ScanLine(y), data + std::size_t(y) * stride, std::size_t(FWidth) * 4);
    dest.PixelsChanged();
}

} // namespace platform

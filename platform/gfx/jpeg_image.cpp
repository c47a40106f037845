#include "platform/gfx/jpeg_image.h"
#include "platform/gfx/pixel_memory.h"

#include <cairo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/core/exceptions.h"

namespace platform {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    bool truncated = false;
};

void OnError(j_common_ptr info)
{
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr info, int level)
{
    // Warnings (level -1): a file that ends early is an error here, not a grey picture.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager*>(info->err)->truncated = true;
}

// A progressive file may hold any number of scans, each a pass over the whole coefficient
// buffer; real encoders write about ten. libjpeg-turbo's own tools stop at 500.
constexpr int kMaxScans = 500;

struct ScanLimit {
    jpeg_progress_mgr base;
    ErrorManager* err;
};

void CheckScans(j_common_ptr info)
{
    auto* limit = reinterpret_cast<ScanLimit*>(info->progress);
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        std::snprintf(limit->err->message, sizeof limit->err->message, "more than %d scans",
                      kMaxScans);
        std::longjmp(limit->err->jump, 1);
    }
}

std::size_t SegmentLength(const std::uint8_t* p) { return std::size_t(p[0]) << 8 | p[1]; }

// Bytes that can carry image data: the file without its application and comment segments and
// without anything after its last end marker. Padding there decodes to nothing, so it must not
// let a short image declare a huge size.
std::size_t ImageDataBytes(const std::uint8_t* data, std::size_t size)
{
    std::size_t end = size;
    while (end >= 2 && !(data[end - 2] == 0xFF && data[end - 1] == 0xD9))
        --end;
    if (end < 2)
        end = size;
    std::size_t skipped = 0;
    for (std::size_t pos = 2; pos + 4 <= end && data[pos] == 0xFF;) {
        const std::uint8_t marker = data[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA) // start of scan: entropy-coded data follows
            break;
        const std::size_t length = SegmentLength(data + pos + 2);
        if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)
            skipped += std::min(length + 2, end - pos);
        pos += 2 + length;
    }
    return end > skipped ? end - skipped : 0;
}

} // namespace

TJPEGImage::TJPEGImage(const TJPEGImage& other) : TGraphic() { *this = other; }

TJPEGImage& TJPEGImage::operator=(const TJPEGImage& other)
{
    if (this == &other)
        return *this;
    FWidth = other.FWidth;
    FHeight = other.FHeight;
    FSurface = other.FSurface;
    FSource = other.FSource;
    Changed();
    return *this;
}

void TJPEGImage::LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    if (size < 3 || data[0] != 0xFF || data[1] != 0xD8)
        throw EInvalidGraphic("\"" + name + "\" is not a JPEG image");

    jpeg_decompress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnMessage;
    // Owned across the jump: released on both paths.
    cairo_surface_t* volatile surface = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface)
            cairo_surface_destroy(surface);
        throw EInvalidGraphic("Invalid JPEG image \"" + name + "\": " + std::string(err.message));
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = 512L << 20;
    ScanLimit scans{};
    scans.base.progress_monitor = CheckScans;
    scans.err = &err;
    info.progress = &scans.base;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 ||
        info.image_width > unsigned(kMaxImageSide) || info.image_height > unsigned(kMaxImageSide) ||
        std::int64_t(info.image_width) * info.image_height > kMaxImagePixels) {
        std::snprintf(err.message, sizeof err.message, "unsupported size %u x %u", info.image_width,
                      info.image_height);
        std::longjmp(err.jump, 1);
    }
    // The drawing surface, and a coefficient buffer per component for a multi-scan file.
    const int decodedPerPixel = 4 + (jpeg_has_multiple_scans(&info) ? 2 * info.num_components : 0);
    if (!InputCanFill(info.image_width, info.image_height, ImageDataBytes(data, size),
                      decodedPerPixel)) {
        std::snprintf(err.message, sizeof err.message,
                      "the data is too short for the declared size %u x %u", info.image_width,
                      info.image_height);
        std::longjmp(err.jump, 1);
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    const int w = int(info.output_width), h = int(info.output_height);
    surface = CreateImageSurface(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::snprintf(err.message, sizeof err.message, "out of memory");
        std::longjmp(err.jump, 1);
    }
    const int stride = cairo_image_surface_get_stride(surface);
    auto* bytes = cairo_image_surface_get_data(surface);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = bytes + std::size_t(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk) {
            // Four bytes C, M, Y, K (stored inverted by Adobe) turned into X, R, G, B in place.
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = row + std::size_t(x) * 4;
                const unsigned c = p[0], m = p[1], y = p[2], k = p[3];
                const std::uint8_t r = std::uint8_t(c * k / 255), g = std::uint8_t(m * k / 255),
                                   b = std::uint8_t(y * k / 255);
                p[0] = b;
                p[1] = g;
                p[2] = r;
                p[3] = 255;
            }
        }
        if (err.truncated) {
            std::snprintf(err.message, sizeof err.message, "the file is truncated");
            std::longjmp(err.jump, 1);
        }
    }
    jpeg_finish_decompress(&info);
    if (err.truncated) {
        std::snprintf(err.message, sizeof err.message, "the file is truncated");
        std::longjmp(err.jump, 1);
    }
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(surface);

    FSurface.reset(surface, cairo_surface_destroy);
    FWidth = w;
    FHeight = h;
    FSource.assign(data, data + size);
    Changed();
}

SurfacePtr TJPEGImage::Render() const
{
    if (!FSurface)
        return nullptr;
    return SurfacePtr(cairo_surface_reference(FSurface.get()));
}

} // namespace platform

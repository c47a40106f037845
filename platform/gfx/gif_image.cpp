#include "platform/gfx/gif_image.h"

#include <cairo.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "platform/core/exceptions.h"

namespace platform {
namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

int ReadGif(GifFileType* gif, GifByteType* out, int length)
{
    auto* reader = static_cast<Reader*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(std::max(length, 0), reader->size - reader->pos);
    std::memcpy(out, reader->data + reader->pos, n);
    reader->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Total decoded frame memory allowed for one animation.
constexpr std::size_t kMaxFrameBytes = std::size_t(512) << 20;

} // namespace

TGIFImage::TGIFImage() : FClock([] { return std::chrono::steady_clock::now(); }) {}

TGIFImage::TGIFImage(const TGIFImage& other) : TGraphic() { *this = other; }

TGIFImage& TGIFImage::operator=(const TGIFImage& other)
{
    if (this == &other)
        return *this;
    FWidth = other.FWidth;
    FHeight = other.FHeight;
    FLoopCount = other.FLoopCount;
    FFrames = other.FFrames; // frames are immutable once decoded: sharing is safe
    FSource = other.FSource;
    FAnimate = other.FAnimate;
    FSpeed = other.FSpeed;
    FLoop = other.FLoop;
    FFrameIndex = other.FFrameIndex;
    FClock = other.FClock;
    FStart = other.FStart;
    FTransparent = other.FTransparent;
    Changed();
    return *this;
}

void TGIFImage::SetClock(Clock clock)
{
    FClock = clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); };
}

void TGIFImage::LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    auto fail = [&](const std::string& why) -> void {
        throw EInvalidGraphic("Invalid GIF image \"" + name + "\": " + why);
    };
    if (size < 6 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
        fail("not a GIF file");
    Reader reader{data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadGif, &error));
    if (!gif)
        fail(GifErrorString(error) ? GifErrorString(error) : "cannot read the header");
    const int width = gif->SWidth, height = gif->SHeight;
    CheckImageSize(width, height, "Invalid GIF image \"" + name + "\"");
    if (!InputCanFill(width, height, size))
        fail("the data is too short for the declared size " + std::to_string(width) + " x " +
             std::to_string(height));
    // Frames are kept composed at the screen's size: their memory is held to what the file's
    // length can justify (an animation of real pictures stays far below it).
    const std::size_t frameBudget =
        std::min(kMaxFrameBytes, std::max<std::size_t>(std::size_t(16) << 20, size * 4096));

    const std::size_t frameBytes = std::size_t(width) * height * 4;
    std::vector<std::uint32_t> canvas(std::size_t(width) * height, 0); // premultiplied ARGB
    std::vector<std::uint32_t> previous;
    std::vector<Frame> frames;
    std::vector<GifPixelType> line;
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    bool haveGcb = false;
    int loopCount = 0;
    bool transparent = false;
    int lastDisposal = DISPOSAL_UNSPECIFIED;
    int lastLeft = 0, lastTop = 0, lastWidth = 0, lastHeight = 0;

    while (true) {
        GifRecordType record;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
            if (!frames.empty() && reader.pos >= reader.size)
                break; // a missing trailer after complete frames
            fail(GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "read error");
        }
        if (record == TERMINATE_RECORD_TYPE)
            break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR)
                fail("broken extension block");
            bool netscape = false;
            bool first = true;
            while (ext) {
                if (code == GRAPHICS_EXT_FUNC_CODE && first && ext[0] >= 4) {
                    DGifExtensionToGCB(ext[0], ext + 1, &gcb);
                    haveGcb = true;
                } else if (code == APPLICATION_EXT_FUNC_CODE && first && ext[0] == 11) {
                    netscape = std::memcmp(ext + 1, "NETSCAPE2.0", 11) == 0;
                } else if (netscape && !first && ext[0] >= 3 && ext[1] == 1) {
                    loopCount = ext[2] | (ext[3] << 8);
                }
                first = false;
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR)
                    fail("broken extension block");
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            fail("broken image descriptor");
        const GifImageDesc& desc = gif->Image;
        if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > kMaxImageSide ||
            desc.Height > kMaxImageSide || !InputCanFill(desc.Width, desc.Height, size))
            fail("bad frame size");
        if ((frames.size() + 2) * frameBytes > frameBudget)
            fail("too many frames for the file's length");
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;

        // Dispose of the previous frame.
        if (lastDisposal == DISPOSE_BACKGROUND) {
            for (int y = std::max(0, lastTop); y < std::min(height, lastTop + lastHeight); ++y)
                for (int x = std::max(0, lastLeft); x < std::min(width, lastLeft + lastWidth); ++x)
                    canvas[std::size_t(y) * width + x] = 0;
        } else if (lastDisposal == DISPOSE_PREVIOUS && !previous.empty()) {
            canvas = previous;
        }
        const int disposal = haveGcb ? gcb.DisposalMode : DISPOSAL_UNSPECIFIED;
        if (disposal == DISPOSE_PREVIOUS)
            previous = canvas;
        const int transparentIndex = haveGcb ? gcb.TransparentColor : NO_TRANSPARENT_COLOR;
        if (transparentIndex != NO_TRANSPARENT_COLOR)
            transparent = true;

        // Rows arrive in interlace order when the frame is interlaced.
        std::vector<int> rowOrder;
        rowOrder.reserve(desc.Height);
        if (desc.Interlace) {
            static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < desc.Height; y += step[pass])
                    rowOrder.push_back(y);
        } else {
            for (int y = 0; y < desc.Height; ++y)
                rowOrder.push_back(y);
        }
        line.assign(desc.Width, 0);
        for (int row : rowOrder) {
            if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR)
                fail("the image data is truncated or corrupt");
            const int y = desc.Top + row;
            if (y < 0 || y >= height)
                continue;
            for (int i = 0; i < desc.Width; ++i) {
                const int x = desc.Left + i;
                if (x < 0 || x >= width)
                    continue;
                const int index = line[i];
                if (index == transparentIndex)
                    continue;
                std::uint32_t pixel = 0xFF000000u;
                if (map && index < map->ColorCount) {
                    const GifColorType& c = map->Colors[index];
                    pixel |= std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
                }
                canvas[std::size_t(y) * width + x] = pixel;
            }
        }

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            fail("out of memory");
        }
        const int stride = cairo_image_surface_get_stride(surface);
        auto* bytes = cairo_image_surface_get_data(surface);
        for (int y = 0; y < height; ++y)
            std::memcpy(bytes + std::size_t(y) * stride, &canvas[std::size_t(y) * width],
                        std::size_t(width) * 4);
        cairo_surface_mark_dirty(surface);
        const int delay = haveGcb ? gcb.DelayTime * 10 : 0;
        frames.push_back({std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy),
                          delay >= 20 ? delay : 100});

        lastDisposal = disposal;
        lastLeft = desc.Left;
        lastTop = desc.Top;
        lastWidth = desc.Width;
        lastHeight = desc.Height;
        haveGcb = false;
        gcb = GraphicsControlBlock{};
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    }
    if (frames.empty())
        fail("the file has no image");

    FWidth = width;
    FHeight = height;
    FLoopCount = loopCount;
    FFrames = std::move(frames);
    FSource.assign(data, data + size);
    FFrameIndex = 0;
    FTransparent = transparent;
    FStart = FClock();
    Changed();
}

std::int64_t TGIFImage::TotalMs() const
{
    std::int64_t total = 0;
    for (const auto& f : FFrames)
        total += f.delayMs;
    return total;
}

std::int64_t TGIFImage::Elapsed() const
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(FClock() - FStart).count();
    return std::max<std::int64_t>(0, ms) * std::max(1, FSpeed) / 100;
}

int TGIFImage::CurrentFrame() const
{
    if (!FAnimate || FFrames.size() < 2)
        return FFrames.empty() ? 0 : std::min<int>(FFrameIndex, int(FFrames.size()) - 1);
    std::int64_t t = Elapsed();
    const std::int64_t total = TotalMs();
    if (FLoop)
        t %= total;
    else if (t >= total)
        return int(FFrames.size()) - 1;
    for (std::size_t i = 0; i < FFrames.size(); ++i) {
        if (t < FFrames[i].delayMs)
            return int(i);
        t -= FFrames[i].delayMs;
    }
    return int(FFrames.size()) - 1;
}

void TGIFImage::SetCurrentFrame(int index)
{
    if (FFrames.empty())
        return;
    FFrameIndex = std::clamp(index, 0, int(FFrames.size()) - 1);
    Changed();
}

int TGIFImage::TimeToNextFrame() const
{
    if (!FAnimate || FFrames.size() < 2)
        return -1;
    std::int64_t t = Elapsed();
    const std::int64_t total = TotalMs();
    if (FLoop)
        t %= total;
    else if (t >= total)
        return -1;
    std::int64_t end = 0;
    for (const auto& f : FFrames) {
        end += f.delayMs;
        if (t < end)
            return int(std::max<std::int64_t>(1, (end - t) * 100 / std::max(1, FSpeed)));
    }
    return -1;
}

void TGIFImage::SetAnimate(bool value)
{
    if (value == FAnimate)
        return;
    FAnimate = value;
    if (value)
        FStart = FClock();
    else
        FFrameIndex = 0;
    Changed();
}

void TGIFImage::SetAnimationSpeed(int value)
{
    value = std::max(1, value);
    if (value == FSpeed)
        return;
    // Keep the current position when the speed changes.
    if (FAnimate) {
        const std::int64_t t = Elapsed();
        FSpeed = value;
        FStart = FClock() - std::chrono::milliseconds(t * 100 / FSpeed);
    } else {
        FSpeed = value;
    }
}

SurfacePtr TGIFImage::Render() const
{
    if (FFrames.empty())
        return nullptr;
    return SurfacePtr(cairo_surface_reference(FFrames[std::size_t(CurrentFrame())].surface.get()));
}

} // namespace platform

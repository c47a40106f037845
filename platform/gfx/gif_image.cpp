/*
 * Decodes a GIF held in memory through giflib into an animation shared between copies: per-frame
 * records clipped to the logical screen, one buffer of colour indices and a list of deduplicated
 * 256-entry palettes. Nothing is composed while loading; Render picks the frame for the current
 * time from the clock, speed and loop settings, and ComposeTo draws frames onto one cached ARGB
 * canvas in order, applying each frame's disposal before the next. The canvas only moves forward;
 * going back restarts from frame 0, and a canvas still referenced by an earlier Render is copied
 * before it changes.
 */
#include "platform/gfx/gif_image.h"
#include "platform/gfx/pixel_memory.h"

#include <cairo.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/core/exceptions.h"

namespace platform {
namespace {

// The position giflib's read callback advances through the caller's bytes; they are not copied, so
// they must stay valid while loading runs.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

// Copies up to length bytes, fewer at the end of the data, and returns the count; a short count is
// how giflib learns the input ran out. A negative length copies nothing.
int ReadGif(GifFileType* gif, GifByteType* out, int length)
{
    auto* reader = static_cast<Reader*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(std::max(length, 0), reader->size - reader->pos);
    std::memcpy(out, reader->data + reader->pos, n);
    reader->pos += n;
    return static_cast<int>(n);
}

// Lets unique_ptr close the giflib handle, which frees what giflib allocated for it; the close
// error is ignored.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// What the frames of one animation may hold decoded: their records, indices and colour tables.
constexpr std::size_t kMaxFrameBytes = std::size_t(128) << 20;

// Returned by the accessors when nothing is loaded, so callers always get a valid empty container.
const std::vector<TGIFImage::Frame> kNoFrames;
const std::vector<TGIFImage::Palette> kNoPalettes;
const PixelBytes kNoIndices;

} // namespace

// The steady clock never jumps with changes to the wall time.
TGIFImage::TGIFImage() : FClock([] { return std::chrono::steady_clock::now(); }) {}

TGIFImage::TGIFImage(const TGIFImage& other) : TGraphic() { *this = other; }

// Shares the decoded animation and copies the playback settings, but drops the composed canvas and
// saved pixels so the copy composes into a surface of its own.
TGIFImage& TGIFImage::operator=(const TGIFImage& other)
{
    if (this == &other)
        return *this;
    FWidth = other.FWidth;
    FHeight = other.FHeight;
    FLoopCount = other.FLoopCount;
    FAnimation = other.FAnimation;
    FCanvas.reset();
    FComposed = -1;
    FSaved.clear();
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
    // A null clock brings back the steady clock, so FClock is never empty when Elapsed calls it.
    FClock = clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); };
}

// Decodes into a new animation and assigns no member until the whole file is read, so a failure,
// thrown by fail, leaves the previous image as it was.
void TGIFImage::LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    auto fail = [&](const std::string& why) -> void {
        throw EInvalidGraphic("Invalid GIF image \"" + name + "\": " + why);
    };
    // Checks the six-byte signature before giflib sees the data, so any other file fails with a
    // plain message.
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
    // Frames keep only their own rectangle's indices; the canvas is composed when drawn. What
    // they hold together is still bounded by what the file's length can justify.
    const std::size_t frameBudget =
        std::min(kMaxFrameBytes, std::max<std::size_t>(std::size_t(16) << 20, size * 4096));
    // The budget allows 4096 decoded bytes per input byte, at least 16 MiB and at most
    // kMaxFrameBytes: a 1 KB file may hold 16 MiB, while a 64 KB file reaches the 128 MiB cap.
    std::size_t frameBytes = 0;
    auto animation = std::make_shared<Animation>();
    std::vector<Frame>& frames = animation->frames;
    // Frames drawn with the screen's colour table share its palette (one per transparent
    // index); a frame with a table of its own shares any earlier one with the same colours.
    std::array<std::int32_t, 257> screenPalettes;
    // Slot 0 is for frames without a transparent index, slot t + 1 for index t; -1 marks a palette
    // not built yet.
    screenPalettes.fill(-1);
    std::unordered_multimap<std::uint64_t, std::uint32_t> paletteOfHash;
    std::vector<GifPixelType> line;
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    // A control block applies only to the image that follows it, so it is reset after each frame.
    bool haveGcb = false;
    int loopCount = 0;
    bool transparent = false;

    while (true) {
        GifRecordType record;
        // A read error after at least one frame, with every byte consumed, counts as a missing
        // trailer and keeps the frames so far; any other error fails.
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
                // Extension data arrives as blocks whose first byte is their length. A graphics
                // control block needs at least four bytes; an application block's first block
                // holds an 11-byte identifier; a later Netscape sub-block starting with 1 carries
                // the loop count low byte first, so 1, 0x10, 0x00 means 16.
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
        // Frame sides are checked like the screen's and against the data length before anything is
        // allocated for them.
        if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > kMaxImageSide ||
            desc.Height > kMaxImageSide || !InputCanFill(desc.Width, desc.Height, size))
            fail("bad frame size");

        Frame frame;
        // Clips the frame to the logical screen: on a 100 x 100 screen a frame at left 90 with
        // width 20 keeps width 10, and one at left 120 gets width 0.
        frame.left = std::clamp(desc.Left, 0, width);
        frame.top = std::clamp(desc.Top, 0, height);
        frame.width = std::min(width, desc.Left + desc.Width) - frame.left;
        frame.height = std::min(height, desc.Top + desc.Height) - frame.top;
        if (frame.width <= 0 || frame.height <= 0)
            frame.width = frame.height = 0; // paints nothing on the screen
        frame.disposal = haveGcb ? gcb.DisposalMode : DISPOSAL_UNSPECIFIED;
        // Delays come in hundredths of a second; anything under 20 ms, or no control block, plays
        // for 100 ms. A delay of 5 gives 50 ms, a delay of 1 gives 100 ms.
        frame.delayMs = haveGcb && gcb.DelayTime * 10 >= 20 ? gcb.DelayTime * 10 : 100;
        const int transparentIndex = haveGcb ? gcb.TransparentColor : NO_TRANSPARENT_COLOR;
        if (transparentIndex != NO_TRANSPARENT_COLOR)
            transparent = true;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        std::int32_t* shared = nullptr;
        // Only frames without their own table use the screen slots, since the transparent index is
        // all that tells their palettes apart.
        if (!desc.ColorMap)
            shared = &screenPalettes[std::size_t(std::clamp(transparentIndex, -1, 255) + 1)];
        if (shared && *shared >= 0) {
            frame.palette = std::uint32_t(*shared);
        } else {
            // A full 256-entry table gives every index byte an entry; each colour is opaque except
            // the transparent index, which is 0 and is skipped when composing.
            Palette colours;
            for (int i = 0; i < 256; ++i) {
                std::uint32_t pixel = 0xFF000000u; // an index beyond the colour map draws black
                if (map && i < map->ColorCount) {
                    const GifColorType& c = map->Colors[i];
                    pixel |= std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
                }
                colours[std::size_t(i)] = i == transparentIndex ? 0 : pixel;
            }
            auto& palettes = animation->palettes;
            // The hash narrows the search among earlier palettes; sharing needs equal colours, not
            // just an equal hash.
            std::uint64_t hash = 14695981039346656037ull; // FNV-1a
            for (const std::uint32_t colour : colours)
                hash = (hash ^ colour) * 1099511628211ull;
            const auto [from, to] = paletteOfHash.equal_range(hash);
            const auto same = std::find_if(
                from, to, [&](const auto& entry) { return palettes[entry.second] == colours; });
            if (same != to) {
                frame.palette = same->second;
            } else {
                frame.palette = std::uint32_t(palettes.size());
                palettes.push_back(colours);
                paletteOfHash.emplace(hash, frame.palette);
                frameBytes += sizeof(Palette) + 32; // and its entry in the table above
            }
            if (shared)
                *shared = std::int32_t(frame.palette);
        }
        // Every frame is counted, pixels or not, or a file of tiny frames escapes the budget.
        frameBytes += std::size_t(frame.width) * frame.height + sizeof(Frame);
        // Checked before the index buffer grows, so that allocation itself stays within the
        // budget.
        if (frameBytes > frameBudget)
            fail("too many frames for the file's length");
        // An offset rather than a pointer, which stays valid when later frames grow and reallocate
        // the buffer.
        frame.indices = std::uint32_t(animation->indices.size());
        animation->indices.resize(animation->indices.size() +
                                  std::size_t(frame.width) * frame.height);
        // Taken after the resize, since the resize may move the buffer.
        std::uint8_t* indices = animation->indices.data() + frame.indices;

        // Rows arrive in interlace order when the frame is interlaced.
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        // Interlaced frames come in four passes: rows 0, 8, 16 and on, then 4, 12 and on, then 2,
        // 6 and on, then the odd rows.
        const int passes = desc.Interlace ? 4 : 1;
        line.assign(std::size_t(desc.Width), 0);
        for (int pass = 0; pass < passes; ++pass) {
            for (int row = desc.Interlace ? start[pass] : 0; row < desc.Height;
                 row += desc.Interlace ? step[pass] : 1) {
                // Every row is read, even one clipped off the screen, because the decoder hands
                // out lines strictly in order.
                if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR)
                    fail("the image data is truncated or corrupt");
                // Rows outside the clipped frame are dropped and columns start where the clip
                // begins, so a frame of width or height 0 copies nothing.
                const int y = desc.Top + row - frame.top;
                if (y < 0 || y >= frame.height)
                    continue;
                std::memcpy(indices + std::size_t(y) * frame.width,
                            &line[std::size_t(frame.left - desc.Left)], std::size_t(frame.width));
            }
        }
        frames.push_back(frame);
        // giflib keeps a record of every frame it has read until the file is closed: dropped
        // here, its memory stays that of one frame.
        GifFreeSavedImages(gif.get());
        gif->ImageCount = 0;
        // Later frames without a control block fall back to the defaults.
        haveGcb = false;
        gcb = GraphicsControlBlock{};
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    }
    if (frames.empty())
        fail("the file has no image");

    // The canvas and saved pixels belong to the old frames, so they are dropped along with them.
    FWidth = width;
    FHeight = height;
    FLoopCount = loopCount;
    frames.shrink_to_fit();
    animation->palettes.shrink_to_fit();
    animation->indices.shrink_to_fit();
    FAnimation = std::move(animation);
    FCanvas.reset();
    FComposed = -1;
    FSaved.clear();
    FSource.assign(data, data + size);
    FFrameIndex = 0;
    FTransparent = transparent;
    // Playback starts over from this moment.
    FStart = FClock();
    Changed();
}

const std::vector<TGIFImage::Frame>& TGIFImage::Frames() const
{
    return FAnimation ? FAnimation->frames : kNoFrames;
}

const std::vector<TGIFImage::Palette>& TGIFImage::Palettes() const
{
    return FAnimation ? FAnimation->palettes : kNoPalettes;
}

const PixelBytes& TGIFImage::Indices() const
{
    return FAnimation ? FAnimation->indices : kNoIndices;
}

// Each delay is at least 20 ms, so the total is positive whenever there are frames, which the
// modulo in CurrentFrame and TimeToNextFrame relies on.
std::int64_t TGIFImage::TotalMs() const
{
    std::int64_t total = 0;
    for (const auto& f : Frames())
        total += f.delayMs;
    return total;
}

// Real time since FStart scaled by FSpeed percent: 2000 ms at speed 200 is 4000 ms of animation; a
// clock that went backwards counts as 0.
std::int64_t TGIFImage::Elapsed() const
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(FClock() - FStart).count();
    return std::max<std::int64_t>(0, ms) * std::max(1, FSpeed) / 100;
}

// Without animation, or with one frame, shows the frame set by SetCurrentFrame, clamped to the
// frames there are. Otherwise the time walks through the delays: with delays 100, 200 and 300 and
// time 250, frame 0 uses 100 and the remaining 150 falls in frame 1. Looping wraps time by the
// total; a finished animation stays on its last frame.
int TGIFImage::CurrentFrame() const
{
    if (!FAnimate || Frames().size() < 2)
        return Frames().empty() ? 0 : std::min<int>(FFrameIndex, int(Frames().size()) - 1);
    std::int64_t t = Elapsed();
    const std::int64_t total = TotalMs();
    if (FLoop)
        t %= total;
    else if (t >= total)
        return int(Frames().size()) - 1;
    for (std::size_t i = 0; i < Frames().size(); ++i) {
        if (t < Frames()[i].delayMs)
            return int(i);
        t -= Frames()[i].delayMs;
    }
    return int(Frames().size()) - 1;
}

void TGIFImage::SetCurrentFrame(int index)
{
    if (Frames().empty())
        return;
    // Clamped to the frame range; it is only shown while animation is off.
    FFrameIndex = std::clamp(index, 0, int(Frames().size()) - 1);
    Changed();
}

// Real milliseconds until the frame changes, or -1 when it never will: animation off, fewer than
// two frames, or a non-looping animation past its end. Animation time left is turned back into
// real time by the speed, so 50 ms left at speed 200 gives 25, and at least 1 is returned.
int TGIFImage::TimeToNextFrame() const
{
    if (!FAnimate || Frames().size() < 2)
        return -1;
    std::int64_t t = Elapsed();
    const std::int64_t total = TotalMs();
    if (FLoop)
        t %= total;
    else if (t >= total)
        return -1;
    std::int64_t end = 0;
    for (const auto& f : Frames()) {
        end += f.delayMs;
        if (t < end)
            return int(std::max<std::int64_t>(1, (end - t) * 100 / std::max(1, FSpeed)));
    }
    return -1;
}

// Starting resets the clock so playback begins at frame 0; stopping returns the shown frame to
// frame 0.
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

// Speeds below 1 become 1. While animating, the start is moved so Elapsed keeps its value at the
// new speed: 1000 ms of animation at new speed 50 puts the start 2000 ms back, and 2000 x 50 / 100
// is 1000 again.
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

// Brings the cached canvas to the state after frame index by drawing forward from the last frame
// composed; FComposed is -1 for an empty canvas.
void TGIFImage::ComposeTo(int index) const
{
    const std::vector<Frame>& frames = Frames();
    if (FCanvas && cairo_surface_get_reference_count(FCanvas.get()) > 1 && FComposed != index) {
        // Someone still holds the frame drawn last: carry on in a copy, never under their feet.
        SurfacePtr copy(CreateImageSurface(CAIRO_FORMAT_ARGB32, FWidth, FHeight));
        if (cairo_surface_status(copy.get()) != CAIRO_STATUS_SUCCESS)
            throw EOutOfResources("Out of memory drawing a GIF image");
        cairo_surface_flush(FCanvas.get());
        std::memcpy(cairo_image_surface_get_data(copy.get()),
                    cairo_image_surface_get_data(FCanvas.get()),
                    std::size_t(cairo_image_surface_get_stride(copy.get())) * FHeight);
        FCanvas = std::move(copy);
    }
    if (!FCanvas) {
        // A new canvas starts transparent.
        FCanvas.reset(CreateImageSurface(CAIRO_FORMAT_ARGB32, FWidth, FHeight));
        // On failure the canvas is dropped, so a later call tries to allocate again.
        if (cairo_surface_status(FCanvas.get()) != CAIRO_STATUS_SUCCESS) {
            FCanvas.reset();
            throw EOutOfResources("Out of memory drawing a GIF image");
        }
        FComposed = -1;
    } else if (FComposed > index) {
        cairo_surface_flush(FCanvas.get());
        std::memset(cairo_image_surface_get_data(FCanvas.get()), 0,
                    std::size_t(cairo_image_surface_get_stride(FCanvas.get())) * FHeight);
        FComposed = -1;
    }
    if (FComposed == index)
        return;
    cairo_surface_flush(FCanvas.get());
    auto* data = cairo_image_surface_get_data(FCanvas.get());
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(FCanvas.get()));
    const auto row = [&](int y, int x) {
        return reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride) + x;
    };
    while (FComposed < index) {
        // Disposal belongs to the frame already on the canvas and runs just before the next one
        // draws: Background clears its rectangle to transparent, Previous puts back the pixels
        // saved under it when a matching save exists, and other modes leave it.
        if (FComposed >= 0) {
            // Dispose of the frame shown before drawing the next one.
            const Frame& shown = frames[std::size_t(FComposed)];
            if (shown.disposal == DISPOSE_BACKGROUND) {
                for (int y = 0; y < shown.height; ++y)
                    std::fill_n(row(shown.top + y, shown.left), shown.width, 0u);
            } else if (shown.disposal == DISPOSE_PREVIOUS &&
                       FSaved.size() == std::size_t(shown.width) * shown.height) {
                for (int y = 0; y < shown.height; ++y)
                    std::copy_n(&FSaved[std::size_t(y) * shown.width], shown.width,
                                row(shown.top + y, shown.left));
            }
        }
        const Frame& frame = frames[std::size_t(++FComposed)];
        // A frame that asks to be undone has the area under it saved before it draws.
        FSaved.clear();
        if (frame.disposal == DISPOSE_PREVIOUS) {
            FSaved.resize(std::size_t(frame.width) * frame.height);
            for (int y = 0; y < frame.height; ++y)
                std::copy_n(row(frame.top + y, frame.left), frame.width,
                            &FSaved[std::size_t(y) * frame.width]);
        }
        // Each index byte looks up the frame's palette; a 0 entry, the transparent index, leaves
        // the pixel below unchanged.
        const std::uint8_t* in = Indices().data() + frame.indices;
        const Palette& colours = Palettes()[frame.palette];
        for (int y = 0; y < frame.height; ++y) {
            std::uint32_t* out = row(frame.top + y, frame.left);
            for (int x = 0; x < frame.width; ++x, ++in)
                if (const std::uint32_t pixel = colours[*in])
                    out[x] = pixel;
        }
    }
    // The pixels were written directly, so cairo is told to reread them.
    cairo_surface_mark_dirty(FCanvas.get());
}

// Returns null without frames; otherwise a new reference to the canvas, and while the caller holds
// it the next ComposeTo for another frame works on a copy.
SurfacePtr TGIFImage::Render() const
{
    if (Frames().empty())
        return nullptr;
    ComposeTo(CurrentFrame());
    return SurfacePtr(cairo_surface_reference(FCanvas.get()));
}

} // namespace platform

#pragma once

// GIF pictures: every frame kept as the rectangle it paints, with its delay and disposal; the
// frame drawn is composed onto one screen-sized canvas when it is asked for, so memory follows
// what the file holds rather than frames x screen. Animation runs on a clock (steady by default,
// injectable for tests) so that drawing picks the current frame. An owner that animates asks
// TimeToNextFrame() to schedule its next repaint: nothing polls.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/graphics.h"
#include "platform/gfx/pixel_memory.h"

namespace platform {

class TGIFImage : public TGraphic {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Premultiplied colour per index; 0 for the transparent index (drawn pixels are opaque).
    using Palette = std::array<std::uint32_t, 256>;

    // A few words per frame: its indices and colours live in the animation's shared arrays, so
    // a file of many tiny frames costs about what it holds.
    struct Frame {
        int delayMs = 100;
        // The part of the screen the frame paints, clipped to the screen.
        int left = 0, top = 0, width = 0, height = 0;
        int disposal = 0;          // giflib's DISPOSE_* of this frame, applied before the next one
        std::uint32_t palette = 0; // in Palettes()
        std::uint32_t indices = 0; // offset in Indices() of width x height, row by row
    };

    TGIFImage();
    TGIFImage(const TGIFImage& other);
    TGIFImage& operator=(const TGIFImage& other);

    const char* ClassName() const override { return "TGIFImage"; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }

    const std::vector<Frame>& Frames() const;
    // The colour tables of the frames; frames with the same colours share one.
    const std::vector<Palette>& Palettes() const;
    // The palette indices of every frame, one after the other.
    const PixelBytes& Indices() const;
    // Loop count of the file (0 = forever); only read, looping is governed by AnimateLoop.
    int FileLoopCount() const { return FLoopCount; }

    bool Animate() const { return FAnimate; }
    void SetAnimate(bool value);
    // Percent of the file's speed (100 = as stored).
    int AnimationSpeed() const { return FSpeed; }
    void SetAnimationSpeed(int value);
    bool AnimateLoop() const { return FLoop; }
    void SetAnimateLoop(bool value) { FLoop = value; }

    // The frame drawn now.
    int CurrentFrame() const;
    void SetCurrentFrame(int index);
    // Milliseconds until the drawn frame changes; -1 when it will not.
    int TimeToNextFrame() const;

    void SetClock(Clock clock);

    void LoadFromMemory(const std::uint8_t* data, std::size_t size,
                        const std::string& name) override;
    std::vector<std::uint8_t> SaveToMemory() const override { return FSource; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TGIFImage>(*this); }
    SurfacePtr Render() const override;

private:
    // Position in the animation (ms of file time) and its total length.
    std::int64_t Elapsed() const;
    std::int64_t TotalMs() const;
    // Brings the canvas to frame `index`, stepping on from the frame it shows when it can.
    void ComposeTo(int index) const;

    int FWidth = 0;
    int FHeight = 0;
    int FLoopCount = 0;
    struct Animation {
        std::vector<Frame> frames;
        std::vector<Palette> palettes;
        PixelBytes indices;
    };
    std::shared_ptr<const Animation> FAnimation; // shared by copies: never changed
    mutable SurfacePtr FCanvas;
    mutable int FComposed = -1; // frame the canvas shows
    mutable std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>
        FSaved; // under that frame, when it restores "previous"
    std::vector<std::uint8_t> FSource;
    bool FAnimate = false;
    int FSpeed = 100;
    bool FLoop = true;
    int FFrameIndex = 0;
    Clock FClock;
    std::chrono::steady_clock::time_point FStart{};
};

} // namespace platform

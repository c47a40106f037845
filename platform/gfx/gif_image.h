#pragma once

// GIF pictures: every frame composed onto the logical screen with its delay; animation runs on
// a clock (steady by default, injectable for tests) so that drawing picks the current frame.
// An owner that animates asks TimeToNextFrame() to schedule its next repaint: nothing polls.

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/graphics.h"

namespace platform {

class TGIFImage : public TGraphic {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    struct Frame {
        std::shared_ptr<cairo_surface_t> surface; // premultiplied, logical screen size
        int delayMs = 100;
    };

    TGIFImage();
    TGIFImage(const TGIFImage& other);
    TGIFImage& operator=(const TGIFImage& other);

    const char* ClassName() const override { return "TGIFImage"; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }

    const std::vector<Frame>& Frames() const { return FFrames; }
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

    int FWidth = 0;
    int FHeight = 0;
    int FLoopCount = 0;
    std::vector<Frame> FFrames;
    std::vector<std::uint8_t> FSource;
    bool FAnimate = false;
    int FSpeed = 100;
    bool FLoop = true;
    int FFrameIndex = 0;
    Clock FClock;
    std::chrono::steady_clock::time_point FStart{};
};

} // namespace platform

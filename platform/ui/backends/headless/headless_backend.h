#pragma once

// In-memory windows for tests. Nothing reaches a display: input is injected with Inject(), the
// last presented frame of each window can be read back (in device pixels: the display scale
// times the window's logical bounds, see display_scale.h; everything else is logical), and the
// screen size is whatever the test sets (1920 x 1080 by default, or PLATFORM_HEADLESS_SCREEN=WxH).
// With PLATFORM_HEADLESS_DUMP=<folder> every presented frame is also written there as a PNG file.

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/ui/backend.h"

namespace platform::backend {

class HeadlessWindow;

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend();

    const char* Name() const override { return "headless"; }
    std::unique_ptr<Window> CreateWindow(const WindowParams& params) override;
    TRect ScreenRect() const override;
    TPoint CursorPos() const override;
    bool WaitEvents(std::int32_t timeoutMs, std::vector<Event>& out) override;
    void Wake() override;
    // The screen is the generated desktop (or the wallpaper source's picture) with the visible
    // windows' last frames composed over it, oldest window at the bottom.
    Picture CaptureScreen(const TRect& area) override;
    Picture CaptureWindow(const std::string& title) override;
    Picture Wallpaper(std::uint64_t* stamp) override;
    std::uint64_t WallpaperStamp() override;

    // Test controls
    void SetScreenSize(std::int32_t width, std::int32_t height);
    void Inject(const Event& event);
    void SetCursorPos(TPoint screen);
    HeadlessWindow* Find(std::uint32_t id) const;
    std::vector<HeadlessWindow*> Windows() const;

private:
    friend class HeadlessWindow;
    void Forget(std::uint32_t id);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Event> queue_;
    bool woken_ = false;
    TRect screen_{0, 0, 1920, 1080};
    TPoint cursor_{};
    std::uint32_t nextId_ = 1;
    std::map<std::uint32_t, HeadlessWindow*> windows_;
    std::string dumpFolder_;
};

class HeadlessWindow final : public Window {
public:
    HeadlessWindow(HeadlessBackend& owner, std::uint32_t id, const WindowParams& params);
    ~HeadlessWindow() override;

    std::uint32_t Id() const override { return id_; }
    void SetTitle(const std::string& title) override { title_ = title; }
    void Show(bool visible) override { visible_ = visible; }
    bool Visible() const override { return visible_; }
    void SetBounds(const TRect& bounds) override { bounds_ = bounds; }
    TRect Bounds() const override { return bounds_; }
    void SetBorderless(bool borderless) override { borderless_ = borderless; }
    void SetResizable(bool resizable) override { resizable_ = resizable; }
    void SetMinimumSize(std::int32_t, std::int32_t) override {}
    void SetOpacity(std::uint8_t alpha) override { opacity_ = alpha; }
    // Like a window manager: maximising fills the screen and restoring brings the normal
    // bounds back, and the window hears of it through events.
    void SetState(WindowState state) override;
    WindowState State() const override { return state_; }
    void SetCursor(CursorKind cursor) override { cursor_ = cursor; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    void Raise() override {}
    void Activate() override { ++activations_; }
    void SetOwner(Window* owner) override { ownerId_ = owner ? owner->Id() : 0; }
    void BeginMove() override { moving_ = true; }
    void CaptureMouse(bool capture) override { captured_ = capture; }
    void SetHitTest(std::function<HitArea(TPoint)> test) override { hitTest_ = std::move(test); }
    void Present(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                 std::int32_t stride, const TRect& changed) override;

    // What a test can read back
    const std::string& Title() const { return title_; }
    bool Borderless() const { return borderless_; }
    bool Shaped() const { return shaped_; }
    bool Shadow() const { return shadow_; }
    std::uint8_t Opacity() const { return opacity_; }
    CursorKind Cursor() const { return cursor_; }
    bool Enabled() const { return enabled_; }
    // The window this one is a dialog of (0: none), as set when it was last shown.
    std::uint32_t OwnerId() const { return ownerId_; }
    // How often the window was given the keyboard focus.
    int Activations() const { return activations_; }
    bool Moving() const { return moving_; }
    void EndMove() { moving_ = false; }
    int PresentCount() const { return presents_; }
    // The part of the frame the last present replaced.
    const TRect& LastChanged() const { return lastChanged_; }
    std::int32_t FrameWidth() const { return frameWidth_; }
    std::int32_t FrameHeight() const { return frameHeight_; }
    // 0xAARRGGBB of the last presented frame (premultiplied as presented); 0 outside it.
    std::uint32_t FramePixel(std::int32_t x, std::int32_t y) const;
    std::uint8_t OpacityValue() const { return opacity_; }
    // Composes the last frame, at its bounds' top-left, over `out`, which shows `area`.
    void ComposeOnto(Picture& out, const TRect& area) const;
    HitArea HitTest(TPoint p) const { return hitTest_ ? hitTest_(p) : HitArea::Client; }
    bool WriteFramePng(const std::string& path) const;

private:
    HeadlessBackend& owner_;
    std::uint32_t id_;
    std::string title_;
    TRect bounds_;
    TRect lastChanged_{};
    bool visible_ = false;
    bool borderless_ = false;
    bool resizable_ = true;
    bool shaped_ = false;
    bool shadow_ = true;
    bool enabled_ = true;
    bool moving_ = false;
    std::uint32_t ownerId_ = 0;
    int activations_ = 0;
    bool captured_ = false;
    std::uint8_t opacity_ = 255;
    WindowState state_ = WindowState::Normal;
    TRect normalBounds_;
    CursorKind cursor_ = CursorKind::Default;
    std::function<HitArea(TPoint)> hitTest_;
    std::vector<std::uint32_t> frame_;
    std::int32_t frameWidth_ = 0;
    std::int32_t frameHeight_ = 0;
    int presents_ = 0;
};

// The headless backend when it is the current one, else nullptr.
HeadlessBackend* Headless();

} // namespace platform::backend

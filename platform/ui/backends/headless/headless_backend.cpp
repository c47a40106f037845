/*
 * An in-memory window backend for tests. HeadlessBackend keeps the live windows by id, an event
 * queue, a simulated cursor and the screen size, all under one mutex, with a condition variable so
 * other threads can inject events or wake the loop. WaitEvents empties the queue into the caller's
 * list. Each HeadlessWindow registers on creation and unregisters on destruction. It keeps the
 * last frame presented, which can be read pixel by pixel, written out as PNG, or laid over a
 * wallpaper to simulate screen and window captures.
 */
#include "platform/ui/backends/headless/headless_backend.h"

#include <algorithm>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/ui/desktop_capture.h"
#include "platform/ui/display_scale.h"

namespace platform::backend {

HeadlessBackend::HeadlessBackend()
{
    // PLATFORM_HEADLESS_SCREEN reads as WIDTHxHEIGHT: for example, "1920x1080" gives a screen of
    // {0, 0, 1920, 1080}. A malformed value, or one that is not positive, keeps the default.
    if (const char* size = std::getenv("PLATFORM_HEADLESS_SCREEN")) {
        int w = 0, h = 0;
        if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
            screen_ = {0, 0, w, h};
    }
    // When this is set, each presented frame is also written as a PNG into this folder.
    if (const char* dump = std::getenv("PLATFORM_HEADLESS_DUMP"))
        dumpFolder_ = dump;
}

std::unique_ptr<Window> HeadlessBackend::CreateWindow(const WindowParams& params)
{
    std::lock_guard lock(mutex_);
    // Ids come from a counter, and each window is registered under the lock; the window removes
    // itself through Forget when it is destroyed.
    auto window = std::make_unique<HeadlessWindow>(*this, nextId_++, params);
    windows_[window->Id()] = window.get();
    return window;
}

Picture HeadlessBackend::CaptureScreen(const TRect& area)
{
    const TRect desktop = VirtualScreenRect();
    // The whole virtual desktop is taken as a picture first; an empty picture or an empty area
    // gives an empty result.
    Picture out = WallpaperOrGenerated(desktop, nullptr);
    if (out.Empty() || area.Width() <= 0 || area.Height() <= 0) {
        return {};
    }
    // Cut `area` out of the desktop; outside it the picture stays black.
    Picture cut;
    cut.width = area.Width();
    cut.height = area.Height();
    cut.pixels.assign(std::size_t(cut.width) * cut.height, 0);
    for (std::int32_t y = 0; y < cut.height; ++y) {
        // Example: if a monitor above the primary one puts the desktop's top at -100, then area
        // top 0 and y 0 give source row 100.
        const std::int32_t sy = area.Top + y - desktop.Top;
        if (sy < 0 || sy >= out.height) {
            continue;
        }
        for (std::int32_t x = 0; x < cut.width; ++x) {
            const std::int32_t sx = area.Left + x - desktop.Left;
            if (sx >= 0 && sx < out.width) {
                cut.pixels[std::size_t(y) * cut.width + x] =
                    out.pixels[std::size_t(sy) * out.width + sx];
            }
        }
    }
    // Each visible window's frame is then laid over the cut, in the order Windows() returns them.
    for (HeadlessWindow* w : Windows()) {
        w->ComposeOnto(cut, area);
    }
    return cut;
}

Picture HeadlessBackend::CaptureWindow(const std::string& title)
{
    for (HeadlessWindow* w : Windows()) {
        // The first visible window with this title that has presented a frame is drawn alone over
        // black, at the frame's size and its own position.
        if (w->Visible() && w->Title() == title && w->FrameWidth() > 0) {
            Picture p;
            p.width = w->FrameWidth();
            p.height = w->FrameHeight();
            p.pixels.assign(std::size_t(p.width) * p.height, 0);
            w->ComposeOnto(p, {w->Bounds().Left, w->Bounds().Top, w->Bounds().Left + p.width,
                               w->Bounds().Top + p.height});
            return p;
        }
    }
    return {};
}

Picture HeadlessBackend::Wallpaper(std::uint64_t* stamp)
{
    return WallpaperOrGenerated(VirtualScreenRect(), stamp);
}

std::uint64_t HeadlessBackend::WallpaperStamp()
{
    std::uint64_t stamp = 0;
    // Only the stamp is wanted; the picture is thrown away.
    WallpaperOrGenerated(VirtualScreenRect(), &stamp, false);
    return stamp;
}

TRect HeadlessBackend::ScreenRect() const
{
    std::lock_guard lock(mutex_);
    return screen_;
}

TPoint HeadlessBackend::CursorPos() const
{
    std::lock_guard lock(mutex_);
    return cursor_;
}

bool HeadlessBackend::WaitEvents(std::int32_t timeoutMs, std::vector<Event>& out)
{
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wake-ups, and a Wake called before the wait is not lost
    // because woken_ stays set.
    auto ready = [&] { return !queue_.empty() || woken_; };
    if (timeoutMs < 0)
        wake_.wait(lock, ready);
    else if (!wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return false;
    // woken_ is reset so that one Wake ends only one wait.
    woken_ = false;
    while (!queue_.empty()) {
        out.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
    return true;
}

void HeadlessBackend::Wake()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock before the notify, so a waiter that is checking the predicate cannot
        // miss it.
        woken_ = true;
    }
    wake_.notify_all();
}

void HeadlessBackend::SetScreenSize(std::int32_t width, std::int32_t height)
{
    std::lock_guard lock(mutex_);
    screen_ = {0, 0, width, height};
}

void HeadlessBackend::Inject(const Event& event)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(event);
        // Pointer events move the simulated cursor to client position plus the window's top-left
        // corner; events for unknown windows are still queued.
        if (auto it = windows_.find(event.window); it != windows_.end()) {
            const TRect b = it->second->Bounds();
            if (event.kind == Event::Kind::MouseMove || event.kind == Event::Kind::MouseDown ||
                event.kind == Event::Kind::MouseUp)
                cursor_ = {b.Left + event.x, b.Top + event.y};
        }
    }
    wake_.notify_all();
}

void HeadlessBackend::SetCursorPos(TPoint screen)
{
    std::lock_guard lock(mutex_);
    cursor_ = screen;
}

HeadlessWindow* HeadlessBackend::Find(std::uint32_t id) const
{
    std::lock_guard lock(mutex_);
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second;
}

std::vector<HeadlessWindow*> HeadlessBackend::Windows() const
{
    std::lock_guard lock(mutex_);
    std::vector<HeadlessWindow*> all;
    for (auto& [id, w] : windows_)
        all.push_back(w);
    return all;
}

void HeadlessBackend::Forget(std::uint32_t id)
{
    std::lock_guard lock(mutex_);
    windows_.erase(id);
}

HeadlessWindow::HeadlessWindow(HeadlessBackend& owner, std::uint32_t id, const WindowParams& params)
    : owner_(owner), id_(id), title_(params.title), bounds_(params.bounds),
      borderless_(params.borderless), resizable_(params.resizable), shaped_(params.shaped),
      shadow_(params.shadow)
{}

// Unregistering keeps the backend from handing out a pointer to a destroyed window.
HeadlessWindow::~HeadlessWindow() { owner_.Forget(id_); }

void HeadlessWindow::SetState(WindowState state)
{
    if (state == state_)
        return;
    // The bounds are saved when the window leaves Normal, so going back to Normal restores them;
    // Minimized keeps the current bounds.
    if (state_ == WindowState::Normal)
        normalBounds_ = bounds_;
    // Example: a Normal window at {10,10,410,310} that is maximized saves those bounds and takes
    // the screen's; restoring it returns to {10,10,410,310}.
    const TRect target = state == WindowState::Maximized ? owner_.ScreenRect()
                         : state == WindowState::Normal  ? normalBounds_
                                                         : bounds_;
    state_ = state;
    Event e;
    e.window = id_;
    // Moved and Resized are queued only when the bounds really change; StateChanged is always
    // queued.
    if (target != bounds_) {
        bounds_ = target;
        e.kind = Event::Kind::Moved;
        e.x = target.Left;
        e.y = target.Top;
        owner_.Inject(e);
        e.kind = Event::Kind::Resized;
        e.x = target.Width();
        e.y = target.Height();
        owner_.Inject(e);
    }
    e.kind = Event::Kind::StateChanged;
    e.x = e.y = 0;
    owner_.Inject(e);
}

void HeadlessWindow::Present(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                             std::int32_t stride, const TRect& changed)
{
    // Like a real screen, the frame keeps what lies outside `changed`: a wrong changed part
    // shows as stale pixels here.
    TRect part = changed;
    // A new size clears the frame to zero and treats the whole frame as changed, whatever
    // `changed` says.
    if (width != frameWidth_ || height != frameHeight_) {
        frameWidth_ = width;
        frameHeight_ = height;
        frame_.assign(static_cast<std::size_t>(width) * height, 0);
        part = Rect(0, 0, width, height);
    }
    lastChanged_ = part;
    // The part is clipped to the frame; a part that is empty or outside copies nothing but still
    // counts as a present.
    const std::int32_t left = std::max(0, part.Left), right = std::min(width, part.Right);
    for (std::int32_t y = std::max(0, part.Top); y < std::min(height, part.Bottom) && left < right;
         ++y)
        std::memcpy(&frame_[static_cast<std::size_t>(y) * width + left],
                    pixels + y * stride + left * 4, static_cast<std::size_t>(right - left) * 4);
    ++presents_;
    if (!owner_.dumpFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(owner_.dumpFolder_, ignored);
        char name[64];
        // Example: window 3 on its 12th present writes "/window3-frame00012.png"; failures to
        // create the folder or write the file are ignored.
        std::snprintf(name, sizeof name, "/window%u-frame%05d.png", id_, presents_);
        WriteFramePng(owner_.dumpFolder_ + name);
    }
}

std::uint32_t HeadlessWindow::FramePixel(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= frameWidth_ || y >= frameHeight_)
        return 0;
    return frame_[static_cast<std::size_t>(y) * frameWidth_ + x];
}

void HeadlessWindow::ComposeOnto(Picture& out, const TRect& area) const
{
    if (!visible_ || frame_.empty()) {
        return;
    }
    // The screen is in logical pixels; a frame drawn at a display scale is sampled down.
    const double scale = DisplayScale();
    // Example: a frame 200 wide at scale 2.0 covers 100 logical pixels, and logical x 10 samples
    // frame column 20 (the nearest pixel, with no averaging).
    const std::int32_t width =
        scale == 1.0 ? frameWidth_ : std::int32_t(std::lround(frameWidth_ / scale));
    const std::int32_t height =
        scale == 1.0 ? frameHeight_ : std::int32_t(std::lround(frameHeight_ / scale));
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t oy = bounds_.Top + y - area.Top;
        if (oy < 0 || oy >= out.height) {
            continue;
        }
        // The min keeps rounding from reading past the last frame row.
        const std::int32_t fy = std::min(frameHeight_ - 1, std::int32_t(y * scale));
        for (std::int32_t x = 0; x < width; ++x) {
            const std::int32_t ox = bounds_.Left + x - area.Left;
            if (ox < 0 || ox >= out.width) {
                continue;
            }
            const std::int32_t fx = std::min(frameWidth_ - 1, std::int32_t(x * scale));
            // Premultiplied source over opaque destination, scaled by the window's opacity.
            const std::uint32_t s = frame_[std::size_t(fy) * frameWidth_ + fx];
            std::uint32_t& d = out.pixels[std::size_t(oy) * out.width + ox];
            // +127 rounds to the nearest value. Example: source alpha 255 at opacity 128 gives a =
            // 128, so the destination keeps 127/255 of each of its channels.
            const std::uint32_t a = ((s >> 24) * opacity_ + 127) / 255;
            std::uint32_t result = 0;
            // Only the blue, green and red bytes are blended; the top byte of the result stays 0,
            // as opaque RGB24 expects.
            for (int shift = 0; shift <= 16; shift += 8) {
                const std::uint32_t sc = (((s >> shift) & 0xFF) * opacity_ + 127) / 255;
                const std::uint32_t dc = (d >> shift) & 0xFF;
                // The sum is capped at 255 so one channel cannot carry into the next.
                result |= std::min<std::uint32_t>(255, sc + (dc * (255 - a) + 127) / 255) << shift;
            }
            d = result;
        }
    }
}

bool HeadlessWindow::WriteFramePng(const std::string& path) const
{
    if (frame_.empty())
        return false;
    // The frame is copied because cairo wants a mutable buffer.
    std::vector<std::uint32_t> copy = frame_;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(copy.data()), CAIRO_FORMAT_ARGB32, frameWidth_,
        frameHeight_, frameWidth_ * 4);
    // Returns false for an empty frame or when cairo cannot write the file.
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace platform::backend

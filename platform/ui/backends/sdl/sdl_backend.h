#pragma once

// Real windows through SDL2. The loop waits in SDL_WaitEventTimeout (no polling while idle);
// other threads wake it with SDL_PushEvent, which SDL allows from any thread. Frames are
// copied into each window's SDL surface, so no GPU is needed (Xvfb works).

#include <SDL.h>

#include <map>
#include <vector>

#include "platform/ui/backend.h"

namespace platform::backend {

class SdlWindow;

class SdlBackend final : public Backend {
public:
    SdlBackend(); // throws platform::Exception when SDL cannot reach a display
    ~SdlBackend() override;

    const char* Name() const override { return "sdl"; }
    std::unique_ptr<Window> CreateWindow(const WindowParams& params) override;
    TRect ScreenRect() const override;
    std::vector<TRect> Monitors() const override;
    TPoint CursorPos() const override;
    std::optional<double> ResourceDpi() const override;
    bool WaitEvents(std::int32_t timeoutMs, std::vector<Event>& out) override;
    void Wake() override;
    void SetClipboardText(const std::string& text) override;
    std::string ClipboardText() override;

private:
    friend class SdlWindow;
    void Translate(const SDL_Event& e, std::vector<Event>& out);
    // Moves a window manager made with the pointer, reported ahead of the events from
    // `first` on.
    void NoteManagerMoves(std::vector<Event>& out, std::size_t first);
    void NoteSilentMoves(std::vector<Event>& out);
    SDL_Cursor* Cursor(CursorKind kind);
    // With PLATFORM_REPORT_FIRST_FRAME set, writes the wall-clock time of the first frame.
    void NoteFramePresented();
    // Whether someone acts on caption drags and border resizes (asked at most every 2 s).
    bool WindowManagerPresent();
    // The display scale, taken once the backend runs (reading it starts the backend).
    double Scale() const;

    std::uint32_t wakeEvent_ = 0;
    std::map<std::uint32_t, SdlWindow*> windows_;
    std::map<CursorKind, SDL_Cursor*> cursors_;
    SdlWindow* moving_ = nullptr;
    std::vector<Event> injected_; // events of our own making, served with the next wait
    TPoint moveGrab_{};           // pointer minus window origin when the move began
    bool firstFrameReported_ = false;
    bool wmPresent_ = true;
    std::uint64_t wmCheckedAt_ = 0;
    mutable double scale_ = 0.0;
};

} // namespace platform::backend

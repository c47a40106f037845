#pragma once

// Drives forms on the headless backend like a user: pointer moves, presses, releases, keys and
// window-system requests are injected into the backend and then served by the event loop, so
// they travel the same path as real input. Only for test programs that link platform_ui.

#include <cstdint>

#include "platform/ui/backends/headless/headless_backend.h"
#include "platform/ui/forms.h"

namespace test_support {

inline platform::backend::HeadlessBackend& Headless()
{
    platform::backend::Current(); // starts the backend named by PLATFORM_UI_BACKEND
    return *platform::backend::Headless();
}

inline void Serve() { platform::Application().ProcessMessages(); }

inline void Send(platform::TCustomForm& form, platform::backend::Event e)
{
    form.HandleNeeded();
    e.window = form.Window()->Id();
    Headless().Inject(e);
    Serve();
}

inline void MoveTo(platform::TCustomForm& form, int x, int y, std::uint16_t shift = 0)
{
    platform::backend::Event e;
    e.kind = platform::backend::Event::Kind::MouseMove;
    e.x = x;
    e.y = y;
    e.shift = shift;
    Send(form, e);
}

inline void Press(platform::TCustomForm& form, int x, int y,
                  platform::backend::MouseButton button = platform::backend::MouseButton::Left)
{
    platform::backend::Event e;
    e.kind = platform::backend::Event::Kind::MouseDown;
    e.x = x;
    e.y = y;
    e.button = button;
    e.shift = platform::backend::kLeft;
    Send(form, e);
}

inline void Release(platform::TCustomForm& form, int x, int y,
                    platform::backend::MouseButton button = platform::backend::MouseButton::Left)
{
    platform::backend::Event e;
    e.kind = platform::backend::Event::Kind::MouseUp;
    e.x = x;
    e.y = y;
    e.button = button;
    Send(form, e);
}

inline void Click(platform::TCustomForm& form, int x, int y)
{
    MoveTo(form, x, y);
    Press(form, x, y);
    Release(form, x, y);
}

inline void Key(platform::TCustomForm& form, std::uint16_t key, std::uint16_t shift = 0)
{
    platform::backend::Event e;
    e.kind = platform::backend::Event::Kind::KeyDown;
    e.key = key;
    e.shift = shift;
    Send(form, e);
    e.kind = platform::backend::Event::Kind::KeyUp;
    Send(form, e);
}

inline void CloseByWindowSystem(platform::TCustomForm& form)
{
    platform::backend::Event e;
    e.kind = platform::backend::Event::Kind::CloseRequest;
    Send(form, e);
}

// The pixel of the form's last presented frame as 0xRRGGBB.
inline std::uint32_t PixelAt(platform::TCustomForm& form, int x, int y)
{
    auto* w = Headless().Find(form.Window()->Id());
    return w ? w->FramePixel(x, y) & 0xFFFFFF : 0;
}

} // namespace test_support

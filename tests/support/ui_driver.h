#pragma once

// Drives forms on the headless backend like a user: pointer moves, presses, releases, keys, text
// and window-system requests are injected into the backend and then served by the event loop, so
// they travel the same path as real input. Controls can be named instead of placed: a click goes
// to the middle of the named control, a key to the named control after it took the focus.
// Only for test programs that link platform_ui.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/ui/backends/headless/headless_backend.h"
#include "platform/ui/controls.h"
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

inline void Type(platform::TCustomForm& form, const std::string& text)
{
    platform::backend::Event e;
    e.kind = platform::backend::Event::Kind::Char;
    e.text = text;
    Send(form, e);
}

// The control of that name owned by the form; a test failure and null when there is none.
inline platform::TControl* ControlNamed(platform::TCustomForm& form, const std::string& name)
{
    auto* control = dynamic_cast<platform::TControl*>(form.FindComponent(name));
    if (!control)
        ADD_FAILURE() << "the form has no control named " << name;
    return control;
}

inline void Click(platform::TCustomForm& form, const std::string& name)
{
    if (platform::TControl* c = ControlNamed(form, name)) {
        const platform::TPoint p = c->ClientToParent({c->Width() / 2, c->Height() / 2}, &form);
        Click(form, p.X, p.Y);
    }
}

inline void Key(platform::TCustomForm& form, const std::string& name, std::uint16_t key,
                std::uint16_t shift = 0)
{
    auto* control = dynamic_cast<platform::TWinControl*>(ControlNamed(form, name));
    if (!control) {
        ADD_FAILURE() << name << " cannot take the focus";
        return;
    }
    control->SetFocus();
    Key(form, key, shift);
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

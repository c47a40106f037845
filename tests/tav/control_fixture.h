#pragma once

// A shown form on the headless backend with the fake clock: tests drive the custom controls
// with injected input, step their 1 ms timers and read back what they painted.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/form_reader.h"
#include "platform/gfx/color.h"
#include "platform/ui/backends/headless/headless_backend.h"
#include "platform/ui/forms.h"

class ControlFixture : public testing::Test {
protected:
    void SetUp() override
    {
        form = new platform::TForm(platform::Application().Root());
        form->SetBounds(0, 0, 640, 525); // the settings dialog's size: every control lies inside
        form->SetColor(platform::clMaroon);
    }
    void TearDown() override
    {
        delete form;
        platform::Application().ProcessMessages();
    }

    // Reads a form file body (the objects inside the form) into the form.
    void LoadBody(const std::string& body)
    {
        platform::LoadForm(form, "object TestForm: TForm\n" + body + "end\n", "test.dfm");
    }

    void ShowForm()
    {
        form->Show();
        Pump();
    }

    void Pump()
    {
        platform::Application().ProcessMessages();
        form->PaintNow();
    }

    // One millisecond per tick: each 1 ms timer fires once.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            clock->AdvanceMs(1);
            Pump();
        }
    }

    void Send(platform::backend::Event::Kind kind, int x, int y, std::uint16_t key = 0,
              std::uint16_t shift = 0)
    {
        platform::backend::Event e;
        e.kind = kind;
        e.window = form->Window()->Id();
        e.x = x;
        e.y = y;
        e.key = key;
        e.shift = shift;
        platform::backend::Headless()->Inject(e);
        Pump();
    }
    void Type(const std::string& text)
    {
        platform::backend::Event e;
        e.kind = platform::backend::Event::Kind::Char;
        e.window = form->Window()->Id();
        e.text = text;
        platform::backend::Headless()->Inject(e);
        Pump();
    }
    void MoveTo(int x, int y) { Send(platform::backend::Event::Kind::MouseMove, x, y); }
    void Press(int x, int y) { Send(platform::backend::Event::Kind::MouseDown, x, y); }
    void Release(int x, int y) { Send(platform::backend::Event::Kind::MouseUp, x, y); }
    void Key(std::uint16_t key, std::uint16_t shift = 0)
    {
        Send(platform::backend::Event::Kind::KeyDown, 0, 0, key, shift);
        Send(platform::backend::Event::Kind::KeyUp, 0, 0, key, shift);
    }

    // A pixel of the form's surface, in form client coordinates.
    platform::TColor Pixel(int x, int y) { return form->BackBuffer().Canvas().Pixel(x, y); }

    platform::FakeClockScope clock;
    platform::TForm* form = nullptr;
};

// Channels within a small tolerance (anti-aliasing and blending round differently).
inline testing::AssertionResult ColorNear(platform::TColor actual, platform::TColor expected,
                                          int tolerance = 2)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = (actual >> shift) & 0xFF;
        const int e = (expected >> shift) & 0xFF;
        if (a - e > tolerance || e - a > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "colour $%06X, expected $%06X", unsigned(actual),
                          unsigned(expected));
            return testing::AssertionFailure() << text;
        }
    }
    return testing::AssertionSuccess();
}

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
#include "platform/ui/forms.h"
#include "tests/support/ui_driver.h"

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

    // Input goes through the one driver of tests/support; the form paints after each.
    void MoveTo(int x, int y)
    {
        test_support::MoveTo(*form, x, y);
        form->PaintNow();
    }
    void Press(int x, int y)
    {
        test_support::Press(*form, x, y);
        form->PaintNow();
    }
    void Release(int x, int y)
    {
        test_support::Release(*form, x, y);
        form->PaintNow();
    }
    void Key(std::uint16_t key, std::uint16_t shift = 0)
    {
        test_support::Key(*form, key, shift);
        form->PaintNow();
    }
    void Type(const std::string& text)
    {
        test_support::Type(*form, text);
        form->PaintNow();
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

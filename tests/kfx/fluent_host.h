#pragma once

// Hosts fluent controls on a plain platform form on the headless backend, in a chosen theme
// with a known accent colour, and reads the presented pixels.

#include <gtest/gtest.h>

#include <cstdint>

#include "kfx/linker.h"
#include "kfx/theme_manager.h"
#include "platform/ui/forms.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_driver.h"

namespace fluent_test {

constexpr platform::TColor kAccent = 0xD47800; // 0x00BBGGRR

// 0xRRGGBB, as the frame pixels are read.
inline std::uint32_t RGBOf(platform::TColor c)
{
    c = platform::ColorToRGB(c);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

class FluentHost : public ::testing::Test {
protected:
    platform::TForm* form = nullptr;

    void SetUp() override
    {
        UseTheme(false);
        form = new platform::TForm(platform::Application().Root());
        form->SetBounds(100, 100, 480, 320);
        form->Show();
    }
    void TearDown() override
    {
        form->Free();
        platform::Application().ProcessMessages();
        kfx::FreeThemeManager();
    }

    void UseTheme(bool dark)
    {
        auto& tm = kfx::ThemeManager();
        tm.SetDarkThemeMode(dark ? kfx::FXDarkSetting::ForceDark : kfx::FXDarkSetting::ForceLight);
        tm.SetAccentColor(kAccent);
    }

    template <class T> T* Add(int left, int top, int width = -1, int height = -1)
    {
        auto* c = new T(form);
        c->SetBounds(left, top, width < 0 ? c->Width() : width, height < 0 ? c->Height() : height);
        c->SetParent(form);
        return c;
    }

    std::uint32_t Pixel(int x, int y)
    {
        form->Repaint();
        return test_support::PixelAt(*form, x, y);
    }
    // Pixels of the control's area (client coordinates of the control) that have exactly the
    // colour.
    int CountPixels(platform::TControl& c, const platform::TRect& area, platform::TColor color)
    {
        form->Repaint();
        const std::uint32_t want = RGBOf(color);
        int n = 0;
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x)
                n += test_support::PixelAt(*form, c.Left() + x, c.Top() + y) == want;
        return n;
    }
};

} // namespace fluent_test

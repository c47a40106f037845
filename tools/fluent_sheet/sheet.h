#pragma once

// The fluent sheets: pictures of the fluent controls in the light and the dark theme, written
// to docs/screenshots/fluent-<name>-light.png and -dark.png as the reference of their look.
//
// A sheet is one source file in this folder that registers itself:
//
//     static void DrawMySheet(fluent_sheet::Sheet& s) { auto* form = s.NewForm(...); ... }
//     FLUENT_SHEET(my, 900, 500, DrawMySheet)
//
// The tool runs every sheet (or the ones named on its command line) once per theme on the
// headless backend with a fake clock, then writes the area (0, 0, width, height) of the desktop:
// the generated wallpaper with every form the sheet showed on it.
//
// "fluent_sheet --show <name> [--dark]" shows one sheet live on the display instead, until its
// first form is closed (a check by hand of dragging and the caption buttons).

#include <functional>
#include <string>
#include <vector>

#include "kfx/forms.h"
#include "platform/core/clock.h"

namespace fluent_sheet {

class Sheet {
public:
    // Without a clock the sheet runs live (on the real clock and the real window system).
    Sheet(platform::FakeClock* clock, bool dark) : FClock(clock), FDark(dark) {}

    bool Dark() const { return FDark; }
    // A shown fluent form with the given outer bounds and caption; freed after the picture.
    kfx::FXForm* NewForm(const platform::TRect& bounds, const std::string& caption);
    // Serves the loop, moving the fake clock on by `ms` first (animations, fades).
    void Pump(int ms = 0);
    // Runs after the picture, newest first: frees what the sheet showed besides its forms
    // (popups, dialogs), so the next sheet starts on a clean desktop.
    void AtEnd(std::function<void()> cleanup) { FCleanups.push_back(std::move(cleanup)); }
    void RunCleanups();

private:
    platform::FakeClock* FClock;
    bool FDark;
    std::vector<std::function<void()>> FCleanups;
};

struct SheetInfo {
    std::string name;
    int width;
    int height;
    std::function<void(Sheet&)> draw;
};

std::vector<SheetInfo>& Sheets();

struct RegisterSheet {
    RegisterSheet(std::string name, int width, int height, std::function<void(Sheet&)> draw)
    {
        Sheets().push_back({std::move(name), width, height, std::move(draw)});
    }
};

} // namespace fluent_sheet

#define FLUENT_SHEET(name, width, height, fn)                                                      \
    static const ::fluent_sheet::RegisterSheet FluentSheet_##name{#name, width, height, fn};

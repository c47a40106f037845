// fluent_sheet [--out <folder>] [<sheet>...]: draws every registered fluent sheet (or the ones
// named) in the light and the dark theme on the headless backend with a fake clock and writes
// <folder>/fluent-<name>-light.png and -dark.png (folder: docs/screenshots of the source tree).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "kfx/theme_manager.h"
#include "platform/gfx/png_image.h"
#include "platform/ui/backends/headless/headless_backend.h"
#include "tools/fluent_sheet/sheet.h"

using namespace platform;

namespace fluent_sheet {

// A function-local static: the vector is built on the first call, whatever order the sheet files'
// static initialisers run in.
std::vector<SheetInfo>& Sheets()
{
    static std::vector<SheetInfo> sheets;
    return sheets;
}

namespace {

// Forms made by NewForm for the current run. main frees and clears them after each capture; in
// --show mode the first one becomes the main form.
std::vector<kfx::FXForm*> gForms;

// Each pixel holds red in bits 16–23, green in 8–15 and blue in 0–7, and the top byte is ignored;
// alpha is always written as 255. For example, 0x00112233 gives r 0x11, g 0x22 and b 0x33.
bool WritePicture(const backend::Picture& p, const std::string& path)
{
    std::vector<std::uint8_t> rgba(std::size_t(p.width) * p.height * 4);
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        const std::uint32_t px = p.pixels[i];
        rgba[i * 4 + 0] = (px >> 16) & 0xFF;
        rgba[i * 4 + 1] = (px >> 8) & 0xFF;
        rgba[i * 4 + 2] = px & 0xFF;
        rgba[i * 4 + 3] = 0xFF;
    }
    TPngImage png;
    png.SetPixels(p.width, p.height, rgba);
    png.SaveToFile(path);
    return true;
}

} // namespace

kfx::FXForm* Sheet::NewForm(const TRect& bounds, const std::string& caption)
{
    auto* form = new kfx::FXForm(Application().Root());
    // poDesigned keeps the bounds exactly as given.
    form->SetPosition(poDesigned);
    form->SetBoundsRect(bounds);
    form->SetCaption(caption);
    // A sheet shows the colours as they are, not through the window's slight translucency.
    form->SetMicaEffect(false);
    form->Show();
    gForms.push_back(form);
    return form;
}

void Sheet::Pump(int ms)
{
    // FClock is null in --show mode, where Sheet is built with nullptr; the loop then does nothing
    // and only one message pass runs.
    for (int i = 0; FClock && i < ms; ++i) {
        FClock->AdvanceMs(1);
        Application().ProcessMessages();
    }
    Application().ProcessMessages();
}

void Sheet::RunCleanups()
{
    // Runs last-in first-out. Each callback is moved out and popped before it runs, and emptiness
    // is checked on every pass, so entries appended during a cleanup still run.
    while (!FCleanups.empty()) {
        std::function<void()> cleanup = std::move(FCleanups.back());
        FCleanups.pop_back();
        cleanup();
    }
}

} // namespace fluent_sheet

int main(int argc, char** argv)
{
    using namespace fluent_sheet;
    std::string out = FLUENT_SHEET_DEFAULT_OUT;
    std::vector<std::string> wanted;
    bool live = false, liveDark = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An --out with no following value is not taken here; it falls through to the dash branch
        // and prints the usage.
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--show")
            live = true;
        else if (arg == "--dark")
            liveDark = true;
        else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "usage: fluent_sheet [--out <folder>] [<sheet>...]\n"
                                 "       fluent_sheet --show <sheet> [--dark]\n");
            return 2;
        } else
            wanted.push_back(arg);
    }
    // Every name is checked before anything is drawn; an unknown one exits with 2.
    for (const std::string& name : wanted) {
        bool known = false;
        for (const SheetInfo& s : Sheets())
            known = known || s.name == name;
        if (!known) {
            std::fprintf(stderr, "fluent_sheet: no sheet named \"%s\"\n", name.c_str());
            return 2;
        }
    }
    // --show draws one sheet on the normal backend with a null clock and hands control to
    // Application().Run(). The environment lines below are never reached on this path.
    if (live) {
        if (wanted.size() != 1) {
            std::fprintf(stderr, "fluent_sheet: --show takes one sheet\n");
            return 2;
        }
        try {
            kfx::ThemeManager().SetDarkThemeMode(liveDark ? kfx::FXDarkSetting::ForceDark
                                                          : kfx::FXDarkSetting::ForceLight);
            Sheet sheet(nullptr, liveDark);
            for (const SheetInfo& info : Sheets())
                if (info.name == wanted.front())
                    info.draw(sheet);
            // A sheet that made no form ends at once with success.
            if (gForms.empty())
                return 0;
            Application().SetMainForm(gForms.front());
            Application().Run();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "fluent_sheet: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    setenv("PLATFORM_UI_BACKEND", "headless", 1);
    // The sheets show our own colours, not this desktop's.
    setenv("PLATFORM_DESKTOP_SETTINGS", "none", 1);
    try {
        FakeClockScope clock;
        clock->SetAutoAdvance(true);
        // Sheets run in Sheets() order, filtered by the names given if any.
        for (const SheetInfo& info : Sheets()) {
            if (!wanted.empty() &&
                std::find(wanted.begin(), wanted.end(), info.name) == wanted.end())
                continue;
            // Light then dark for each sheet. The accent colour and theme mode are set before a
            // fresh Sheet is built and draws.
            for (bool dark : {false, true}) {
                kfx::FXThemeManager& tm = kfx::ThemeManager();
                tm.SetAccentColor(0xD47800);
                tm.SetDarkThemeMode(dark ? kfx::FXDarkSetting::ForceDark
                                         : kfx::FXDarkSetting::ForceLight);
                Sheet sheet(&clock.Clock(), dark);
                info.draw(sheet);
                sheet.Pump(1);
                for (kfx::FXForm* f : gForms)
                    f->Invalidate();
                // Every window shows its latest drawing: popups and dialogs the sheet made
                // itself as well as its forms.
                for (TCustomForm* f : std::vector<TCustomForm*>(Application().Forms()))
                    f->PaintNow();
                const backend::Picture p =
                    backend::Headless()->CaptureScreen(Rect(0, 0, info.width, info.height));
                const std::string path =
                    out + "/fluent-" + info.name + (dark ? "-dark" : "-light") + ".png";
                WritePicture(p, path);
                std::printf("%s\n", path.c_str());
                // Cleanups run before the forms are freed, so a sheet's own callbacks (popups'
                // Shown::Clear) act while its forms still exist.
                sheet.RunCleanups();
                for (kfx::FXForm* f : gForms)
                    f->Free();
                gForms.clear();
                sheet.Pump(1);
            }
        }
        // Called once, after every sheet and theme.
        kfx::FreeThemeManager();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fluent_sheet: %s\n", e.what());
        return 1;
    }
    return 0;
}

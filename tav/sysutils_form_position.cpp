// The window position store of Tav.SysUtils.

#include "platform/sys/files.h"
#include "platform/sys/ini_file.h"
#include "platform/ui/forms.h"
#include "tav/form_on_screen.h"
#include "tav/sysutils.h"

namespace tav {

using platform::TCustomForm;
using platform::TWindowState;

namespace {

// Load and save both use this one section, so each reads back exactly the keys the other wrote.
constexpr const char* kSection = "Positions";

void LoadPosition(TCustomForm& Form, const std::string& IniPath)
{
    // The INI object is made before the existence check. When the file is missing, every
    // ReadInteger below returns the default passed to it, which is the window's current value, so
    // the centred position set just below survives.
    const platform::TIniFile ini(IniPath);
    if (!platform::FileExists(IniPath)) {
        // Centres the window on the primary screen: a screen 1920 wide and a window 800 wide give
        // a left of 560.
        Form.SetLeft((platform::Screen().Width() - Form.Width()) / 2);
        Form.SetTop((platform::Screen().Height() - Form.Height()) / 2);
    }
    // Set to normal first, so the stored values become the normal-state bounds, the same bounds
    // SavePosition records.
    Form.SetWindowState(platform::wsNormal);
    Form.SetLeft(ini.ReadInteger(kSection, "Left", Form.Left()));
    Form.SetTop(ini.ReadInteger(kSection, "Top", Form.Top()));
    Form.SetWidth(ini.ReadInteger(kSection, "Width", Form.Width()));
    Form.SetHeight(ini.ReadInteger(kSection, "Height", Form.Height()));
    BringOnScreen(Form);
    // The default is the current state, so a missing key keeps it, subject to the rule below.
    const int state = ini.ReadInteger(kSection, "State", static_cast<int>(Form.WindowState()));
    // Unknown numbers open normal; a window never opens minimised.
    Form.SetWindowState(state == platform::wsMaximized ? platform::wsMaximized
                                                       : platform::wsNormal);
}

void SavePosition(TCustomForm& Form, const std::string& IniPath, bool Closing)
{
    platform::TIniFile ini(IniPath);
    ini.BeginUpdate(); // one replacement of the file, not one per key
    // The state is recorded before the window is forced to normal. Only in normal state do Left,
    // Top, Width and Height give the bounds to restore.
    const TWindowState state = Form.WindowState();
    ini.WriteInteger(kSection, "State", static_cast<int>(state));
    const bool minimized = state == platform::wsMinimized;
    // The alpha settings are saved so they can be put back after the transparent switch below.
    const bool alphaBlend = Form.AlphaBlend();
    const std::uint8_t alphaValue = Form.AlphaBlendValue();
    if (minimized) {
        // Invisible while the state changes.
        Form.SetAlphaBlend(true);
        Form.SetAlphaBlendValue(0);
    }
    Form.SetWindowState(platform::wsNormal);
    ini.WriteInteger(kSection, "Left", Form.Left());
    ini.WriteInteger(kSection, "Top", Form.Top());
    ini.WriteInteger(kSection, "Width", Form.Width());
    ini.WriteInteger(kSection, "Height", Form.Height());
    // When the window is closing, it is left normal and, if it was minimised, fully transparent.
    if (!Closing) {
        Form.SetWindowState(state);
        if (minimized) {
            Form.SetAlphaBlend(alphaBlend);
            Form.SetAlphaBlendValue(alphaValue);
        }
    }
    // Writes all the collected keys in the single replacement begun by BeginUpdate.
    ini.UpdateFile();
}

} // namespace

// Load reads the position and ignores Closing, which only affects saving.
void LoadSaveFormPosition(TCustomForm& Form, const std::string& IniPath, bool Load, bool Closing)
{
    if (Load)
        LoadPosition(Form, IniPath);
    else
        SavePosition(Form, IniPath, Closing);
}

} // namespace tav

/*
 * Saves a form's bounds and maximized state to the "Positions" section of an INI file, or reads
 * them back. On load, a missing section leaves the form untouched, and each missing key falls back
 * to the form's current value.
 */
#include "chess/ui/form_position_standin.h"

#include "platform/sys/ini_file.h"

namespace tav {

void LoadSaveFormPosition(platform::TCustomForm& Form, const std::string& IniPath, bool Load,
                          bool /*Closing*/)
{
    platform::TIniFile ini(IniPath);
    const char* section = "Positions";
    if (Load) {
        if (!ini.SectionExists(section))
            return;
        const int left = ini.ReadInteger(section, "Left", Form.Left());
        const int top = ini.ReadInteger(section, "Top", Form.Top());
        const int width = ini.ReadInteger(section, "Width", Form.Width());
        const int height = ini.ReadInteger(section, "Height", Form.Height());
        Form.SetBounds(left, top, width, height);
        // Only a stored State equal to wsMaximized maximizes the window. Any other value, or no
        // value, keeps the bounds just set.
        if (ini.ReadInteger(section, "State", 0) == platform::wsMaximized)
            Form.SetWindowState(platform::wsMaximized);
        return;
    }
    ini.WriteInteger(section, "Left", Form.Left());
    ini.WriteInteger(section, "Top", Form.Top());
    ini.WriteInteger(section, "Width", Form.Width());
    ini.WriteInteger(section, "Height", Form.Height());
    ini.WriteInteger(section, "State", Form.WindowState() == platform::wsMaximized ? 2 : 0);
}

} // namespace tav

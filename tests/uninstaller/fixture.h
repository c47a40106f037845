#pragma once

// An installed application to uninstall, made in the test's isolated home: its folder with a
// program and a few files, its data folder, shortcuts in the menu and on the desktop, its
// uninstall record in the registry store, and the install report naming all of it.

#include "platform/sys/registry.h"
#include "tests/support/spawn.h"
#include "tests/support/test_env.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace uninstall_test {

namespace fs = std::filesystem;

inline fs::path Uninstaller() { return test_support::BinaryDir() / "TavsUninstaller"; }
inline fs::path Probe() { return test_support::BinaryDir() / "process_probe"; }

inline const std::string UninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Game";

struct Install {
    fs::path home = test_support::HomeDir();
    fs::path folder = home / ".local/share/Programs/Tavrin Software/Game";
    fs::path data = home / ".config/Tavrin Software/Game";
    fs::path menu = home / ".local/share/applications/Game.desktop";
    fs::path desktop = home / "Desktop/Game.desktop";
    fs::path report = folder / "InstallReport.ini";
    fs::path exe = folder / "Game";

    // Report entries, by "Section/Key"; tests change them before Write().
    std::map<std::string, std::string> entries;

    Install()
    {
        entries = {{"Report/Report Version", "1.0.0"},
                   {"Application/Name", "Game"},
                   {"Application/Install Path", folder.string()},
                   {"Application/Data Path", data.string()},
                   {"Application/Executable", exe.string()},
                   {"Configuration/Shortcut-Menu", "1"},
                   {"Configuration/Shortcut-Desktop", "1"},
                   {"Installation/User Install", "1"},
                   {"Installation/Registry Record", UninstallKey},
                   {"Installation/Registry HIVE", "HKCU"}};
    }

    // The files, shortcuts and record of the application (not the report).
    void Create(platform::HKEY hive = platform::HKEY_CURRENT_USER)
    {
        fs::create_directories(folder / "Assets/sounds");
        fs::copy_file(Probe(), exe, fs::copy_options::overwrite_existing);
        test_support::WriteFile(folder / "Assets/board.png", "png");
        test_support::WriteFile(folder / "Assets/sounds/click.wav", "wav");
        test_support::WriteFile(data / "settings.ini", "[Settings]\r\n");
        test_support::WriteFile(menu, "[Desktop Entry]\n");
        test_support::WriteFile(desktop, "[Desktop Entry]\n");
        platform::TRegistry registry;
        registry.SetRootKey(hive);
        registry.OpenKey(UninstallKey, true);
        registry.WriteString("DisplayName", "Game");
        registry.CloseKey();
    }

    void WriteReport(const fs::path& path) const
    {
        std::map<std::string, std::string> sections;
        for (const auto& [name, value] : entries) {
            const std::size_t slash = name.find('/');
            sections[name.substr(0, slash)] += name.substr(slash + 1) + "=" + value + "\r\n";
        }
        std::string text;
        for (const auto& [section, lines] : sections)
            text += "[" + section + "]\r\n" + lines;
        test_support::WriteFile(path, text);
    }
    void WriteReport() const { WriteReport(report); }

    bool RecordExists(platform::HKEY hive = platform::HKEY_CURRENT_USER) const
    {
        platform::TRegistry registry;
        registry.SetRootKey(hive);
        return registry.KeyExists(UninstallKey);
    }
};

struct Result {
    int code;
    std::string output; // standard output and error together
};

// Runs the uninstaller (or a copy of it) with Args, as from a terminal when Console is set
// (its parent is then a shell), in the folder Cwd.
inline Result RunProgram(const std::vector<std::string>& args, bool console = true,
                         const std::vector<std::string>& env = {},
                         const fs::path& program = Uninstaller(), const fs::path& cwd = {})
{
    const fs::path out = test_support::TempDir() / "output.txt";
    std::vector<std::string> argv;
    std::string script = console ? "\"$@\"; exit $?" : "exec \"$@\"";
    if (!cwd.empty())
        script = "cd \"$CWD\" && " + script;
    argv = {"/bin/sh", "-c", script, "sh", program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> fullEnv = env;
    fullEnv.push_back("CWD=" + cwd.string());
    const int code = test_support::Run(argv, fullEnv, out.string());
    return {code, test_support::ReadFile(out)};
}

} // namespace uninstall_test

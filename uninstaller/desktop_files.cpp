/*
 * Decides which listed desktop files an uninstall may remove, and removes them. DesktopFileRefusal
 * accepts only plain paths below the install's data folder that name a hicolor application icon or
 * a metainfo file. RemoveDesktopFiles and ListDesktopFiles both apply that check; the first then
 * deletes, prunes the parent folders left empty and refreshes an existing icon cache.
 * RefreshMenuCache rebuilds the menu's file-type cache on request.
 */
#include "uninstaller/desktop_files.h"

#include "platform/sys/environment.h"
#include "platform/sys/files.h"
#include "platform/sys/process_wait.h"
#include "platform/sys/shell.h"

#include <sys/stat.h>
#include <unistd.h>

namespace uninstaller {

namespace {

const char* const SystemDataFolder = "/usr/local/share";

// Trailing slashes are trimmed but a lone "/" is kept, so that the "data + '/'" prefix tests work.
// For example, "/home/u/.local/share/" becomes "/home/u/.local/share".
std::string DataFolderOf(const TAppOptions& o)
{
    std::string folder = o.UserInstall ? platform::DataHomeFolder() : SystemDataFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Empty parts are kept: "a//b/" gives {"a", "", "b", ""} and an empty path gives {""}. The result
// is never empty, and the refusal uses the empty parts to reject doubled or trailing slashes.
std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        parts.push_back(path.substr(start, end - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The text must be strictly longer than the tail, so a bare ".png" with no name before it does
    // not match.
    return text.size() > tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "16x16" ... "512x512", "scalable".
bool IconSizeFolder(const std::string& name)
{
    if (name == "scalable")
        return true;
    const std::size_t x = name.find('x');
    // One to four digits, then x, then the same digits again: "48x48" passes, while "48x32" and
    // "x" fail.
    return x != std::string::npos && x > 0 && x <= 4 && name.substr(0, x) == name.substr(x + 1) &&
           name.find_first_not_of("0123456789", 0) == x;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a symlink counts as present even when it dangles.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string IconTheme(const std::string& dataFolder) { return dataFolder + "/icons/hicolor"; }

// Runs a cache tool of the desktop when it is installed; its failure changes nothing of ours.
void RunWhenPresent(const char* program, std::vector<std::string> arguments)
{
    const std::string path = platform::FindProgram(program);
    if (path.empty())
        return;
    platform::StartRequest request;
    request.file = path;
    request.arguments = std::move(arguments);
    request.shown = false;
    // The tool runs with no window and is waited for, and its result is ignored.
    platform::RunAndWait(request);
}

} // namespace

std::string DesktopFileRefusal(const TAppOptions& Options, const std::string& Path)
{
    const std::string data = DataFolderOf(Options);
    // An empty or relative data folder refuses everything.
    if (data.empty() || data[0] != '/')
        return "no data folder to hold it";
    if (Path.size() <= data.size() + 1 || Path.compare(0, data.size(), data) != 0 ||
        Path[data.size()] != '/')
        return "not below " + data;
    // Refusing ".", ".." and empty parts keeps the path from climbing out of the data folder. For
    // example, "/usr/local/share/icons/hicolor/48x48/apps/foo.png" splits into five parts and is
    // accepted.
    const std::vector<std::string> parts = Components(Path.substr(data.size() + 1));
    for (const std::string& part : parts)
        if (part.empty() || part == "." || part == "..")
            return "not a plain path";
    const std::string& name = parts.back();
    // icons/hicolor/<size>/apps/<name>.png|.svg
    if (parts.size() == 5 && parts[0] == "icons" && parts[1] == "hicolor" &&
        IconSizeFolder(parts[2]) && parts[3] == "apps" &&
        (EndsWith(name, parts[2] == "scalable" ? ".svg" : ".png")))
        return {};
    // metainfo/<id>.metainfo.xml
    if (parts.size() == 2 && parts[0] == "metainfo" && EndsWith(name, ".metainfo.xml"))
        return {};
    return "neither an icon of the hicolor theme nor a software-centre file";
}

bool RemoveDesktopFiles(const TAppOptions& Options, std::vector<std::string>& Problems)
{
    // `icons` records whether any deleted file lay in the hicolor theme, which decides whether the
    // cache is refreshed.
    bool complete = true, icons = false;
    const std::string data = DataFolderOf(Options);
    for (const std::string& path : Options.DesktopFiles) {
        if (const std::string refusal = DesktopFileRefusal(Options, path); !refusal.empty()) {
            Problems.push_back("Refused to delete " + path + ": " + refusal);
            complete = false;
            continue;
        }
        // A file that is already gone is skipped and still counts as removed.
        if (!Exists(path))
            continue;
        if (!platform::DeleteFile(path)) {
            Problems.push_back("Cannot delete " + path);
            complete = false;
            continue;
        }
        icons = icons || path.compare(0, IconTheme(data).size() + 1, IconTheme(data) + "/") == 0;
        // The size and theme folders the install made go too once empty; rmdir keeps any
        // folder that still holds something.
        for (std::string folder = platform::ExtractFileDir(path);
             folder.size() > data.size() && ::rmdir(folder.c_str()) == 0;)
            folder = platform::ExtractFileDir(folder);
    }
    // A theme with a cache would otherwise go on offering the removed icon.
    if (icons && Exists(IconTheme(data) + "/icon-theme.cache"))
        RunWhenPresent("gtk-update-icon-cache", {"-q", "-t", "-f", IconTheme(data)});
    // False when any path was refused or a deletion failed.
    return complete;
}

void RefreshMenuCache(const std::string& Folder)
{
    // Runs only when the folder already holds a mimeinfo.cache.
    if (!Folder.empty() && Exists(Folder + "/mimeinfo.cache"))
        RunWhenPresent("update-desktop-database", {"-q", Folder});
}

void ListDesktopFiles(const TAppOptions& Options,
                      const std::function<void(const std::string& Line)>& Line)
{
    // Applies the same refusal as RemoveDesktopFiles but deletes nothing. A listed file that does
    // not exist gets no line.
    for (const std::string& path : Options.DesktopFiles) {
        if (const std::string refusal = DesktopFileRefusal(Options, path); !refusal.empty())
            Line("refuse desktop file " + path + ": " + refusal);
        else if (Exists(path))
            Line("remove desktop file " + path);
    }
}

} // namespace uninstaller

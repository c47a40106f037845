/*
 * Reads command-line parameters through the platform. A single-slash word that names no existing
 * file is turned into a dash switch, so ParamIndex and HasParam find "/r" and "-r" alike.
 */
#include "tav/sysutils.h"

#include "platform/sys/process_cmdline.h"
#include "platform/sys/shell_cmdline.h"

#include <sys/stat.h>

namespace tav {

namespace {

// "/r" is a switch; "/home/user/report.ini" or "/tmp" is a path.
bool IsSlashSwitch(const std::string& text)
{
    // Only a slash followed by at least one character and no further slash qualifies; "/a/b" never
    // does.
    if (text.size() < 2 || text[0] != '/' || text.find('/', 1) != std::string::npos)
        return false;
    struct stat info {};
    // A failed stat means nothing exists at that path, so the text counts as a switch.
    return ::stat(text.c_str(), &info) != 0;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

std::string ParamText(int Index)
{
    if (Index < 1 || Index > platform::ParamCount())
        return {};
    std::string text = platform::ParamStr(Index);
    if (IsSlashSwitch(text))
        text[0] = '-';
    return text;
}

int ParamIndex(const std::string& Name)
{
    const int count = platform::ParamCount();
    for (int i = 1; i <= count; ++i) {
        const std::string text = ParamText(i);
        if (text.size() < 2 || text[0] != '-')
            continue;
        // Name is compared as given, so it must be lowercase and without the dash: "r" finds both
        // "-R" and "/R".
        if (LowerAscii(text.substr(1)) == Name)
            return i;
    }
    // -1 means not found; indices start at 1.
    return -1;
}

bool HasParam(const std::string& Name) { return ParamIndex(Name) != -1; }

std::string AllParams()
{
    std::string result;
    const int count = platform::ParamCount();
    for (int i = 1; i <= count; ++i) {
        const std::string text = ParamText(i);
        // An empty parameter stays empty text, as ParamText reads it.
        result += text.empty() ? text : platform::QuoteArgument(text);
        if (i < count)
            result += ' ';
    }
    return result;
}

} // namespace tav

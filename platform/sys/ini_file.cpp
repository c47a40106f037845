#include "platform/sys/ini_file.h"

#include "platform/core/ascii.h"
#include "platform/core/exceptions.h"
#include "platform/sys/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

namespace platform {
namespace {

std::string Trim(std::string_view text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// One parsed line of the file; the raw text is what is written back.
struct Line {
    enum Kind { Other, Section, Entry } kind = Other;
    std::string raw;
    std::string name;  // section name or key
    std::string value; // entry value
};

struct Document {
    std::vector<Line> lines;
};

Line ParseLine(const std::string& raw)
{
    Line line;
    line.raw = raw;
    const std::string text = Trim(raw);
    if (text.empty() || text[0] == ';' || text[0] == '#')
        return line;
    if (text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close != std::string::npos) {
            line.kind = Line::Section;
            line.name = Trim(std::string_view(text).substr(1, close - 1));
        }
        return line;
    }
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        return line;
    line.kind = Line::Entry;
    line.name = Trim(std::string_view(text).substr(0, eq));
    std::string value = Trim(std::string_view(text).substr(eq + 1));
    // The profile functions drop one pair of enclosing quotes.
    if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                              (value.front() == '\'' && value.back() == '\'')))
        value = value.substr(1, value.size() - 2);
    line.value = value;
    return line;
}

Document Load(const std::string& fileName)
{
    Document doc;
    if (!FileExists(fileName))
        return doc;
    std::string bytes;
    try {
        bytes = ReadFileBytes(fileName);
    } catch (const EInOutError&) {
        return doc;
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string raw = bytes.substr(start, end - start);
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        // A NUL ends the usable part of a line (a truncated write leaves them behind).
        if (const std::size_t nul = raw.find('\0'); nul != std::string::npos)
            raw.resize(nul);
        doc.lines.push_back(ParseLine(raw));
        start = end + 1;
    }
    return doc;
}

void Save(const std::string& fileName, const Document& doc)
{
    std::string bytes;
    for (const Line& line : doc.lines) {
        bytes += line.raw;
        bytes += "\r\n";
    }
    WriteFileAtomic(fileName, bytes);
}

// [first line, end) of the first section with this name; nullopt when absent.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const Document& doc,
                                                               const std::string& section)
{
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        if (doc.lines[i].kind == Line::Section && SameText(doc.lines[i].name, section)) {
            std::size_t end = i + 1;
            while (end < doc.lines.size() && doc.lines[end].kind != Line::Section)
                ++end;
            return std::make_pair(i, end);
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> FindEntry(const Document& doc, const std::string& section,
                                     const std::string& ident)
{
    auto range = FindSection(doc, section);
    if (!range)
        return std::nullopt;
    for (std::size_t i = range->first + 1; i < range->second; ++i)
        if (doc.lines[i].kind == Line::Entry && SameText(doc.lines[i].name, ident))
            return i;
    return std::nullopt;
}

std::optional<long long> ParseInteger(const std::string& raw)
{
    const std::string text = Trim(raw);
    if (text.empty())
        return std::nullopt;
    std::string digits = text;
    int base = 10;
    bool negative = false;
    std::size_t pos = 0;
    if (digits[pos] == '-' || digits[pos] == '+') {
        negative = digits[pos] == '-';
        ++pos;
    }
    if (digits.compare(pos, 1, "$") == 0) {
        base = 16;
        ++pos;
    } else if (digits.compare(pos, 2, "0x") == 0 || digits.compare(pos, 2, "0X") == 0) {
        base = 16;
        pos += 2;
    }
    if (pos >= digits.size())
        return std::nullopt;
    for (std::size_t i = pos; i < digits.size(); ++i) {
        const char c = digits[i];
        const bool ok = (c >= '0' && c <= '9') ||
                        (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!ok)
            return std::nullopt;
    }
    errno = 0;
    const unsigned long long magnitude = std::strtoull(digits.c_str() + pos, nullptr, base);
    if (errno == ERANGE)
        return std::nullopt;
    if (base == 16 && !negative && magnitude <= 0xFFFFFFFFull)
        return static_cast<long long>(static_cast<int>(static_cast<unsigned>(magnitude)));
    if (magnitude > static_cast<unsigned long long>(INT_MAX) + (negative ? 1 : 0))
        return std::nullopt;
    return negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
}

} // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const
{
    const Document doc = Load(FFileName);
    auto index = FindEntry(doc, section, ident);
    return index ? doc.lines[*index].value : defaultValue;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident,
                          int defaultValue) const
{
    auto value = ParseInteger(ReadString(section, ident, std::string()));
    return value ? static_cast<int>(*value) : defaultValue;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident,
                        bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value)
{
    // Names that would read back as something else are refused.
    const std::string key = Trim(ident), name = Trim(section);
    if (name.empty() || name.find_first_of("]\r\n") != std::string::npos || key.empty() ||
        key.find_first_of("=\r\n") != std::string::npos || key[0] == '[' || key[0] == ';' ||
        key[0] == '#')
        throw EInOutError("Invalid section or key name in \"" + FFileName + "\"");
    // A line break in the value would break the file; keep the value on one line.
    std::string clean = value;
    for (char& c : clean)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';

    TFileLock lock(FFileName); // across load, change and save: no writer loses another's change
    Document doc = Load(FFileName);
    Line entry;
    entry.kind = Line::Entry;
    entry.name = key;
    entry.value = clean;
    entry.raw = key + "=" + clean;
    if (auto index = FindEntry(doc, section, key)) {
        entry.name = doc.lines[*index].name;
        entry.raw = entry.name + "=" + clean;
        doc.lines[*index] = entry;
    } else if (auto range = FindSection(doc, section)) {
        // After the section's last entry, before trailing blank lines.
        std::size_t at = range->second;
        while (at > range->first + 1 && Trim(doc.lines[at - 1].raw).empty())
            --at;
        doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    } else {
        if (!doc.lines.empty() && !Trim(doc.lines.back().raw).empty())
            doc.lines.push_back(ParseLine(""));
        doc.lines.push_back(ParseLine("[" + Trim(section) + "]"));
        doc.lines.push_back(entry);
    }
    Save(FFileName, doc);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int value)
{
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& section) const
{
    return FindSection(Load(FFileName), section).has_value();
}

std::size_t TIniFile::SectionCount(const std::string& section) const
{
    std::size_t count = 0;
    for (const Line& line : Load(FFileName).lines)
        if (line.kind == Line::Section && SameText(line.name, section))
            ++count;
    return count;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const
{
    return FindEntry(Load(FFileName), section, ident).has_value();
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const
{
    std::vector<std::string> keys;
    const Document doc = Load(FFileName);
    if (auto range = FindSection(doc, section))
        for (std::size_t i = range->first + 1; i < range->second; ++i)
            if (doc.lines[i].kind == Line::Entry)
                keys.push_back(doc.lines[i].name);
    return keys;
}

std::vector<std::string> TIniFile::ReadSectionValues(const std::string& section) const
{
    std::vector<std::string> pairs;
    const Document doc = Load(FFileName);
    if (auto range = FindSection(doc, section))
        for (std::size_t i = range->first + 1; i < range->second; ++i)
            if (doc.lines[i].kind == Line::Entry)
                pairs.push_back(doc.lines[i].name + "=" + doc.lines[i].value);
    return pairs;
}

std::vector<std::string> TIniFile::ReadSections() const
{
    std::vector<std::string> sections;
    for (const Line& line : Load(FFileName).lines) {
        if (line.kind != Line::Section)
            continue;
        bool seen = false;
        for (const std::string& s : sections)
            seen = seen || SameText(s, line.name);
        if (!seen)
            sections.push_back(line.name);
    }
    return sections;
}

void TIniFile::EraseSection(const std::string& section)
{
    TFileLock lock(FFileName);
    Document doc = Load(FFileName);
    bool changed = false;
    while (auto range = FindSection(doc, section)) {
        doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(range->first),
                        doc.lines.begin() + static_cast<std::ptrdiff_t>(range->second));
        changed = true;
    }
    if (changed)
        Save(FFileName, doc);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    TFileLock lock(FFileName);
    Document doc = Load(FFileName);
    if (auto index = FindEntry(doc, section, ident)) {
        doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(*index));
        Save(FFileName, doc);
    }
}

} // namespace platform

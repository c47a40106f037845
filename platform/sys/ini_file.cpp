/*
 * Reads and writes INI files through an in-memory document that keeps every line's raw text. Load
 * decodes the file (a UTF-8 byte-order mark is stripped, UTF-16 is converted to UTF-8) and splits
 * it into Line records. Save joins the raw lines with CR LF, encodes them again and replaces the
 * file atomically. TIniFile readers go through Inspect and writers through Modify, and FindSection
 * and FindEntry look only at the first section whose name matches by SameText. BeginUpdate keeps
 * one locked document in FBatch until UpdateFile saves it.
 */
#include "platform/sys/ini_file.h"

#include "platform/core/ascii.h"
#include "platform/core/exceptions.h"
#include "platform/core/utf8.h"
#include "platform/sys/files.h"
#include "platform/sys/user_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

namespace platform {
namespace {

// Only spaces and tabs are stripped; Load has already removed the CR of a CR LF line ending.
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
    // Other covers blank lines, comments and broken lines: they carry no name and are only written
    // back.
    enum Kind { Other, Section, Entry } kind = Other;
    std::string raw;
    std::string name;  // section name or key
    std::string value; // entry value
};

// Text after the closing bracket is ignored, so "[ Main ] x" is the section "Main"; "[]" is a
// section with an empty name.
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
    // A line that starts with "=" has no key and stays Other.
    if (eq == std::string::npos || eq == 0)
        return line;
    line.kind = Line::Entry;
    line.name = Trim(std::string_view(text).substr(0, eq));
    std::string value = Trim(std::string_view(text).substr(eq + 1));
    // The profile functions drop one pair of enclosing quotes.
    if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                              (value.front() == '\'' && value.back() == '\'')))
        value = value.substr(1, value.size() - 2);
    // Example: key = "a b" gives the value a b, while a value that is a single quote character
    // keeps it, since at least two characters are needed.
    line.value = value;
    return line;
}

// Records the file's byte-order mark so that Save writes the same form back.
enum class Encoding : std::uint8_t { Plain, Utf8Bom, Utf16LE, Utf16BE };

struct Document {
    // Every line of the file in order, comments and blank lines included, so a rewrite changes
    // only the lines a write touched.
    std::vector<Line> lines;
    Encoding encoding = Encoding::Plain;
    // Why the file on disk must not be replaced (it could not be read whole, or its text
    // does not survive a round trip); empty when a write may replace it.
    std::string keep;
};

// UTF-16 (after its byte-order mark) to UTF-8. False when the text is not valid UTF-16: it is
// then read with U+FFFD in the broken places but must not be written back.
bool Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& out)
{
    // An odd byte count makes the text invalid; the last lone byte is ignored because units rounds
    // down.
    bool valid = bytes.size() % 2 == 0;
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    const std::size_t units = bytes.size() / 2;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t u = unit(2 * i);
        // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            const char16_t low = unit(2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A lone surrogate of either kind, including a high one in the last unit, becomes U+FFFD
        // and marks the text invalid.
        if (u >= 0xD800 && u < 0xE000) {
            AppendUtf8(out, 0xFFFD);
            valid = false;
            continue;
        }
        AppendUtf8(out, u);
    }
    return valid;
}

// UTF-8 to UTF-16; false when the text is not valid UTF-8 (a value written by a caller).
bool Utf8ToUtf16(std::string_view text, bool bigEndian, std::string& out)
{
    const auto put = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // extra is the number of continuation bytes the lead byte announces: 110xxxxx gives 1,
        // 1110xxxx 2, 11110xxx 3; a continuation byte or a byte from 0xF8 up gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text fails as well.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size())
            return false;
        // 0x3F >> extra keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07.
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        i += static_cast<std::size_t>(extra) + 1;
        // Code points past U+10FFFF and surrogate values have no UTF-16 form.
        if (code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            return false;
        // Example: U+1F600 minus 0x10000 is 0xF600, which splits into D800 + 0x3D = D83D and DC00
        // + 0x200 = DE00.
        if (code >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(code));
        }
    }
    return true;
}

Document Load(const std::string& fileName, std::size_t maxBytes)
{
    Document doc;
    TUserFileRead read = ReadUserFileHead(fileName, maxBytes);
    // Nothing there, or a FIFO or device in the file's place: no content of the user's to
    // keep, so reads give their defaults and a write puts a file there.
    if (read.Error == TUserFileError::Missing || read.Error == TUserFileError::NotRegular)
        return doc;
    // Any other read failure gives an empty document whose keep field makes Save refuse, so reads
    // see their defaults and the file is not overwritten.
    if (read.Error != TUserFileError::None) {
        doc.keep = read.Message;
        return doc;
    }
    std::string bytes = std::move(read.Bytes);
    // compare on a shorter string compares only what is there, so an empty or short file never
    // matches a mark.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        doc.encoding = Encoding::Utf8Bom;
        bytes.erase(0, 3);
    } else if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        // What Windows writes as "Unicode": read as such and written back the same way.
        const bool bigEndian = bytes[0] == '\xFE';
        doc.encoding = bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE;
        std::string text;
        // Invalid UTF-16 is still read, with U+FFFD in its place, but keep stops it from being
        // written back.
        if (!Utf16ToUtf8(std::string_view(bytes).substr(2), bigEndian, text))
            doc.keep = "\"" + fileName + "\" holds text that is not valid UTF-16";
        bytes = std::move(text);
    }
    // A final LF adds no empty line, so "a\r\nb\r\n" gives two lines; a last line without LF is
    // still read.
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string raw = bytes.substr(start, end - start);
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        // A NUL ends the usable part of a line (a truncated write leaves them behind); the
        // whole line is still written back as it was.
        const std::size_t nul = raw.find('\0');
        Line line = ParseLine(nul == std::string::npos ? raw : raw.substr(0, nul));
        // ParseLine stored the text cut at the NUL as raw, so the full line is put back to be
        // written unchanged.
        line.raw = std::move(raw);
        doc.lines.push_back(std::move(line));
        start = end + 1;
    }
    return doc;
}

void Save(const std::string& fileName, const Document& doc)
{
    // A document that must not be written throws before anything touches the file.
    if (!doc.keep.empty())
        throw EInOutError("Not writing \"" + fileName + "\": " + doc.keep);
    std::string text;
    for (const Line& line : doc.lines) {
        text += line.raw;
        // Every line, the last included, ends in CR LF whatever the file used before.
        text += "\r\n";
    }
    std::string bytes;
    switch (doc.encoding) {
    case Encoding::Plain:
        bytes = std::move(text);
        break;
    case Encoding::Utf8Bom:
        bytes = "\xEF\xBB\xBF" + text;
        break;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        const bool bigEndian = doc.encoding == Encoding::Utf16BE;
        bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        // The converted text is appended after the byte-order mark that bytes already holds.
        if (!Utf8ToUtf16(text, bigEndian, bytes))
            throw EInOutError("Not writing \"" + fileName +
                              "\": a value is not valid UTF-8 text for a UTF-16 file");
        break;
    }
    }
    WriteFileAtomic(fileName, bytes);
}

// [first line, end) of the first section with this name; nullopt when absent.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const Document& doc,
                                                               const std::string& section)
{
    // A section runs up to the next header, so a broken "[" line without "]" does not end it;
    // later headers with the same name are not searched.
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
    // The search starts after the header line, and only the first matching key counts.
    for (std::size_t i = range->first + 1; i < range->second; ++i)
        if (doc.lines[i].kind == Line::Entry && SameText(doc.lines[i].name, ident))
            return i;
    return std::nullopt;
}

// Accepts an optional sign, then "$", "0x" or "0X" for hex, then digits only; inner spaces or any
// other character give nullopt.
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
    // compare past the end compares only what remains, so a lone "-" falls through both tests and
    // fails at the next check.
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
    // errno is cleared because strtoull sets it only on failure; ERANGE means the digits exceed
    // unsigned long long.
    errno = 0;
    const unsigned long long magnitude = std::strtoull(digits.c_str() + pos, nullptr, base);
    if (errno == ERANGE)
        return std::nullopt;
    // Unsigned hex of up to 32 bits wraps into int: "$FFFFFFFF" gives -1 and "0x80000000" gives
    // -2147483648.
    if (base == 16 && !negative && magnitude <= 0xFFFFFFFFull)
        return static_cast<long long>(static_cast<int>(static_cast<unsigned>(magnitude)));
    // Other values must fit int: up to 2147483647, or 2147483648 when negative, so "-2147483648"
    // gives INT_MIN and "2147483648" nullopt; "-$10" takes this path and gives -16.
    if (magnitude > static_cast<unsigned long long>(INT_MAX) + (negative ? 1 : 0))
        return std::nullopt;
    return negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
}

} // namespace

// Writes held in memory between BeginUpdate and UpdateFile, with the file's lock.
struct TIniFile::Batch {
    // Members are initialised in declaration order, so the lock is held before Load reads the
    // file.
    explicit Batch(const std::string& fileName, std::size_t maxBytes)
        : lock(fileName), doc(Load(fileName, maxBytes))
    {}
    TFileLock lock;
    Document doc;
    // Set once any batched write altered doc; UpdateFile saves only then.
    bool changed = false;
};

TIniFile::TIniFile(std::string fileName, std::size_t maxBytes)
    : FFileName(std::move(fileName)), FMaxBytes(maxBytes)
{}

TIniFile::~TIniFile() = default;

// Without a batch every call loads the file afresh without the lock, and the atomic replacement
// lets it see a whole old or new file; with a batch, reads see the batch's unsaved writes.
template <class Read> auto TIniFile::Inspect(Read read) const
{
    if (FBatch)
        return read(FBatch->doc);
    const Document doc = Load(FFileName, FMaxBytes);
    return read(doc);
}

// Change returns whether it changed the document.
template <class Change> void TIniFile::Modify(Change change)
{
    if (FBatch) {
        // change is called before the ||, so it still runs when changed is already true.
        FBatch->changed = change(FBatch->doc) || FBatch->changed;
        return;
    }
    TFileLock lock(FFileName); // across load, change and save: no writer loses another's change
    Document doc = Load(FFileName, FMaxBytes);
    // A change that alters nothing, such as deleting an absent key, leaves the file untouched and
    // is not refused even when keep is set.
    if (change(doc))
        Save(FFileName, doc);
}

void TIniFile::BeginUpdate()
{
    // A second BeginUpdate joins the open batch, so the first UpdateFile saves all its writes.
    if (!FBatch)
        FBatch = std::make_unique<Batch>(FFileName, FMaxBytes);
}

void TIniFile::UpdateFile()
{
    if (!FBatch)
        return;
    // FBatch is moved out first, so the batch and its lock end on return even when Save throws;
    // the batched changes are then dropped and later writes go straight to disk.
    const std::unique_ptr<Batch> batch = std::move(FBatch);
    if (batch->changed)
        Save(FFileName, batch->doc);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const
{
    return Inspect([&](const Document& doc) {
        auto index = FindEntry(doc, section, ident);
        // The value is the parsed one: trimmed, with one pair of enclosing quotes removed.
        return index ? doc.lines[*index].value : defaultValue;
    });
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident,
                          int defaultValue) const
{
    // With an empty default, a missing key and an unparsable value both end in defaultValue; the
    // cast keeps every bit because ParseInteger stays in int range.
    auto value = ParseInteger(ReadString(section, ident, std::string()));
    return value ? static_cast<int>(*value) : defaultValue;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident,
                        bool defaultValue) const
{
    // "2" reads as true, while "abc" or a missing key gives defaultValue.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value)
{
    // Names that would read back as something else are refused.
    const std::string key = Trim(ident), name = Trim(section);
    // Names are checked trimmed because ParseLine trims them on reading; a key beginning "[", ";"
    // or "#" would read back as a header or comment.
    if (name.empty() || name.find_first_of("]\r\n") != std::string::npos || key.empty() ||
        key.find_first_of("=\r\n") != std::string::npos || key[0] == '[' || key[0] == ';' ||
        key[0] == '#')
        throw EInOutError("Invalid section or key name in \"" + FFileName + "\"");
    // A line break in the value would break the file; keep the value on one line.
    std::string clean = value;
    // NUL is replaced too, since Load stops parsing a line at its first NUL.
    for (char& c : clean)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';

    Modify([&](Document& doc) {
        Line entry;
        entry.kind = Line::Entry;
        entry.name = key;
        entry.value = clean;
        entry.raw = key + "=" + clean;
        if (auto index = FindEntry(doc, section, key)) {
            // An existing key keeps its spelling: writing "KEY" over "Key=1" leaves "Key=" with
            // the new value.
            entry.name = doc.lines[*index].name;
            entry.raw = entry.name + "=" + clean;
            doc.lines[*index] = entry;
        } else if (auto range = FindSection(doc, section)) {
            // After the section's last entry, before trailing blank lines.
            std::size_t at = range->second;
            // Example: [S], a=1, "", [T] gives the range (0, 3); the blank line moves at to 2, so
            // the entry follows a=1 and the blank still separates the sections. The loop never
            // passes the header.
            while (at > range->first + 1 && Trim(doc.lines[at - 1].raw).empty())
                --at;
            doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
        } else {
            // A blank line separates the new section from preceding non-blank content.
            if (!doc.lines.empty() && !Trim(doc.lines.back().raw).empty())
                doc.lines.push_back(ParseLine(""));
            doc.lines.push_back(ParseLine("[" + Trim(section) + "]"));
            doc.lines.push_back(entry);
        }
        // Every write counts as a change, even one that stores the same value, so the file is
        // rewritten each time.
        return true;
    });
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int value)
{
    // Decimal text, which ParseInteger reads back unchanged, negatives included.
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& section) const
{
    return Inspect([&](const Document& doc) { return FindSection(doc, section).has_value(); });
}

std::size_t TIniFile::SectionCount(const std::string& section) const
{
    // Every header with the name counts, not just the first section that reads use.
    return Inspect([&](const Document& doc) {
        std::size_t count = 0;
        for (const Line& line : doc.lines)
            if (line.kind == Line::Section && SameText(line.name, section))
                ++count;
        return count;
    });
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const
{
    return Inspect([&](const Document& doc) { return FindEntry(doc, section, ident).has_value(); });
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const
{
    return Inspect([&](const Document& doc) {
        std::vector<std::string> keys;
        if (auto range = FindSection(doc, section))
            for (std::size_t i = range->first + 1; i < range->second; ++i)
                if (doc.lines[i].kind == Line::Entry)
                    keys.push_back(doc.lines[i].name);
        return keys;
    });
}

std::vector<std::string> TIniFile::ReadSectionValues(const std::string& section) const
{
    // The pairs are rebuilt from the parsed value, so spaces around "=" and enclosing quotes are
    // gone.
    return Inspect([&](const Document& doc) {
        std::vector<std::string> pairs;
        if (auto range = FindSection(doc, section))
            for (std::size_t i = range->first + 1; i < range->second; ++i)
                if (doc.lines[i].kind == Line::Entry)
                    pairs.push_back(doc.lines[i].name + "=" + doc.lines[i].value);
        return pairs;
    });
}

std::vector<std::string> TIniFile::ReadSections() const
{
    return Inspect([&](const Document& doc) {
        std::vector<std::string> sections;
        for (const Line& line : doc.lines) {
            if (line.kind != Line::Section)
                continue;
            // A name repeated in another case counts once, with the spelling seen first.
            bool seen = false;
            for (const std::string& s : sections)
                seen = seen || SameText(s, line.name);
            if (!seen)
                sections.push_back(line.name);
        }
        return sections;
    });
}

void TIniFile::EraseSection(const std::string& section)
{
    Modify([&](Document& doc) {
        bool changed = false;
        // Each pass erases the first matching section from its header to its last line, until none
        // is left, so every duplicate goes.
        while (auto range = FindSection(doc, section)) {
            doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(range->first),
                            doc.lines.begin() + static_cast<std::ptrdiff_t>(range->second));
            changed = true;
        }
        return changed;
    });
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    Modify([&](Document& doc) {
        auto index = FindEntry(doc, section, ident);
        // Only the first matching key of the first matching section is removed.
        if (index)
            doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(*index));
        return index.has_value();
    });
}

} // namespace platform

/*
 * Keeps each registry hive as a tree of Key objects stored in a regedit-format text file, with one
 * process-wide cache of parsed trees per file path. Snapshot returns the cached tree and re-reads
 * the file when its stat stamp has changed; for a file modified in the last few seconds it also
 * compares the bytes. Modify works in a fixed order: it takes StoreMutex, then an exclusive flock
 * on "<hive>.reg.lock", re-reads the file, and lets the callback change the tree. When the
 * callback reports a change, Modify serializes the tree, replaces the file atomically and caches
 * the tree together with its text. Serialize/WriteKeys and Parser convert between trees and the
 * export format, and string data is kept as NUL-terminated UTF-16LE bytes.
 */
#include "platform/sys/registry_store.h"
#include "platform/core/ascii.h"
#include "platform/core/utf8.h"

#include "platform/sys/environment.h"
#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/sys/user_files.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace platform::registry {
namespace {

// ---- text helpers ---------------------------------------------------------------------------

void AppendUtf16(std::vector<std::uint8_t>& out, const std::string& utf8)
{
    // Code points above U+FFFF become a surrogate pair, for example U+1F600 → 0xF600 after
    // subtracting 0x10000 → units D83D DE00. Each unit is written low byte first. No terminating
    // NUL is added here; EncodeString adds it.
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint32_t cp = DecodeUtf8(utf8, i);
        auto unit = [&out](std::uint32_t u) {
            out.push_back(static_cast<std::uint8_t>(u & 0xFF));
            out.push_back(static_cast<std::uint8_t>(u >> 8));
        };
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
}

// Decodes UTF-16LE units [from, to) (unit indices); stops at NUL when stopAtNul.
std::string Utf16ToUtf8(const std::uint8_t* bytes, std::size_t units)
{
    // Reads exactly `units` units. A high surrogate not followed by a low one becomes U+FFFD, and
    // the unit after it is then decoded on its own. A lone low surrogate also becomes U+FFFD.
    std::string out;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t u = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const std::uint32_t low = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                u = 0xFFFD;
            }
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::string Hex2(unsigned value)
{
    // Always two lowercase digits, e.g. 10 → "0a".
    static const char digits[] = "0123456789abcdef";
    return {digits[(value >> 4) & 0xF], digits[value & 0xF]};
}

// ---- export format --------------------------------------------------------------------------

const char* const Header = "Windows Registry Editor Version 5.00";

std::string Quote(const std::string& text)
{
    // Only backslash and quote are escaped. Parser::QuotedAt undoes this by taking the character
    // after any backslash literally.
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// A string value goes out quoted when it reads back identically; otherwise as hex(1).
bool PlainString(const Value& value)
{
    // The data must be whole UTF-16 units ending in a NUL unit, hold no CR/LF, and re-encode to
    // the same bytes. For example 61 00 00 00 62 00 00 00 decodes to "a", re-encodes to four
    // bytes, and so goes out as hex(1), which keeps the hidden "b".
    const auto& d = value.data;
    if (d.size() < 2 || d.size() % 2 != 0 || d[d.size() - 1] != 0 || d[d.size() - 2] != 0)
        return false;
    const std::string text = DecodeString(d);
    if (text.find_first_of("\r\n") != std::string::npos)
        return false;
    return EncodeString(text) == d;
}

void WriteHex(std::string& out, const std::string& prefix, const std::vector<std::uint8_t>& data)
{
    // Each item is "xx," (3 characters). A line is broken before it would pass 77 characters,
    // ending in a backslash, and continuation lines start with two spaces; the parser joins these
    // back.
    std::string line = prefix;
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::string item = Hex2(data[i]);
        if (i + 1 < data.size())
            item += ',';
        if (line.size() + item.size() > 77) {
            out += line + "\\\r\n";
            line = "  ";
        }
        line += item;
    }
    out += line + "\r\n";
}

void WriteValues(std::string& out, const Key& key)
{
    for (const Value& value : key.values) {
        // The unnamed (default) value is written as @.
        const std::string name = value.name.empty() ? "@" : Quote(value.name);
        if (value.type == REG_SZ && PlainString(value)) {
            out += name + "=" + Quote(DecodeString(value.data)) + "\r\n";
        } else if (value.type == REG_DWORD && value.data.size() == 4) {
            const std::uint32_t v = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                                    (static_cast<std::uint32_t>(value.data[3]) << 24);
            char text[16];
            std::snprintf(text, sizeof text, "%08x", v);
            out += name + "=dword:" + text + "\r\n";
        } else if (value.type == REG_BINARY) {
            WriteHex(out, name + "=hex:", value.data);
        } else {
            // Everything else, including REG_EXPAND_SZ and non-plain REG_SZ, goes out as hex(type)
            // with the type in lowercase hex, e.g. type 2 → "hex(2):".
            char type[16];
            std::snprintf(type, sizeof type, "%x", value.type);
            WriteHex(out, name + "=hex(" + type + "):", value.data);
        }
    }
    // A blank line closes every key block.
    out += "\r\n";
}

// Keys in depth-first order, each with its full path.
void WriteKeys(std::string& out, const Key& root, const std::string& rootName)
{
    struct Item {
        const Key* key;
        std::size_t pathLength; // of the parent's path in `path`
    };
    std::string path;
    // An explicit stack instead of recursion, so the call-stack depth does not grow with the tree
    // height.
    std::vector<Item> stack{{&root, 0}};
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        // Cut the shared path buffer back to the parent's path before appending this key's name.
        path.resize(item.pathLength);
        if (item.key == &root)
            path = rootName;
        else
            path += "\\" + item.key->name;
        // A key with nothing but subkeys is implied by their headers (reading a header creates
        // every missing key above it). Leaving it out keeps the file linear in what it holds:
        // a chain of deep keys would otherwise repeat its whole path once per level.
        if (item.key == &root || !item.key->values.empty() || item.key->subkeys.empty()) {
            out += "[" + path + "]\r\n";
            WriteValues(out, *item.key);
        }
        // Pushed in reverse so that subkeys pop, and are written, in the map's ascending
        // upper-cased-name order.
        for (auto it = item.key->subkeys.rbegin(); it != item.key->subkeys.rend(); ++it)
            stack.push_back({it->second.get(), path.size()});
    }
}

// Turns export-format text into a tree named rootName. Every error throws StoreError(ERROR_BADDB)
// naming the file and the line.
class Parser {
public:
    Parser(const std::string& rootName, const std::string& fileName)
        : rootName_(rootName), fileName_(fileName), root_(rootName)
    {}

    // A UTF-16LE byte-order mark (FF FE) makes the rest be decoded into `converted`. A UTF-8 mark
    // is skipped by starting at byte 3. Any other text is read as UTF-8 in place.
    Key Run(const std::string& file)
    {
        // Only a UTF-16 file is converted into a copy: a hive can be tens of megabytes.
        std::string converted;
        std::size_t pos = 0;
        if (file.size() >= 2 && static_cast<unsigned char>(file[0]) == 0xFF &&
            static_cast<unsigned char>(file[1]) == 0xFE)
            converted = Utf16ToUtf8(reinterpret_cast<const std::uint8_t*>(file.data()) + 2,
                                    (file.size() - 2) / 2);
        else if (file.compare(0, 3, "\xEF\xBB\xBF") == 0)
            pos = 3;
        const std::string& text = converted.empty() ? file : converted;

        bool headerSeen = false;
        line_ = 0;
        while (pos < text.size()) {
            std::string logical = NextLine(text, pos);
            // Errors on a continued hex value report its first physical line; line_ is moved to
            // the last one afterwards.
            const std::size_t startLine = line_;
            // Hex data may go on over several lines ending in a backslash.
            while (!logical.empty() && logical.back() == '\\' && logical.front() != '[' &&
                   IsHexValue(logical) && pos < text.size()) {
                logical.pop_back();
                std::string more = NextLine(text, pos);
                logical += Trim(more);
            }
            const std::size_t endLine = line_;
            line_ = startLine;
            const std::string trimmed = Trim(logical);
            // Blank lines and lines starting with ';' are comments and are skipped.
            if (trimmed.empty() || trimmed[0] == ';') {
                line_ = endLine;
                continue;
            }
            // The first meaningful line must be the version-5 header or "REGEDIT4"; nothing else
            // is accepted before it.
            if (!headerSeen) {
                if (trimmed != Header && trimmed != "REGEDIT4")
                    Fail("the file does not begin with \"" + std::string(Header) + "\"");
                headerSeen = true;
            } else if (trimmed[0] == '[') {
                KeyLine(trimmed);
            } else {
                ValueLine(trimmed);
            }
            line_ = endLine;
        }
        if (!headerSeen) {
            line_ = 1;
            Fail("the file is empty");
        }
        return std::move(root_);
    }

private:
    // Returns the line without its '\n' and one trailing '\r', moves pos past the newline and
    // counts the line.
    std::string NextLine(const std::string& text, std::size_t& pos)
    {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        return raw;
    }

    // Strips only spaces and tabs.
    static std::string Trim(const std::string& s)
    {
        std::size_t b = 0, e = s.size();
        while (b < e && (s[b] == ' ' || s[b] == '\t'))
            ++b;
        while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
            --e;
        return s.substr(b, e - b);
    }

    static bool IsHexValue(const std::string& line)
    {
        // name part may itself contain "=hex"; checking the data part is enough for the
        // continuation rule because a quoted string always ends in a quote.
        return line.find("=hex") != std::string::npos;
    }

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw StoreError(ERROR_BADDB, "The registry file \"" + fileName_ +
                                          "\" cannot be read: line " + std::to_string(line_) +
                                          ": " + what);
    }

    // "[path]" selects or creates a key; "[-path]" deletes one. The first segment must match
    // rootName case-insensitively, and depth and name lengths get the same limits CheckKeyPath
    // applies.
    void KeyLine(const std::string& text)
    {
        if (text.back() != ']')
            Fail("a key line must end in \"]\"");
        std::string path = text.substr(1, text.size() - 2);
        const bool remove = !path.empty() && path[0] == '-';
        if (remove)
            path.erase(0, 1);
        std::vector<std::string> segments = SplitPath(path);
        if (segments.empty() || !SameName(segments[0], rootName_))
            Fail("the key \"" + path + "\" is not below " + rootName_);
        segments.erase(segments.begin());
        if (segments.size() > MaxKeyDepth)
            Fail("the key is deeper than " + std::to_string(MaxKeyDepth) + " levels");
        for (const std::string& segment : segments) {
            if (segment.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
                Fail("a key name holds a CR, LF or NUL character");
            if (Utf8Length(segment) > MaxKeyNameLength)
                Fail("a key name is longer than " + std::to_string(MaxKeyNameLength) +
                     " characters");
        }
        if (remove) {
            // With no current key, value lines fail until the next key header. All name indexes
            // are dropped because freed keys' addresses may be reused by new keys.
            current_ = nullptr;
            valueIndex_.clear(); // keys may go and their addresses come back
            // "[-ROOT]" on its own empties the whole tree but keeps the root.
            if (segments.empty()) {
                root_.subkeys.clear();
                root_.values.clear();
            } else if (Key* parent = root_.Find({segments.begin(), segments.end() - 1})) {
                parent->RemoveSubkey(segments.back());
            }
            return;
        }
        // Create makes every missing level, so a header implies all keys above it.
        current_ = &root_.Create(segments);
    }

    // Accepts '@' for the default value or a quoted name, then '=' with optional blanks on either
    // side.
    void ValueLine(const std::string& text)
    {
        std::size_t pos = 0;
        std::string name;
        if (text[0] == '@') {
            pos = 1;
        } else if (text[0] == '"') {
            name = QuotedAt(text, pos);
        } else {
            Fail("unexpected text \"" + text.substr(0, 40) + "\"");
        }
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        if (pos >= text.size() || text[pos] != '=')
            Fail("\"=\" expected after the value name");
        ++pos;
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        if (!current_)
            Fail("a value line comes before any key line");
        const std::string data = text.substr(pos);

        if (name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            Fail("a value name holds a CR, LF or NUL character");
        Value value;
        value.name = name;
        // "-" deletes the value. Deleting shifts the positions of later values, so this key's
        // index is dropped and rebuilt on next use.
        if (data == "-") {
            if (current_->RemoveValue(name))
                valueIndex_.erase(current_);
            return;
        }
        if (!data.empty() && data[0] == '"') {
            // p restarts at the opening quote because QuotedAt expects to be positioned on it;
            // nothing may follow the closing quote.
            std::size_t p = pos;
            const std::string str = QuotedAt(text, p);
            if (p != text.size())
                Fail("text after the closing quote");
            value.type = REG_SZ;
            value.data = EncodeString(str);
        } else if (data.compare(0, 6, "dword:") == 0) {
            // One to eight hex digits, little-endian: "dword:0000000a" → 0a 00 00 00.
            const std::string digits = data.substr(6);
            if (digits.empty() || digits.size() > 8 ||
                digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                Fail("a dword needs up to eight hex digits");
            const auto v = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
            value.type = REG_DWORD;
            value.data = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        } else if (data.compare(0, 3, "hex") == 0) {
            // "hex:" means REG_BINARY; "hex(7):" sets type 7. The type needs one to eight hex
            // digits between the parentheses.
            std::size_t p = 3;
            value.type = REG_BINARY;
            if (p < data.size() && data[p] == '(') {
                const std::size_t close = data.find(')', p);
                const std::string digits =
                    close == std::string::npos ? "" : data.substr(p + 1, close - p - 1);
                if (digits.empty() || digits.size() > 8 ||
                    digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                    Fail("bad value type in \"hex(...)\"");
                value.type = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
                p = close + 1;
            }
            if (p >= data.size() || data[p] != ':')
                Fail("\":\" expected after \"hex\"");
            value.data = HexBytes(data.substr(p + 1));
        } else {
            Fail("unknown value data \"" + data.substr(0, 40) + "\"");
        }
        SetValue(std::move(value));
    }

    // A key written with thousands of values must not cost a scan of them all per line.
    void SetValue(Value value)
    {
        // The index for a key is built on its first value line, from the values it already has
        // (for example from an earlier section with the same key). Each existing name is
        // registered at its own position.
        auto [at, fresh] = valueIndex_.try_emplace(current_);
        NameIndex& index = at->second;
        if (fresh)
            for (std::size_t i = 0; i < current_->values.size(); ++i)
                index.Find(current_->values, current_->values[i].name, i);
        // Passing values.size() as the fresh position means "append": when it comes back
        // unchanged, the name was new.
        const std::size_t slot = index.Find(current_->values, value.name, current_->values.size());
        if (slot == current_->values.size()) {
            current_->values.push_back(std::move(value));
        } else {
            // The stored name keeps its first spelling, as on Windows.
            Value& existing = current_->values[slot];
            existing.type = value.type;
            existing.data = std::move(value.data);
        }
    }

    // Value names of one key by their case-folded hash, open addressing in one array: a key of
    // hundreds of thousands of values costs one probe per line, without a node or a folded
    // copy of each name.
    class NameIndex {
    public:
        // The position of the value named `name`; when there is none, `fresh` is recorded as
        // its position and returned.
        std::size_t Find(const std::vector<Value>& values, const std::string& name,
                         std::size_t fresh)
        {
            // Growing keeps the table at most half full, so the probe loop below always reaches an
            // empty slot. The first call grows the empty table to 16 slots.
            if ((used_ + 1) * 2 > slots_.size())
                Grow();
            const std::uint32_t hash = Hash(name);
            // Linear probing; the slot count is a power of two, so masking wraps the index.
            for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
                Slot& slot = slots_[i];
                if (slot.position == 0) {
                    slot = {hash, static_cast<std::uint32_t>(fresh + 1)};
                    ++used_;
                    return fresh;
                }
                // The hash is compared first, so the case-insensitive name comparison runs only on
                // likely matches.
                if (slot.hash == hash && SameName(values[slot.position - 1].name, name))
                    return slot.position - 1;
            }
        }

    private:
        // Half the size of a pointer pair, so the table stays in cache longer; a hive file
        // cannot hold 2^32 values.
        struct Slot {
            std::uint32_t hash = 0;
            std::uint32_t position = 0; // index + 1; 0 for an empty slot
        };

        static std::uint32_t Hash(const std::string& name)
        {
            // FNV-1a over ASCII-uppercased bytes, so names differing only in ASCII case hash the
            // same. The 64 bits are folded to 32 by XOR-ing the halves.
            std::uint64_t h = 14695981039346656037ull; // FNV-1a
            for (char c : name)
                h = (h ^ static_cast<unsigned char>(AsciiUpper(c))) * 1099511628211ull;
            return static_cast<std::uint32_t>(h ^ (h >> 32));
        }

        void Grow()
        {
            // Doubles the size (at least 16) and re-inserts every used slot by its stored hash,
            // without touching the names.
            std::vector<Slot> old(std::max<std::size_t>(16, slots_.size() * 2));
            old.swap(slots_);
            for (const Slot& slot : old) {
                if (slot.position == 0)
                    continue;
                std::size_t i = slot.hash & (slots_.size() - 1);
                while (slots_[i].position != 0)
                    i = (i + 1) & (slots_.size() - 1);
                slots_[i] = slot;
            }
        }

        std::vector<Slot> slots_;
        std::size_t used_ = 0;
    };

    // Expects pos on the opening quote and leaves it just past the closing one. A backslash takes
    // the next character literally.
    std::string QuotedAt(const std::string& text, std::size_t& pos)
    {
        std::string out;
        ++pos; // opening quote
        while (pos < text.size()) {
            const char c = text[pos++];
            if (c == '"')
                return out;
            if (c == '\\') {
                if (pos >= text.size())
                    break;
                out += text[pos++];
            } else {
                out += c;
            }
        }
        // Reached when the text ends before a closing quote, or right after a backslash.
        Fail("a quoted text is not closed");
    }

    // Comma-separated bytes of one or two hex digits, with blanks allowed around the commas. An
    // empty list gives no bytes; a trailing comma or a three-digit item fails.
    std::vector<std::uint8_t> HexBytes(const std::string& text)
    {
        std::vector<std::uint8_t> bytes;
        std::size_t i = 0;
        auto skip = [&] {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
                ++i;
        };
        skip();
        while (i < text.size()) {
            std::size_t start = i;
            while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])))
                ++i;
            if (i - start == 0 || i - start > 2)
                Fail("bad hex byte list");
            bytes.push_back(
                static_cast<std::uint8_t>(std::stoul(text.substr(start, i - start), nullptr, 16)));
            skip();
            if (i < text.size()) {
                if (text[i] != ',')
                    Fail("bad hex byte list");
                ++i;
                skip();
                if (i >= text.size())
                    Fail("bad hex byte list");
            }
        }
        return bytes;
    }

    std::string rootName_;
    std::string fileName_;
    Key root_;
    Key* current_ = nullptr;
    // One lazily built name index per key, looked up by the key's address; erased whenever
    // positions may shift or keys may be freed.
    std::unordered_map<const Key*, NameIndex> valueIndex_;
    std::size_t line_ = 0;
};

// ---- hives, files, cache --------------------------------------------------------------------

std::optional<bool>& ElevationOverride()
{
    // While nullopt, CanWrite falls back to IsAdministrator().
    static std::optional<bool> value;
    return value;
}

std::string RegistryFolder(HiveFile hive)
{
    // A state root, when set, holds all hives. Otherwise the user hive goes under the user's data
    // folder and the machine hives go under a system-wide folder.
    if (auto root = StateRoot())
        return *root + "/registry";
    if (hive == HiveFile::CurrentUser)
        return DataHomeFolder() + "/tavrin/registry";
    return "/var/lib/tavrin/registry";
}

struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    bool operator==(const Stamp& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

std::optional<Stamp> StampOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // Device, inode, size and nanosecond mtime together identify one version of the file.
    return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

struct CacheEntry {
    std::optional<Stamp> stamp; // nullopt: file was missing and the tree is the seed
    std::shared_ptr<const Key> tree;
    std::string error; // the parse error of that file version
    std::string text;  // the bytes the tree came from
};

// File times are coarse (a few milliseconds) and inode numbers are reused, so a file replaced
// twice in quick succession can look unchanged. While its time is that recent the bytes are
// compared as well.
bool RecentlyChanged(const Stamp& stamp)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // "Recent" means less than 3 seconds ago by the wall clock.
    return now.tv_sec - stamp.mtime.tv_sec < 3;
}

std::mutex& StoreMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, CacheEntry>& Cache()
{
    // Keyed by hive file path; only touched while StoreMutex is held.
    static std::map<std::string, CacheEntry> cache;
    return cache;
}

// Reads the file as it is now; nullopt stamp when it does not exist.
CacheEntry LoadFile(HiveFile hive, const std::string& path)
{
    CacheEntry entry;
    // Retries up to 5 times while the file is swapped during reading. A missing file yields the
    // seed tree with no stamp and no text.
    for (int attempt = 0; attempt < 5; ++attempt) {
        entry.stamp = StampOf(path);
        if (!entry.stamp) {
            entry.tree = std::make_shared<Key>(SeedTree(hive));
            return entry;
        }
        std::string text;
        try {
            text = ReadUserFile(path, MaxHiveFileBytes);
        } catch (const EInOutError& e) {
            if (!FileExists(path))
                continue; // replaced between stat and open
            throw StoreError(ERROR_BADDB, e.Message());
        }
        if (!(StampOf(path) == entry.stamp))
            continue; // replaced while reading: read the new one
        try {
            // A parse error is stored rather than thrown, so the broken version can be cached and
            // its error reported again without re-parsing.
            entry.tree = std::make_shared<Key>(Parse(text, HiveRootName(hive), path));
        } catch (const StoreError& e) {
            entry.error = e.Message();
        }
        entry.text = std::move(text);
        return entry;
    }
    throw StoreError(ERROR_BADDB, "The registry file \"" + path + "\" keeps changing");
}

class FileLock {
public:
    explicit FileLock(const std::string& path)
    {
        // The lock lives on a separate file, so the hive itself can be replaced atomically while
        // locked. The flock is exclusive across processes and is retried when interrupted by a
        // signal.
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw StoreError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE,
                             "Cannot open the lock file \"" + path + "\": " + std::strerror(errno));
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                throw StoreError(ERROR_CANTWRITE, "Cannot lock \"" + path + "\"");
            }
        }
    }
    // Releases the lock and closes the descriptor; tied to scope so every exit path unlocks.
    ~FileLock()
    {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// Returns the exact text written, so the cache can later compare it with the file's bytes.
std::string WriteTree(HiveFile hive, const std::string& path, const Key& tree)
{
    try {
        // Checked before writing, so the 0600 mode is applied only when the file is created.
        const bool fresh = !FileExists(path);
        std::string text = Serialize(tree, HiveRootName(hive));
        // MaxHiveFileBytes >> 20 turns the byte limit into megabytes for the message. The file is
        // left unchanged.
        if (text.size() > MaxHiveFileBytes)
            throw StoreError(ERROR_REGISTRY_QUOTA_LIMIT,
                             "The registry hive \"" + path + "\" would grow beyond " +
                                 std::to_string(MaxHiveFileBytes >> 20) +
                                 " MB; the change was not made.");
        // What replaces the hive must read back as the tree it came from.
        assert(SameTree(Parse(text, HiveRootName(hive), path), tree));
        WriteFileAtomic(path, text);
        // The user's hive is private to the user, as it is on Windows; later writes keep the
        // mode of the file they replace.
        if (fresh && hive == HiveFile::CurrentUser)
            ::chmod(path.c_str(), 0600);
        return text;
    } catch (const EInOutError& e) {
        // I/O failures reach callers as ERROR_CANTWRITE.
        throw StoreError(ERROR_CANTWRITE, e.Message());
    }
}

// Under the lock: the freshest tree, or the error of an unreadable file.
std::shared_ptr<Key> LockedLoad(HiveFile hive, const std::string& path)
{
    // Always re-reads the file rather than the cache, so changes written by other processes under
    // the same lock are not overwritten.
    CacheEntry entry = LoadFile(hive, path);
    if (!entry.error.empty())
        throw StoreError(ERROR_BADDB, entry.error);
    // The tree was made for this entry alone: change it in place rather than copy it.
    return std::const_pointer_cast<Key>(entry.tree);
}

void Remember(const std::string& path, std::shared_ptr<const Key> tree, std::string text)
{
    CacheEntry entry;
    // The stamp is taken after the write, so the next Snapshot finds the cache current.
    entry.stamp = StampOf(path);
    entry.tree = std::move(tree);
    entry.text = std::move(text);
    Cache()[path] = std::move(entry);
}

} // namespace

// ---- Key ------------------------------------------------------------------------------------

Key::Key(const Key& other) : name(other.name), values(other.values)
{
    // Copies level by level with an explicit work list, keeping the call stack flat for deep
    // trees.
    std::vector<std::pair<const Key*, Key*>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (const auto& [upper, sub] : from->subkeys) {
            auto copy = std::make_unique<Key>(sub->name);
            copy->values = sub->values;
            pending.emplace_back(sub.get(), copy.get());
            to->subkeys.emplace(upper, std::move(copy));
        }
    }
}

Key& Key::operator=(const Key& other)
{
    // Copy-constructs a temporary and move-assigns it; self-assignment is skipped.
    if (this != &other)
        *this = Key(other);
    return *this;
}

// Without this, destroying a deep chain would nest one unique_ptr destructor per level.
Key::~Key()
{
    // Detach the subtree level by level, so each key dies without subkeys.
    std::vector<std::unique_ptr<Key>> pending;
    for (auto& [upper, sub] : subkeys)
        pending.push_back(std::move(sub));
    subkeys.clear();
    while (!pending.empty()) {
        std::unique_ptr<Key> key = std::move(pending.back());
        pending.pop_back();
        for (auto& [upper, sub] : key->subkeys)
            pending.push_back(std::move(sub));
        key->subkeys.clear();
    }
}

std::size_t Key::Height() const
{
    // The root is height 0; a root with a child that has a child gives 2.
    std::size_t height = 0;
    std::vector<std::pair<const Key*, std::size_t>> pending{{this, 0}};
    while (!pending.empty()) {
        const auto [key, depth] = pending.back();
        pending.pop_back();
        height = std::max(height, depth);
        for (const auto& [upper, sub] : key->subkeys)
            pending.emplace_back(sub.get(), depth + 1);
    }
    return height;
}

// Values must match in order, names must match exactly, and subkeys are paired by their
// upper-cased map keys.
bool SameTree(const Key& a, const Key& b)
{
    std::vector<std::pair<const Key*, const Key*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x->name != y->name || x->values.size() != y->values.size() ||
            x->subkeys.size() != y->subkeys.size())
            return false;
        for (std::size_t i = 0; i < x->values.size(); ++i) {
            const Value &u = x->values[i], &v = y->values[i];
            if (u.name != v.name || u.type != v.type || u.data != v.data)
                return false;
        }
        for (auto i = x->subkeys.begin(), j = y->subkeys.begin(); i != x->subkeys.end(); ++i, ++j) {
            if (i->first != j->first)
                return false;
            pending.emplace_back(i->second.get(), j->second.get());
        }
    }
    return true;
}

void CheckValueName(const std::string& name)
{
    // CR, LF and NUL are rejected with ERROR_INVALID_PARAMETER.
    if (name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw StoreError(ERROR_INVALID_PARAMETER, "The parameter is incorrect.");
}

void CheckKeyPath(const std::vector<std::string>& path)
{
    // Limits depth and each segment's length in UTF-8 characters; each segment also passes the
    // CR/LF/NUL check.
    if (path.size() > MaxKeyDepth)
        throw StoreError(ERROR_INVALID_PARAMETER, "The parameter is incorrect.");
    for (const std::string& segment : path)
        if (Utf8Length(segment) > MaxKeyNameLength)
            throw StoreError(ERROR_INVALID_PARAMETER, "The parameter is incorrect.");
        else
            CheckValueName(segment);
}

Key* Key::FindSubkey(const std::string& subName)
{
    // Subkeys are stored under their upper-cased names, so lookup ignores case.
    auto it = subkeys.find(UpperName(subName));
    return it == subkeys.end() ? nullptr : it->second.get();
}

const Key* Key::FindSubkey(const std::string& subName) const
{
    auto it = subkeys.find(UpperName(subName));
    return it == subkeys.end() ? nullptr : it->second.get();
}

Key& Key::AddSubkey(const std::string& subName)
{
    CheckKeyPath({subName});
    // An existing subkey is returned unchanged, keeping the spelling it was created with.
    auto& slot = subkeys[UpperName(subName)];
    if (!slot)
        slot = std::make_unique<Key>(subName);
    return *slot;
}

bool Key::RemoveSubkey(const std::string& subName) { return subkeys.erase(UpperName(subName)) > 0; }

Key* Key::Find(const std::vector<std::string>& path)
{
    // An empty path returns this key itself.
    Key* key = this;
    for (const std::string& segment : path)
        if (!(key = key->FindSubkey(segment)))
            return nullptr;
    return key;
}

const Key* Key::Find(const std::vector<std::string>& path) const
{
    return const_cast<Key*>(this)->Find(path);
}

Key& Key::Create(const std::vector<std::string>& path)
{
    Key* key = this;
    for (const std::string& segment : path)
        key = &key->AddSubkey(segment);
    return *key;
}

Value* Key::FindValue(const std::string& valueName)
{
    // A linear, case-insensitive scan; the first match wins.
    for (Value& value : values)
        if (SameName(value.name, valueName))
            return &value;
    return nullptr;
}

const Value* Key::FindValue(const std::string& valueName) const
{
    return const_cast<Key*>(this)->FindValue(valueName);
}

void Key::SetValue(Value value)
{
    CheckValueName(value.name);
    // Case-insensitive match, so "Foo" replaces the data of an existing "FOO".
    if (Value* existing = FindValue(value.name)) {
        // The stored name keeps its first spelling, as on Windows.
        existing->type = value.type;
        existing->data = std::move(value.data);
    } else {
        values.push_back(std::move(value));
    }
}

bool Key::RemoveValue(const std::string& valueName)
{
    // Removes only the first case-insensitive match and reports whether one was found.
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (SameName(it->name, valueName)) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

// ---- free functions -------------------------------------------------------------------------

std::string UpperName(const std::string& name) { return UpperCase(name); }

bool SameName(const std::string& a, const std::string& b) { return SameText(a, b); }

std::vector<std::uint8_t> EncodeString(const std::string& utf8)
{
    // "" encodes as the single NUL unit 00 00.
    std::vector<std::uint8_t> data;
    AppendUtf16(data, utf8);
    data.push_back(0);
    data.push_back(0);
    return data;
}

std::string DecodeString(const std::vector<std::uint8_t>& data)
{
    // Stops at the first NUL unit; an odd trailing byte is ignored.
    std::size_t units = data.size() / 2;
    for (std::size_t i = 0; i < units; ++i)
        if (data[2 * i] == 0 && data[2 * i + 1] == 0) {
            units = i;
            break;
        }
    return Utf16ToUtf8(data.data(), units);
}

std::vector<std::uint8_t> EncodeMultiString(const std::vector<std::string>& items)
{
    // {"a","","b"} becomes 61 00 00 00 62 00 00 00 00 00: the empty item is dropped and one extra
    // NUL unit ends the list.
    std::vector<std::uint8_t> data;
    for (const std::string& item : items) {
        if (item.empty())
            continue; // an empty item would end the list
        AppendUtf16(data, item);
        data.push_back(0);
        data.push_back(0);
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

std::vector<std::string> DecodeMultiString(const std::vector<std::uint8_t>& data)
{
    // Items end in NUL; an empty item ends the list; a last item without NUL still counts.
    std::vector<std::string> items;
    // For 61 00 00 00 00 00 the result is {"a"}: the second NUL marks an empty item, which ends
    // the list.
    const std::size_t units = data.size() / 2;
    std::size_t start = 0;
    for (std::size_t i = 0; i < units; ++i) {
        if (data[2 * i] != 0 || data[2 * i + 1] != 0)
            continue;
        if (i == start)
            return items;
        items.push_back(Utf16ToUtf8(data.data() + 2 * start, i - start));
        start = i + 1;
    }
    if (start < units)
        items.push_back(Utf16ToUtf8(data.data() + 2 * start, units - start));
    return items;
}

std::vector<std::string> SplitPath(const std::string& path)
{
    // Empty segments are dropped, so "\A\\B\" gives {"A","B"} and "" gives an empty path.
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

std::string JoinPath(const std::vector<std::string>& segments)
{
    std::string path;
    for (const std::string& segment : segments) {
        if (!path.empty())
            path += '\\';
        path += segment;
    }
    return path;
}

Location Resolve(HKEY root, const std::vector<std::string>& path, unsigned access)
{
    // Maps a root handle to a hive and a path prefix. HKEY_CLASSES_ROOT is the user's
    // Software\Classes, and HKEY_CURRENT_CONFIG is a branch of the machine hive. Any other handle
    // raises ERROR_INVALID_HANDLE.
    Location location{HiveFile::CurrentUser, {}};
    switch (root) {
    case HKEY_CURRENT_USER:
        break;
    case HKEY_CLASSES_ROOT:
        location.path = {"Software", "Classes"};
        break;
    case HKEY_LOCAL_MACHINE:
        location.hive = HiveFile::LocalMachine;
        break;
    case HKEY_CURRENT_CONFIG:
        location.hive = HiveFile::LocalMachine;
        location.path = {"System", "CurrentControlSet", "Hardware Profiles", "Current"};
        break;
    case HKEY_USERS:
        location.hive = HiveFile::Users;
        break;
    default:
        throw StoreError(ERROR_INVALID_HANDLE, "The handle is invalid.");
    }
    location.path.insert(location.path.end(), path.begin(), path.end());
    // The length limits apply to the full path including the prefix, but are checked before any
    // WOW6432Node level is added.
    CheckKeyPath(location.path);
    // The 32-bit view of the machine's software branch is a branch of its own.
    if ((access & KEY_WOW64_32KEY) && location.hive == HiveFile::LocalMachine &&
        !location.path.empty() && SameName(location.path[0], "Software") &&
        !(location.path.size() > 1 && SameName(location.path[1], "WOW6432Node")) &&
        !(location.path.size() > 1 && SameName(location.path[1], "Classes")))
        location.path.insert(location.path.begin() + 1, "WOW6432Node");
    return location;
}

std::string HiveRootName(HiveFile hive)
{
    switch (hive) {
    case HiveFile::CurrentUser:
        return "HKEY_CURRENT_USER";
    case HiveFile::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case HiveFile::Users:
        return "HKEY_USERS";
    }
    return {};
}

std::string HiveFilePath(HiveFile hive)
{
    // For example "<folder>/HKEY_LOCAL_MACHINE.reg".
    return RegistryFolder(hive) + "/" + HiveRootName(hive) + ".reg";
}

bool CanWrite(HiveFile hive)
{
    // The user hive is always writable; the other hives follow the override when set.
    if (hive == HiveFile::CurrentUser)
        return true;
    if (ElevationOverride())
        return *ElevationOverride();
    // The machine hives follow the administrator test (and its PLATFORM_IS_ADMIN override).
    return IsAdministrator();
}

void SetElevationOverride(std::optional<bool> elevated) { ElevationOverride() = elevated; }

std::shared_ptr<const Key> Snapshot(HiveFile hive)
{
    const std::string path = HiveFilePath(hive);
    std::lock_guard<std::mutex> guard(StoreMutex());
    auto& cache = Cache();
    auto it = cache.find(path);
    const auto stamp = StampOf(path);
    // The cache is stale if it has no entry, the stamp differs (including appearing or
    // disappearing), or the entry has no tree because of a parse error.
    bool stale = it == cache.end() || !(it->second.stamp == stamp) || !it->second.tree;
    // A matching stamp within the last 3 seconds is confirmed by comparing the bytes. A read
    // failure counts as stale.
    if (!stale && stamp && RecentlyChanged(*stamp)) {
        try {
            stale = ReadUserFile(path, MaxHiveFileBytes) != it->second.text;
        } catch (const EInOutError&) {
            stale = true;
        }
    }
    if (stale) {
        CacheEntry entry = LoadFile(hive, path);
        // A new user hive is written out at once so that people and tools can look inside.
        if (!entry.stamp && hive == HiveFile::CurrentUser &&
            ForceDirectories(ExtractFileDir(path))) {
            try {
                FileLock lock(path + ".lock");
                if (!FileExists(path))
                    WriteTree(hive, path, *entry.tree);
                entry = LoadFile(hive, path);
            } catch (const StoreError&) {
                // Not writable: the seed stays in memory.
            }
        }
        it = cache.insert_or_assign(path, std::move(entry)).first;
    }
    // A broken file keeps raising its parse error on every call until the file changes.
    if (!it->second.error.empty())
        throw StoreError(ERROR_BADDB, it->second.error);
    return it->second.tree;
}

void Modify(HiveFile hive, const std::function<bool(Key& root)>& change)
{
    // Permission is checked before any lock is taken; the mutex is taken before the file lock, in
    // that order.
    if (!CanWrite(hive))
        throw StoreError(ERROR_ACCESS_DENIED, "Access is denied.");
    const std::string path = HiveFilePath(hive);
    std::lock_guard<std::mutex> guard(StoreMutex());
    if (!ForceDirectories(ExtractFileDir(path)))
        throw StoreError(ERROR_CANTWRITE, "Cannot create the folder of \"" + path + "\"");
    FileLock lock(path + ".lock");
    std::shared_ptr<Key> tree = LockedLoad(hive, path);
    // When the callback returns false, nothing is written and the cache is left as it was.
    if (change(*tree)) {
        std::string text = WriteTree(hive, path, *tree);
        Remember(path, std::move(tree), std::move(text));
    }
}

std::string Serialize(const Key& root, const std::string& rootName)
{
    // The header line and a blank line come before the first key.
    std::string out = std::string(Header) + "\r\n\r\n";
    WriteKeys(out, root, rootName);
    return out;
}

Key Parse(const std::string& text, const std::string& rootName, const std::string& fileName)
{
    // A fresh Parser per call, so no index or line state carries over between texts.
    return Parser(rootName, fileName).Run(text);
}

} // namespace platform::registry

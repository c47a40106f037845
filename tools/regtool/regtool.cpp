// regtool: look into and change the registry store from a shell.
//
//   regtool query  KEY [/v NAME | /ve] [/s] [/reg:32|/reg:64]
//   regtool add    KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f] [/reg:32|/reg:64]
//   regtool delete KEY [/v NAME | /ve | /va] [/f] [/reg:32|/reg:64]
//
// KEY begins with a hive (HKCU, HKLM, HKCR, HKU, HKCC or the long names). Exit code 0 on
// success, 1 when the operation fails, 2 for bad arguments.

#include "platform/sys/registry.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

const char* const Usage =
    "usage: regtool query KEY [/v NAME | /ve] [/s] [/reg:32|/reg:64]\n"
    "       regtool add KEY [/v NAME | /ve] [/t REG_SZ|REG_EXPAND_SZ|REG_DWORD|REG_QWORD|"
    "REG_BINARY|REG_MULTI_SZ|REG_NONE] [/d DATA] [/f] [/reg:32|/reg:64]\n"
    "       regtool delete KEY [/v NAME | /ve | /va] [/f] [/reg:32|/reg:64]\n";

// Filled by Parse and then only read. `command` is upper case. `root` and `rootName` come from the
// hive. `path` has no trailing backslash. `value` is unset when neither /v nor /ve was given.
// `view` is 0 or a WOW64 flag that is ORed into each access mask.
struct Arguments {
    std::string command;
    HKEY root = 0;
    std::string rootName;
    std::string path;
    std::optional<std::string> value; // "" for the default value
    bool allValues = false;
    bool recursive = false;
    std::string type = "REG_SZ";
    std::optional<std::string> data;
    unsigned view = 0;
};

// An empty message makes main print only the usage text, as happens when fewer than two arguments
// follow the program name.
struct UsageError {
    std::string message;
};

// Raises only ASCII a to z, so any other byte passes unchanged; options, commands, hives and types
// are compared case-insensitively through it.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The hive is the text before the first backslash. For example, "hklm\Software\Foo\\" gives
// HKEY_LOCAL_MACHINE, rootName "HKEY_LOCAL_MACHINE" and path "Software\Foo". A key with no
// backslash names the hive itself, with an empty path.
void ParseKey(const std::string& text, Arguments& args)
{
    const std::size_t slash = text.find('\\');
    const std::string hive = Upper(text.substr(0, slash));
    const struct {
        const char* shortName;
        const char* longName;
        HKEY key;
    } hives[] = {{"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                 {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                 {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                 {"HKU", "HKEY_USERS", HKEY_USERS},
                 {"HKCC", "HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}};
    for (const auto& h : hives) {
        if (hive == h.shortName || hive == h.longName) {
            args.root = h.key;
            args.rootName = h.longName;
            args.path = slash == std::string::npos ? "" : text.substr(slash + 1);
            // Trailing backslashes are trimmed so that the later "\\" joins never produce a
            // doubled separator.
            while (!args.path.empty() && args.path.back() == '\\')
                args.path.pop_back();
            return;
        }
    }
    throw UsageError{"unknown hive in \"" + text + "\""};
}

// Options are matched in upper case, and a later option overrides an earlier one, so "/v A /ve"
// ends with the default value. An option outside its command, such as /s with add, falls through
// to the unknown-option error.
Arguments Parse(int argc, char** argv)
{
    if (argc < 3)
        throw UsageError{""};
    Arguments args;
    args.command = Upper(argv[1]);
    if (args.command != "QUERY" && args.command != "ADD" && args.command != "DELETE")
        throw UsageError{"unknown command \"" + std::string(argv[1]) + "\""};
    ParseKey(argv[2], args);
    for (int i = 3; i < argc; ++i) {
        const std::string option = Upper(argv[i]);
        // Consumes the following argument and advances i past it, so the loop does not read that
        // argument again as an option. If nothing follows, the error names the option itself.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc)
                throw UsageError{std::string(argv[i]) + " needs an argument"};
            return argv[++i];
        };
        if (option == "/V")
            args.value = next();
        else if (option == "/VE")
            args.value = "";
        else if (option == "/VA" && args.command == "DELETE")
            args.allValues = true;
        else if (option == "/S" && args.command == "QUERY")
            args.recursive = true;
        else if (option == "/T" && args.command == "ADD")
            args.type = Upper(next());
        else if (option == "/D" && args.command == "ADD")
            args.data = next();
        else if (option == "/F" && args.command != "QUERY")
            continue;
        else if (option == "/REG:32")
            args.view = KEY_WOW64_32KEY;
        else if (option == "/REG:64")
            args.view = KEY_WOW64_64KEY;
        else
            throw UsageError{"unknown option \"" + std::string(argv[i]) + "\""};
    }
    // The type is checked for every command; query and delete always pass with the REG_SZ default.
    // Add depends on this check, because its last branch treats anything that is not a string,
    // number or multi-string as REG_BINARY or REG_NONE.
    static const char* const types[] = {"REG_SZ",     "REG_EXPAND_SZ", "REG_DWORD", "REG_QWORD",
                                        "REG_BINARY", "REG_MULTI_SZ",  "REG_NONE"};
    bool known = false;
    for (const char* t : types)
        known = known || args.type == t;
    if (!known)
        throw UsageError{"unknown type \"" + args.type + "\""};
    return args;
}

std::string TypeName(std::uint32_t type)
{
    switch (type) {
    case REG_SZ:
        return "REG_SZ";
    case REG_EXPAND_SZ:
        return "REG_EXPAND_SZ";
    case REG_DWORD:
        return "REG_DWORD";
    case REG_QWORD:
        return "REG_QWORD";
    case REG_BINARY:
        return "REG_BINARY";
    case REG_MULTI_SZ:
        return "REG_MULTI_SZ";
    case REG_NONE:
        return "REG_NONE";
    default:
        // Unknown type codes are shown as their decimal number, for example REG_TYPE_11.
        return "REG_TYPE_" + std::to_string(type);
    }
}

// Items of a multi-string are joined with the two characters backslash and zero, which is the
// separator Add splits /d on. Numbers are stored little-endian and rebuilt from the last byte
// down, so bytes 78 56 34 12 show as 0x12345678. A DWORD or QWORD of the wrong length, and every
// other type, falls back to the hex dump.
std::string Show(const registry::Value& value)
{
    char buffer[32];
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return registry::DecodeString(value.data);
    case REG_MULTI_SZ: {
        std::string text;
        for (const std::string& item : registry::DecodeMultiString(value.data))
            text += (text.empty() ? "" : "\\0") + item;
        return text;
    }
    case REG_DWORD:
        if (value.data.size() == 4) {
            std::uint32_t v = 0;
            for (int i = 3; i >= 0; --i)
                v = (v << 8) | value.data[static_cast<std::size_t>(i)];
            std::snprintf(buffer, sizeof buffer, "0x%x", v);
            return buffer;
        }
        break;
    case REG_QWORD:
        if (value.data.size() == 8) {
            unsigned long long v = 0;
            for (int i = 7; i >= 0; --i)
                v = (v << 8) | value.data[static_cast<std::size_t>(i)];
            std::snprintf(buffer, sizeof buffer, "0x%llx", v);
            return buffer;
        }
        break;
    default:
        break;
    }
    // Uppercase byte pairs with no separator, so {0x0a, 0xff} shows as "0AFF" and empty data as an
    // empty string.
    std::string hex;
    for (std::uint8_t b : value.data) {
        std::snprintf(buffer, sizeof buffer, "%02X", b);
        hex += buffer;
    }
    return hex;
}

// Returns 1 so that callers can write `return Failure(...)` and exit with the failure code.
int Failure(const TRegistry& reg, const std::string& what)
{
    std::cerr << "regtool: " << what << ": " << reg.LastErrorMsg() << "\n";
    return 1;
}

// Prints the key line, the matching values, a blank line and then the subkeys. With /s, each
// subkey is opened on the same reg object and printed through a recursive call. The subkey names
// were read before the loop, so reopening reg does not disturb the iteration.
void PrintKey(TRegistry& reg, const Arguments& args, const std::string& path)
{
    std::cout << args.rootName << (path.empty() ? "" : "\\" + path) << "\n";
    // One pass over the values: looking each name up again would be quadratic in a big key.
    const auto values = reg.ReadRawValues();
    for (const registry::Value& value : *values) {
        // With /v or /ve, only the value whose name registry::SameName matches is printed. With
        // /s, the key line of a key that lacks that value is still printed.
        if (args.value && !registry::SameName(*args.value, value.name))
            continue;
        std::cout << "    " << (value.name.empty() ? "(Default)" : value.name) << "    "
                  << TypeName(value.type) << "    " << Show(value) << "\n";
    }
    std::cout << "\n";
    const std::vector<std::string> subkeys = reg.GetKeyNames();
    for (const std::string& sub : subkeys) {
        const std::string subPath = path.empty() ? sub : path + "\\" + sub;
        if (args.recursive) {
            // A subkey that cannot be opened is skipped without any message.
            if (reg.OpenKeyReadOnly("\\" + subPath))
                PrintKey(reg, args, subPath);
        } else if (!args.value) {
            std::cout << args.rootName << "\\" << subPath << "\n";
        }
    }
}

int Query(const Arguments& args)
{
    // The view flag from /reg:32 or /reg:64 is ORed into the read access.
    TRegistry reg(KEY_READ | args.view);
    reg.SetRootKey(args.root);
    if (!reg.OpenKeyReadOnly("\\" + args.path))
        return Failure(reg, "cannot open " + args.rootName + "\\" + args.path);
    // Checked only on the starting key, so a missing value ends with exit code 1 instead of
    // printing an empty listing.
    if (args.value && !reg.ValueExists(*args.value))
        return Failure(reg, "no value \"" + *args.value + "\"");
    PrintKey(reg, args, args.path);
    return 0;
}

// Commas and spaces are dropped first, so "0a, ff" gives {0x0A, 0xFF} and empty text gives no
// bytes. An odd count of digits or any non-hex character is a usage error.
std::vector<std::uint8_t> HexData(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (char c : text)
        if (c != ',' && c != ' ')
            digits += c;
    if (digits.size() % 2 != 0 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw UsageError{"binary data must be pairs of hex digits"};
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Base 0 lets the prefix choose the base: "0x10" gives 16, "010" gives 8 and "10" gives 10. A
// leading minus is refused, because stoull would accept it and wrap the value. Trailing text, as
// in "12ab", and values above max are rejected.
unsigned long long Number(const std::string& text, unsigned long long max)
{
    std::size_t used = 0;
    unsigned long long v = 0;
    try {
        if (text.empty() || text[0] == '-')
            throw std::invalid_argument("sign");
        v = std::stoull(text, &used, 0);
    } catch (const std::exception&) {
        throw UsageError{"\"" + text + "\" is not a number"};
    }
    if (used != text.size() || v > max)
        throw UsageError{"\"" + text + "\" is not a number in range"};
    return v;
}

int Add(const Arguments& args)
{
    // Build the data first: a bad number is a usage error, before anything changes.
    const std::string data = args.data.value_or("");
    std::uint32_t type = REG_SZ;
    std::vector<std::uint8_t> bytes;
    if (args.type == "REG_SZ" || args.type == "REG_EXPAND_SZ") {
        type = args.type == "REG_SZ" ? REG_SZ : REG_EXPAND_SZ;
        bytes = registry::EncodeString(data);
    } else if (args.type == "REG_DWORD" || args.type == "REG_QWORD") {
        const bool dword = args.type == "REG_DWORD";
        type = dword ? REG_DWORD : REG_QWORD;
        // Missing data counts as 0. The bytes are pushed lowest first, so 0x12345678 is stored as
        // 78 56 34 12.
        unsigned long long v = Number(data.empty() ? "0" : data, dword ? 0xFFFFFFFFull : ~0ull);
        for (int i = 0; i < (dword ? 4 : 8); ++i, v >>= 8)
            bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    } else if (args.type == "REG_MULTI_SZ") {
        type = REG_MULTI_SZ;
        std::vector<std::string> items;
        std::size_t start = 0;
        // Splits on the literal two characters backslash and zero. "a\0b" gives {"a", "b"}, empty
        // data gives one empty item, and "a\0" gives {"a", ""}, because the loop runs once more
        // when the separator ends the text.
        while (start <= data.size()) {
            std::size_t end = data.find("\\0", start);
            if (end == std::string::npos)
                end = data.size();
            items.push_back(data.substr(start, end - start));
            start = end + 2;
        }
        bytes = registry::EncodeMultiString(items);
    } else {
        type = args.type == "REG_BINARY" ? REG_BINARY : REG_NONE;
        bytes = HexData(data);
    }

    TRegistry reg(KEY_ALL_ACCESS | args.view);
    reg.SetRootKey(args.root);
    // The key is created if it is missing. Without /v or /ve, creating the key is the whole
    // operation.
    if (!reg.OpenKey("\\" + args.path, true))
        return Failure(reg, "cannot create " + args.rootName + "\\" + args.path);
    if (!args.value)
        return 0;
    try {
        reg.WriteRawValue(*args.value, type, bytes);
    } catch (const ERegistryException& e) {
        return Failure(reg, e.Message());
    }
    return 0;
}

int Delete(const Arguments& args)
{
    TRegistry reg(KEY_ALL_ACCESS | args.view);
    reg.SetRootKey(args.root);
    // Without /v, /ve or /va the whole key goes, except for an empty path, which would name the
    // hive.
    if (!args.value && !args.allValues) {
        if (args.path.empty()) {
            std::cerr << "regtool: a hive cannot be deleted\n";
            return 1;
        }
        return reg.DeleteKey("\\" + args.path) ? 0 : Failure(reg, "cannot delete the key");
    }
    if (!reg.OpenKey("\\" + args.path, false))
        return Failure(reg, "cannot open " + args.rootName + "\\" + args.path);
    // /va is checked before the value, so it wins when both were given. Deletion stops at the
    // first value that cannot be deleted.
    if (args.allValues) {
        for (const std::string& name : reg.GetValueNames())
            if (!reg.DeleteValue(name))
                return Failure(reg, "cannot delete \"" + name + "\"");
        return 0;
    }
    return reg.DeleteValue(*args.value) ? 0 : Failure(reg, "cannot delete the value");
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const Arguments args = Parse(argc, argv);
        if (args.command == "QUERY")
            return Query(args);
        if (args.command == "ADD")
            return Add(args);
        // Parse accepts only three commands, so whatever is neither QUERY nor ADD is DELETE.
        return Delete(args);
    } catch (const UsageError& e) {
        if (!e.message.empty())
            std::cerr << "regtool: " << e.message << "\n";
        std::cerr << Usage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "regtool: " << e.what() << "\n";
        return 1;
    }
}

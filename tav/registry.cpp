/*
 * Implements TWinRegistry on top of the platform TRegistry. Key and value operations parse a full
 * key location into a hive and a hive-relative path, then open a fresh platform registry object
 * with the access they need plus the selected 32- or 64-bit view flag. Their work runs inside
 * Guarded, which turns a std::exception into a TRegistryError. ReportError then handles that error
 * according to the error kind, records it, and leaves the caller with an empty result. The default
 * handler shows a fixed text through a replaceable hook or the application's message box, and key
 * copies recursively copy values and subkeys.
 */
#include "tav/registry.h"

#include "platform/sys/os_error.h"
#include "platform/ui/forms.h"

#include <cstdio>

namespace tav {

using namespace platform;

namespace {

// Maps one predefined root key to the texts that may name it in a key location; the first name is
// what HiveToString returns, and the others are accepted only on input.
struct HiveNames {
    HKEY hive;
    std::vector<const char*> names; // canonical first
};

// Built once on first use. The names are all upper case because ParseKeyLocation upper-cases the
// first path component before the lookup, so "hkcu\Software" resolves the same as "HKCU\Software".
const std::vector<HiveNames>& HiveTable()
{
    static const std::vector<HiveNames> table = {
        {HKEY_CLASSES_ROOT, {"HKEY_CLASSES_ROOT", "HKCR", "HKEY_CLASSES"}},
        {HKEY_CURRENT_USER, {"HKEY_CURRENT_USER", "HKCU", "HKEY_USER"}},
        {HKEY_LOCAL_MACHINE, {"HKEY_LOCAL_MACHINE", "HKLM", "HKEY_MACHINE"}},
        {HKEY_USERS, {"HKEY_USERS", "HKU"}},
        {HKEY_CURRENT_CONFIG, {"HKEY_CURRENT_CONFIG", "HKCC", "HKEY_CONFIG"}},
        {HKEY_PERFORMANCE_DATA, {"HKEY_PERFORMANCE_DATA", "HKPD"}},
        {HKEY_DYN_DATA, {"HKEY_DYN_DATA", "HKEY_DD"}},
    };
    return table;
}

// An empty hook counts as no hook.
TRegistryMessageHook& MessageHook()
{
    static TRegistryMessageHook hook;
    return hook;
}

// Route for the texts of the default error handler: a set hook receives the text and the message
// box is skipped.
void ShowMessage(const std::string& text)
{
    if (MessageHook()) {
        MessageHook()(text);
        return;
    }
    // The platform's message box: a dialog when the program has a display, standard error
    // when it has none.
    auto& app = platform::Application();
    app.MessageBox(text, app.Title.empty() ? std::string("Error") : app.Title,
                   platform::MB_OK | platform::MB_ICONERROR);
}

// ASCII-only upper-casing; bytes outside a to z, including non-ASCII ones, pass unchanged.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Removes at most one trailing backslash: "A\B\" becomes "A\B".
std::string WithoutTrailingBackslash(std::string path)
{
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

// True when inner equals outer or lies below it, ignoring ASCII case. The appended backslash keeps
// siblings with a shared prefix apart: "Software\AB" gives "SOFTWARE\AB\", which does not start
// with "SOFTWARE\A\", so it is not below "Software\A".
bool IsSameOrBelow(const std::string& inner, const std::string& outer)
{
    const std::string a = Upper(inner) + "\\", b = Upper(outer) + "\\";
    return a.compare(0, b.size(), b) == 0;
}

} // namespace

void SetRegistryMessageHook(TRegistryMessageHook hook) { MessageHook() = std::move(hook); }

TWinRegistry::TWinRegistry()
{
    // The default handler shows one text per error through ShowMessage; SetOnRaiseError replaces
    // it, and an empty handler makes ReportError skip the call.
    FOnError = [this](TRegistryError error) { RegistryReceiveError(error); };
}

TWinRegistry::~TWinRegistry() = default;

// ---- hive names -----------------------------------------------------------------------------

std::string TWinRegistry::HiveToString(HKEY hive)
{
    // Linear search; a handle missing from the table gives "Unknown".
    for (const HiveNames& entry : HiveTable())
        if (entry.hive == hive)
            return entry.names.front();
    return "Unknown";
}

// Exact, case-sensitive comparison against every name. The hive is written only on a match, so on
// false it keeps whatever the caller put there.
bool TWinRegistry::StringToHiveEx(const std::string& aString, HKEY& hive)
{
    for (const HiveNames& entry : HiveTable()) {
        for (const char* name : entry.names) {
            if (aString == name) {
                hive = entry.hive;
                return true;
            }
        }
    }
    return false;
}

HKEY TWinRegistry::StringToHive(const std::string& aString, HKEY defaultHive)
{
    HKEY hive = defaultHive;
    // Any name StringToHiveEx does not know, such as "HKEY_FOO", falls back to defaultHive.
    return StringToHiveEx(aString, hive) ? hive : defaultHive;
}

void TWinRegistry::SetManualHive(HKEY hive)
{
    // Also turns off hive detection, so the first component of later locations stays part of the
    // path instead of being read as a hive name.
    FDefaultHive = hive;
    FAutoHive = false;
}

// ---- plumbing -------------------------------------------------------------------------------

std::string TWinRegistry::ParseKeyLocation(const std::string& keyLocation)
{
    // The trailing backslash is added first so the find below always succeeds, even for a location
    // that is only a hive name.
    std::string path = keyLocation;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    // Strips the "Computer\" prefix shown by Registry Editor; this match is case-sensitive.
    if (path.compare(0, 9, "Computer\\") == 0)
        path.erase(0, 9);
    // Each call resets the hive, so a hive named in an earlier location does not carry over.
    FHive = FDefaultHive;
    if (FAutoHive) {
        const std::size_t slash = path.find('\\');
        HKEY hive;
        // Example: "hkcu\Software\Foo" becomes "hkcu\Software\Foo\", whose first component
        // upper-cased is "HKCU", so FHive becomes HKEY_CURRENT_USER and the result is
        // "Software\Foo\". A first component that names no hive stays in the path and FDefaultHive
        // is used.
        if (StringToHiveEx(Upper(path.substr(0, slash)), hive)) {
            FHive = hive;
            path.erase(0, slash + 1);
        }
    }
    return path;
}

// Unloaded and Automatic add no view flag.
unsigned TWinRegistry::ViewFlag() const
{
    switch (FRegistryMode) {
    case TRegistryMode::Windows32:
        return KEY_WOW64_32KEY;
    case TRegistryMode::Windows64:
        return KEY_WOW64_64KEY;
    default:
        return 0;
    }
}

// Maps Kind to KEY_READ, KEY_WRITE or KEY_ALL_ACCESS and adds the view flag. It replaces
// FRegistry, destroying the previous platform object. OpenKey is asked not to create, so a missing
// path gives false.
bool TWinRegistry::OpenForAccess(Kind kind, const std::string& path)
{
    const unsigned access = kind == Kind::Read    ? KEY_READ
                            : kind == Kind::Write ? KEY_WRITE
                                                  : KEY_ALL_ACCESS;
    FRegistry = std::make_unique<TRegistry>(access | ViewFlag());
    FRegistry->SetRootKey(FHive);
    return FRegistry->OpenKey(path, false);
}

bool TWinRegistry::OpenParent(Kind kind, const std::string& keyLocation, std::string& parent,
                              std::string& name)
{
    // Example: "HKCU\Software\Foo\" parses to "Software\Foo", giving parent "Software" and name
    // "Foo". A single component such as "Software" gives an empty parent, so the hive's root is
    // opened with name "Software".
    const std::string path = WithoutTrailingBackslash(ParseKeyLocation(keyLocation));
    const std::size_t slash = path.rfind('\\');
    parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    return OpenForAccess(kind, parent);
}

// Opens the full parsed path itself, for work on its values or subkeys; it returns that path, not
// whether the open succeeded.
std::string TWinRegistry::OpenValueKey(Kind kind, const std::string& keyLocation)
{
    const std::string path = WithoutTrailingBackslash(ParseKeyLocation(keyLocation));
    OpenForAccess(kind, path);
    return path;
}

// With Receive the handler runs only if one is set, with OperatingSystem RaiseLastOSError is
// called, and with Disabled nothing is done before FLastError is set.
void TWinRegistry::ReportError(TRegistryError error)
{
    switch (FErrorKind) {
    case TRegistryErrorKind::Receive:
        if (FOnError)
            FOnError(error);
        break;
    case TRegistryErrorKind::OperatingSystem:
        RaiseLastOSError();
    case TRegistryErrorKind::Disabled:
        break;
    }
    FLastError = error;
}

// Returns the body's result. An exception derived from std::exception is reported with the given
// error and replaced by empty, so callers get false, empty text or an empty list instead; any
// other exception passes through.
template <typename Result, typename Body>
Result TWinRegistry::Guarded(TRegistryError error, Result empty, Body body)
{
    try {
        return body();
    } catch (const std::exception&) {
        ReportError(error);
        return empty;
    }
}

// One fixed text per error; None shows nothing.
void TWinRegistry::RegistryReceiveError(TRegistryError error)
{
    switch (error) {
    case TRegistryError::AccessDenied:
        ShowMessage("Windows Registry Error: Access Denied");
        break;
    case TRegistryError::KeyNoExist:
        ShowMessage("Windows Registry Error: The specified key does not exist");
        break;
    case TRegistryError::ReadError:
        ShowMessage("Windows Registry Error: Cannot read from the Windows Registry");
        break;
    case TRegistryError::None:
        break;
    }
}

// ---- key operations -------------------------------------------------------------------------

bool TWinRegistry::CreateKey(const std::string& keyLocation)
{
    return Guarded(TRegistryError::AccessDenied, false, [&] {
        std::string parent, name;
        // If the parent opens, the key is created in it. Otherwise, for "HKCU\A\B\C" with "A\B"
        // missing, CreateKey below gets "\A\B\C", a path from the hive's root.
        if (OpenParent(Kind::Write, keyLocation, parent, name))
            return FRegistry->CreateKey(name);
        // The parent is missing too: create the whole chain rather than a key of that name
        // below the hive's root.
        return FRegistry->CreateKey("\\" + (parent.empty() ? name : parent + "\\" + name));
    });
}

bool TWinRegistry::DeleteKey(const std::string& keyLocation)
{
    return Guarded(TRegistryError::AccessDenied, false, [&] {
        std::string parent, name;
        // A failed open of a non-empty parent gives false with nothing reported; with an empty
        // parent the key sits directly under the hive, so the open result is not checked.
        if (!OpenParent(Kind::Write, keyLocation, parent, name) && !parent.empty())
            return false;
        if (name.empty())
            return false; // never the whole hive
        // Only an access-denied failure becomes an exception and so is reported; any other failed
        // delete returns false without a report.
        if (!FRegistry->DeleteKey(name)) {
            if (FRegistry->LastError() == ERROR_ACCESS_DENIED)
                throw ERegistryException(FRegistry->LastErrorMsg());
            return false;
        }
        return true;
    });
}

bool TWinRegistry::KeyExists(const std::string& keyLocation)
{
    return Guarded(TRegistryError::ReadError, false, [&] {
        std::string parent, name;
        // Same parent rule as DeleteKey; failures here are reported as ReadError.
        if (!OpenParent(Kind::Read, keyLocation, parent, name) && !parent.empty())
            return false;
        return FRegistry->KeyExists(name);
    });
}

// Copies the key to a sibling named with the first free "(n)" suffix from 2 upward. It returns the
// new key's name, not its location, or empty text when the key is missing. Example: with "Foo" and
// "Foo(2)" present, the copy is "Foo(3)".
std::string TWinRegistry::CloneKey(const std::string& keyLocation)
{
    return Guarded(TRegistryError::AccessDenied, std::string(), [&]() -> std::string {
        std::string parent, name;
        if (!OpenParent(Kind::Full, keyLocation, parent, name) && !parent.empty())
            return {};
        if (name.empty() || !FRegistry->KeyExists(name))
            return {};
        int n = 2;
        while (FRegistry->KeyExists(name + "(" + std::to_string(n) + ")"))
            ++n;
        const std::string copy = name + "(" + std::to_string(n) + ")";
        // Copies without deleting the source, then checks that the copy exists so a failed copy is
        // reported as AccessDenied.
        FRegistry->MoveKey(name, copy, false);
        if (!FRegistry->KeyExists(copy))
            throw ERegistryException(FRegistry->LastErrorMsg());
        return copy;
    });
}

bool TWinRegistry::RenameKey(const std::string& keyLocation, const std::string& newName)
{
    // A missing key is thrown so that it is reported as KeyNoExist. newName is passed as is to the
    // platform move from the opened parent, and the result is whether a key of that name exists
    // afterwards.
    return Guarded(TRegistryError::KeyNoExist, false, [&] {
        std::string parent, name;
        const bool opened = OpenParent(Kind::Full, keyLocation, parent, name);
        if ((!opened && !parent.empty()) || name.empty() || !FRegistry->KeyExists(name))
            throw ERegistryException("The specified key does not exist");
        FRegistry->MoveKey(name, newName, true);
        return FRegistry->KeyExists(newName);
    });
}

// Values are copied with their raw type and data first, then each subkey depth first. Both paths
// are hive-relative in FHive from the last parsed location, with target keys created as needed.
// Failing to open either side throws.
void TWinRegistry::CopyTree(const std::string& from, const std::string& to)
{
    TRegistry source(KEY_READ | ViewFlag());
    source.SetRootKey(FHive);
    if (!source.OpenKey("\\" + from, false))
        throw ERegistryException(source.LastErrorMsg());
    TRegistry target(KEY_ALL_ACCESS | ViewFlag());
    target.SetRootKey(FHive);
    if (!target.OpenKey("\\" + to, true))
        throw ERegistryException(target.LastErrorMsg());
    for (const std::string& valueName : source.GetValueNames())
        if (auto value = source.ReadRawValue(valueName))
            target.WriteRawValue(valueName, value->type, value->data);
    for (const std::string& subkey : source.GetKeyNames())
        CopyTree(from + "\\" + subkey, to + "\\" + subkey);
}

bool TWinRegistry::MoveKey(const std::string& keyLocation, const std::string& newLocation,
                           bool alsoDelete)
{
    return Guarded(TRegistryError::AccessDenied, false, [&] {
        // Only the source is parsed for a hive; newLocation just loses its trailing backslash and
        // is used as a path in the same hive, so "Software\B" lands in the source's hive.
        const std::string from = WithoutTrailingBackslash(ParseKeyLocation(keyLocation));
        const std::string to = WithoutTrailingBackslash(newLocation);
        OpenForAccess(Kind::Full, from);
        // A copy into the key's own subtree would never end.
        if (from.empty() || to.empty() || IsSameOrBelow(to, from))
            throw ERegistryException("Cannot copy a key into itself");
        CopyTree(from, to);
        // The source is deleted only after the whole copy succeeded; a failed delete is reported
        // although the copy remains.
        if (alsoDelete && !FRegistry->DeleteKey("\\" + from))
            throw ERegistryException(FRegistry->LastErrorMsg());
        return true;
    });
}

// A copy is a move that keeps the source.
bool TWinRegistry::CopyKey(const std::string& keyLocation, const std::string& newLocation)
{
    return MoveKey(keyLocation, newLocation, false);
}

// ---- value operations -----------------------------------------------------------------------

std::vector<std::string> TWinRegistry::GetKeyNames(const std::string& keyLocation)
{
    // A failed listing comes back as an empty list with ReadError reported.
    return Guarded(TRegistryError::ReadError, std::vector<std::string>(), [&] {
        OpenValueKey(Kind::Read, keyLocation);
        return FRegistry->GetKeyNames();
    });
}

std::vector<std::string> TWinRegistry::GetValueNames(const std::string& keyLocation)
{
    return Guarded(TRegistryError::ReadError, std::vector<std::string>(), [&] {
        OpenValueKey(Kind::Read, keyLocation);
        return FRegistry->GetValueNames();
    });
}

bool TWinRegistry::GetValueExists(const std::string& keyLocation, const std::string& valueName)
{
    return Guarded(TRegistryError::ReadError, false, [&] {
        OpenValueKey(Kind::Read, keyLocation);
        return FRegistry->ValueExists(valueName);
    });
}

bool TWinRegistry::DeleteValue(const std::string& keyLocation, const std::string& valueName)
{
    // Same rule as DeleteKey: only access denied is reported.
    return Guarded(TRegistryError::AccessDenied, false, [&] {
        OpenValueKey(Kind::Write, keyLocation);
        if (!FRegistry->DeleteValue(valueName)) {
            if (FRegistry->LastError() == ERROR_ACCESS_DENIED)
                throw ERegistryException(FRegistry->LastErrorMsg());
            return false;
        }
        return true;
    });
}

// Generates one getter per line below: open the key for reading, call the platform reader and cast
// to the return type. On an exception the result is Type(Empty), such as rdUnknown for
// GetValueType, and ReadError is reported.
#define TAV_READ(Method, Type, Empty, Call)                                                        \
    Type TWinRegistry::Method(const std::string& keyLocation, const std::string& valueName)        \
    {                                                                                              \
        return Guarded(TRegistryError::ReadError, Type(Empty), [&] {                               \
            OpenValueKey(Kind::Read, keyLocation);                                                 \
            return static_cast<Type>(FRegistry->Call(valueName));                                  \
        });                                                                                        \
    }

TAV_READ(GetStringValue, std::string, "", ReadString)
TAV_READ(GetIntValue, int, 0, ReadInteger)
TAV_READ(GetBooleanValue, bool, false, ReadBool)
TAV_READ(GetFloatValue, double, 0, ReadFloat)
TAV_READ(GetCurrencyValue, double, 0, ReadCurrency)
TAV_READ(GetDateTimeValue, double, 0, ReadDateTime)
TAV_READ(GetDateValue, double, 0, ReadDate)
TAV_READ(GetTimeValue, double, 0, ReadTime)
TAV_READ(GetValueType, TRegDataType, platform::rdUnknown, GetDataType)
#undef TAV_READ

std::string TWinRegistry::GetValueAsString(const std::string& keyLocation,
                                           const std::string& valueName)
{
    // Reads the type and then the value in a second call, each reopening the key. An unknown type,
    // which includes a failed type read, is tried as a string; rdInteger is given in decimal, such
    // as 42 as "42"; any other type gives empty text.
    switch (GetValueType(keyLocation, valueName)) {
    case platform::rdUnknown:
    case platform::rdString:
    case platform::rdExpandString:
        return GetStringValue(keyLocation, valueName);
    case platform::rdInteger:
        return std::to_string(GetIntValue(keyLocation, valueName));
    default:
        return {};
    }
}

// Strings as they are, numbers in decimal, binary data as hex pairs ("0A 1B"), the items of a
// multi-string on lines of their own.
std::string TWinRegistry::GetValueAsStringEx(const std::string& keyLocation,
                                             const std::string& valueName)
{
    // Reads the raw type and bytes once and formats by type; DWORD and QWORD values go back
    // through the typed readers. A missing value gives empty text.
    return Guarded(TRegistryError::ReadError, std::string(), [&]() -> std::string {
        OpenValueKey(Kind::Read, keyLocation);
        auto value = FRegistry->ReadRawValue(valueName);
        if (!value)
            return {};
        switch (value->type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
            return registry::DecodeString(value->data);
        case REG_DWORD:
            return std::to_string(FRegistry->ReadInteger(valueName));
        case REG_QWORD:
            return std::to_string(FRegistry->ReadInt64(valueName));
        case REG_MULTI_SZ: {
            std::string text;
            // Items are joined with newlines and no trailing one: items "a" and "b" give "a\nb".
            for (const std::string& item : registry::DecodeMultiString(value->data))
                text += (text.empty() ? "" : "\n") + item;
            return text;
        }
        default: {
            std::string text;
            // Two hex digits plus the terminator fit in four bytes.
            char pair[4];
            for (std::uint8_t byte : value->data) {
                std::snprintf(pair, sizeof pair, "%02X", byte);
                text += (text.empty() ? "" : " ") + std::string(pair);
            }
            return text;
        }
        }
    });
}

// Generates the setters: open the key for writing and call the platform writer. Guarded needs a
// result type, so the body returns 0, which is discarded. Write failures are reported as
// AccessDenied.
#define TAV_WRITE(Method, Type, Call)                                                              \
    void TWinRegistry::Method(const std::string& keyLocation, const std::string& itemName,         \
                              Type value)                                                          \
    {                                                                                              \
        Guarded(TRegistryError::AccessDenied, 0, [&] {                                             \
            OpenValueKey(Kind::Write, keyLocation);                                                \
            FRegistry->Call(itemName, value);                                                      \
            return 0;                                                                              \
        });                                                                                        \
    }

TAV_WRITE(WriteStringValue, const std::string&, WriteString)
TAV_WRITE(WriteIntValue, int, WriteInteger)
TAV_WRITE(WriteBooleanValue, bool, WriteBool)
TAV_WRITE(WriteFloatValue, double, WriteFloat)
TAV_WRITE(WriteCurrency, double, WriteCurrency)
TAV_WRITE(WriteDateTimeValue, double, WriteDateTime)
TAV_WRITE(WriteDate, double, WriteDate)
TAV_WRITE(WriteTime, double, WriteTime)
#undef TAV_WRITE

void TWinRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName,
                              const std::string& value)
{
    WriteStringValue(keyLocation, itemName, value);
}

void TWinRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName,
                              const char* value)
{
    // A null pointer is written as empty text.
    WriteStringValue(keyLocation, itemName, value ? value : "");
}

void TWinRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName,
                              int value)
{
    WriteIntValue(keyLocation, itemName, value);
}

void TWinRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName,
                              bool value)
{
    WriteBooleanValue(keyLocation, itemName, value);
}

void TWinRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName,
                              double value)
{
    WriteFloatValue(keyLocation, itemName, value);
}

// The wrapper types pick the date-time, date or time writer; a plain double goes to
// WriteFloatValue.
void TWinRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName,
                              TDateTimeValue value)
{
    WriteDateTimeValue(keyLocation, itemName, value.Value);
}

void TWinRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName,
                              TDateValue value)
{
    WriteDate(keyLocation, itemName, value.Value);
}

void TWinRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName,
                              TTimeValue value)
{
    WriteTime(keyLocation, itemName, value.Value);
}

// ---- modes ----------------------------------------------------------------------------------

void TWinRegistry::ResetRegistryMode()
{
    // The 32-bit view is only chosen for a 32-bit process on a 64-bit system; a 64-bit build
    // has no emulation to ask about, which gives the 64-bit view.
    FRegistryMode = TRegistryMode::Windows64;
    if (sizeof(void*) == 4)
        FRegistryMode = TRegistryMode::Windows32;
}

// Chooses the mode only while it is Unloaded; a mode already set, including Automatic, is kept.
// The result is always true.
bool TWinRegistry::WinModeLoaded()
{
    if (FRegistryMode == TRegistryMode::Unloaded)
        ResetRegistryMode();
    return true;
}

// Reads the stored 32 bits as unsigned: a stored -1 reads as 4294967295.
std::uint32_t ReadUnsignedInteger(platform::TRegistry& registry, const std::string& valueName)
{
    return static_cast<std::uint32_t>(registry.ReadInteger(valueName));
}

} // namespace tav

/*
 * Implements TRegistry over key trees that the registry namespace keeps per hive. Each call turns
 * a key name into a path with TargetPath and resolves it to a hive location. It then reads an
 * immutable snapshot of that hive, or changes the hive through Modify with a callback that reports
 * whether it changed anything. Errors are recorded by Fail in FLastError and FLastErrorMsg.
 * Missing keys or values mostly give false or empty results, while type mismatches and failed
 * writes throw ERegistryException. An open key is only a remembered path and access mask, so each
 * value call resolves it again and sees ERROR_KEY_DELETED once it has gone.
 */
#include "platform/sys/registry.h"

#include "platform/sys/os_error.h"

#include <cmath>
#include <cstring>

namespace platform {

using registry::Key;
using registry::Location;
using registry::StoreError;
using registry::Value;

namespace {

// OpenKey refuses with access denied when any of these bits is requested on a hive that CanWrite
// reports as read-only, even when the key exists.
constexpr unsigned WriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | KEY_DELETE |
                                 0x40000 /*WRITE_DAC*/ | 0x80000 /*WRITE_OWNER*/;

[[noreturn]] void RaiseGetFailed(const std::string& name)
{
    throw ERegistryException("Failed to get data for '" + name + "'");
}

[[noreturn]] void RaiseInvalidType(const std::string& name)
{
    throw ERegistryException("Invalid data type for '" + name + "'");
}

// Unmapped type codes give rdUnknown, which ReadBinaryData accepts as raw bytes.
TRegDataType DataTypeOf(std::uint32_t type)
{
    switch (type) {
    case REG_SZ:
        return rdString;
    case REG_EXPAND_SZ:
        return rdExpandString;
    case REG_DWORD:
        return rdInteger;
    case REG_BINARY:
        return rdBinary;
    case REG_MULTI_SZ:
        return rdMultiString;
    case REG_QWORD:
        return rdInt64;
    default:
        return rdUnknown;
    }
}

// Copies the value's bytes in host order; for example, int32 1 on a little-endian machine gives 01
// 00 00 00.
template <typename T> std::vector<std::uint8_t> Bytes(const T& value)
{
    std::vector<std::uint8_t> data(sizeof(T));
    std::memcpy(data.data(), &value, sizeof(T));
    return data;
}

// Reads sizeof(T) bytes. Its callers pass data whose exact size GetFixed has checked.
template <typename T> T FromBytes(const std::vector<std::uint8_t>& data)
{
    T value{};
    std::memcpy(&value, data.data(), sizeof(T));
    return value;
}

// True when outer is a prefix of inner, component by component, compared with SameName. For
// example, {Soft, App, Sub} is within {Soft, App}, and a path is within itself.
bool IsWithin(const std::vector<std::string>& inner, const std::vector<std::string>& outer)
{
    if (inner.size() < outer.size())
        return false;
    for (std::size_t i = 0; i < outer.size(); ++i)
        if (!registry::SameName(inner[i], outer[i]))
            return false;
    return true;
}

} // namespace

TRegistry::TRegistry() = default;
// This access mask applies to every later OpenKey call.
TRegistry::TRegistry(unsigned access) : FAccess(access) {}
TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY key)
{
    // Setting the root closes any open key, because that key's path was relative to the old root.
    CloseKey();
    FRootKey = key;
}

std::string TRegistry::CurrentPath() const { return FOpen ? registry::JoinPath(FPath) : ""; }

// Records the code and message, also sets the thread's last error, and returns false so callers
// can write "return Fail(...)". An empty message takes the system text for the code.
bool TRegistry::Fail(int code, const std::string& message)
{
    FLastError = code;
    FLastErrorMsg = message.empty() ? SysErrorMessage(code) : message;
    SetLastError(code);
    return false;
}

std::vector<std::string> TRegistry::TargetPath(const std::string& key) const
{
    std::vector<std::string> path = registry::SplitPath(key);
    // A leading backslash makes the name absolute. Anything else is appended to OpenPath().
    if (!key.empty() && key[0] == '\\')
        return path;
    std::vector<std::string> full = OpenPath();
    full.insert(full.end(), path.begin(), path.end());
    return full;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate)
{
    const std::vector<std::string> path = TargetPath(key);
    try {
        const Location location = registry::Resolve(FRootKey, path, FAccess);
        auto tree = registry::Snapshot(location.hive);
        const bool exists = tree->Find(location.path) != nullptr;
        const bool writable = registry::CanWrite(location.hive);
        // The write-rights test comes before the existence test, so a read-only hive denies access
        // even to an existing key.
        if ((FAccess & WriteRights) && !writable)
            return Fail(ERROR_ACCESS_DENIED, "");
        if (!exists) {
            if (!canCreate)
                return Fail(ERROR_FILE_NOT_FOUND, "");
            if (!writable)
                return Fail(ERROR_ACCESS_DENIED, "");
            registry::Modify(location.hive, [&](Key& root) {
                root.Create(location.path);
                return true;
            });
        }
    } catch (const StoreError& e) {
        return Fail(e.code, e.Message());
    }
    // State changes only on success, so a failed open keeps the previously open key. FOpenAccess
    // freezes the mask, and later changes to FAccess do not affect this key.
    FOpen = true;
    FPath = path;
    FOpenAccess = FAccess;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key)
{
    const unsigned saved = FAccess;
    // Only the 32/64-bit view bits survive alongside KEY_READ. FAccess stays read-only after a
    // successful open and is restored only on failure.
    FAccess = KEY_READ | (saved & (KEY_WOW64_32KEY | KEY_WOW64_64KEY));
    if (OpenKey(key, false))
        return true;
    FAccess = saved;
    return false;
}

void TRegistry::CloseKey()
{
    // Closing only forgets the path; there is no handle to release.
    FOpen = false;
    FPath.clear();
}

bool TRegistry::CreateKey(const std::string& key)
{
    const std::vector<std::string> path = TargetPath(key);
    try {
        const Location location = registry::Resolve(FRootKey, path, FAccess);
        // An empty path is refused, but only after Resolve, so Resolve's own errors come first.
        if (path.empty())
            throw StoreError(ERROR_INVALID_PARAMETER, "The parameter is incorrect.");
        registry::Modify(location.hive, [&](Key& root) {
            // An existing key leaves the tree unchanged, and CreateKey still returns true.
            if (root.Find(location.path))
                return false;
            root.Create(location.path);
            return true;
        });
    } catch (const StoreError& e) {
        // The error is recorded before the exception, so LastError describes the throw.
        Fail(e.code, e.Message());
        throw ERegistryException("Failed to create key " + key);
    }
    return true;
}

bool TRegistry::DeleteKey(const std::string& key)
{
    const std::vector<std::string> path = TargetPath(key);
    // An empty path names the root, which cannot be deleted.
    if (path.empty())
        return Fail(ERROR_ACCESS_DENIED, "");
    bool found = false;
    try {
        const Location location = registry::Resolve(FRootKey, path, FAccess);
        registry::Modify(location.hive, [&](Key& root) {
            // The parent path is every component but the last.
            Key* parent = root.Find({location.path.begin(), location.path.end() - 1});
            found = parent && parent->RemoveSubkey(location.path.back());
            return found;
        });
    } catch (const StoreError& e) {
        return Fail(e.code, e.Message());
    }
    if (!found)
        return Fail(ERROR_FILE_NOT_FOUND, "");
    // When the deleted key is the open key or one of its ancestors, the open key is closed.
    if (FOpen && IsWithin(FPath, path))
        CloseKey();
    return true;
}

bool TRegistry::KeyExists(const std::string& key)
{
    try {
        const Location location = registry::Resolve(FRootKey, TargetPath(key), FAccess);
        return registry::Snapshot(location.hive)->Find(location.path) != nullptr;
    } catch (const StoreError& e) {
        // A resolve error makes KeyExists return false, with the error recorded.
        return Fail(e.code, e.Message());
    }
}

void TRegistry::MoveKey(const std::string& oldName, const std::string& newName, bool deleteOld)
{
    const std::vector<std::string> from = TargetPath(oldName), to = TargetPath(newName);
    // Moving a key into itself or below itself is refused; for example, A\B to A\B\C.
    if (from.empty() || to.empty() || IsWithin(to, from)) {
        Fail(ERROR_INVALID_PARAMETER, "");
        return;
    }
    try {
        const Location source = registry::Resolve(FRootKey, from, FAccess);
        const Location target = registry::Resolve(FRootKey, to, FAccess);
        // Moves stay within one hive.
        if (source.hive != target.hive) {
            Fail(ERROR_INVALID_PARAMETER, "");
            return;
        }
        // Like the class library: only when the source exists and the target does not.
        registry::Modify(source.hive, [&](Key& root) {
            const Key* src = root.Find(source.path);
            // A missing source or an existing target leaves the tree untouched and records no
            // error.
            if (!src || root.Find(target.path))
                return false;
            // The moved subtree must fit under the depth limit. For example, a target 3 deep with
            // a subtree Height of 2 counts as 5.
            if (target.path.size() + src->Height() > registry::MaxKeyDepth)
                throw StoreError(ERROR_INVALID_PARAMETER, "The parameter is incorrect.");
            Key copy(*src);
            copy.name = target.path.back();
            Key& parent = root.Create({target.path.begin(), target.path.end() - 1});
            const std::string upper = registry::UpperName(copy.name);
            // Subkeys are stored under their upper-cased name, while the copy keeps its own
            // spelling in name.
            parent.subkeys[upper] = std::make_unique<Key>(std::move(copy));
            if (deleteOld)
                root.Find({source.path.begin(), source.path.end() - 1})
                    ->RemoveSubkey(source.path.back());
            return true;
        });
    } catch (const StoreError& e) {
        Fail(e.code, e.Message());
    }
}

// Returns the snapshot so the key pointer stays valid while the caller holds it. When the key has
// gone, the snapshot is still returned with key null and ERROR_KEY_DELETED recorded.
std::shared_ptr<const Key> TRegistry::CurrentTree(const Key*& key)
{
    key = nullptr;
    // Value operations need an open key, as the system calls need a handle.
    if (!FOpen) {
        Fail(ERROR_INVALID_HANDLE, "");
        return nullptr;
    }
    try {
        const Location location = registry::Resolve(FRootKey, OpenPath(), OpenAccess());
        auto tree = registry::Snapshot(location.hive);
        key = tree->Find(location.path);
        if (!key)
            Fail(ERROR_KEY_DELETED, "");
        return tree;
    } catch (const StoreError& e) {
        Fail(e.code, e.Message());
        return nullptr;
    }
}

bool TRegistry::HasSubKeys()
{
    const Key* key;
    // tree keeps the snapshot alive while key is read.
    auto tree = CurrentTree(key);
    return key && !key->subkeys.empty();
}

std::vector<std::string> TRegistry::GetKeyNames()
{
    std::vector<std::string> names;
    const Key* key;
    auto tree = CurrentTree(key);
    if (key)
        for (const auto& [upper, sub] : key->subkeys)
            names.push_back(sub->name);
    return names;
}

std::vector<std::string> TRegistry::GetValueNames()
{
    std::vector<std::string> names;
    const Key* key;
    auto tree = CurrentTree(key);
    if (key)
        for (const Value& value : key->values)
            names.push_back(value.name);
    return names;
}

// holder must outlive the returned pointer, because it owns the snapshot the value lives in.
const Value* TRegistry::Lookup(const std::string& name, std::shared_ptr<const Key>& holder)
{
    const Key* key;
    holder = CurrentTree(key);
    if (!key)
        return nullptr;
    const Value* value = key->FindValue(name);
    if (!value)
        Fail(ERROR_FILE_NOT_FOUND, "");
    return value;
}

bool TRegistry::ValueExists(const std::string& name)
{
    std::shared_ptr<const Key> holder;
    return Lookup(name, holder) != nullptr;
}

bool TRegistry::GetDataInfo(const std::string& name, TRegDataInfo& info)
{
    std::shared_ptr<const Key> holder;
    const Value* value = Lookup(name, holder);
    // info is reset first, so a failed call leaves it zeroed.
    info = TRegDataInfo{};
    if (!value)
        return false;
    info.RegData = DataTypeOf(value->type);
    info.DataSize = static_cast<int>(value->data.size());
    return true;
}

TRegDataType TRegistry::GetDataType(const std::string& name)
{
    TRegDataInfo info;
    return GetDataInfo(name, info) ? info.RegData : rdUnknown;
}

int TRegistry::GetDataSize(const std::string& name)
{
    TRegDataInfo info;
    // -1 signals failure, so it cannot be confused with a zero-byte value.
    return GetDataInfo(name, info) ? info.DataSize : -1;
}

std::optional<Value> TRegistry::ReadRawValue(const std::string& name)
{
    std::shared_ptr<const Key> holder;
    const Value* value = Lookup(name, holder);
    if (!value)
        return std::nullopt;
    // The value is copied out, so callers need no snapshot holder.
    return *value;
}

std::shared_ptr<const std::vector<Value>> TRegistry::ReadRawValues()
{
    const Key* key;
    auto tree = CurrentTree(key);
    // A missing key gives an empty list, never a null pointer.
    if (!key)
        return std::make_shared<const std::vector<Value>>();
    // The values stay in the snapshot they belong to, which the pointer keeps alive.
    return std::shared_ptr<const std::vector<Value>>(std::move(tree), &key->values);
}

// Writes need an open key whose access at open time included KEY_SET_VALUE. Failures are thrown as
// StoreError for the caller to record.
Location TRegistry::WritableLocation() const
{
    if (!FOpen)
        throw StoreError(ERROR_INVALID_HANDLE, "The handle is invalid.");
    if (!(OpenAccess() & KEY_SET_VALUE))
        throw StoreError(ERROR_ACCESS_DENIED, "Access is denied.");
    return registry::Resolve(FRootKey, OpenPath(), OpenAccess());
}

void TRegistry::PutValue(const std::string& name, std::uint32_t type,
                         std::vector<std::uint8_t> data)
{
    try {
        const Location location = WritableLocation();
        bool gone = false;
        registry::Modify(location.hive, [&](Key& root) {
            Key* key = root.Find(location.path);
            if (!key) {
                gone = true;
                return false;
            }
            key->SetValue(Value{name, type, std::move(data)});
            return true;
        });
        // A key deleted after it was opened is reported only after Modify, through the gone flag.
        if (gone)
            throw StoreError(ERROR_KEY_DELETED, "");
    } catch (const StoreError& e) {
        // The error is recorded before being turned into the exception callers see.
        Fail(e.code, e.Message());
        throw ERegistryException("Failed to set data for '" + name + "'");
    }
}

void TRegistry::WriteRawValue(const std::string& name, std::uint32_t type,
                              const std::vector<std::uint8_t>& data)
{
    PutValue(name, type, data);
}

bool TRegistry::DeleteValue(const std::string& name)
{
    bool found = false;
    try {
        const Location location = WritableLocation();
        registry::Modify(location.hive, [&](Key& root) {
            Key* key = root.Find(location.path);
            found = key && key->RemoveValue(name);
            return found;
        });
    } catch (const StoreError& e) {
        return Fail(e.code, e.Message());
    }
    // A value that was not there gives false with ERROR_FILE_NOT_FOUND.
    return found || Fail(ERROR_FILE_NOT_FOUND, "");
}

void TRegistry::RenameValue(const std::string& oldName, const std::string& newName)
{
    // Does nothing when the new name already exists or the old one is missing. The write comes
    // before the delete, so a throwing write leaves the old value in place.
    if (ValueExists(newName))
        return;
    if (auto value = ReadRawValue(oldName)) {
        WriteRawValue(newName, value->type, value->data);
        DeleteValue(oldName);
    }
}

std::vector<std::uint8_t> TRegistry::GetFixed(const std::string& name, std::uint32_t type,
                                              std::size_t size)
{
    auto value = ReadRawValue(name);
    if (!value)
        RaiseGetFailed(name);
    // Both type and size must match exactly. For example, REG_DWORD data that is 8 bytes long
    // throws as an invalid type.
    if (value->type != type || value->data.size() != size)
        RaiseInvalidType(name);
    return value->data;
}

std::string TRegistry::ReadString(const std::string& name)
{
    auto value = ReadRawValue(name);
    // A missing string gives empty, unlike the fixed-size reads, which throw.
    if (!value)
        return {};
    if (value->type != REG_SZ && value->type != REG_EXPAND_SZ)
        RaiseInvalidType(name);
    return registry::DecodeString(value->data);
}

int TRegistry::ReadInteger(const std::string& name)
{
    return FromBytes<std::int32_t>(GetFixed(name, REG_DWORD, 4));
}

std::int64_t TRegistry::ReadInt64(const std::string& name)
{
    return FromBytes<std::int64_t>(GetFixed(name, REG_QWORD, 8));
}

bool TRegistry::ReadBool(const std::string& name) { return ReadInteger(name) != 0; }

double TRegistry::ReadFloat(const std::string& name)
{
    // A float is the 8 raw bytes of a double stored as REG_BINARY.
    return FromBytes<double>(GetFixed(name, REG_BINARY, 8));
}

double TRegistry::ReadCurrency(const std::string& name)
{
    // Currency is stored as an integer scaled by 10000; for example, 123456 reads as 12.3456.
    return static_cast<double>(FromBytes<std::int64_t>(GetFixed(name, REG_BINARY, 8))) / 10000.0;
}

// Dates and times share the float format, so any 8-byte binary value reads as one.
TDateTime TRegistry::ReadDateTime(const std::string& name) { return ReadFloat(name); }
TDateTime TRegistry::ReadDate(const std::string& name) { return ReadFloat(name); }
TDateTime TRegistry::ReadTime(const std::string& name) { return ReadFloat(name); }

std::vector<std::string> TRegistry::ReadMultiString(const std::string& name)
{
    auto value = ReadRawValue(name);
    if (!value)
        return {};
    if (value->type != REG_MULTI_SZ)
        RaiseInvalidType(name);
    return registry::DecodeMultiString(value->data);
}

int TRegistry::ReadBinaryData(const std::string& name, void* buffer, int bufSize)
{
    auto value = ReadRawValue(name);
    if (!value)
        return 0;
    const int size = static_cast<int>(value->data.size());
    // REG_BINARY and unknown types are accepted, and other known types throw. A value larger than
    // bufSize, or a non-empty value with no buffer, also throws. A missing value returns 0.
    if ((value->type != REG_BINARY && DataTypeOf(value->type) != rdUnknown) || size > bufSize ||
        (size > 0 && !buffer))
        RaiseInvalidType(name);
    if (size > 0)
        std::memcpy(buffer, value->data.data(), static_cast<std::size_t>(size));
    return size;
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    PutValue(name, REG_SZ, registry::EncodeString(value));
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value)
{
    PutValue(name, REG_EXPAND_SZ, registry::EncodeString(value));
}

void TRegistry::WriteInteger(const std::string& name, int value)
{
    // Stored as exactly 4 bytes, which is the size ReadInteger requires.
    PutValue(name, REG_DWORD, Bytes(static_cast<std::int32_t>(value)));
}

void TRegistry::WriteInt64(const std::string& name, std::int64_t value)
{
    PutValue(name, REG_QWORD, Bytes(value));
}

void TRegistry::WriteBool(const std::string& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteFloat(const std::string& name, double value)
{
    PutValue(name, REG_BINARY, Bytes(value));
}

void TRegistry::WriteCurrency(const std::string& name, double value)
{
    // llround() rounds to the nearest integer; for example, 12.3456 is stored as 123456.
    PutValue(name, REG_BINARY, Bytes(static_cast<std::int64_t>(std::llround(value * 10000.0))));
}

void TRegistry::WriteDateTime(const std::string& name, TDateTime value) { WriteFloat(name, value); }
void TRegistry::WriteDate(const std::string& name, TDateTime value) { WriteFloat(name, value); }
void TRegistry::WriteTime(const std::string& name, TDateTime value) { WriteFloat(name, value); }

void TRegistry::WriteMultiString(const std::string& name, const std::vector<std::string>& value)
{
    PutValue(name, REG_MULTI_SZ, registry::EncodeMultiString(value));
}

void TRegistry::WriteBinaryData(const std::string& name, const void* buffer, int bufSize)
{
    // Bad arguments throw before the store is touched, and no error code is recorded.
    if (bufSize < 0 || (bufSize > 0 && !buffer))
        throw ERegistryException("Failed to set data for '" + name + "'");
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    PutValue(name, REG_BINARY, std::vector<std::uint8_t>(bytes, bytes + bufSize));
}

} // namespace platform

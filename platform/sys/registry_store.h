#pragma once

// The persistent store behind TRegistry: a tree of keys and typed values per hive, kept in the
// text format of registry export files so that a person can read and edit it.
//
// Files (PLATFORM_STATE_ROOT, when set, replaces both folders by <root>/registry):
//   HKEY_CURRENT_USER   $XDG_DATA_HOME/tavrin/registry/HKEY_CURRENT_USER.reg
//   HKEY_LOCAL_MACHINE  /var/lib/tavrin/registry/HKEY_LOCAL_MACHINE.reg
//   HKEY_USERS          /var/lib/tavrin/registry/HKEY_USERS.reg
// HKEY_CLASSES_ROOT is HKEY_CURRENT_USER\Software\Classes; HKEY_CURRENT_CONFIG is
// HKEY_LOCAL_MACHINE\System\CurrentControlSet\Hardware Profiles\Current. The machine-wide hives
// are written only by root; anyone else gets "access denied", as a process without elevation
// does on Windows. The 32-bit view redirects HKEY_LOCAL_MACHINE\Software to
// Software\WOW6432Node.
//
// Every change takes an exclusive flock on "<file>.lock", re-reads the file, applies the change
// and replaces the file atomically, so several processes can write at once without losing
// anything. Readers need no lock: they see the last complete file and re-read it whenever it
// changed on disk. A file that does not parse is never overwritten: every access to the hive
// fails with an error that names the file and the line until someone repairs it.

#include "platform/core/exceptions.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using HKEY = std::uintptr_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr HKEY HKEY_USERS = 0x80000003;
inline constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006;

inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;
inline constexpr std::uint32_t REG_QWORD = 11;

inline constexpr unsigned KEY_QUERY_VALUE = 0x0001;
inline constexpr unsigned KEY_SET_VALUE = 0x0002;
inline constexpr unsigned KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr unsigned KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr unsigned KEY_NOTIFY = 0x0010;
inline constexpr unsigned KEY_CREATE_LINK = 0x0020;
inline constexpr unsigned KEY_WOW64_64KEY = 0x0100;
inline constexpr unsigned KEY_WOW64_32KEY = 0x0200;
inline constexpr unsigned KEY_DELETE = 0x10000;
inline constexpr unsigned KEY_READ = 0x20019;
inline constexpr unsigned KEY_WRITE = 0x20006;
inline constexpr unsigned KEY_EXECUTE = KEY_READ;
inline constexpr unsigned KEY_ALL_ACCESS = 0xF003F;

// System error codes the store reports (the Windows numbers, so messages and tests match).
inline constexpr int ERROR_SUCCESS = 0;
inline constexpr int ERROR_FILE_NOT_FOUND = 2;
inline constexpr int ERROR_ACCESS_DENIED = 5;
inline constexpr int ERROR_INVALID_HANDLE = 6;
inline constexpr int ERROR_INVALID_PARAMETER = 87;
inline constexpr int ERROR_BADDB = 1009;
inline constexpr int ERROR_CANTWRITE = 1013;
inline constexpr int ERROR_KEY_DELETED = 1018;
inline constexpr int ERROR_REGISTRY_QUOTA_LIMIT = 613;

namespace registry {

struct Value {
    std::string name; // empty for the default value
    std::uint32_t type = REG_NONE;
    std::vector<std::uint8_t> data; // as Windows holds it (strings in UTF-16LE with terminator)
};

// One key: values in creation order, subkeys ordered by their upper-cased names (the order in
// which the system lists them). Names compare without regard to case and keep their case.
// Nothing walks a tree by recursion, so a deep tree costs no stack; depth and name length are
// limited as on Windows all the same.
class Key {
public:
    explicit Key(std::string name = {}) : name(std::move(name)) {}
    Key(const Key& other);
    Key& operator=(const Key& other);
    Key(Key&& other) noexcept = default;
    Key& operator=(Key&& other) noexcept = default;
    ~Key();

    std::string name;
    std::vector<Value> values;
    std::map<std::string, std::unique_ptr<Key>> subkeys; // by upper-cased name

    Key* FindSubkey(const std::string& subName);
    const Key* FindSubkey(const std::string& subName) const;
    Key& AddSubkey(const std::string& subName); // existing one when present
    bool RemoveSubkey(const std::string& subName);
    // Walks a path of segments; nullptr when a segment is missing.
    Key* Find(const std::vector<std::string>& path);
    const Key* Find(const std::vector<std::string>& path) const;
    Key& Create(const std::vector<std::string>& path);

    Value* FindValue(const std::string& valueName);
    const Value* FindValue(const std::string& valueName) const;
    void SetValue(Value value); // replaces a value of the same name, keeping its position
    bool RemoveValue(const std::string& valueName);
    // Levels of keys below this one (0 without subkeys).
    std::size_t Height() const;
};

// Same names, values and subkeys all the way down.
bool SameTree(const Key& a, const Key& b);

inline constexpr std::size_t MaxKeyDepth = 512;      // levels below a hive's root
inline constexpr std::size_t MaxKeyNameLength = 255; // characters
// Largest hive file read or written: a change that would make it larger fails with
// ERROR_REGISTRY_QUOTA_LIMIT and leaves the hive as it was.
inline constexpr std::size_t MaxHiveFileBytes = std::size_t(64) << 20;

// Every name the store takes passes here: a name holding CR, LF or NUL (which the file cannot
// hold) or a key name longer than MaxKeyNameLength, and a path deeper than MaxKeyDepth, throw
// StoreError(ERROR_INVALID_PARAMETER).
void CheckKeyPath(const std::vector<std::string>& path);
void CheckValueName(const std::string& name);

// Failure of a store operation, with the system error code.
class StoreError : public ERegistryException {
public:
    StoreError(int code, const std::string& message) : ERegistryException(message), code(code) {}
    const char* ClassName() const override { return "ERegistryException"; }
    int code;
};

enum class HiveFile { CurrentUser, LocalMachine, Users };

// Where a predefined key and a path below it live.
struct Location {
    HiveFile hive;
    std::vector<std::string> path; // segments from the hive's root
};

// Splits "A\B\\C\" into {"A", "B", "C"}.
std::vector<std::string> SplitPath(const std::string& path);
std::string JoinPath(const std::vector<std::string>& segments);

// Applies the aliases and the 32-bit view. Throws StoreError(ERROR_INVALID_HANDLE) for a handle
// that names no hive we keep.
Location Resolve(HKEY root, const std::vector<std::string>& path, unsigned access);

std::string HiveRootName(HiveFile hive); // "HKEY_CURRENT_USER", ...
std::string HiveFilePath(HiveFile hive);
bool CanWrite(HiveFile hive);

// Tests act as a user without root rights (or with them) inside one process.
void SetElevationOverride(std::optional<bool> elevated);

// The current tree of a hive, re-read when the file changed. Throws StoreError(ERROR_BADDB)
// when the file does not parse.
std::shared_ptr<const Key> Snapshot(HiveFile hive);

// Runs a change under the inter-process lock on the freshest tree; the file is rewritten when
// the change returns true. Throws StoreError (access denied, bad file, write failure).
void Modify(HiveFile hive, const std::function<bool(Key& root)>& change);

// The export text of a tree, and back. Parse throws StoreError(ERROR_BADDB) naming the file
// and line.
std::string Serialize(const Key& root, const std::string& rootName);
Key Parse(const std::string& text, const std::string& rootName, const std::string& fileName);

// The keys a new hive starts with.
Key SeedTree(HiveFile hive);

// Conversions for string data.
std::vector<std::uint8_t> EncodeString(const std::string& utf8); // UTF-16LE + terminator
std::string DecodeString(const std::vector<std::uint8_t>& data); // up to the first NUL
std::vector<std::uint8_t> EncodeMultiString(const std::vector<std::string>& items);
std::vector<std::string> DecodeMultiString(const std::vector<std::uint8_t>& data);

std::string UpperName(const std::string& name); // ASCII upper case, for name comparison
bool SameName(const std::string& a, const std::string& b);

} // namespace registry
} // namespace platform

#pragma once

// TRegistry: one open key of the registry store at a time, with the behaviour of the class
// library's registry object. Key names are relative to the open key unless they begin with a
// backslash; without an open key they are relative to the root key. Value operations need an
// open key (without one they fail with "invalid handle", like the system calls). Data reads and
// writes raise ERegistryException ("Failed to get data for 'X'", "Invalid data type for 'X'", ...);
// key operations answer with a Boolean and leave the system error in LastError(). The access
// mask decides what an opened key may do and which view (KEY_WOW64_32KEY / KEY_WOW64_64KEY) it
// sees.

#include "platform/sys/registry_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum TRegDataType {
    rdUnknown,
    rdString,
    rdExpandString,
    rdInteger,
    rdBinary,
    rdMultiString,
    rdInt64
};

struct TRegDataInfo {
    TRegDataType RegData = rdUnknown;
    int DataSize = 0;
};

using TDateTime = double; // days since 30 December 1899, time as the fraction of a day

class TRegistry {
public:
    TRegistry();
    explicit TRegistry(unsigned access);
    virtual ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return FRootKey; }
    void SetRootKey(HKEY key); // closes the open key
    unsigned Access() const { return FAccess; }
    void SetAccess(unsigned access) { FAccess = access; }
    bool LazyWrite = true; // every write reaches the disk at once anyway

    // Non-zero while a key is open (a token, not a system handle).
    HKEY CurrentKey() const { return FOpen ? FRootKey : 0; }
    std::string CurrentPath() const;

    // The system error of the last failing call, and a text that says what failed.
    int LastError() const { return FLastError; }
    const std::string& LastErrorMsg() const { return FLastErrorMsg; }

    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    bool CreateKey(const std::string& key); // raises when it fails
    bool DeleteKey(const std::string& key); // with everything below it
    bool KeyExists(const std::string& key);
    void MoveKey(const std::string& oldName, const std::string& newName, bool deleteOld);
    bool HasSubKeys();
    std::vector<std::string> GetKeyNames();
    std::vector<std::string> GetValueNames();

    bool ValueExists(const std::string& name);
    bool GetDataInfo(const std::string& name, TRegDataInfo& info);
    TRegDataType GetDataType(const std::string& name);
    int GetDataSize(const std::string& name); // bytes; -1 when the value is missing
    bool DeleteValue(const std::string& name);
    void RenameValue(const std::string& oldName, const std::string& newName);

    std::string ReadString(const std::string& name); // "" for a missing value
    int ReadInteger(const std::string& name);
    std::int64_t ReadInt64(const std::string& name);
    bool ReadBool(const std::string& name);
    double ReadFloat(const std::string& name);
    double ReadCurrency(const std::string& name);
    TDateTime ReadDateTime(const std::string& name);
    TDateTime ReadDate(const std::string& name);
    TDateTime ReadTime(const std::string& name);
    std::vector<std::string> ReadMultiString(const std::string& name);
    int ReadBinaryData(const std::string& name, void* buffer, int bufSize);

    void WriteString(const std::string& name, const std::string& value);
    void WriteExpandString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int value);
    void WriteInt64(const std::string& name, std::int64_t value);
    void WriteBool(const std::string& name, bool value);
    void WriteFloat(const std::string& name, double value);
    void WriteCurrency(const std::string& name, double value);
    void WriteDateTime(const std::string& name, TDateTime value);
    void WriteDate(const std::string& name, TDateTime value);
    void WriteTime(const std::string& name, TDateTime value);
    void WriteMultiString(const std::string& name, const std::vector<std::string>& value);
    void WriteBinaryData(const std::string& name, const void* buffer, int bufSize);

    // A value with its type and raw bytes, for copying values whatever their type.
    std::optional<registry::Value> ReadRawValue(const std::string& name);
    // Every value of the open key in order, in one pass and without a copy (a key may hold
    // very many).
    std::shared_ptr<const std::vector<registry::Value>> ReadRawValues();
    void WriteRawValue(const std::string& name, std::uint32_t type,
                       const std::vector<std::uint8_t>& data);

private:
    // Path of a key name below the root, resolving relative names against the open key.
    std::vector<std::string> TargetPath(const std::string& key) const;
    std::vector<std::string> OpenPath() const { return FOpen ? FPath : std::vector<std::string>{}; }
    unsigned OpenAccess() const { return FOpen ? FOpenAccess : FAccess; }
    // Where the open key's values are changed; raises a store error when nothing is open or
    // the key was opened without the right to set values.
    registry::Location WritableLocation() const;
    // The open key (or the root) as the store has it now; nullptr and LastError set when gone.
    std::shared_ptr<const registry::Key> CurrentTree(const registry::Key*& key);
    const registry::Value* Lookup(const std::string& name,
                                  std::shared_ptr<const registry::Key>& holder);
    void PutValue(const std::string& name, std::uint32_t type, std::vector<std::uint8_t> data);
    std::vector<std::uint8_t> GetFixed(const std::string& name, std::uint32_t type,
                                       std::size_t size);
    bool Fail(int code, const std::string& message);

    HKEY FRootKey = HKEY_CURRENT_USER;
    unsigned FAccess = KEY_ALL_ACCESS;
    bool FOpen = false;
    std::vector<std::string> FPath;
    unsigned FOpenAccess = 0;
    int FLastError = 0;
    std::string FLastErrorMsg;
};

} // namespace platform

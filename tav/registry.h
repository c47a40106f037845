/*
 * Declares TWinRegistry, a wrapper over the platform registry that works on full key locations,
 * with its modes, error codes, error policies and the date and time wrappers for WriteValue. Key
 * and value operations read the object's settings: registry view, hive detection, default hive,
 * error kind and handler. The last resolved hive and the last reported error can be read back
 * afterwards. One platform registry object is kept and replaced by each operation that opens a
 * key.
 */
#pragma once

// TWinRegistry: every operation takes a full key location as the Registry Editor shows it
// ("HKEY_CURRENT_USER\Software\..."), opens just what it needs in the chosen registry view,
// and turns failures into a TRegistryError handled by the chosen policy.

#include "platform/sys/registry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tav {

using platform::HKEY;
using platform::TRegDataType;

// WinModeLoaded replaces Unloaded with a view chosen from the pointer size. Windows32 and
// Windows64 force the 32- or 64-bit view; Unloaded and Automatic add no view flag.
enum class TRegistryMode : std::uint8_t { Unloaded, Windows32, Windows64, Automatic };
// None is the starting value of LastError; the others name the failure an operation reports.
enum class TRegistryError : std::uint8_t { None, AccessDenied, KeyNoExist, ReadError };
// What ReportError does with a failure: Disabled only records it, Receive calls the OnRaiseError
// handler, and OperatingSystem calls RaiseLastOSError.
enum class TRegistryErrorKind : std::uint8_t { Disabled, Receive, OperatingSystem };
using TRegistryOnError = std::function<void(TRegistryError)>;

// The message box of the default error event is the platform's (standard error without a
// display); a hook takes the texts instead, for tests.
using TRegistryMessageHook = std::function<void(const std::string& message)>;
void SetRegistryMessageHook(TRegistryMessageHook hook); // empty restores the message box

// Date and time values for the WriteValue overloads (days since 30 December 1899).
struct TDateTimeValue {
    // Separate wrapper types let overload resolution tell dates and times from a plain double,
    // which WriteValue writes as a float.
    double Value;
};
struct TDateValue {
    double Value;
};
struct TTimeValue {
    double Value;
};

class TWinRegistry {
public:
    TWinRegistry();
    virtual ~TWinRegistry();
    // Copying is deleted, and with it the implicit move, so the handler the constructor binds to
    // this object cannot end up in another object.
    TWinRegistry(const TWinRegistry&) = delete;
    TWinRegistry& operator=(const TWinRegistry&) = delete;

    // Conversions between hive handles and names that use no object state.
    static std::string HiveToString(HKEY hive);
    static bool StringToHiveEx(const std::string& aString, HKEY& hive);
    static HKEY StringToHive(const std::string& aString, HKEY defaultHive);

    TRegistryMode RegistryMode() const { return FRegistryMode; }
    // Takes effect at the next opening of a key; SetNewRegistryMode does the same.
    void SetRegistryMode(TRegistryMode mode) { FRegistryMode = mode; }
    // Only ReportError assigns it, so successful calls do not reset it.
    TRegistryError LastError() const { return FLastError; }
    TRegistryErrorKind ErrorKind() const { return FErrorKind; }
    void SetErrorKind(TRegistryErrorKind kind) { FErrorKind = kind; }
    const TRegistryOnError& OnRaiseError() const { return FOnError; }
    // An empty handler makes the Receive policy only record errors.
    void SetOnRaiseError(TRegistryOnError handler) { FOnError = std::move(handler); }
    bool AutomaticHive() const { return FAutoHive; }
    void SetAutomaticHive(bool value) { FAutoHive = value; }
    // ManualHive and DefaultHive read the same field; SetManualHive also turns off automatic hive
    // detection, while SetDefaultHive does not.
    HKEY ManualHive() const { return FDefaultHive; }
    void SetManualHive(HKEY hive);
    HKEY DefaultHive() const { return FDefaultHive; }
    void SetDefaultHive(HKEY hive) { FDefaultHive = hive; }

    // Key operations
    bool CreateKey(const std::string& keyLocation);
    bool DeleteKey(const std::string& keyLocation);
    bool KeyExists(const std::string& keyLocation);
    // Returns the new key's name, or empty text on failure.
    std::string CloneKey(const std::string& keyLocation);
    // newName is a name below the same parent, not a location.
    bool RenameKey(const std::string& keyLocation, const std::string& newName);
    // newLocation is not parsed for a hive; it is a path in the source's hive.
    bool MoveKey(const std::string& keyLocation, const std::string& newLocation, bool alsoDelete);
    bool CopyKey(const std::string& keyLocation, const std::string& newLocation);

    // Value operations
    std::vector<std::string> GetKeyNames(const std::string& keyLocation);
    std::vector<std::string> GetValueNames(const std::string& keyLocation);
    bool GetValueExists(const std::string& keyLocation, const std::string& valueName);
    bool DeleteValue(const std::string& keyLocation, const std::string& valueName);
    std::string GetStringValue(const std::string& keyLocation, const std::string& valueName);
    int GetIntValue(const std::string& keyLocation, const std::string& valueName);
    bool GetBooleanValue(const std::string& keyLocation, const std::string& valueName);
    double GetFloatValue(const std::string& keyLocation, const std::string& valueName);
    double GetCurrencyValue(const std::string& keyLocation, const std::string& valueName);
    double GetDateTimeValue(const std::string& keyLocation, const std::string& valueName);
    double GetDateValue(const std::string& keyLocation, const std::string& valueName);
    double GetTimeValue(const std::string& keyLocation, const std::string& valueName);
    // rdUnknown when the type cannot be read.
    TRegDataType GetValueType(const std::string& keyLocation, const std::string& valueName);
    std::string GetValueAsString(const std::string& keyLocation, const std::string& valueName);
    // Formats a value of any type as text, unlike GetValueAsString, which covers strings and
    // integers only.
    std::string GetValueAsStringEx(const std::string& keyLocation, const std::string& valueName);

    void WriteStringValue(const std::string& keyLocation, const std::string& itemName,
                          const std::string& value);
    void WriteIntValue(const std::string& keyLocation, const std::string& itemName, int value);
    void WriteBooleanValue(const std::string& keyLocation, const std::string& itemName, bool value);
    void WriteFloatValue(const std::string& keyLocation, const std::string& itemName, double value);
    void WriteCurrency(const std::string& keyLocation, const std::string& itemName, double value);
    void WriteDateTimeValue(const std::string& keyLocation, const std::string& itemName,
                            double value);
    void WriteDate(const std::string& keyLocation, const std::string& itemName, double value);
    void WriteTime(const std::string& keyLocation, const std::string& itemName, double value);

    void WriteValue(const std::string& keyLocation, const std::string& itemName,
                    const std::string& value);
    void WriteValue(const std::string& keyLocation, const std::string& itemName, const char* value);
    void WriteValue(const std::string& keyLocation, const std::string& itemName, int value);
    void WriteValue(const std::string& keyLocation, const std::string& itemName, bool value);
    void WriteValue(const std::string& keyLocation, const std::string& itemName, double value);
    void WriteValue(const std::string& keyLocation, const std::string& itemName,
                    TDateTimeValue value);
    void WriteValue(const std::string& keyLocation, const std::string& itemName, TDateValue value);
    void WriteValue(const std::string& keyLocation, const std::string& itemName, TTimeValue value);

    // Mode operations
    void SetNewRegistryMode(TRegistryMode mode) { FRegistryMode = mode; }
    void ResetRegistryMode();
    bool WinModeLoaded();
    // The default OnRaiseError handler; a replacement handler can call it too.
    void RegistryReceiveError(TRegistryError error);

    // The hive the last operation resolved.
    HKEY Hive() const { return FHive; }

private:
    // The access asked for when opening: KEY_READ, KEY_WRITE or KEY_ALL_ACCESS.
    enum class Kind { Read, Write, Full };

    std::string ParseKeyLocation(const std::string& keyLocation);
    bool OpenForAccess(Kind kind, const std::string& path);
    unsigned ViewFlag() const;
    // Splits a parsed location into parent path and key name and opens the parent.
    bool OpenParent(Kind kind, const std::string& keyLocation, std::string& parent,
                    std::string& name);
    std::string OpenValueKey(Kind kind, const std::string& keyLocation);
    void ReportError(TRegistryError error);
    void CopyTree(const std::string& from, const std::string& to);

    // Runs body, turning a std::exception into a reported error and the empty result.
    template <typename Result, typename Body>
    Result Guarded(TRegistryError error, Result empty, Body body);

    TRegistryError FLastError = TRegistryError::None;
    // Replaced at each opening of a key; the last opened key stays open until the next operation
    // or destruction.
    std::unique_ptr<platform::TRegistry> FRegistry;
    TRegistryMode FRegistryMode = TRegistryMode::Unloaded;
    // Set by every parse of a location; CopyTree opens both sides in it.
    HKEY FHive = platform::HKEY_CURRENT_USER;
    HKEY FDefaultHive = platform::HKEY_CURRENT_USER;
    // When true, a first path component that names a hive chooses it; otherwise every location is
    // relative to FDefaultHive.
    bool FAutoHive = true;
    TRegistryOnError FOnError;
    // Receive by default, so failures reach FOnError.
    TRegistryErrorKind FErrorKind = TRegistryErrorKind::Receive;
};

// The 32 bits of an integer value as an unsigned number (colour values).
std::uint32_t ReadUnsignedInteger(platform::TRegistry& registry, const std::string& valueName);

} // namespace tav

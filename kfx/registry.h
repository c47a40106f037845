#pragma once

// FXRegistry: the fluent framework's registry wrapper. It does what the control library's
// TWinRegistry does (and forwards to it), with its own rules for the key location: the first
// segment names a hive only when it is one of the five long names written exactly
// ("HKEY_CURRENT_USER", not "hkey_current_user" or "HKCU"); anything else is a key below the
// default hive. Failures set LastError and show the registry error message unless ErrorMessage
// is false. FXQuickReg runs one operation on a fresh FXRegistry.

#include <cstdint>
#include <string>
#include <vector>

#include "tav/registry.h"

namespace kfx {

using platform::HKEY;
using platform::TRegDataType;

enum TRegistryMode : std::uint8_t { rmUnloaded, rmWindows32, rmWindows64, rmAutomatic };
enum TRegistryError : std::uint8_t { reNone, reAccessDenied, reKeyNoExist, reReadError };

class FXRegistry {
public:
    FXRegistry() = default;
    FXRegistry(const FXRegistry&) = delete;
    FXRegistry& operator=(const FXRegistry&) = delete;

    TRegistryMode RegistryMode() const { return FRegistryMode; }
    void SetRegistryMode(TRegistryMode mode) { FRegistryMode = mode; }
    TRegistryError LastError() const { return FLastError; }
    bool ErrorMessage() const { return FErrorMessage; }
    void SetErrorMessage(bool value) { FErrorMessage = value; }
    bool AutomaticHive() const { return FAutoHive; }
    void SetAutomaticHive(bool value) { FAutoHive = value; }
    HKEY ManualHive() const { return FDefaultHive; }
    void SetManualHive(HKEY hive);
    HKEY DefaultHive() const { return FDefaultHive; }
    void SetDefaultHive(HKEY hive) { FDefaultHive = hive; }
    // The hive the last operation resolved.
    HKEY Hive() const { return FHive; }

    // Key operations
    bool CreateKey(const std::string& keyLocation);
    bool DeleteKey(const std::string& keyLocation);
    bool KeyExists(const std::string& keyLocation);
    std::string CloneKey(const std::string& keyLocation);
    bool RenameKey(const std::string& keyLocation, const std::string& newName);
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
    TRegDataType GetValueType(const std::string& keyLocation, const std::string& valueName);
    std::string GetValueAsString(const std::string& keyLocation, const std::string& valueName);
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

    // Mode operations
    void SetNewRegistryMode(TRegistryMode mode) { FRegistryMode = mode; }
    void ResetRegistryMode() { FRegistryMode = rmWindows64; }
    bool WinModeLoaded();

private:
    // Resolves the hive of keyLocation; returns the rest, relative to that hive.
    std::string ParseKeyLocation(const std::string& keyLocation);
    // Runs op on a TWinRegistry fixed to the resolved hive, and reports what failed.
    template <class Op> auto Run(const std::string& keyLocation, Op op);

    TRegistryError FLastError = reNone;
    bool FErrorMessage = true;
    TRegistryMode FRegistryMode = rmUnloaded;
    HKEY FHive = platform::HKEY_CURRENT_USER;
    HKEY FDefaultHive = platform::HKEY_CURRENT_USER;
    bool FAutoHive = true;
};

class FXQuickReg {
public:
    static bool CreateKey(const std::string& keyLocation);
    static bool KeyExists(const std::string& keyLocation);
    static bool DeleteKey(const std::string& keyLocation);
    static bool RenameKey(const std::string& keyLocation, const std::string& newName);
    static std::string GetStringValue(const std::string& keyLocation, const std::string& valueName);
    static bool GetValueExists(const std::string& keyLocation, const std::string& valueName);
    static bool DeleteValue(const std::string& keyLocation, const std::string& valueName);
};

// The 32 bits of an integer value as an unsigned number (colour values).
std::uint32_t ReadUnsignedInteger(platform::TRegistry& registry, const std::string& valueName);

} // namespace kfx

/*
 * Wraps registry operations. Each call parses the key location into a hive and a path relative to
 * it, builds a fresh tav::TWinRegistry set to that hive and the current mode, runs the operation,
 * and records any error it raised. Run does the setup and the reporting, and FX_FORWARD builds the
 * lambda that calls the member of the same name with the path and any extra arguments. Each
 * WriteValue overload picks a typed write by its argument type. FXQuickReg uses a new default
 * FXRegistry per call: HKEY_CURRENT_USER, automatic hive, unloaded mode and error messages on.
 */
#include "kfx/registry.h"

#include <type_traits>

namespace kfx {

// Turns automatic hive off as well, so every location is read relative to this hive.
// SetDefaultHive leaves automatic hive as it is.
void FXRegistry::SetManualHive(HKEY hive)
{
    FDefaultHive = hive;
    FAutoHive = false;
}

// Fills in the 64-bit mode when none is set, and returns true in every case.
bool FXRegistry::WinModeLoaded()
{
    if (FRegistryMode == rmUnloaded)
        ResetRegistryMode();
    return true;
}

// For example, "Computer\HKEY_LOCAL_MACHINE\Software" becomes "HKEY_LOCAL_MACHINE\Software\" and
// then "Software\", with FHive set to HKEY_LOCAL_MACHINE. An empty location becomes "\".
std::string FXRegistry::ParseKeyLocation(const std::string& keyLocation)
{
    std::string path = keyLocation;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    // rfind at position 0 is a prefix test; 9 is the length of "Computer\".
    if (path.rfind("Computer\\", 0) == 0)
        path.erase(0, 9);
    // The hive is reset on every call so that an earlier location's hive does not carry over.
    FHive = FDefaultHive;
    // With automatic hive off, a leading hive name stays in the path as an ordinary key name.
    if (!FAutoHive)
        return path;
    static const std::pair<const char*, HKEY> hives[] = {
        {"HKEY_CLASSES_ROOT", platform::HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_USER", platform::HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", platform::HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", platform::HKEY_USERS},
        {"HKEY_CURRENT_CONFIG", platform::HKEY_CURRENT_CONFIG},
    };
    // The path always ends in a backslash, so find succeeds. The erase removes the segment and its
    // backslash. A leading backslash gives an empty segment that matches no hive.
    const std::string first = path.substr(0, path.find('\\'));
    for (const auto& [name, hive] : hives) {
        if (first == name) {
            FHive = hive;
            path.erase(0, first.size() + 1);
            break;
        }
    }
    return path;
}

template <class Op> auto FXRegistry::Run(const std::string& keyLocation, Op op)
{
    // Parsing comes first because it sets FHive, which the registry is given next.
    const std::string path = ParseKeyLocation(keyLocation);
    tav::TWinRegistry registry;
    registry.SetManualHive(FHive);
    registry.SetRegistryMode(static_cast<tav::TRegistryMode>(FRegistryMode));
    // The handler keeps the latest error the operation raised, and report reads it after the call.
    tav::TRegistryError error = tav::TRegistryError::None;
    registry.SetOnRaiseError([&error](tav::TRegistryError e) { error = e; });
    // FLastError is written only on failure, so a successful call keeps the earlier error.
    auto report = [&] {
        if (error == tav::TRegistryError::None)
            return;
        FLastError = static_cast<TRegistryError>(error);
        if (FErrorMessage)
            registry.RegistryReceiveError(error);
    };
    // Void operations have no result to return. For the others, the result is held so that
    // reporting happens before the return.
    if constexpr (std::is_void_v<decltype(op(registry, path))>) {
        op(registry, path);
        report();
    } else {
        auto result = op(registry, path);
        report();
        return result;
    }
}

// __VA_OPT__ inserts the comma only when extra arguments are given. Capturing by reference is fine
// because Run calls the lambda before returning.
#define FX_FORWARD(Name, ...)                                                                      \
    [&](tav::TWinRegistry& r, const std::string& p) { return r.Name(p __VA_OPT__(, ) __VA_ARGS__); }

bool FXRegistry::CreateKey(const std::string& k) { return Run(k, FX_FORWARD(CreateKey)); }
bool FXRegistry::DeleteKey(const std::string& k) { return Run(k, FX_FORWARD(DeleteKey)); }
bool FXRegistry::KeyExists(const std::string& k) { return Run(k, FX_FORWARD(KeyExists)); }
std::string FXRegistry::CloneKey(const std::string& k) { return Run(k, FX_FORWARD(CloneKey)); }
bool FXRegistry::RenameKey(const std::string& k, const std::string& newName)
{
    return Run(k, FX_FORWARD(RenameKey, newName));
}
bool FXRegistry::MoveKey(const std::string& k, const std::string& newLocation, bool alsoDelete)
{
    return Run(k, FX_FORWARD(MoveKey, newLocation, alsoDelete));
}
bool FXRegistry::CopyKey(const std::string& k, const std::string& newLocation)
{
    return Run(k, FX_FORWARD(CopyKey, newLocation));
}

std::vector<std::string> FXRegistry::GetKeyNames(const std::string& k)
{
    return Run(k, FX_FORWARD(GetKeyNames));
}
std::vector<std::string> FXRegistry::GetValueNames(const std::string& k)
{
    return Run(k, FX_FORWARD(GetValueNames));
}
bool FXRegistry::GetValueExists(const std::string& k, const std::string& v)
{
    return Run(k, FX_FORWARD(GetValueExists, v));
}
bool FXRegistry::DeleteValue(const std::string& k, const std::string& v)
{
    return Run(k, FX_FORWARD(DeleteValue, v));
}
std::string FXRegistry::GetStringValue(const std::string& k, const std::string& v)
{
    return Run(k, FX_FORWARD(GetStringValue, v));
}
int FXRegistry::GetIntValue(const std::string& k, const std::string& v)
{
    return Run(k, FX_FORWARD(GetIntValue, v));
}
bool FXRegistry::GetBooleanValue(const std::string& k, const std::string& v)
{
    return Run(k, FX_FORWARD(GetBooleanValue, v));
}
double FXRegistry::GetFloatValue(const std::string& k, const std::string& v)
{
    return Run(k, FX_FORWARD(GetFloatValue, v));
}
double FXRegistry::GetCurrencyValue(const std::string& k, const std::string& v)
{
    return Run(k, FX_FORWARD(GetCurrencyValue, v));
}
double FXRegistry::GetDateTimeValue(const std::string& k, const std::string& v)
{
    return Run(k, FX_FORWARD(GetDateTimeValue, v));
}
double FXRegistry::GetDateValue(const std::string& k, const std::string& v)
{
    return Run(k, FX_FORWARD(GetDateValue, v));
}
double FXRegistry::GetTimeValue(const std::string& k, const std::string& v)
{
    return Run(k, FX_FORWARD(GetTimeValue, v));
}
TRegDataType FXRegistry::GetValueType(const std::string& k, const std::string& v)
{
    return Run(k, FX_FORWARD(GetValueType, v));
}
std::string FXRegistry::GetValueAsString(const std::string& k, const std::string& v)
{
    return Run(k, FX_FORWARD(GetValueAsString, v));
}
std::string FXRegistry::GetValueAsStringEx(const std::string& k, const std::string& v)
{
    return Run(k, FX_FORWARD(GetValueAsStringEx, v));
}

void FXRegistry::WriteStringValue(const std::string& k, const std::string& n,
                                  const std::string& value)
{
    Run(k, FX_FORWARD(WriteStringValue, n, value));
}
void FXRegistry::WriteIntValue(const std::string& k, const std::string& n, int value)
{
    Run(k, FX_FORWARD(WriteIntValue, n, value));
}
void FXRegistry::WriteBooleanValue(const std::string& k, const std::string& n, bool value)
{
    Run(k, FX_FORWARD(WriteBooleanValue, n, value));
}
void FXRegistry::WriteFloatValue(const std::string& k, const std::string& n, double value)
{
    Run(k, FX_FORWARD(WriteFloatValue, n, value));
}
void FXRegistry::WriteCurrency(const std::string& k, const std::string& n, double value)
{
    Run(k, FX_FORWARD(WriteCurrency, n, value));
}
void FXRegistry::WriteDateTimeValue(const std::string& k, const std::string& n, double value)
{
    Run(k, FX_FORWARD(WriteDateTimeValue, n, value));
}
void FXRegistry::WriteDate(const std::string& k, const std::string& n, double value)
{
    Run(k, FX_FORWARD(WriteDate, n, value));
}
void FXRegistry::WriteTime(const std::string& k, const std::string& n, double value)
{
    Run(k, FX_FORWARD(WriteTime, n, value));
}

void FXRegistry::WriteValue(const std::string& k, const std::string& n, const std::string& value)
{
    WriteStringValue(k, n, value);
}
// Without this overload a string literal would pick the bool overload, because the pointer-to-bool
// conversion beats the conversion to std::string.
void FXRegistry::WriteValue(const std::string& k, const std::string& n, const char* value)
{
    WriteStringValue(k, n, value);
}
void FXRegistry::WriteValue(const std::string& k, const std::string& n, int value)
{
    WriteIntValue(k, n, value);
}
void FXRegistry::WriteValue(const std::string& k, const std::string& n, bool value)
{
    WriteBooleanValue(k, n, value);
}
void FXRegistry::WriteValue(const std::string& k, const std::string& n, double value)
{
    WriteFloatValue(k, n, value);
}

#undef FX_FORWARD

// Errors are stored on a temporary FXRegistry and discarded, but the error message is still shown.
bool FXQuickReg::CreateKey(const std::string& k) { return FXRegistry().CreateKey(k); }
bool FXQuickReg::KeyExists(const std::string& k) { return FXRegistry().KeyExists(k); }
bool FXQuickReg::DeleteKey(const std::string& k) { return FXRegistry().DeleteKey(k); }
bool FXQuickReg::RenameKey(const std::string& k, const std::string& newName)
{
    return FXRegistry().RenameKey(k, newName);
}
std::string FXQuickReg::GetStringValue(const std::string& k, const std::string& v)
{
    return FXRegistry().GetStringValue(k, v);
}
bool FXQuickReg::GetValueExists(const std::string& k, const std::string& v)
{
    return FXRegistry().GetValueExists(k, v);
}
bool FXQuickReg::DeleteValue(const std::string& k, const std::string& v)
{
    return FXRegistry().DeleteValue(k, v);
}

std::uint32_t ReadUnsignedInteger(platform::TRegistry& registry, const std::string& valueName)
{
    return tav::ReadUnsignedInteger(registry, valueName);
}

} // namespace kfx

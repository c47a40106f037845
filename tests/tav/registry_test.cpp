/*
 * Tests TWinRegistry, which takes full locations that start with a hive, against the platform
 * registry store. It covers hive names, location parsing, copying and moving keys, typed values
 * and how they are stored, error reporting policies and the 32-bit registry view. Each case gets a
 * new TWinRegistry from the fixture. SetUp routes registry error messages into the messages vector
 * instead of a message box and forces the elevation check to pass so that HKLM can be written;
 * TearDown undoes both. To see what was actually stored, tests open the same key through
 * platform::TRegistry, whose paths are relative to its root key.
 */
#include "platform/core/exceptions.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_store.h"
#include "platform/ui/forms.h"
#include "tav/registry.h"
#include "tests/support/test_env.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace tav;
using platform::HKEY_CURRENT_USER;
using platform::HKEY_LOCAL_MACHINE;

namespace {

class WinRegistry : public testing::Test {
protected:
    void SetUp() override
    {
        // With this hook set, error text is collected rather than shown, so tests can assert on
        // the exact messages.
        SetRegistryMessageHook([this](const std::string& text) { messages.push_back(text); });
        // Elevation is forced on so writes under HKEY_LOCAL_MACHINE succeed; ErrorPolicies
        // switches it off to provoke AccessDenied.
        platform::registry::SetElevationOverride(true);
    }
    void TearDown() override
    {
        // Both overrides are cleared so later tests see the platform's own behaviour.
        SetRegistryMessageHook(nullptr);
        platform::registry::SetElevationOverride(std::nullopt);
    }
    TWinRegistry reg;
    std::vector<std::string> messages;
};

TEST_F(WinRegistry, HiveNames)
{
    const struct {
        platform::HKEY hive;
        const char* name;
    } canonical[] = {{platform::HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
                     {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
                     {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
                     {platform::HKEY_USERS, "HKEY_USERS"},
                     {platform::HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
                     {platform::HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA"},
                     {platform::HKEY_DYN_DATA, "HKEY_DYN_DATA"},
                     {0x12345, "Unknown"}};
    // Any handle outside the known hives converts to "Unknown" instead of failing.
    for (const auto& c : canonical)
        EXPECT_EQ(TWinRegistry::HiveToString(c.hive), c.name);

    // The fallback is a value that no listed name maps to, so any return of it shows the lookup
    // failed.
    const platform::HKEY fallback = 0x42;
    const struct {
        const char* text;
        platform::HKEY hive;
    } lookups[] = {{"HKLM", HKEY_LOCAL_MACHINE},
                   {"HKEY_MACHINE", HKEY_LOCAL_MACHINE},
                   {"HKEY_USER", HKEY_CURRENT_USER},
                   {"HKU", platform::HKEY_USERS},
                   {"HKEY_DD", platform::HKEY_DYN_DATA},
                   {"hklm", fallback}, // exact case only
                   {"HKLM ", fallback},
                   {"", fallback}};
    // Short forms and loose aliases are accepted ("HKEY_USER" gives the current user hive), but
    // matching is exact: lower case, a trailing space or an empty string all give the fallback.
    for (const auto& c : lookups)
        EXPECT_EQ(TWinRegistry::StringToHive(c.text, fallback), c.hive) << c.text;
    platform::HKEY out = 7;
    // A failed StringToHiveEx returns false and leaves the output untouched at 7.
    EXPECT_FALSE(TWinRegistry::StringToHiveEx("Hkcu", out));
    EXPECT_EQ(out, 7u);
}

TEST_F(WinRegistry, LocationParsing)
{
    // The same key path exists in two hives, each holding a different Where value, so every read
    // shows which hive the location resolved to.
    ASSERT_TRUE(reg.CreateKey("HKEY_LOCAL_MACHINE\\Software\\Probe"));
    ASSERT_TRUE(reg.CreateKey("HKEY_CURRENT_USER\\Software\\Probe"));
    reg.WriteStringValue("HKEY_LOCAL_MACHINE\\Software\\Probe", "Where", "machine");
    reg.WriteStringValue("HKEY_CURRENT_USER\\Software\\Probe", "Where", "user");
    const struct {
        const char* location;
        const char* where;
        platform::HKEY hive;
    } cases[] = {
        {"hklm\\Software\\Probe", "machine", HKEY_LOCAL_MACHINE},
        {"HKLM\\Software\\Probe\\", "machine", HKEY_LOCAL_MACHINE},
        {"Computer\\HKEY_CURRENT_USER\\Software\\Probe", "user", HKEY_CURRENT_USER},
        {"HKEY_CURRENT_USER\\Software\\Probe", "user", HKEY_CURRENT_USER},
        {"hkey_user\\software\\probe", "user", HKEY_CURRENT_USER},
        {"Software\\Probe", "user", HKEY_CURRENT_USER},             // no hive: the default one
        {"computer\\HKLM\\Software\\Probe", "", HKEY_CURRENT_USER}, // "Computer\" is exact
    };
    // Unlike StringToHive, a location's hive segment matches in any case ("hklm", "hkey_user"),
    // and a trailing backslash is accepted. Only the exact "Computer\" prefix is stripped, so
    // "computer\HKLM\..." is read as a key path under the default hive and finds nothing. Hive()
    // reports the hive the last call resolved to.
    for (const auto& c : cases) {
        EXPECT_EQ(reg.GetStringValue(c.location, "Where"), c.where) << c.location;
        EXPECT_EQ(reg.Hive(), c.hive) << c.location;
    }

    // A manual hive stops the first segment from being examined.
    reg.SetManualHive(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.AutomaticHive());
    // With the manual hive set, the whole location is a path under HKEY_LOCAL_MACHINE, so this
    // creates a key literally named HKEY_CURRENT_USER there, as the raw check below confirms.
    ASSERT_TRUE(reg.CreateKey("HKEY_CURRENT_USER\\Software\\Probe"));
    platform::TRegistry machine(platform::KEY_READ);
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(machine.KeyExists("\\HKEY_CURRENT_USER\\Software\\Probe"));
    // The literal key just created has no Where value, so the read gives an empty string.
    EXPECT_EQ(reg.GetStringValue("HKEY_CURRENT_USER\\Software\\Probe", "Where"), "");
}

TEST_F(WinRegistry, KeyOperations)
{
    const std::string base = "HKCU\\Software\\Tavrin\\";
    EXPECT_FALSE(reg.KeyExists(base + "App"));
    // CreateKey makes every missing key along the path, not only the last one.
    EXPECT_TRUE(reg.CreateKey(base + "App\\Sub")); // whole chain
    reg.WriteIntValue(base + "App\\Sub", "Level", 3);
    reg.WriteStringValue(base + "App", "Name", "app");
    EXPECT_TRUE(reg.KeyExists(base + "App"));

    // CloneKey copies the key with its values and subkeys beside the original and returns the new
    // name. It picks the first free "(n)" suffix from 2 up, so Other gets (3) because Other(2)
    // already exists. A missing source gives an empty name.
    EXPECT_EQ(reg.CloneKey(base + "App"), "App(2)");
    EXPECT_TRUE(reg.CreateKey(base + "Other(2)"));
    EXPECT_TRUE(reg.CreateKey(base + "Other"));
    EXPECT_EQ(reg.CloneKey(base + "Other"), "Other(3)"); // "(2)" is taken
    EXPECT_EQ(reg.GetIntValue(base + "App(2)\\Sub", "Level"), 3);
    EXPECT_EQ(reg.CloneKey(base + "Missing"), "");

    // RenameKey takes only the new last segment and keeps the subtree, as the Level read under
    // Renamed\Sub shows.
    EXPECT_TRUE(reg.RenameKey(base + "App(2)", "Renamed"));
    EXPECT_FALSE(reg.KeyExists(base + "App(2)"));
    EXPECT_EQ(reg.GetIntValue(base + "Renamed\\Sub", "Level"), 3);

    // MoveKey: the new location is a path from the root of the same hive.
    EXPECT_TRUE(reg.MoveKey(base + "Renamed", "Software\\Elsewhere\\Moved", true));
    EXPECT_FALSE(reg.KeyExists(base + "Renamed"));
    EXPECT_EQ(reg.GetStringValue("HKCU\\Software\\Elsewhere\\Moved", "Name"), "app");
    EXPECT_EQ(reg.GetIntValue("HKCU\\Software\\Elsewhere\\Moved\\Sub", "Level"), 3);
    // CopyKey leaves the source in place, while MoveKey removes it.
    EXPECT_TRUE(reg.CopyKey(base + "App", "Software\\Copy"));
    EXPECT_TRUE(reg.KeyExists(base + "App"));
    EXPECT_TRUE(reg.KeyExists("HKCU\\Software\\Copy\\Sub"));
    // Into its own subtree would never end: refused, source intact.
    EXPECT_FALSE(reg.MoveKey(base + "App", "Software\\Tavrin\\App\\Sub\\Again", true));
    // The refused move reports AccessDenied and leaves App and its Sub untouched.
    EXPECT_EQ(reg.LastError(), TRegistryError::AccessDenied);
    EXPECT_TRUE(reg.KeyExists(base + "App\\Sub"));

    // The names come back in alphabetical order, not creation order: Other(2) was created before
    // Other. Elsewhere and Copy are not listed because they sit under Software, not under base.
    EXPECT_EQ(reg.GetKeyNames(base),
              (std::vector<std::string>{"App", "Other", "Other(2)", "Other(3)"}));
    EXPECT_TRUE(reg.DeleteKey(base + "App"));
    EXPECT_FALSE(reg.KeyExists(base + "App\\Sub"));
    // Deleting a key that is already gone returns false.
    EXPECT_FALSE(reg.DeleteKey(base + "App"));
    EXPECT_FALSE(reg.KeyExists("HKCU\\No\\Such\\Parent")); // not a root-level "Parent"
}

TEST_F(WinRegistry, ValuesAndStoredFormats)
{
    const std::string key = "HKEY_CURRENT_USER\\Software\\Values";
    ASSERT_TRUE(reg.CreateKey(key));
    // The WriteValue overloads pick the stored type from the argument: strings and integers keep
    // their own types, a bool becomes a DWORD, and floats and the date, time and currency wrappers
    // become 8-byte binary values.
    reg.WriteValue(key, "S", "text");
    reg.WriteValue(key, "I", 12);
    reg.WriteValue(key, "B", true);
    reg.WriteValue(key, "F", 1.5);
    reg.WriteValue(key, "D", TDateValue{45000.0});
    reg.WriteValue(key, "T", TTimeValue{0.5});
    reg.WriteValue(key, "DT", TDateTimeValue{45000.5});
    reg.WriteCurrency(key, "C", 9.99);

    platform::TRegistry raw(platform::KEY_READ);
    // The raw reader is rooted at the current user hive, so this path reaches the same key as the
    // full location above.
    ASSERT_TRUE(raw.OpenKey("\\Software\\Values", false));
    const struct {
        const char* name;
        std::uint32_t type;
        std::size_t size;
    } stored[] = {{"S", platform::REG_SZ, 10},     {"I", platform::REG_DWORD, 4},
                  {"B", platform::REG_DWORD, 4},   {"F", platform::REG_BINARY, 8},
                  {"D", platform::REG_BINARY, 8},  {"T", platform::REG_BINARY, 8},
                  {"DT", platform::REG_BINARY, 8}, {"C", platform::REG_BINARY, 8}};
    for (const auto& s : stored) {
        auto value = raw.ReadRawValue(s.name);
        ASSERT_TRUE(value) << s.name;
        EXPECT_EQ(value->type, s.type) << s.name;
        EXPECT_EQ(value->data.size(), s.size) << s.name;
    }
    // A true boolean reads back as the integer 1.
    EXPECT_EQ(raw.ReadInteger("B"), 1);
    double f = 0;
    std::memcpy(&f, raw.ReadRawValue("F")->data.data(), 8);
    EXPECT_EQ(f, 1.5);

    EXPECT_EQ(reg.GetStringValue(key, "S"), "text");
    EXPECT_EQ(reg.GetIntValue(key, "I"), 12);
    EXPECT_TRUE(reg.GetBooleanValue(key, "B"));
    EXPECT_DOUBLE_EQ(reg.GetFloatValue(key, "F"), 1.5);
    EXPECT_DOUBLE_EQ(reg.GetDateValue(key, "D"), 45000.0);
    EXPECT_DOUBLE_EQ(reg.GetTimeValue(key, "T"), 0.5);
    EXPECT_DOUBLE_EQ(reg.GetDateTimeValue(key, "DT"), 45000.5);
    EXPECT_DOUBLE_EQ(reg.GetCurrencyValue(key, "C"), 9.99);
    reg.WriteIntValue(key, "I7", 7);
    // A default-constructed TRegistry opens the same key, so its default root is also the current
    // user hive.
    EXPECT_TRUE(platform::TRegistry().OpenKey("\\Software\\Values", false));

    const struct {
        const char* name;
        platform::TRegDataType type;
        const char* asString;
        const char* asStringEx;
    } shown[] = {{"S", platform::rdString, "text", "text"},
                 {"I", platform::rdInteger, "12", "12"},
                 {"F", platform::rdBinary, "", "00 00 00 00 00 00 F8 3F"},
                 {"Missing", platform::rdUnknown, "", ""}};
    // A binary value has no plain string form, so GetValueAsString gives "" while the Ex variant
    // lists its bytes as hex in stored order. A missing value is rdUnknown with empty text.
    for (const auto& s : shown) {
        EXPECT_EQ(reg.GetValueType(key, s.name), s.type) << s.name;
        EXPECT_EQ(reg.GetValueAsString(key, s.name), s.asString) << s.name;
        EXPECT_EQ(reg.GetValueAsStringEx(key, s.name), s.asStringEx) << s.name;
    }
    // Nine values: S, I, B, F, D, T, DT, C and I7.
    EXPECT_EQ(reg.GetValueNames(key).size(), 9u);
    // Value names match without regard to case: "s" finds S.
    EXPECT_TRUE(reg.GetValueExists(key, "s"));
    EXPECT_TRUE(reg.DeleteValue(key, "S"));
    EXPECT_FALSE(reg.GetValueExists(key, "S"));
    // None of the reads or writes above raised a registry error.
    EXPECT_TRUE(messages.empty());
}

TEST_F(WinRegistry, ErrorPolicies)
{
    const std::string key = "HKCU\\Software\\Errors";
    ASSERT_TRUE(reg.CreateKey(key));

    // Receive (the default): the message box, then LastError.
    EXPECT_EQ(reg.GetIntValue(key, "Missing"), 0);
    EXPECT_EQ(reg.LastError(), TRegistryError::ReadError);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Windows Registry Error: Cannot read from the Windows Registry");
    // A missing string returns "" without reporting an error, and LastError still holds the
    // earlier ReadError, because a success does not clear it.
    EXPECT_EQ(reg.GetStringValue(key, "Missing"), ""); // no error for a missing string
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(reg.LastError(), TRegistryError::ReadError); // kept after a success

    platform::registry::SetElevationOverride(false);
    // With elevation forced off, writing under HKEY_LOCAL_MACHINE fails with AccessDenied and a
    // matching message.
    reg.WriteStringValue("HKLM\\SOFTWARE\\Microsoft", "x", "y");
    EXPECT_EQ(reg.LastError(), TRegistryError::AccessDenied);
    EXPECT_EQ(messages.back(), "Windows Registry Error: Access Denied");
    EXPECT_FALSE(reg.CreateKey("HKLM\\SOFTWARE\\Vendor"));
    // Renaming a key that does not exist reports KeyNoExist.
    EXPECT_FALSE(reg.RenameKey(key + "\\Nothing", "Else"));
    EXPECT_EQ(reg.LastError(), TRegistryError::KeyNoExist);
    EXPECT_EQ(messages.back(), "Windows Registry Error: The specified key does not exist");

    // Without a hook the text is the platform's message box, nothing is kept.
    std::vector<std::string> boxes;
    SetRegistryMessageHook(nullptr);
    // Without the registry hook, the error reaches the platform message box, captioned "Error".
    // The box hook stands in for it and answers IDOK.
    platform::SetMessageBoxHook([&](const std::string& text, const std::string& caption) {
        boxes.push_back(caption + ": " + text);
        return platform::IDOK;
    });
    reg.GetFloatValue(key, "Missing");
    platform::SetMessageBoxHook(nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Error: Windows Registry Error: Cannot read from the Windows Registry"});
    SetRegistryMessageHook([this](const std::string& text) { messages.push_back(text); });

    // Own event.
    std::vector<TRegistryError> events;
    // SetOnRaiseError adds a callback that receives each error code.
    reg.SetOnRaiseError([&](TRegistryError e) { events.push_back(e); });
    reg.GetIntValue(key, "Missing");
    EXPECT_EQ(events, std::vector<TRegistryError>{TRegistryError::ReadError});

    // Disabled: silent, LastError still set.
    const std::size_t recorded = messages.size();
    TWinRegistry quiet;
    // The Disabled kind reports nothing, neither through the hook nor the message box, but still
    // records LastError.
    quiet.SetErrorKind(TRegistryErrorKind::Disabled);
    EXPECT_EQ(quiet.GetIntValue(key, "Missing"), 0);
    EXPECT_EQ(quiet.LastError(), TRegistryError::ReadError);
    EXPECT_EQ(messages.size(), recorded);

    // OperatingSystem: the system error is raised and LastError stays.
    TWinRegistry strict;
    strict.SetErrorKind(TRegistryErrorKind::OperatingSystem);
    // The OperatingSystem kind throws EOSError instead of reporting, and LastError stays None.
    EXPECT_THROW(strict.WriteIntValue("HKLM\\SOFTWARE\\Microsoft", "x", 1), platform::EOSError);
    EXPECT_EQ(strict.LastError(), TRegistryError::None);
}

TEST_F(WinRegistry, Modes)
{
    // The mode reads Unloaded until WinModeLoaded is called, which then settles it on Windows64.
    EXPECT_EQ(reg.RegistryMode(), TRegistryMode::Unloaded);
    EXPECT_TRUE(reg.WinModeLoaded());
    EXPECT_EQ(reg.RegistryMode(), TRegistryMode::Windows64);
    // In Windows32 mode, keys under HKLM\Software go to the 32-bit view. A registry in the default
    // mode sees them only under WOW6432Node.
    reg.SetNewRegistryMode(TRegistryMode::Windows32);
    ASSERT_TRUE(reg.CreateKey("HKLM\\Software\\Vendor32"));
    reg.WriteIntValue("HKLM\\Software\\Vendor32", "Bits", 32);
    EXPECT_EQ(reg.GetIntValue("HKLM\\Software\\Vendor32", "Bits"), 32);
    TWinRegistry native;
    EXPECT_FALSE(native.KeyExists("HKLM\\Software\\Vendor32"));
    EXPECT_TRUE(native.KeyExists("HKLM\\Software\\WOW6432Node\\Vendor32"));
}

TEST_F(WinRegistry, ReadUnsignedIntegerKeepsTheBits)
{
    platform::TRegistry raw;
    ASSERT_TRUE(raw.OpenKey("\\Software\\Microsoft\\Windows\\DWM", false));
    // A DWORD with its top bit set comes back as the full unsigned value, with no sign change.
    EXPECT_EQ(ReadUnsignedInteger(raw, "AccentColor"), 0xFFD77800u);
}

} // namespace

/*
 * Tests TRegistry against one key, \Software\Test, which the fixture creates and fills with one
 * value of each written kind before every test. The tests read those values back by type, inspect
 * their stored type and size, vary the case of names and paths, move and delete keys, and use a
 * key opened read-only or deleted by another object. Typed reads and writes report failure by
 * throwing ERegistryException. The exceptions are that a missing string reads as empty and missing
 * binary data as 0 bytes. Key operations and ValueExists return false and set LastError.
 */
#include "platform/sys/registry.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class RegistryKey : public testing::Test {
protected:
    void SetUp() override
    {
        // The true argument creates the key if it is absent, and the leading backslash makes the
        // path absolute; every test relies on this key being the open one.
        ASSERT_TRUE(reg.OpenKey("\\Software\\Test", true));
        reg.WriteString("Str", "text");
        reg.WriteInteger("Int", 42);
        reg.WriteBool("Flag", true);
        reg.WriteFloat("Float", 2.5);
        reg.WriteDateTime("When", 45000.25);
        reg.WriteCurrency("Money", 12.3456);
        const unsigned char bytes[] = {1, 2, 3};
        // Only 3 bytes are written, so DataInfo can expect size 3, and the 2-byte and 8-byte reads
        // below fall on both sides of the size check.
        reg.WriteBinaryData("Bin", bytes, 3);
    }
    TRegistry reg;
};

TEST_F(RegistryKey, TypedReadsAndTheirErrors)
{
    // Value names match regardless of case: "STR" and "int" find the values written as "Str" and
    // "Int".
    EXPECT_EQ(reg.ReadString("STR"), "text");
    EXPECT_EQ(reg.ReadInteger("int"), 42);
    EXPECT_TRUE(reg.ReadBool("Flag"));
    EXPECT_DOUBLE_EQ(reg.ReadFloat("Float"), 2.5);
    EXPECT_DOUBLE_EQ(reg.ReadDateTime("When"), 45000.25);
    EXPECT_DOUBLE_EQ(reg.ReadCurrency("Money"), 12.3456);
    EXPECT_EQ(reg.ReadString("Missing"), ""); // a missing string is empty, no error

    // Each row pairs a read that must throw with its exact exception message; a read that returns
    // normally is reported through ADD_FAILURE in the loop below.
    const struct {
        const char* what;
        std::function<void()> read;
        const char* message;
    } failures[] = {
        {"missing int", [&] { reg.ReadInteger("Missing"); }, "Failed to get data for 'Missing'"},
        {"string as int", [&] { reg.ReadInteger("Str"); }, "Invalid data type for 'Str'"},
        {"int as string", [&] { reg.ReadString("Int"); }, "Invalid data type for 'Int'"},
        {"int as float", [&] { reg.ReadFloat("Int"); }, "Invalid data type for 'Int'"},
        {"3 bytes as float", [&] { reg.ReadFloat("Bin"); }, "Invalid data type for 'Bin'"},
        {"missing bool", [&] { reg.ReadBool("Missing"); }, "Failed to get data for 'Missing'"},
        {"string as binary",
         [&] {
             char buffer[16];
             reg.ReadBinaryData("Str", buffer, 16);
         },
         "Invalid data type for 'Str'"},
        {"binary too big",
         [&] {
             // The 3-byte value does not fit a 2-byte buffer, and that is reported with the same
             // type message rather than a separate size message.
             char buffer[2];
             reg.ReadBinaryData("Bin", buffer, 2);
         },
         "Invalid data type for 'Bin'"},
    };
    for (const auto& f : failures) {
        try {
            f.read();
            ADD_FAILURE() << f.what << " did not raise";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), f.message) << f.what;
        }
    }
}

TEST_F(RegistryKey, DataInfo)
{
    // The bool is stored as a 4-byte integer, and the float and currency as 8 bytes of binary; a
    // name that does not exist gives rdUnknown with size -1.
    const struct {
        const char* name;
        TRegDataType type;
        int size;
    } cases[] = {{"Str", rdString, 10},  {"Int", rdInteger, 4},  {"Flag", rdInteger, 4},
                 {"Float", rdBinary, 8}, {"Money", rdBinary, 8}, {"Bin", rdBinary, 3},
                 {"Nope", rdUnknown, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(reg.GetDataType(c.name), c.type) << c.name;
        EXPECT_EQ(reg.GetDataSize(c.name), c.size) << c.name;
    }
    char buffer[8] = {};
    // A buffer larger than the data receives the 3 stored bytes and the call returns 3; a missing
    // value returns 0 without throwing.
    EXPECT_EQ(reg.ReadBinaryData("Bin", buffer, 8), 3);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(reg.ReadBinaryData("Nope", buffer, 8), 0);
    // Names come back in the order they were first written, not sorted.
    EXPECT_EQ(reg.GetValueNames(),
              (std::vector<std::string>{"Str", "Int", "Flag", "Float", "When", "Money", "Bin"}));
}

TEST_F(RegistryKey, NamesIgnoreCaseAndKeepTheirs)
{
    // Writing under another spelling overwrites the existing value, so index 1 still reads "Int"
    // while its value becomes 7.
    reg.WriteInteger("INT", 7); // same value, first spelling kept
    EXPECT_EQ(reg.GetValueNames()[1], "Int");
    EXPECT_EQ(reg.ReadInteger("Int"), 7);
    // The child created under a differently cased parent lands in the existing \Software\Test, so
    // reopening the parent in yet another case lists exactly one subkey, spelled as it was at
    // creation.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\test\\MixedCase", true));
    ASSERT_TRUE(reg.OpenKey("\\software\\TEST", false));
    EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"MixedCase"});
    // DeleteValue also matches case-insensitively, and a second delete of the same name returns
    // false.
    EXPECT_TRUE(reg.DeleteValue("flag"));
    EXPECT_FALSE(reg.DeleteValue("flag"));
    EXPECT_FALSE(reg.ValueExists("Flag"));
}

TEST_F(RegistryKey, RelativeAndAbsoluteKeys)
{
    // CurrentPath has no leading backslash even though the key was opened with one.
    EXPECT_EQ(reg.CurrentPath(), "Software\\Test");
    ASSERT_TRUE(reg.OpenKey("Child\\Grand", true)); // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\Test\\Child\\Grand");
    EXPECT_TRUE(reg.KeyExists("\\Software\\Test\\Child"));
    EXPECT_FALSE(reg.OpenKey("Nowhere", false));
    EXPECT_EQ(reg.LastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.CurrentPath(), "Software\\Test\\Child\\Grand"); // still open
    reg.CloseKey();
    // After CloseKey no key is open, which is reported as handle 0, and paths without a leading
    // backslash are taken from the root.
    EXPECT_EQ(reg.CurrentKey(), 0u);
    EXPECT_TRUE(reg.KeyExists("Software\\Test")); // relative to the root now
    // Value operations need an open key.
    EXPECT_FALSE(reg.ValueExists("Str"));
    // Without an open key, ValueExists returns false with ERROR_INVALID_HANDLE, a write throws,
    // and GetValueNames returns an empty list.
    EXPECT_EQ(reg.LastError(), ERROR_INVALID_HANDLE);
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
    EXPECT_TRUE(reg.GetValueNames().empty());
}

TEST_F(RegistryKey, MoveDeleteAndReadOnly)
{
    ASSERT_TRUE(reg.OpenKey("\\Software\\Test\\Sub\\Deep", true));
    reg.WriteString("v", "deep");
    reg.CloseKey();
    // With false as the last argument, MoveKey copies the whole subtree, including Sub\Deep and
    // its value, and leaves the source in place; with true, the source is removed afterwards.
    reg.MoveKey("\\Software\\Test", "\\Software\\Moved", false);
    EXPECT_TRUE(reg.KeyExists("\\Software\\Test"));
    ASSERT_TRUE(reg.OpenKey("\\Software\\Moved\\Sub\\Deep", false));
    EXPECT_EQ(reg.ReadString("v"), "deep");
    reg.MoveKey("\\Software\\Moved", "\\Software\\Final", true);
    EXPECT_FALSE(reg.KeyExists("\\Software\\Moved"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\Final\\Sub\\Deep"));
    // The refused move must not throw either; the tree is expected to stay as it was.
    reg.MoveKey("\\Software\\Final", "\\Software\\Final\\Inside", true); // refused
    EXPECT_TRUE(reg.KeyExists("\\Software\\Final\\Sub"));

    EXPECT_TRUE(reg.DeleteKey("\\Software\\Final")); // with everything below it
    EXPECT_FALSE(reg.KeyExists("\\Software\\Final\\Sub\\Deep"));
    EXPECT_FALSE(reg.DeleteKey("\\Software\\Final"));

    // Opening read-only lowers the object's access from KEY_ALL_ACCESS to KEY_READ, so reads still
    // work while a write throws with ERROR_ACCESS_DENIED.
    TRegistry readOnly(KEY_ALL_ACCESS);
    ASSERT_TRUE(readOnly.OpenKeyReadOnly("\\Software\\Test"));
    EXPECT_EQ(readOnly.Access(), KEY_READ);
    EXPECT_EQ(readOnly.ReadInteger("Int"), 42);
    EXPECT_THROW(readOnly.WriteInteger("Int", 1), ERegistryException);
    EXPECT_EQ(readOnly.LastError(), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryKey, KeyDeletedByAnotherObject)
{
    TRegistry other;
    // other deletes the key that reg still has open; reg's next write throws with
    // ERROR_KEY_DELETED instead of recreating the key.
    ASSERT_TRUE(other.DeleteKey("\\Software\\Test"));
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
    EXPECT_EQ(reg.LastError(), ERROR_KEY_DELETED);
    EXPECT_FALSE(other.KeyExists("\\Software\\Test")); // not brought back by the write
}

} // namespace

// KVRegRead's registry access over a fresh machine store: the root check,
// the key always read below HKEY_LOCAL_MACHINE, and each value type.
#include <gtest/gtest.h>

#include <string>

#include "error_texts.h"
#include "machine_fixture.h"
#include "registry_text.h"

namespace {

using kvhelper::ReadRegistryText;
using kvwin::test::MachineTest;
using kvwin::test::SetMachineValue;

constexpr const char* kKey = "SOFTWARE\\Dalvorn\\Korvane\\5";

struct Value {
    const char* name;
    DWORD type;
    std::string data;
};

class RegistryTextTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        const DWORD answer = 42, allOnes = 0xFFFFFFFF;
        const Value values[] = {
            {"", REG_SZ, std::string("default text\0", 13)},
            {"Terminated", REG_SZ, std::string("hello\0", 6)},
            {"Unterminated", REG_SZ, "abc"},
            {"EmbeddedNul", REG_SZ, std::string("ab\0cd\0", 6)},
            {"EmptyString", REG_SZ, ""},
            {"Answer", REG_DWORD, std::string(reinterpret_cast<const char*>(&answer), 4)},
            {"AllOnes", REG_DWORD, std::string(reinterpret_cast<const char*>(&allOnes), 4)},
            {"ShortDword", REG_DWORD, std::string("\x02\x01", 2)},
            {"Binary", REG_BINARY, std::string("\x01\x02\x03", 3)},
            {"Expand", REG_EXPAND_SZ, std::string("%PATH%\0", 7)},
            {"Multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
            {"Qword", REG_QWORD, std::string(8, '\x01')},
            {"None", REG_NONE, ""},
        };
        for (const Value& v : values) {
            ASSERT_EQ(SetMachineValue(kKey, v.name, v.type, v.data.data(),
                                      static_cast<DWORD>(v.data.size())),
                      ERROR_SUCCESS)
                << v.name;
        }
    }
};

struct ReadCase {
    const char* label;
    const char* root;
    const char* key;
    const char* valueName;
    HRESULT status;
    const char* errorText; // nullptr: no record
    const char* text;      // checked when status is S_OK
};

TEST_F(RegistryTextTest, ReadsAsTheTableSays) {
    const char* unsupported = kvhelper::kTypeNotSupportedText;
    const char* keyOpen = kvhelper::kKeyOpenText;
    const char* badRoot = kvhelper::kInvalidRootText;
    const ReadCase cases[] = {
        {"HKLM", "HKLM", kKey, "Terminated", S_OK, nullptr, "hello"},
        {"HKCU reads below HKLM", "HKCU", kKey, "Terminated", S_OK, nullptr, "hello"},
        {"HKCR reads below HKLM", "HKCR", kKey, "Terminated", S_OK, nullptr, "hello"},
        {"HKU reads below HKLM", "HKU", kKey, "Terminated", S_OK, nullptr, "hello"},
        {"key names ignore case", "HKLM", "software\\DALVORN\\korvane\\5", "terminated", S_OK,
         nullptr, "hello"},
        {"lower-case root", "hklm", kKey, "Terminated", E_FAIL, badRoot, nullptr},
        {"empty root", "", kKey, "Terminated", E_FAIL, badRoot, nullptr},
        {"full root name", "HKEY_LOCAL_MACHINE", kKey, "Terminated", E_FAIL, badRoot, nullptr},
        {"root checked before the key", "HKLM ", "NoSuchKey", "x", E_FAIL, badRoot, nullptr},
        {"default value", "HKLM", kKey, "", S_OK, nullptr, "default text"},
        {"string without terminator", "HKLM", kKey, "Unterminated", S_OK, nullptr, "abc"},
        {"string with embedded NUL", "HKLM", kKey, "EmbeddedNul", S_OK, nullptr, "ab"},
        {"empty string data", "HKLM", kKey, "EmptyString", S_OK, nullptr, ""},
        {"DWORD 42", "HKLM", kKey, "Answer", S_OK, nullptr, "42"},
        {"DWORD 4294967295", "HKLM", kKey, "AllOnes", S_OK, nullptr, "-1"},
        {"DWORD of two bytes", "HKLM", kKey, "ShortDword", S_OK, nullptr, "258"},
        {"binary fails", "HKLM", kKey, "Binary", DISP_E_EXCEPTION, unsupported, nullptr},
        {"expandable string", "HKLM", kKey, "Expand", S_OK, unsupported, ""},
        {"multi-string", "HKLM", kKey, "Multi", S_OK, unsupported, ""},
        {"64-bit number", "HKLM", kKey, "Qword", S_OK, unsupported, ""},
        {"type none", "HKLM", kKey, "None", S_OK, unsupported, ""},
        {"missing key", "HKLM", "SOFTWARE\\Dalvorn\\Missing", "Terminated", DISP_E_EXCEPTION,
         keyOpen, nullptr},
        {"missing value", "HKLM", kKey, "Missing", DISP_E_EXCEPTION, keyOpen, nullptr},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        kvhelper::RegistryText result = ReadRegistryText(c.root, c.key, c.valueName);
        EXPECT_EQ(result.status, c.status);
        if (c.errorText == nullptr)
            EXPECT_EQ(result.errorText, nullptr);
        else
            EXPECT_STREQ(result.errorText, c.errorText);
        if (c.status == S_OK)
            EXPECT_EQ(result.text, c.text);
    }
}

} // namespace

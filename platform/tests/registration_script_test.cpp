// Registration scripts: what registration writes, what unregistration
// removes (and keeps), replacements, quoting, and scripts that do not parse,
// which must leave the store untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include <kvwin/registrar.h>

#include "com_fixture.h"

namespace {

using kvwin::com::kScriptSyntaxError;
using kvwin::com::RegisterScript;
using kvwin::com::ScriptReplacement;
using kvwin::com::UnregisterScript;
using kvwin::test::ClassesKeyExists;
using kvwin::test::DumpClasses;
using kvwin::test::MachineTest;
using kvwin::test::RegistryDump;
using kvwin::test::SetClassesString;

const ScriptReplacement kReplacements[] = {{"MODULE", "/opt/kv/Widget.so"}, {"NAME", "Widget"}};

constexpr char kWidgetScript[] = R"(
HKCR
{
    Widget.Widget.1 = s '%NAME% Class'
    {
        CLSID = s '{01234567-89AB-CDEF-0123-456789ABCDEF}'
    }
    noremove CLSID
    {
        FORCEREMOVE {01234567-89AB-CDEF-0123-456789ABCDEF} = s 'It''s the %NAME% Class, 100%% sure'
        {
            'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                VAL ThreadingModel = s 'Apartment'
                val 'Odd Name' = e '%%SystemRoot%%\x'
                val Count = d '42'
                val Mask = D 0xFFFFFFFF
            }
        }
    }
}
HKEY_LOCAL_MACHINE
{
    NoRemove SOFTWARE
    {
        NoRemove Widgets
        {
            val Installed = s 'yes'
        }
    }
}
)";

class RegistrationScript : public MachineTest {};

constexpr char kNulScript[] = "HKCR { Key = s 'a\0b' }";

TEST_F(RegistrationScript, RegistrationWritesEveryKeyAndValue) {
    ASSERT_EQ(RegisterScript(kWidgetScript, kReplacements), S_OK);
    const std::string clsid = "CLSID\\{01234567-89AB-CDEF-0123-456789ABCDEF}";
    const RegistryDump expected = {
        {"", ""},
        {"CLSID", ""},
        {clsid, ""},
        {clsid + " : ", "SZ It's the Widget Class, 100% sure"},
        {clsid + "\\InprocServer32", ""},
        {clsid + "\\InprocServer32 : ", "SZ /opt/kv/Widget.so"},
        {clsid + "\\InprocServer32 : ThreadingModel", "SZ Apartment"},
        {clsid + "\\InprocServer32 : Odd Name", "EXPAND_SZ %SystemRoot%\\x"},
        {clsid + "\\InprocServer32 : Count", "DWORD 42"},
        {clsid + "\\InprocServer32 : Mask", "DWORD 4294967295"},
        {clsid + "\\Programmable", ""},
        {"Widget.Widget.1", ""},
        {"Widget.Widget.1 : ", "SZ Widget Class"},
        {"Widget.Widget.1\\CLSID", ""},
        {"Widget.Widget.1\\CLSID : ", "SZ {01234567-89AB-CDEF-0123-456789ABCDEF}"},
    };
    EXPECT_EQ(DumpClasses(), expected);
    EXPECT_EQ(kvwin::test::ReadMachineValue("SOFTWARE\\Widgets", "Installed").data,
              std::string("yes\0", 4));
}

TEST_F(RegistrationScript, ForceRemoveReplacesTheKeyWholeAndOtherKeysMerge) {
    const std::string clsid = "CLSID\\{01234567-89AB-CDEF-0123-456789ABCDEF}";
    SetClassesString(clsid + "\\Stale", "", "from an older version");
    SetClassesString(clsid, "Stale", "value");
    SetClassesString("Widget.Widget.1\\Kept", "", "not the script's");
    ASSERT_EQ(RegisterScript(kWidgetScript, kReplacements), S_OK);
    const RegistryDump dump = DumpClasses();
    EXPECT_EQ(dump.count(clsid + "\\Stale"), 0u);
    EXPECT_EQ(dump.count(clsid + " : Stale"), 0u);
    EXPECT_EQ(dump.count("Widget.Widget.1\\Kept"), 1u);
}

TEST_F(RegistrationScript, UnregistrationRemovesExactlyWhatTheScriptCreates) {
    SetClassesString("CLSID\\{99999999-0000-0000-0000-000000000000}", "", "another class");
    SetClassesString("Unrelated", "", "stays");
    ASSERT_EQ(kvwin::test::SetMachineString("SOFTWARE\\Widgets", "Other", "stays"), ERROR_SUCCESS);
    const RegistryDump before = DumpClasses();
    ASSERT_EQ(RegisterScript(kWidgetScript, kReplacements), S_OK);
    // A subkey that someone added below a key of the script goes with it.
    SetClassesString("Widget.Widget.1\\Added", "", "later");
    ASSERT_EQ(UnregisterScript(kWidgetScript, kReplacements), S_OK);
    EXPECT_EQ(DumpClasses(), before);
    EXPECT_TRUE(ClassesKeyExists("CLSID"));
    EXPECT_EQ(kvwin::test::ReadMachineValue("SOFTWARE\\Widgets", "Installed").err,
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(kvwin::test::ReadMachineValue("SOFTWARE\\Widgets", "Other").err, ERROR_SUCCESS);
    // Nothing left to remove is no failure.
    EXPECT_EQ(UnregisterScript(kWidgetScript, kReplacements), S_OK);
    EXPECT_EQ(DumpClasses(), before);
}

TEST_F(RegistrationScript, NoRemoveKeyStaysEvenWhenTheScriptCreatedIt) {
    ASSERT_EQ(RegisterScript(kWidgetScript, kReplacements), S_OK);
    ASSERT_EQ(UnregisterScript(kWidgetScript, kReplacements), S_OK);
    const RegistryDump expected = {{"", ""}, {"CLSID", ""}};
    EXPECT_EQ(DumpClasses(), expected);
}

TEST_F(RegistrationScript, ScriptsThatDoNotParseTouchNothing) {
    struct Case {
        const char* label;
        std::string script;
    } cases[] = {
        {"unknown root", "HKXX { Key }"},
        {"root without block", "HKCR Key"},
        {"block not closed", "HKCR { Key { Sub }"},
        {"stray closing brace", "HKCR { Key } }"},
        {"quote not closed", "HKCR { 'Key = s 'x' }"},
        {"value outside a key", "HKCR { val Name = s 'x' }"},
        {"named value without '='", "HKCR { Key { val Name s 'x' } }"},
        {"unknown value type", "HKCR { Key = q 'x' }"},
        {"value without data", "HKCR { Key = s }"},
        {"'=' without a value", "HKCR { Key = }"},
        {"DWORD not a number", "HKCR { Key { val N = d 'ten' } }"},
        {"DWORD too large", "HKCR { Key { val N = d 4294967296 } }"},
        {"DWORD hex without digits", "HKCR { Key { val N = d 0x } }"},
        {"unknown replacement", "HKCR { Key = s '%UNKNOWN%' }"},
        {"lone percent", "HKCR { Key = s '50%' }"},
        {"empty name", "HKCR { '' = s 'x' }"},
        {"backslash in a name", "HKCR { 'A\\B' = s 'x' }"},
        {"replacement makes a backslash", "HKCR { '%PATH%' }"},
        {"NUL in a text", std::string(kNulScript, sizeof(kNulScript) - 1)},
        {"nested too deeply", "HKCR {" +
                                  [] {
                                      std::string deep;
                                      for (int i = 0; i < 70; ++i)
                                          deep += " K {";
                                      for (int i = 0; i < 70; ++i)
                                          deep += " }";
                                      return deep;
                                  }() +
                                  " }"},
        {"good keys, then an error", "HKCR { Good = s 'x' } HKCR { Bad = }"},
    };
    const ScriptReplacement replacements[] = {{"PATH", "a\\b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(RegisterScript(c.script, replacements), kScriptSyntaxError);
        EXPECT_EQ(UnregisterScript(c.script, replacements), kScriptSyntaxError);
        // Not even the store was created.
        EXPECT_FALSE(std::filesystem::exists(store()));
    }
}

TEST_F(RegistrationScript, BlankAndNestedEmptyScriptsAreFine) {
    EXPECT_EQ(RegisterScript("", {}), S_OK);
    EXPECT_EQ(RegisterScript("  \r\n HKCR { } HKCU {\n}\n", {}), S_OK);
    ASSERT_EQ(RegisterScript("HKCR\n{\n  A\n  {\n    B\n  }\n}\n", {}), S_OK);
    EXPECT_TRUE(ClassesKeyExists("A\\B"));
}

TEST_F(RegistrationScript, ReadOnlyStoreFailsAndWritesNothing) {
    SetClassesString("Existing", "", "x");
    const RegistryDump before = DumpClasses();
    ASSERT_EQ(chmod(store().c_str(), 0555), 0);
    EXPECT_EQ(RegisterScript(kWidgetScript, kReplacements), E_ACCESSDENIED);
    EXPECT_EQ(UnregisterScript("HKCR { Existing }", {}), E_ACCESSDENIED);
    EXPECT_EQ(DumpClasses(), before);
}

} // namespace

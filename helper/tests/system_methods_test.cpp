// IHelper's system queries as COM methods: results as automation strings in
// the ANSI code page, results left unset on failure, and the error-info
// records that failures leave for the thread.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <string>

#include "error_report.h"
#include "error_texts.h"
#include "helper_identity.h"
#include "machine_fixture.h"
#include "scoped_env.h"
#include "system_methods.h"
#include <kvtest/com_test.h>

namespace {

using kvhelper::test::ScopedEnv;
using kvtest::Bstr;
using kvtest::ErrorRecord;
using kvtest::kUnsetResult;
using kvtest::TakeErrorRecord;
using kvtest::Widen;
using kvwin::test::MachineTest;
using kvwin::test::SetMachineValue;

constexpr const char* kKey = "SOFTWARE\\Dalvorn\\Korvane\\5";

class SystemMethodsTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        SetErrorInfo(0, nullptr);
    }
    void TearDown() override {
        SetErrorInfo(0, nullptr);
        MachineTest::TearDown();
    }

    static void Seed(const char* name, DWORD type, const std::string& data) {
        ASSERT_EQ(SetMachineValue(kKey, name, type, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }
};

void ExpectHelperRecord(const ErrorRecord& record, const char* description) {
    ASSERT_TRUE(record.present);
    EXPECT_TRUE(IsEqualGUID(record.guid, kvhelper::IID_IHelper));
    EXPECT_EQ(record.source, u"KVHelper");
    EXPECT_EQ(record.description, Widen(description));
    EXPECT_EQ(record.helpFile, u"");
    EXPECT_EQ(record.helpContext, 0u);
}

struct RegReadCase {
    const char* label;
    std::u16string root;
    std::u16string key;
    std::u16string valueName;
    HRESULT status;
    const char* errorText; // nullptr: no record left
    std::u16string text;   // checked when status is S_OK
};

TEST_F(SystemMethodsTest, RegReadResultsAndRecords) {
    const DWORD allOnes = 0xFFFFFFFF;
    Seed("Name", REG_SZ, std::string("hello\0", 6));
    Seed("Latin", REG_SZ, std::string("caf\xe9\0", 5));
    Seed("AllOnes", REG_DWORD, std::string(reinterpret_cast<const char*>(&allOnes), 4));
    Seed("Binary", REG_BINARY, "\x01\x02");
    Seed("Expand", REG_EXPAND_SZ, std::string("%TEMP%\0", 7));
    const std::u16string key = Widen(kKey);
    const std::u16string longName(1024, u'N');
    const RegReadCase cases[] = {
        {"string", u"HKLM", key, u"Name", S_OK, nullptr, u"hello"},
        {"HKCU reads the same key", u"HKCU", key, u"Name", S_OK, nullptr, u"hello"},
        {"ANSI text widened", u"HKLM", key, u"Latin", S_OK, nullptr, u"caf\u00e9"},
        {"DWORD 4294967295", u"HKU", key, u"AllOnes", S_OK, nullptr, u"-1"},
        {"lower-case root", u"hklm", key, u"Name", E_FAIL, kvhelper::kInvalidRootText, u""},
        {"null root", std::u16string(), key, u"Name", E_FAIL, kvhelper::kInvalidRootText, u""},
        {"missing key", u"HKLM", u"SOFTWARE\\Missing", u"Name", DISP_E_EXCEPTION,
         kvhelper::kKeyOpenText, u""},
        {"missing value", u"HKLM", key, u"Missing", DISP_E_EXCEPTION, kvhelper::kKeyOpenText, u""},
        {"binary", u"HKLM", key, u"Binary", DISP_E_EXCEPTION, kvhelper::kTypeNotSupportedText, u""},
        {"expandable string: empty text, record set", u"HKLM", key, u"Expand", S_OK,
         kvhelper::kTypeNotSupportedText, u""},
        {"key name with a unit above 255", u"HKLM", u"SOFTWARE\\\u0100", u"Name", E_INVALIDARG,
         kvhelper::kInvalidNameText, u""},
        {"value name of 1024 characters", u"HKLM", key, longName, E_INVALIDARG,
         kvhelper::kInvalidNameText, u""},
    };
    for (const RegReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        Bstr root(c.root), keyName(c.key), valueName(c.valueName);
        BSTR result = kUnsetResult;
        HRESULT hr = kvhelper::RegReadMethod(c.root.empty() ? nullptr : root.get(), keyName.get(),
                                             valueName.get(), &result);
        EXPECT_EQ(hr, c.status);
        ErrorRecord record = TakeErrorRecord();
        if (c.errorText)
            ExpectHelperRecord(record, c.errorText);
        else
            EXPECT_FALSE(record.present);
        if (c.status != S_OK) {
            EXPECT_EQ(result, kUnsetResult);
            continue;
        }
        ASSERT_NE(result, kUnsetResult);
        EXPECT_EQ(std::u16string(result, SysStringLen(result)), c.text);
        SysFreeString(result);
    }
}

VARIANT DateVariant(VARTYPE vt) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = vt;
    return v;
}

TEST_F(SystemMethodsTest, GetTimeTakesOnlyAnExactDate) {
    ScopedEnv clock("KVWIN_CLOCK", "946769400"); // 1 January 2000 23:30:00 UTC
    ScopedEnv zone("TZ", "UTC0");
    Bstr hoursMinutes(u"%H:%M"), year(u"%Y");
    VARIANT date = DateVariant(VT_DATE);
    V_DATE(&date) = 36526.0 + 23.5 / 24.0;
    DATE byRef = V_DATE(&date);
    VARIANT dateRef = DateVariant(VT_DATE | VT_BYREF);
    dateRef.pdate = &byRef;
    VARIANT number = DateVariant(VT_R8);
    V_R8(&number) = V_DATE(&date);
    Bstr dateText(u"2000-01-01 23:30:00");
    VARIANT text = DateVariant(VT_BSTR);
    V_BSTR(&text) = dateText.get();
    VARIANT empty = DateVariant(VT_EMPTY);

    struct Case {
        const char* label;
        BSTR pattern;
        LONG boolUserDate;
        const VARIANT* datDate;
        HRESULT status;
        std::u16string text;
    } cases[] = {
        {"a date plus an hour", hoursMinutes.get(), 1, &date, S_OK, u"00:30"},
        {"any non-zero flag", hoursMinutes.get(), -1, &date, S_OK, u"00:30"},
        {"a date by reference", hoursMinutes.get(), 1, &dateRef, E_FAIL, u""},
        {"a number", hoursMinutes.get(), 1, &number, E_FAIL, u""},
        {"a string that reads as a date", hoursMinutes.get(), 1, &text, E_FAIL, u""},
        {"nothing", hoursMinutes.get(), 1, &empty, E_FAIL, u""},
        {"current time ignores the variant", year.get(), 0, &text, S_OK, u"2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BSTR result = kUnsetResult;
        EXPECT_EQ(kvhelper::GetTimeMethod(c.pattern, 3600, c.boolUserDate, *c.datDate, &result),
                  c.status);
        ErrorRecord record = TakeErrorRecord();
        if (c.status != S_OK) {
            ExpectHelperRecord(record, kvhelper::kInvalidDateText);
            EXPECT_EQ(result, kUnsetResult);
            continue;
        }
        EXPECT_FALSE(record.present);
        ASSERT_NE(result, kUnsetResult);
        EXPECT_EQ(std::u16string(result, SysStringLen(result)), c.text);
        SysFreeString(result);
    }
}

TEST_F(SystemMethodsTest, GetTimeRefusesPatternsItCannotNarrow) {
    VARIANT empty = DateVariant(VT_EMPTY);
    const std::u16string tooLong(1024, u'x');
    for (const std::u16string& pattern : {std::u16string(u"%Y \u20ac"), tooLong}) {
        Bstr format(pattern);
        BSTR result = kUnsetResult;
        EXPECT_EQ(kvhelper::GetTimeMethod(format.get(), 0, 0, empty, &result), E_INVALIDARG);
        EXPECT_EQ(result, kUnsetResult);
        ExpectHelperRecord(TakeErrorRecord(), kvhelper::kInvalidFormatText);
    }
}

TEST_F(SystemMethodsTest, VersionWithoutRecordAndUserName) {
    Bstr version, user;
    EXPECT_EQ(kvhelper::GetVersionExMethod(version.out()), S_OK);
    EXPECT_EQ(version.text(), u"-1");
    EXPECT_EQ(kvhelper::GetCurrentUserNameMethod(user.out()), S_OK);
    const passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(user.text(), Widen(account->pw_name));
    EXPECT_FALSE(TakeErrorRecord().present);
}

TEST_F(SystemMethodsTest, SleepReturnsForZeroAndNegativeCounts) {
    for (LONG count : {0, 1, -1, -2147483647 - 1}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(kvhelper::SleepMethod(count), S_OK);
    }
}

TEST_F(SystemMethodsTest, ClassErrorRecord) {
    EXPECT_EQ(kvhelper::ReportClassError(u"Encryption failed"), DISP_E_EXCEPTION);
    ErrorRecord record = TakeErrorRecord();
    ASSERT_TRUE(record.present);
    EXPECT_TRUE(IsEqualGUID(record.guid, GUID_NULL));
    EXPECT_EQ(record.source, u"KVHelper.Helper.1");
    EXPECT_EQ(record.description, u"Encryption failed");
    EXPECT_EQ(record.helpFile, u"");
    EXPECT_EQ(record.helpContext, 0u);
}

} // namespace

// GUID text: the formatted form, round trips through the parsers, the
// strict refusal of every malformed text, and the task-memory copies.
#include <gtest/gtest.h>

#include "com_fixture.h"

namespace {

using kvwin::test::Narrow;
using kvwin::test::Wide;

constexpr GUID kSample = {
    0x0123ABCD, 0x45EF, 0x89AB, {0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0x0A}};
constexpr char kSampleText[] = "{0123ABCD-45EF-89AB-CDEF-01234567890A}";

TEST(GuidText, FormatsUpperCaseInBracesAndNeedsRoomForTheTerminator) {
    OLECHAR buffer[40];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(StringFromGUID2(kSample, buffer, 39), 39);
    EXPECT_EQ(Narrow(buffer, 38), kSampleText);
    EXPECT_EQ(buffer[38], 0);
    EXPECT_EQ(buffer[39], u'#');

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(StringFromGUID2(kSample, buffer, 38), 0);
    EXPECT_EQ(buffer[0], u'#');
}

TEST(GuidText, RoundTripsThroughEveryParser) {
    const GUID samples[] = {
        kSample, GUID{}, IID_IDispatch, CLSID_Probe,
        GUID{0xFFFFFFFF, 0xFFFF, 0xFFFF, {255, 255, 255, 255, 255, 255, 255, 255}}};
    for (const GUID& guid : samples) {
        LPOLESTR text = nullptr;
        ASSERT_EQ(StringFromCLSID(guid, &text), S_OK);
        SCOPED_TRACE(Narrow(text, 38));
        GUID back{};
        EXPECT_EQ(CLSIDFromString(text, &back), S_OK);
        EXPECT_TRUE(IsEqualGUID(back, guid));
        CoTaskMemFree(text);

        ASSERT_EQ(StringFromIID(guid, &text), S_OK);
        back = GUID{};
        EXPECT_EQ(IIDFromString(text, &back), S_OK);
        EXPECT_TRUE(IsEqualGUID(back, guid));
        CoTaskMemFree(text);
    }
}

TEST(GuidText, LowerCaseDigitsParse) {
    GUID parsed{};
    const std::u16string text = Wide("{0123abcd-45ef-89ab-cdef-01234567890a}");
    EXPECT_EQ(CLSIDFromString(text.c_str(), &parsed), S_OK);
    EXPECT_TRUE(IsEqualGUID(parsed, kSample));
}

TEST(GuidText, MalformedTextIsRefusedAndLeavesTheNullGuid) {
    const char* const bad[] = {
        "",
        "0123ABCD-45EF-89AB-CDEF-01234567890A",    // no braces
        "{0123ABCD-45EF-89AB-CDEF-01234567890A",   // no closing brace
        "{0123ABCD-45EF-89AB-CDEF-01234567890A}x", // trailing text
        "{0123ABCD-45EF-89AB-CDEF-01234567890}",   // one digit short
        "{0123ABCD-45EF-89AB-CDEF-01234567890AB}", // one digit long
        "{0123ABCD45EF-89AB-CDEF-01234567890A-}",  // dash moved
        "{0123ABCD-45EF-89AB-CDEF-0123456789G0}",  // not a hex digit
        "{0123ABC -45EF-89AB-CDEF-01234567890A}",  // blank inside
        "{0123ABCD+45EF-89AB-CDEF-01234567890A}",  // other separator
        " {0123ABCD-45EF-89AB-CDEF-01234567890A}", // leading blank
        "KvTest.Probe",                            // a ProgID is no GUID here
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        const std::u16string wide = Wide(text);
        GUID parsed = kSample;
        EXPECT_EQ(CLSIDFromString(wide.c_str(), &parsed), CO_E_CLASSSTRING);
        EXPECT_TRUE(IsEqualGUID(parsed, GUID_NULL));
        parsed = kSample;
        EXPECT_EQ(IIDFromString(wide.c_str(), &parsed), CO_E_CLASSSTRING);
        EXPECT_TRUE(IsEqualGUID(parsed, GUID_NULL));
    }
}

TEST(GuidText, NonAsciiCodeUnitIsRefused) {
    std::u16string text = Wide(kSampleText);
    text[5] = 0x0100 + 'B'; // a code unit whose low byte is a hex digit
    GUID parsed{};
    EXPECT_EQ(CLSIDFromString(text.c_str(), &parsed), CO_E_CLASSSTRING);
}

TEST(GuidText, NullTextIsTheNullGuid) {
    GUID parsed = kSample;
    EXPECT_EQ(CLSIDFromString(nullptr, &parsed), S_OK);
    EXPECT_TRUE(IsEqualGUID(parsed, GUID_NULL));
}

TEST(TaskMemory, AllocReallocFree) {
    auto* block = static_cast<char*>(CoTaskMemAlloc(4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abcd", 4);
    block = static_cast<char*>(CoTaskMemRealloc(block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block, 4), "abcd");
    CoTaskMemFree(block);
    CoTaskMemFree(nullptr);
    void* empty = CoTaskMemAlloc(0);
    EXPECT_NE(empty, nullptr);
    CoTaskMemFree(empty);
}

} // namespace

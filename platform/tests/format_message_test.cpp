// FormatMessageA from the system table: known texts with their line end,
// HRESULTs of system codes, allocation with LocalAlloc, short buffers,
// unknown codes and unsupported sources; GetUserNameA and its size rules.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "machine_fixture.h"
#include <winbase.h>

namespace {

using kvwin::test::kGuard;
using kvwin::test::kSentinel;

constexpr DWORD kFromSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

std::string MessageOf(DWORD code, DWORD flags = kFromSystem) {
    char buffer[512];
    std::memset(buffer, kGuard, sizeof buffer);
    DWORD n = FormatMessageA(flags, nullptr, code, 0, buffer, sizeof buffer, nullptr);
    if (n == 0)
        return "<none>";
    EXPECT_EQ(buffer[n], '\0');
    EXPECT_EQ(std::strlen(buffer), n);
    return std::string(buffer, n);
}

TEST(FormatMessageTest, KnownTexts) {
    struct Case {
        DWORD code;
        const char* text;
    } cases[] = {
        {0, "The operation completed successfully.\r\n"},
        {2, "The system cannot find the file specified.\r\n"},
        {3, "The system cannot find the path specified.\r\n"},
        {5, "Access is denied.\r\n"},
        {6, "The handle is invalid.\r\n"},
        {8, "Not enough memory resources are available to process this command.\r\n"},
        {14, "Not enough memory resources are available to complete this operation.\r\n"},
        {32, "The process cannot access the file because it is being used by another "
             "process.\r\n"},
        {80, "The file exists.\r\n"},
        {87, "The parameter is incorrect.\r\n"},
        {112, "There is not enough space on the disk.\r\n"},
        {122, "The data area passed to a system call is too small.\r\n"},
        {123, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
        {183, "Cannot create a file when that file already exists.\r\n"},
        {206, "The filename or extension is too long.\r\n"},
        {1332, "No mapping between account names and security IDs was done.\r\n"},
        {static_cast<DWORD>(E_FAIL), "Unspecified error.\r\n"},
        {static_cast<DWORD>(E_NOTIMPL), "Not implemented.\r\n"},
        {static_cast<DWORD>(E_NOINTERFACE), "No such interface supported.\r\n"},
        {static_cast<DWORD>(E_UNEXPECTED), "Catastrophic failure.\r\n"},
        {static_cast<DWORD>(E_INVALIDARG), "The parameter is incorrect.\r\n"},
        {static_cast<DWORD>(E_ACCESSDENIED), "Access is denied.\r\n"},
        {static_cast<DWORD>(E_OUTOFMEMORY),
         "Not enough memory resources are available to complete this operation.\r\n"},
        {0x80070002, "The system cannot find the file specified.\r\n"},
        {static_cast<DWORD>(REGDB_E_CLASSNOTREG), "Class not registered.\r\n"},
        {static_cast<DWORD>(DISP_E_EXCEPTION), "Exception occurred.\r\n"},
        {static_cast<DWORD>(DISP_E_TYPEMISMATCH), "Type mismatch.\r\n"},
        {static_cast<DWORD>(NTE_BAD_KEYSET), "Keyset does not exist\r\n"},
        {static_cast<DWORD>(NTE_BAD_DATA), "Bad Data.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SetLastError(kSentinel);
        EXPECT_EQ(MessageOf(c.code), c.text);
        EXPECT_EQ(GetLastError(), kSentinel);
    }
    // The same text without IGNORE_INSERTS; without the line end at the
    // largest width.
    EXPECT_EQ(MessageOf(5, FORMAT_MESSAGE_FROM_SYSTEM), "Access is denied.\r\n");
    EXPECT_EQ(MessageOf(5, kFromSystem | FORMAT_MESSAGE_MAX_WIDTH_MASK), "Access is denied.");
}

TEST(FormatMessageTest, AllocatesWithLocalAlloc) {
    char* text = nullptr;
    DWORD n = FormatMessageA(kFromSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 2, 0,
                             reinterpret_cast<LPSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(n, std::strlen("The system cannot find the file specified.\r\n"));
    EXPECT_STREQ(text, "The system cannot find the file specified.\r\n");
    EXPECT_EQ(LocalFree(text), nullptr);
}

TEST(FormatMessageTest, ShortBufferUnknownCodeAndUnsupportedSource) {
    char buffer[8];
    std::memset(buffer, kGuard, sizeof buffer);
    SetLastError(kSentinel);
    // "Access is denied.\r\n" needs 20 bytes with its terminator.
    EXPECT_EQ(FormatMessageA(kFromSystem, nullptr, 5, 0, buffer, 7, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(static_cast<unsigned char>(buffer[7]), kGuard);

    char big[64];
    std::memset(big, kGuard, sizeof big);
    EXPECT_EQ(FormatMessageA(kFromSystem, nullptr, 5, 0, big, 19, nullptr), 0u);
    EXPECT_EQ(FormatMessageA(kFromSystem, nullptr, 5, 0, big, 20, nullptr), 19u);
    EXPECT_EQ(static_cast<unsigned char>(big[20]), kGuard);

    for (DWORD unknown : {DWORD(0x12345), DWORD(9999), DWORD(0x8007FFFF), DWORD(0xC0000005)}) {
        SCOPED_TRACE(unknown);
        SetLastError(kSentinel);
        EXPECT_EQ(FormatMessageA(kFromSystem, nullptr, unknown, 0, big, sizeof big, nullptr), 0u);
        EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    }
    SetLastError(kSentinel);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_STRING, "text", 0, 0, big, sizeof big, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

std::string EffectiveUserName() {
    passwd* entry = getpwuid(geteuid());
    return entry == nullptr ? std::string() : entry->pw_name;
}

TEST(GetUserNameTest, NameOfTheEffectiveUserAndSizeRules) {
    std::string expected = EffectiveUserName();
    ASSERT_FALSE(expected.empty());
    auto needed = static_cast<DWORD>(expected.size() + 1);

    DWORD size = 0;
    SetLastError(kSentinel);
    EXPECT_FALSE(GetUserNameA(nullptr, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, needed);

    char buffer[300];
    std::memset(buffer, kGuard, sizeof buffer);
    size = needed - 1;
    EXPECT_FALSE(GetUserNameA(buffer, &size));
    EXPECT_EQ(size, needed);
    EXPECT_EQ(static_cast<unsigned char>(buffer[0]), kGuard);

    size = needed;
    SetLastError(kSentinel);
    ASSERT_TRUE(GetUserNameA(buffer, &size));
    EXPECT_EQ(size, needed);
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(static_cast<unsigned char>(buffer[needed]), kGuard);

    SetLastError(kSentinel);
    EXPECT_FALSE(GetUserNameA(buffer, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace

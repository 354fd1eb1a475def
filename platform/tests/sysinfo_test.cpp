// GetVersionExA, GetComputerNameA and GetACP over the registry values where
// Windows keeps these facts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machine_fixture.h"
#include "version_records.h"
#include <sysinfoapi.h>
#include <winbase.h>
#include <winnls.h>

namespace {

using kvwin::test::kGuard;
using kvwin::test::kNtVersionKey;
using kvwin::test::kPlatformVersionKey;
using kvwin::test::kSentinel;
using kvwin::test::MachineTest;
using kvwin::test::SetMachineDword;
using kvwin::test::SetMachineString;
using kvwin::test::WriteVersionRecords;

struct VersionCase {
    const char* label;
    DWORD platformId;
    const char* version;     // CurrentVersion (NT) or VersionNumber (others)
    const char* build;       // CurrentBuildNumber (NT), nullptr for none
    const char* csd;         // CSDVersion (NT) or SubVersionNumber
    const char* productType; // nullptr for none
    DWORD spMajor;
    DWORD expectMajor, expectMinor, expectBuild;
    BYTE expectProductType;
};

class VersionTest : public MachineTest {
  protected:
    void Seed(const VersionCase& c) {
        WriteVersionRecords({c.platformId, c.version, c.build, c.csd, c.productType, c.spMajor});
    }
};

TEST(VersionRecordTest, RecordsHaveTheWindowsSizes) {
    EXPECT_EQ(sizeof(OSVERSIONINFOA), 148u);
    EXPECT_EQ(sizeof(OSVERSIONINFOEXA), 156u);
}

TEST_F(VersionTest, RecordsAsSeeded) {
    const VersionCase cases[] = {
        {"NT 4.0 workstation", 2, "4.0", "1381", "Service Pack 6", "WinNT", 6, 4, 0, 1381, 1},
        {"NT 4.0 server", 2, "4.0", "1381", nullptr, "ServerNT", 0, 4, 0, 1381, 3},
        {"2000 domain controller", 2, "5.0", "2195", "Service Pack 4", "LanmanNT", 4, 5, 0, 2195,
         2},
        {"XP", 2, "5.1", "2600", "Service Pack 2", "WINNT", 2, 5, 1, 2600, 1},
        {"Server 2003", 2, "5.2", "3790", nullptr, "ServerNT", 0, 5, 2, 3790, 3},
        {"Vista", 2, "6.0", "6000", nullptr, "WinNT", 0, 6, 0, 6000, 1},
        {"NT without build or product type", 2, "5.2", nullptr, nullptr, nullptr, 0, 5, 2, 0, 0},
        {"Windows 95", 1, "4.0.950", nullptr, nullptr, nullptr, 0, 4, 0, 0x040003B6, 0},
        {"Windows 98", 1, "4.10.1998", nullptr, " A ", nullptr, 0, 4, 10, 0x040A07CE, 0},
        {"Win32s", 0, "1.30.172", nullptr, nullptr, nullptr, 0, 1, 30, 172, 0},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, nullptr), ERROR_SUCCESS);
        Seed(c);

        OSVERSIONINFOEXA ex;
        std::memset(&ex, kGuard, sizeof(ex));
        ex.dwOSVersionInfoSize = sizeof(ex);
        SetLastError(kSentinel);
        ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
        EXPECT_EQ(GetLastError(), kSentinel);
        EXPECT_EQ(ex.dwOSVersionInfoSize, sizeof(ex));
        EXPECT_EQ(ex.dwMajorVersion, c.expectMajor);
        EXPECT_EQ(ex.dwMinorVersion, c.expectMinor);
        EXPECT_EQ(ex.dwBuildNumber, c.expectBuild);
        EXPECT_EQ(ex.dwPlatformId, c.platformId);
        EXPECT_STREQ(ex.szCSDVersion, c.csd ? c.csd : "");
        EXPECT_EQ(ex.wServicePackMajor, c.spMajor);
        EXPECT_EQ(ex.wProductType, c.expectProductType);

        // The basic record gets the same facts and nothing past its end.
        struct {
            OSVERSIONINFOA info;
            unsigned char after[8];
        } basic;
        std::memset(&basic, kGuard, sizeof(basic));
        basic.info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        ASSERT_TRUE(GetVersionExA(&basic.info));
        EXPECT_EQ(basic.info.dwMajorVersion, c.expectMajor);
        EXPECT_EQ(basic.info.dwBuildNumber, c.expectBuild);
        for (unsigned char b : basic.after) {
            ASSERT_EQ(b, kGuard);
        }
    }
}

TEST_F(VersionTest, FailuresLeaveTheRecordAlone) {
    struct Row {
        const char* label;
        DWORD size;
        bool seeded;
        DWORD error;
    };
    const Row rows[] = {
        {"no version record", sizeof(OSVERSIONINFOA), false, ERROR_FILE_NOT_FOUND},
        {"size zero", 0, true, ERROR_INSUFFICIENT_BUFFER},
        {"size one short", sizeof(OSVERSIONINFOA) - 1, true, ERROR_INSUFFICIENT_BUFFER},
        {"size between", sizeof(OSVERSIONINFOA) + 4, true, ERROR_INSUFFICIENT_BUFFER},
        {"size too large", sizeof(OSVERSIONINFOEXA) + 4, true, ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, nullptr), ERROR_SUCCESS);
        if (row.seeded)
            Seed({"2003", 2, "5.2", "3790", nullptr, "ServerNT", 0, 5, 2, 3790, 3});
        OSVERSIONINFOEXA ex;
        std::memset(&ex, kGuard, sizeof(ex));
        ex.dwOSVersionInfoSize = row.size;
        SetLastError(kSentinel);
        EXPECT_FALSE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_EQ(ex.dwMajorVersion, 0xABABABABu);
    }
    // A platform record naming NT, without the NT version value.
    ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(SetMachineDword(kPlatformVersionKey, "PlatformId", 2), ERROR_SUCCESS);
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
    SetLastError(kSentinel);
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A version text that is not a version.
    ASSERT_EQ(SetMachineString(kNtVersionKey, "CurrentVersion", "five"), ERROR_SUCCESS);
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST_F(MachineTest, ComputerNameBufferRules) {
    constexpr const char* kKey = "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
    char buffer[32];
    DWORD size = sizeof(buffer);
    SetLastError(kSentinel);
    EXPECT_FALSE(GetComputerNameA(buffer, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    ASSERT_EQ(SetMachineString(kKey, "ComputerName", "KVSERVER"), ERROR_SUCCESS);
    struct Row {
        DWORD given;
        BOOL ok;
        DWORD sizeAfter;
    };
    for (const Row& row : {Row{0, FALSE, 9}, Row{8, FALSE, 9}, Row{9, TRUE, 8}, Row{32, TRUE, 8}}) {
        SCOPED_TRACE(row.given);
        std::memset(buffer, kGuard, sizeof(buffer));
        size = row.given;
        SetLastError(kSentinel);
        EXPECT_EQ(GetComputerNameA(buffer, &size), row.ok);
        EXPECT_EQ(size, row.sizeAfter);
        EXPECT_EQ(GetLastError(), row.ok ? kSentinel : static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
        if (row.ok) {
            EXPECT_STREQ(buffer, "KVSERVER");
        }
        for (size_t i = row.ok ? 9 : 0; i < sizeof(buffer); ++i) {
            ASSERT_EQ(static_cast<unsigned char>(buffer[i]), kGuard) << i;
        }
    }
}

TEST_F(MachineTest, AnsiCodePageFromTheRegistry) {
    constexpr const char* kKey = "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage";
    EXPECT_EQ(GetACP(), 1252u);
    struct Row {
        const char* text;
        UINT expected;
    };
    for (const Row& row : {Row{"1251", 1251}, Row{"932", 932}, Row{"65001", 65001}, Row{"", 1252},
                           Row{"12x", 1252}, Row{"99999999999", 1252}}) {
        SCOPED_TRACE(row.text);
        ASSERT_EQ(SetMachineString(kKey, "ACP", row.text), ERROR_SUCCESS);
        EXPECT_EQ(GetACP(), row.expected);
    }
}

} // namespace

// KVGetVersionEx's description over version records written into a fresh
// machine store, as the platform's version query reads them.
#include <gtest/gtest.h>

#include <string>

#include "machine_fixture.h"
#include "version_records.h"
#include "version_text.h"
#include <sysinfoapi.h>

namespace {

using kvhelper::DescribeOperatingSystem;
using kvwin::test::kNtVersionKey;
using kvwin::test::kPlatformVersionKey;
using kvwin::test::MachineTest;
using kvwin::test::SetMachineDword;
using kvwin::test::SetMachineString;
using kvwin::test::VersionRecords;
using kvwin::test::WriteVersionRecords;

struct MachineCase {
    const char* label;
    DWORD platformId;
    const char* version;     // CurrentVersion (NT) or VersionNumber (the others)
    const char* productType; // nullptr: no ProductType value
    const char* expected;
};

class VersionTextTest : public MachineTest {
  protected:
    void Seed(const MachineCase& c) {
        VersionRecords records;
        records.platformId = c.platformId;
        records.version = c.version;
        records.productType = c.productType;
        WriteVersionRecords(records);
    }
};

TEST_F(VersionTextTest, DescribesEachMachine) {
    const std::string tooLong(100, 'W');
    const MachineCase cases[] = {
        {"NT 4 workstation", 2, "4.0", "WinNT", "Microsoft Windows NT Workstation 4.0 "},
        {"NT 4 server", 2, "4.0", "ServerNT", "Microsoft Windows NT Server 4.0 "},
        {"NT 3.51 workstation", 2, "3.51", "WINNT", "Microsoft Windows NT Workstation 3.51 "},
        {"2000 professional", 2, "5.0", "WinNT", "Microsoft Windows 2000 Professional 5.0 "},
        {"2000 server", 2, "5.0", "ServerNT", "Microsoft Windows 2000 Server 5.0 "},
        {"2000 domain controller", 2, "5.0", "LanmanNT", "Microsoft Windows 2000 5.0 "},
        {"XP professional", 2, "5.1", "WINNT", "Microsoft Windows 2000 Professional 5.1 "},
        {"Server 2003", 2, "5.2", "SERVERNT", "Microsoft Windows 2000 Server 5.2 "},
        {"product type in any case", 2, "5.2", "servernt", "Microsoft Windows 2000 Server 5.2 "},
        {"no product type", 2, "5.0", nullptr, "Microsoft Windows 2000 5.0 "},
        {"product type beyond the buffer", 2, "5.0", tooLong.c_str(),
         "Microsoft Windows 2000 5.0 "},
        {"Vista workstation", 2, "6.0", "WinNT", "Unknown 6.0 "},
        {"Vista server", 2, "6.0", "ServerNT", "Unknown Server 6.0 "},
        {"Windows 95", 1, "4.0.950", nullptr, "Microsoft Windows 95 "},
        {"Windows 98", 1, "4.10.1998", nullptr, "Microsoft Windows 98 "},
        {"Windows Me", 1, "4.90.3000", nullptr, "Microsoft Windows 98 "},
        {"Windows 3.x family", 1, "3.95.1", nullptr, "Microsoft Windows 95 "},
        {"Win32s", 0, "1.30.172", nullptr, "Microsoft Win32s "},
    };
    for (const MachineCase& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        Seed(c);
        EXPECT_EQ(DescribeOperatingSystem(), c.expected);
    }
}

TEST_F(VersionTextTest, NoVersionRecordGivesMinusOne) {
    EXPECT_EQ(DescribeOperatingSystem(), "-1");
    // A record the platform cannot read counts as none.
    ASSERT_EQ(SetMachineDword(kPlatformVersionKey, "PlatformId", VER_PLATFORM_WIN32_NT),
              ERROR_SUCCESS);
    ASSERT_EQ(SetMachineString(kNtVersionKey, "CurrentVersion", "five"), ERROR_SUCCESS);
    EXPECT_EQ(DescribeOperatingSystem(), "-1");
}

} // namespace

// GetSysTzInfo, GetOSVersion, StringCompare and GetUserRights through the
// loaded library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "account_ops_fixture.h"
#include <lm.h>
#include <ntsecapi.h>
#include <winbase.h>

namespace kvops::test {
namespace {

constexpr const char* kTimeZones = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";

// Sets TZ for a scope and puts the old value back.
class ScopedTz {
  public:
    explicit ScopedTz(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", zone, 1);
    }
    ~ScopedTz() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
    }

  private:
    std::optional<std::string> old_;
};

class SystemQueriesTest : public AccountOpsTest {
  protected:
    void InitMachine() {
        std::string command = std::string(KVWIN_EXE) + " machine init > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    struct TzResult {
        int found;
        std::string name;
        int offset;
        bool guardKept;
    };

    TzResult Query() {
        char name[300];
        std::memset(name, kvwin::test::kGuard, sizeof(name));
        int offset = 12345;
        TzResult r{};
        r.found = getSysTzInfo(name, &offset);
        r.offset = offset;
        if (r.found == 1) {
            r.name = name;
            r.guardKept =
                static_cast<unsigned char>(name[r.name.size() + 1]) == kvwin::test::kGuard;
        } else {
            r.guardKept = static_cast<unsigned char>(name[0]) == kvwin::test::kGuard;
        }
        return r;
    }
};

TEST_F(SystemQueriesTest, GetSysTzInfoNamesTheZoneAndItsOffsetEast) {
    InitMachine();
    struct Case {
        const char* tz;
        const char* key;
        int offset;
    };
    for (Case c :
         {Case{"America/New_York", "Eastern Standard Time", -300},
          Case{"Europe/Berlin", "W. Europe Standard Time", 60},
          Case{"Asia/Kolkata", "India Standard Time", 330},
          Case{"Asia/Tokyo", "Tokyo Standard Time", 540},
          Case{":America/Los_Angeles", "Pacific Standard Time", -480}, Case{"UTC", "UTC", 0}}) {
        SCOPED_TRACE(c.tz);
        ScopedTz tz(c.tz);
        TzResult r = Query();
        EXPECT_EQ(r.found, 1);
        EXPECT_EQ(r.name, c.key);
        EXPECT_EQ(r.offset, c.offset);
        EXPECT_TRUE(r.guardKept);
    }
}

TEST_F(SystemQueriesTest, GetSysTzInfoWithoutTheTimeZonesKeyGivesZero) {
    ScopedTz tz("America/New_York");
    TzResult r = Query();
    EXPECT_EQ(r.found, 0);
    EXPECT_EQ(r.offset, 12345);
    EXPECT_TRUE(r.guardKept);
}

TEST_F(SystemQueriesTest, GetSysTzInfoMatchesTheStdValueNotTheKeyName) {
    ScopedTz tz("America/New_York");
    std::string zones(kTimeZones);
    ASSERT_EQ(kvwin::test::SetMachineString((zones + "\\Eastern Standard Time").c_str(), "Std",
                                            "Eastern"),
              ERROR_SUCCESS);
    ASSERT_EQ(kvwin::test::SetMachineString((zones + "\\US Eastern").c_str(), "Std",
                                            "Eastern Standard Time"),
              ERROR_SUCCESS);
    TzResult r = Query();
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.name, "US Eastern");
    EXPECT_EQ(r.offset, -300);
}

TEST_F(SystemQueriesTest, GetSysTzInfoStopsAtAZoneWithoutStd) {
    ScopedTz tz("America/New_York");
    std::string zones(kTimeZones);
    // Subkeys enumerate by name: "A Zone" comes first and has no "Std".
    ASSERT_EQ(kvwin::test::SetMachineString((zones + "\\A Zone").c_str(), "Display", "x"),
              ERROR_SUCCESS);
    ASSERT_EQ(kvwin::test::SetMachineString((zones + "\\Eastern Standard Time").c_str(), "Std",
                                            "Eastern Standard Time"),
              ERROR_SUCCESS);
    EXPECT_EQ(Query().found, 0);
}

TEST_F(SystemQueriesTest, GetOSVersionMapsTheVersionRecord) {
    struct Case {
        DWORD platform;
        const char* version;
        int code;
    };
    for (Case c : {Case{2, "4.0", 4}, Case{2, "5.0", 5}, Case{2, "5.1", 6}, Case{2, "5.2", 7},
                   Case{2, "6.0", 0}, Case{2, "10.0", 0}, Case{2, "3.51", 0},
                   Case{1, "4.10.1998", 0}, Case{1, "4.90.3000", 0}}) {
        SCOPED_TRACE(c.version);
        ASSERT_EQ(kvwin::test::SetMachineDword(kvwin::kPlatformVersionKey, kvwin::kPlatformIdValue,
                                               c.platform),
                  ERROR_SUCCESS);
        if (c.platform == 2)
            ASSERT_EQ(kvwin::test::SetMachineString(kvwin::kNtCurrentVersionKey,
                                                    kvwin::kCurrentVersionValue, c.version),
                      ERROR_SUCCESS);
        else
            ASSERT_EQ(kvwin::test::SetMachineString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                                    "VersionNumber", c.version),
                      ERROR_SUCCESS);
        ASSERT_EQ(kvwin::test::SetMachineString(kvwin::kNtCurrentVersionKey,
                                                kvwin::kCurrentBuildValue, "2600"),
                  ERROR_SUCCESS);
        EXPECT_EQ(getOSVersion(), c.code);
    }
}

TEST_F(SystemQueriesTest, GetOSVersionWithoutAVersionRecordGivesZero) {
    EXPECT_EQ(getOSVersion(), 0);
}

TEST_F(SystemQueriesTest, StringCompareOrdersAsUnsignedBytes) {
    struct Case {
        const char* first;
        const char* second;
        int result;
    };
    for (Case c :
         {Case{"a", "b", -1}, Case{"b", "a", 1}, Case{"abc", "abc", 0}, Case{"ab", "abc", -1},
          Case{"abc", "ab", 1}, Case{"", "", 0}, Case{"", "a", -1}, Case{"A", "a", -1},
          Case{"a", "A", 1}, Case{"\xE9", "z", 1}, Case{"\x7f", "\xE9", -1},
          Case{"\xE9", "\xE9", 0}, Case{"caf\xE9", "cafe", 1}, Case{"Zebra", "apple", -1}}) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        EXPECT_EQ(stringCompare(c.first, c.second), c.result);
    }
}

class GetUserRightsTest : public SystemQueriesTest {
  protected:
    void SetUp() override {
        SystemQueriesTest::SetUp();
        AddUser(u"svcuser");
    }

    static void AddUser(std::u16string name) {
        std::u16string password = u"Pw-12345";
        USER_INFO_1 info{};
        info.usri1_name = name.data();
        info.usri1_password = password.data();
        info.usri1_priv = USER_PRIV_USER;
        info.usri1_flags = UF_SCRIPT;
        ASSERT_EQ(NetUserAdd(nullptr, 1, reinterpret_cast<LPBYTE>(&info), nullptr), NERR_Success);
    }

    static void Grant(const char* account, std::vector<std::u16string> rights) {
        BYTE sid[SECURITY_MAX_SID_SIZE];
        DWORD sidSize = sizeof(sid);
        char domain[64];
        DWORD domainSize = sizeof(domain);
        SID_NAME_USE use;
        ASSERT_TRUE(LookupAccountNameA(nullptr, account, sid, &sidSize, domain, &domainSize, &use));
        LSA_OBJECT_ATTRIBUTES attributes{};
        LSA_HANDLE policy = nullptr;
        ASSERT_EQ(LsaOpenPolicy(nullptr, &attributes, POLICY_ALL_ACCESS, &policy), STATUS_SUCCESS);
        std::vector<LSA_UNICODE_STRING> names;
        for (std::u16string& r : rights)
            names.push_back(
                {static_cast<USHORT>(r.size() * 2), static_cast<USHORT>(r.size() * 2), r.data()});
        EXPECT_EQ(LsaAddAccountRights(policy, sid, names.data(), static_cast<ULONG>(names.size())),
                  STATUS_SUCCESS);
        LsaClose(policy);
    }
};

TEST_F(GetUserRightsTest, AnAccountWithoutRightsGivesAnEmptyText) {
    char rights[64] = "left over";
    EXPECT_EQ(getUserRights("svcuser", rights), 1);
    EXPECT_STREQ(rights, "");
    EXPECT_EQ(getUserRights("svcuser", nullptr), 1);
}

TEST_F(GetUserRightsTest, RightsAreJoinedInTheOrderGranted) {
    Grant("svcuser", {u"SeServiceLogonRight", u"SeBatchLogonRight"});
    Grant("svcuser", {u"SeBackupPrivilege"});
    char rights[128];
    std::memset(rights, kvwin::test::kGuard, sizeof(rights));
    EXPECT_EQ(getUserRights("svcuser", rights), 1);
    EXPECT_STREQ(rights, "SeServiceLogonRight,SeBatchLogonRight,SeBackupPrivilege");
    EXPECT_EQ(static_cast<unsigned char>(rights[std::strlen(rights) + 1]), kvwin::test::kGuard);
    // Qualified names and groups resolve too.
    Grant("BUILTIN\\Guests", {u"SeDenyInteractiveLogonRight"});
    EXPECT_EQ(getUserRights("SRV01\\svcuser", rights), 1);
    EXPECT_STREQ(rights, "SeServiceLogonRight,SeBatchLogonRight,SeBackupPrivilege");
    EXPECT_EQ(getUserRights("Guests", rights), 1);
    EXPECT_STREQ(rights, "SeDenyInteractiveLogonRight");
}

TEST_F(GetUserRightsTest, AnUnknownNameGivesTheLookUpError) {
    char rights[64] = "left over";
    EXPECT_EQ(getUserRights("nobody-of-that-name", rights), 1332);
    EXPECT_STREQ(rights, "");
    EXPECT_EQ(getUserRights("OTHERPC\\svcuser", rights), 1332);
}

TEST_F(GetUserRightsTest, OnlyAnAdministratorMayReadThePolicy) {
    Grant("svcuser", {u"SeServiceLogonRight"});
    ShareStore();
    EXPECT_EQ(RunAsNobody([&] {
                  char rights[64] = "left over";
                  int result = getUserRights("svcuser", rights);
                  return result == 0 && rights[0] == '\0' ? 0 : 100 + result;
              }),
              0);
    // The same account as a member of Administrators may.
    AddUser(u"nobody");
    std::u16string member = u"nobody";
    LOCALGROUP_MEMBERS_INFO_3 entry{member.data()};
    ASSERT_EQ(
        NetLocalGroupAddMembers(nullptr, u"Administrators", 3, reinterpret_cast<LPBYTE>(&entry), 1),
        NERR_Success);
    ShareStore();
    EXPECT_EQ(RunAsNobody([&] {
                  char rights[64] = "";
                  int result = getUserRights("svcuser", rights);
                  return result == 1 && std::strcmp(rights, "SeServiceLogonRight") == 0 ? 0 : 1;
              }),
              0);
}

} // namespace
} // namespace kvops::test

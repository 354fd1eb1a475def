// Local accounts and groups of the machine store: NetUser*, NetLocalGroup*,
// LookupAccountSidW and LookupAccountNameA, with their errors, and that
// passwords are kept only as hashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "machine_fixture.h"
#include <kvwin/machine_accounts.h>
#include <kvwin/machine_keys.h>
#include <lm.h>
#include <sddl.h>
#include <unistd.h>
#include <winbase.h>

namespace {

using kvwin::test::MachineTest;

NET_API_STATUS AddUser(std::u16string name, std::u16string password, DWORD flags = UF_SCRIPT,
                       DWORD priv = USER_PRIV_USER, std::u16string comment = u"") {
    USER_INFO_1 info{};
    info.usri1_name = name.data();
    info.usri1_password = password.data();
    info.usri1_priv = priv;
    info.usri1_comment = comment.data();
    info.usri1_flags = flags;
    return NetUserAdd(nullptr, 1, reinterpret_cast<LPBYTE>(&info), nullptr);
}

NET_API_STATUS AddMembers(const char16_t* group, std::vector<std::u16string> names) {
    std::vector<LOCALGROUP_MEMBERS_INFO_3> entries;
    for (std::u16string& n : names)
        entries.push_back({n.data()});
    return NetLocalGroupAddMembers(nullptr, group, 3, reinterpret_cast<LPBYTE>(entries.data()),
                                   static_cast<DWORD>(entries.size()));
}

std::vector<std::u16string> MembersOf(const std::u16string& group) {
    std::vector<kvwin::AccountListing> accounts;
    EXPECT_EQ(kvwin::ListAccounts(&accounts), ERROR_SUCCESS);
    for (const auto& a : accounts) {
        if (a.isGroup && a.name == group)
            return a.members;
    }
    return {};
}

struct SidLookup {
    BOOL ok = FALSE;
    DWORD error = 0;
    std::u16string name, domain;
    SID_NAME_USE use = SidTypeUnknown;
};

SidLookup LookUpSid(const char16_t* sidText) {
    SidLookup r;
    PSID sid = nullptr;
    if (!ConvertStringSidToSidW(sidText, &sid)) {
        r.error = GetLastError();
        return r;
    }
    WCHAR name[64] = {}, domain[64] = {};
    DWORD nameSize = 64, domainSize = 64;
    SetLastError(kvwin::test::kSentinel);
    r.ok = LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &r.use);
    r.error = GetLastError();
    LocalFree(sid);
    if (r.ok) {
        r.name.assign(name, nameSize);
        r.domain.assign(domain, domainSize);
    }
    return r;
}

std::string SidOfName(const char* name, DWORD* error = nullptr, std::string* domain = nullptr) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof(sid);
    char dom[64] = {};
    DWORD domSize = sizeof(dom);
    SID_NAME_USE use;
    if (!LookupAccountNameA(nullptr, name, sid, &sidSize, dom, &domSize, &use)) {
        if (error)
            *error = GetLastError();
        return "";
    }
    if (domain)
        *domain = dom;
    LPWSTR text = nullptr;
    ConvertSidToStringSidW(sid, &text);
    std::string out(text, text + std::char_traits<char16_t>::length(text));
    LocalFree(text);
    return out;
}

class AccountsTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(kvwin::test::SetMachineString(kvwin::kComputerNameKey, kvwin::kComputerNameValue,
                                                "HOST7"),
                  ERROR_SUCCESS);
    }
};

TEST_F(AccountsTest, NetUserAddRefusesWhatWindowsRefuses) {
    ASSERT_EQ(AddUser(u"alice", u"pw"), NERR_Success);
    struct Case {
        std::u16string name;
        DWORD priv;
        NET_API_STATUS status;
    };
    for (const Case& c : {Case{u"alice", USER_PRIV_USER, NERR_UserExists},
                          Case{u"ALICE", USER_PRIV_USER, NERR_UserExists},
                          Case{u"Guests", USER_PRIV_USER, NERR_GroupExists},
                          Case{u"", USER_PRIV_USER, NERR_BadUsername},
                          Case{u"abcdefghijklmnopqrstu", USER_PRIV_USER, NERR_BadUsername},
                          Case{u"a/b", USER_PRIV_USER, NERR_BadUsername},
                          Case{u"a*b", USER_PRIV_USER, NERR_BadUsername},
                          Case{u"...", USER_PRIV_USER, NERR_BadUsername},
                          Case{u"bob", USER_PRIV_ADMIN, ERROR_INVALID_PARAMETER}}) {
        EXPECT_EQ(AddUser(c.name, u"pw", UF_SCRIPT, c.priv), c.status);
    }
    EXPECT_EQ(AddUser(u"abcdefghijklmnopqrst", u"pw"), NERR_Success); // 20 characters
    std::u16string name = u"carol";
    USER_INFO_1 info{};
    info.usri1_name = name.data();
    info.usri1_priv = USER_PRIV_USER;
    EXPECT_EQ(NetUserAdd(nullptr, 2, reinterpret_cast<LPBYTE>(&info), nullptr),
              ERROR_INVALID_LEVEL);
    EXPECT_EQ(NetUserAdd(u"\\\\OTHER", 1, reinterpret_cast<LPBYTE>(&info), nullptr),
              NERR_InvalidComputer);
    EXPECT_EQ(NetUserAdd(u"\\\\host7", 1, reinterpret_cast<LPBYTE>(&info), nullptr), NERR_Success);
}

TEST_F(AccountsTest, NetUserGetInfoGivesLevelTenInOneBlock) {
    ASSERT_EQ(AddUser(u"Dave", u"pw", UF_SCRIPT, USER_PRIV_USER, u"Dave's account \u00e9"),
              NERR_Success);
    LPBYTE buffer = nullptr;
    ASSERT_EQ(NetUserGetInfo(nullptr, u"dave", 10, &buffer), NERR_Success);
    auto* info = reinterpret_cast<USER_INFO_10*>(buffer);
    EXPECT_EQ(std::u16string(info->usri10_name), u"Dave");
    EXPECT_EQ(std::u16string(info->usri10_comment), u"Dave's account \u00e9");
    EXPECT_EQ(std::u16string(info->usri10_usr_comment), u"");
    EXPECT_EQ(std::u16string(info->usri10_full_name), u"");
    EXPECT_EQ(NetApiBufferFree(buffer), NERR_Success);

    buffer = reinterpret_cast<LPBYTE>(1);
    EXPECT_EQ(NetUserGetInfo(nullptr, u"nobody", 10, &buffer), NERR_UserNotFound);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(NetUserGetInfo(nullptr, u"Users", 10, &buffer), NERR_UserNotFound);
    EXPECT_EQ(NetUserGetInfo(nullptr, u"Dave", 1, &buffer), ERROR_INVALID_LEVEL);
    EXPECT_EQ(NetUserGetInfo(u"ELSEWHERE", u"Dave", 10, &buffer), NERR_InvalidComputer);
}

TEST_F(AccountsTest, PasswordsAreKeptOnlyAsHashes) {
    const std::u16string password = u"Very-Secret-Pw-42";
    ASSERT_EQ(AddUser(u"erin", password), NERR_Success);
    ASSERT_EQ(NetUserChangePassword(nullptr, u"erin", password.c_str(), u"Other-Secret-Pw-43"),
              NERR_Success);
    std::ifstream in(registryFile(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* clear : {"Very-Secret-Pw-42", "Other-Secret-Pw-43"}) {
        EXPECT_EQ(bytes.find(clear), std::string::npos) << clear;
        std::string wide;
        for (const char* p = clear; *p; ++p)
            wide += std::string{*p, '\0'};
        EXPECT_EQ(bytes.find(wide), std::string::npos) << clear;
    }
    EXPECT_NE(bytes.find("$y$"), std::string::npos);
    EXPECT_EQ(NetUserChangePassword(nullptr, u"erin", password.c_str(), password.c_str()),
              ERROR_INVALID_PASSWORD);
    EXPECT_EQ(NetUserChangePassword(u"HOST7", u"erin", u"Other-Secret-Pw-43", u"x"), NERR_Success);
    EXPECT_EQ(NetUserChangePassword(nullptr, u"nobody", u"x", u"x"), NERR_UserNotFound);
}

TEST_F(AccountsTest, AddMembersAddsAllOrNone) {
    ASSERT_EQ(AddUser(u"alice", u"pw"), NERR_Success);
    ASSERT_EQ(AddUser(u"bob", u"pw"), NERR_Success);
    EXPECT_EQ(AddMembers(u"Guests", {u"alice", u"ghost"}), ERROR_NO_SUCH_MEMBER);
    EXPECT_EQ(AddMembers(u"Guests", {u"alice", u"Users"}), ERROR_INVALID_MEMBER);
    EXPECT_EQ(AddMembers(u"Guests", {u"alice", u"OTHER\\bob"}), ERROR_NO_SUCH_MEMBER);
    EXPECT_TRUE(MembersOf(u"Guests").empty());
    EXPECT_EQ(AddMembers(u"Guests", {u"alice", u"HOST7\\bob"}), NERR_Success);
    EXPECT_EQ(MembersOf(u"Guests"), (std::vector<std::u16string>{u"alice", u"bob"}));
    EXPECT_EQ(AddMembers(u"Guests", {u"alice"}), ERROR_MEMBER_IN_ALIAS);
    EXPECT_EQ(AddMembers(u"Nobody Group", {u"alice"}), NERR_GroupNotFound);
    EXPECT_EQ(AddMembers(u"alice", {u"bob"}), NERR_GroupNotFound); // a user is no group
    EXPECT_EQ(MembersOf(u"Users"), (std::vector<std::u16string>{u"alice", u"bob"}));

    ASSERT_EQ(NetUserDel(nullptr, u"alice"), NERR_Success);
    EXPECT_EQ(MembersOf(u"Guests"), (std::vector<std::u16string>{u"bob"}));
    EXPECT_EQ(NetUserDel(nullptr, u"alice"), NERR_UserNotFound);
    EXPECT_EQ(NetUserDel(nullptr, u"Guests"), NERR_UserNotFound);
}

TEST_F(AccountsTest, LookUpBySidNamesAccountsGroupsAndEveryone) {
    ASSERT_EQ(AddUser(u"alice", u"pw"), NERR_Success);
    std::string aliceSid = SidOfName("alice");
    ASSERT_EQ(aliceSid.rfind("S-1-5-21-", 0), 0u) << aliceSid;
    EXPECT_EQ(aliceSid.substr(aliceSid.rfind('-')), "-1000");
    std::u16string aliceWide(aliceSid.begin(), aliceSid.end());
    struct Case {
        std::u16string sid;
        std::u16string name, domain;
        SID_NAME_USE use;
    };
    for (const Case& c : {Case{u"S-1-5-32-544", u"Administrators", u"BUILTIN", SidTypeAlias},
                          Case{u"S-1-5-32-545", u"Users", u"BUILTIN", SidTypeAlias},
                          Case{u"S-1-5-32-546", u"Guests", u"BUILTIN", SidTypeAlias},
                          Case{u"S-1-1-0", u"Everyone", u"", SidTypeWellKnownGroup},
                          Case{aliceWide, u"alice", u"HOST7", SidTypeUser}}) {
        SidLookup r = LookUpSid(c.sid.c_str());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.domain, c.domain);
        EXPECT_EQ(r.use, c.use);
    }
    SidLookup missing = LookUpSid(u"S-1-5-21-1-2-3-1000");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, ERROR_NONE_MAPPED);

    // A short buffer: both sizes with their terminators.
    PSID sid = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(u"S-1-5-32-544", &sid));
    WCHAR name[4], domain[4];
    DWORD nameSize = 4, domainSize = 4;
    SID_NAME_USE use;
    EXPECT_FALSE(LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(nameSize, 15u);
    EXPECT_EQ(domainSize, 8u);
    LocalFree(sid);
}

TEST_F(AccountsTest, LookUpByNameTakesDomainsAndReportsNoneMapped) {
    ASSERT_EQ(AddUser(u"alice", u"pw"), NERR_Success);
    std::string domain;
    EXPECT_EQ(SidOfName("Administrators", nullptr, &domain), "S-1-5-32-544");
    EXPECT_EQ(domain, "BUILTIN");
    EXPECT_EQ(SidOfName("BUILTIN\\guests"), "S-1-5-32-546");
    EXPECT_EQ(SidOfName("Everyone"), "S-1-1-0");
    EXPECT_EQ(SidOfName("HOST7\\alice", nullptr, &domain), SidOfName("ALICE"));
    EXPECT_EQ(domain, "HOST7");
    for (const char* unknown : {"bob", "OTHER\\alice", "HOST7\\Users", "", "HOST7\\"}) {
        DWORD error = 0;
        EXPECT_EQ(SidOfName(unknown, &error), "") << unknown;
        EXPECT_EQ(error, ERROR_NONE_MAPPED) << unknown;
    }
}

TEST_F(AccountsTest, GroupsCanBeRenamedAndKeepTheirSid) {
    std::u16string local = u"Invit\u00e9s";
    LOCALGROUP_INFO_0 info{local.data()};
    ASSERT_EQ(NetLocalGroupSetInfo(nullptr, u"Guests", 0, reinterpret_cast<LPBYTE>(&info), nullptr),
              NERR_Success);
    SidLookup r = LookUpSid(u"S-1-5-32-546");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.name, local);
    std::u16string taken = u"Users";
    LOCALGROUP_INFO_0 clash{taken.data()};
    EXPECT_EQ(
        NetLocalGroupSetInfo(nullptr, local.c_str(), 0, reinterpret_cast<LPBYTE>(&clash), nullptr),
        NERR_GroupExists);
    EXPECT_EQ(
        NetLocalGroupSetInfo(nullptr, u"Guests", 0, reinterpret_cast<LPBYTE>(&clash), nullptr),
        NERR_GroupNotFound);
}

TEST_F(AccountsTest, AStoreWithoutAccountsKnowsTheBuiltInGroupsAndStaysUnwritten) {
    unsetenv("KVWIN_MACHINE");
    std::string fresh = root() + "/fresh";
    setenv("KVWIN_MACHINE", fresh.c_str(), 1);
    SidLookup r = LookUpSid(u"S-1-5-32-544");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.name, u"Administrators");
    LPBYTE buffer = nullptr;
    EXPECT_EQ(NetUserGetInfo(nullptr, u"alice", 10, &buffer), NERR_UserNotFound);
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST_F(AccountsTest, OnlyAdministratorsChangeAccounts) {
    ASSERT_EQ(AddUser(u"alice", u"pw"), NERR_Success);
    std::filesystem::permissions(root(), std::filesystem::perms::all);
    std::filesystem::permissions(store(), std::filesystem::perms::all);
    std::filesystem::permissions(registryFile(), std::filesystem::perms::all);
    auto asNobody = [](auto fn) {
        pid_t pid = kvwin::test::StartChild([&] {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                return 200;
            return static_cast<int>(fn());
        });
        return kvwin::test::WaitChild(pid);
    };
    EXPECT_EQ(asNobody([] { return AddUser(u"mallory", u"pw"); }), 5);
    EXPECT_EQ(asNobody([] { return NetUserDel(nullptr, u"alice"); }), 5);
    EXPECT_EQ(asNobody([] { return AddMembers(u"Administrators", {u"alice"}); }), 5);
    // Reading is for everyone.
    EXPECT_EQ(asNobody([] {
                  LPBYTE b = nullptr;
                  NET_API_STATUS s = NetUserGetInfo(nullptr, u"alice", 10, &b);
                  NetApiBufferFree(b);
                  return s;
              }),
              0);
    // nobody as a member of Administrators may.
    ASSERT_EQ(AddUser(u"nobody", u"pw"), NERR_Success);
    ASSERT_EQ(AddMembers(u"Administrators", {u"nobody"}), NERR_Success);
    EXPECT_EQ(asNobody([] { return AddUser(u"mallory", u"pw"); }), 0);
}

TEST_F(AccountsTest, ConcurrentProcessesLoseNoAccount) {
    constexpr int kProcesses = 4;
    constexpr int kEach = 5;
    ASSERT_EQ(kvwin::SeedAccountTables(), ERROR_SUCCESS);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        children.push_back(kvwin::test::StartChild([p] {
            for (int i = 0; i < kEach; ++i) {
                std::string name = "u" + std::to_string(p) + "x" + std::to_string(i);
                if (AddUser(std::u16string(name.begin(), name.end()), u"pw") != NERR_Success)
                    return 1;
            }
            return 0;
        }));
    }
    for (pid_t child : children)
        EXPECT_EQ(kvwin::test::WaitChild(child), 0);
    std::vector<kvwin::AccountListing> accounts;
    ASSERT_EQ(kvwin::ListAccounts(&accounts), ERROR_SUCCESS);
    std::set<std::string> sids;
    for (const auto& a : accounts) {
        if (!a.isGroup)
            sids.insert(a.sid);
    }
    EXPECT_EQ(sids.size(), static_cast<size_t>(kProcesses * kEach));
    EXPECT_EQ(MembersOf(u"Users").size(), static_cast<size_t>(kProcesses * kEach));
}

} // namespace

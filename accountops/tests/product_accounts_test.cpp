// AddWindowsUser, DelWindowsUser, IsUserPresent, IsValidPassword,
// AddUserToGroup and AddUserToGroup2k through the loaded libraries, checked
// against the machine store's accounts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "account_ops_fixture.h"
#include <kvwin/machine_accounts.h>
#include <lm.h>

namespace kvops::test {
namespace {

constexpr const char* kAdminName = "KADM4SRV01";
constexpr const char* kAnonymousName = "KUSR4SRV01";
constexpr char kPasswordAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::u16string Wide(const std::string& text) {
    std::u16string out;
    for (unsigned char c : text)
        out.push_back(c);
    return out;
}

// The account's comment as NetUserGetInfo gives it, or "(none)".
std::u16string CommentOf(const std::string& name) {
    LPBYTE buffer = nullptr;
    if (NetUserGetInfo(nullptr, Wide(name).c_str(), 10, &buffer) != NERR_Success)
        return u"(none)";
    std::u16string comment = reinterpret_cast<USER_INFO_10*>(buffer)->usri10_comment;
    NetApiBufferFree(buffer);
    return comment;
}

std::vector<std::u16string> MembersOf(const std::u16string& group) {
    std::vector<kvwin::AccountListing> accounts;
    EXPECT_EQ(kvwin::ListAccounts(&accounts), ERROR_SUCCESS);
    for (const kvwin::AccountListing& a : accounts) {
        if (a.isGroup && a.name == group)
            return a.members;
    }
    ADD_FAILURE() << "no group of that name";
    return {};
}

bool IsMemberOf(const std::u16string& group, const std::string& account) {
    std::vector<std::u16string> members = MembersOf(group);
    return std::find(members.begin(), members.end(), Wide(account)) != members.end();
}

class ProductAccountsTest : public AccountOpsTest {};

TEST_F(ProductAccountsTest, CreatesBothAccountsWithTheirNamesAndDescriptions) {
    char password[32] = "Secret-1";
    EXPECT_EQ(addWindowsUser(1, password, 0), 1);
    EXPECT_EQ(addWindowsUser(0, password, 0), 1);
    EXPECT_EQ(isUserPresent(kAdminName), 1);
    EXPECT_EQ(isUserPresent(kAnonymousName), 1);
    EXPECT_EQ(CommentOf(kAdminName), u"Korvane Administrator Account (VEV)");
    EXPECT_EQ(CommentOf(kAnonymousName), u"Korvane Anonymous Account");
    EXPECT_EQ(isValidPassword(kAdminName, "Secret-1"), 1);
    // Flags as created: the account may not change its own password and
    // its password does not expire.
    std::vector<kvwin::AccountListing> accounts;
    ASSERT_EQ(kvwin::ListAccounts(&accounts), ERROR_SUCCESS);
    auto admin = std::find_if(accounts.begin(), accounts.end(),
                              [](const auto& a) { return a.name == u"KADM4SRV01"; });
    ASSERT_NE(admin, accounts.end());
    EXPECT_EQ(admin->flags, 0x10041u);
}

TEST_F(ProductAccountsTest, AnExistingAccountReturnsOneAndLeavesTheBuffer) {
    char first[32] = "Original-pw";
    ASSERT_EQ(addWindowsUser(1, first, 0), 1);
    for (int generate : {0, 1}) {
        SCOPED_TRACE(generate);
        char buffer[32];
        std::memset(buffer, kvwin::test::kGuard, sizeof(buffer));
        std::memcpy(buffer, "Other-pw", 9);
        char before[32];
        std::memcpy(before, buffer, sizeof(buffer));
        EXPECT_EQ(addWindowsUser(1, buffer, generate), 1);
        EXPECT_EQ(std::memcmp(buffer, before, sizeof(buffer)), 0);
        EXPECT_EQ(isValidPassword(kAdminName, "Original-pw"), 1);
    }
}

TEST_F(ProductAccountsTest, GeneratedPasswordsAreFourteenRandomCharactersThatLogOn) {
    char admin[32], anonymous[32];
    std::memset(admin, kvwin::test::kGuard, sizeof(admin));
    std::memset(anonymous, kvwin::test::kGuard, sizeof(anonymous));
    ASSERT_EQ(addWindowsUser(1, admin, 1), 1);
    ASSERT_EQ(addWindowsUser(0, anonymous, 1), 1);
    for (const char* password : {admin, anonymous}) {
        EXPECT_EQ(std::strlen(password), 14u);
        EXPECT_EQ(static_cast<unsigned char>(password[15]), kvwin::test::kGuard);
        EXPECT_EQ(std::strspn(password, kPasswordAlphabet), 14u);
    }
    EXPECT_STRNE(admin, anonymous);
    EXPECT_EQ(isValidPassword(kAdminName, admin), 1);
    EXPECT_EQ(isValidPassword(kAnonymousName, anonymous), 1);
    EXPECT_EQ(isValidPassword(kAdminName, anonymous), 86);

    // Another computer, the same account: again a password of its own.
    ASSERT_EQ(SetComputerName("SRV02"), ERROR_SUCCESS);
    char again[32] = {};
    ASSERT_EQ(addWindowsUser(1, again, 1), 1);
    EXPECT_EQ(std::strlen(again), 14u);
    EXPECT_STRNE(again, admin);
}

TEST_F(ProductAccountsTest, TheGeneratedPasswordIsHandedBackWhenCreationFails) {
    char password[32] = {};
    ASSERT_EQ(isUserPresent("nobody-yet"), 0); // the store exists
    std::filesystem::permissions(store(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    std::filesystem::permissions(
        store(), std::filesystem::perms::group_write | std::filesystem::perms::others_write,
        std::filesystem::perm_options::remove);
    EXPECT_EQ(addWindowsUser(1, password, 1), 5); // a store nobody may write
    EXPECT_EQ(std::strlen(password), 14u);
    EXPECT_EQ(isUserPresent(kAdminName), 0);
}

TEST_F(ProductAccountsTest, AGivenPasswordIsCutToFourteenCharacters) {
    char password[32] = "ABCDEFGHIJKLMNOPQRST";
    ASSERT_EQ(addWindowsUser(0, password, 0), 1);
    EXPECT_STREQ(password, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(isValidPassword(kAnonymousName, "ABCDEFGHIJKLMN"), 1);
    EXPECT_EQ(isValidPassword(kAnonymousName, "ABCDEFGHIJKLMNOPQRST"), 86);
    EXPECT_EQ(isValidPassword(kAnonymousName, "ABCDEFGHIJKLM"), 86);
}

TEST_F(ProductAccountsTest, TheByteE9IsTheCharacterE9) {
    char password[32] = "caf\xE9-au-lait";
    ASSERT_EQ(addWindowsUser(1, password, 0), 1);
    EXPECT_EQ(isValidPassword(kAdminName, "caf\xE9-au-lait"), 1);
    // The platform holds U+00E9, not a code page's reading of the byte.
    EXPECT_EQ(
        NetUserChangePassword(nullptr, u"KADM4SRV01", u"caf\u00e9-au-lait", u"caf\u00e9-au-lait"),
        NERR_Success);
    EXPECT_EQ(NetUserChangePassword(nullptr, u"KADM4SRV01", u"caf\u00c3\u00a9-au-lait", u"x"),
              ERROR_INVALID_PASSWORD);
}

TEST_F(ProductAccountsTest, OnlyOneGeneratesAPassword) {
    for (int generate : {0, 2, -1}) {
        SCOPED_TRACE(generate);
        char password[32] = "Given-pw-1";
        ASSERT_EQ(addWindowsUser(1, password, generate), 1);
        EXPECT_STREQ(password, "Given-pw-1");
        EXPECT_EQ(isValidPassword(kAdminName, "Given-pw-1"), 1);
        ASSERT_EQ(delWindowsUser(1), 1);
    }
}

TEST_F(ProductAccountsTest, AFifteenCharacterComputerNameGivesTwentyCharacterNames) {
    ASSERT_EQ(SetComputerName("ABCDEFGHIJKLMNO"), ERROR_SUCCESS);
    char password[32] = "pw";
    ASSERT_EQ(addWindowsUser(1, password, 0), 1);
    ASSERT_EQ(addWindowsUser(0, password, 0), 1);
    EXPECT_EQ(isUserPresent("KADM4ABCDEFGHIJKLMNO"), 1);
    EXPECT_EQ(isUserPresent("KUSR4ABCDEFGHIJKLMNO"), 1);
    EXPECT_EQ(std::strlen("KADM4ABCDEFGHIJKLMNO"), 20u);
}

TEST_F(ProductAccountsTest, DeletesTheAccountAndThenReportsItMissing) {
    char password[32] = "pw";
    ASSERT_EQ(addWindowsUser(0, password, 0), 1);
    ASSERT_EQ(addUserToGroup(0, "Guests"), 1);
    EXPECT_EQ(delWindowsUser(0), 1);
    EXPECT_EQ(isUserPresent(kAnonymousName), 0);
    EXPECT_FALSE(IsMemberOf(u"Guests", kAnonymousName));
    EXPECT_EQ(delWindowsUser(0), 2221);
}

TEST_F(ProductAccountsTest, IsUserPresentCountsAFailedLookUpAsPresent) {
    EXPECT_EQ(isUserPresent("Nobody-Here"), 0);
    EXPECT_EQ(isUserPresent("Administrators"), 0); // a group is no account
    // A store that cannot be read: the look-up fails, not for a missing account.
    std::string garbage = root() + "/garbage.db";
    {
        FILE* f = std::fopen(garbage.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("this is not a database, only some text that fills a page", f);
        std::fclose(f);
    }
    std::filesystem::rename(garbage, registryFile());
    EXPECT_EQ(isUserPresent("Nobody-Here"), 1);
}

TEST_F(ProductAccountsTest, IsValidPasswordReportsThePlatformsAnswers) {
    char password[32] = "Right-pw";
    ASSERT_EQ(addWindowsUser(1, password, 0), 1);
    EXPECT_EQ(isValidPassword(kAdminName, "Right-pw"), 1);
    EXPECT_EQ(isValidPassword(kAdminName, "right-pw"), 86);
    EXPECT_EQ(isValidPassword(kAdminName, ""), 86);
    EXPECT_EQ(isValidPassword("KADM4ELSEWHERE", "Right-pw"), 2221);

    // The account may not change its password: only an administrator may
    // test it that way.
    ShareStore();
    EXPECT_EQ(RunAsNobody([&] { return isValidPassword(kAdminName, "Right-pw"); }), 5);
    // An account that may change its password is tested by anyone.
    USER_INFO_1 info{};
    std::u16string name = u"plainuser", pw = u"Plain-pw";
    info.usri1_name = name.data();
    info.usri1_password = pw.data();
    info.usri1_priv = USER_PRIV_USER;
    info.usri1_flags = UF_SCRIPT;
    ASSERT_EQ(NetUserAdd(nullptr, 1, reinterpret_cast<LPBYTE>(&info), nullptr), NERR_Success);
    ShareStore();
    EXPECT_EQ(RunAsNobody([&] { return isValidPassword("plainuser", "Plain-pw"); }), 1);
    EXPECT_EQ(RunAsNobody([&] { return isValidPassword("plainuser", "Wrong-pw"); }), 86);
}

TEST_F(ProductAccountsTest, AddUserToGroupReportsTheGroupsAnswers) {
    EXPECT_EQ(addUserToGroup(1, "Guests"), 1387); // no such account yet
    char password[32] = "pw";
    ASSERT_EQ(addWindowsUser(1, password, 0), 1);
    EXPECT_EQ(addUserToGroup(1, "Guests"), 1);
    EXPECT_TRUE(IsMemberOf(u"Guests", kAdminName));
    EXPECT_EQ(addUserToGroup(1, "Guests"), 1378);
    EXPECT_EQ(addUserToGroup(1, "guests"), 1378); // group names ignore case
    EXPECT_EQ(addUserToGroup(1, "No Such Group"), 2220);
    // New accounts are members of Users, as on Windows.
    EXPECT_EQ(addUserToGroup(1, "Users"), 1378);
    EXPECT_FALSE(IsMemberOf(u"Administrators", kAdminName));
}

TEST_F(ProductAccountsTest, AddUserToGroup2kFindsTheGroupByItsLocalName) {
    char password[32] = "pw";
    ASSERT_EQ(addWindowsUser(1, password, 0), 1);
    // A machine in German names its built-in Administrators group so.
    std::u16string local = u"Administratoren";
    LOCALGROUP_INFO_0 rename{local.data()};
    ASSERT_EQ(NetLocalGroupSetInfo(nullptr, u"Administrators", 0, reinterpret_cast<LPBYTE>(&rename),
                                   nullptr),
              NERR_Success);
    EXPECT_EQ(addUserToGroup(1, "Administrators"), 2220); // the English name is gone
    EXPECT_EQ(addUserToGroup2k(1, "administrators", 1), 0);
    EXPECT_TRUE(MembersOf(u"Administratoren").empty());
    EXPECT_EQ(addUserToGroup2k(1, "Administrators", 1), 1);
    EXPECT_TRUE(IsMemberOf(u"Administratoren", kAdminName));
    EXPECT_EQ(addUserToGroup2k(1, "Administrators", 1), 1378);
    EXPECT_EQ(addUserToGroup2k(1, "Users", 1), 1378);
    EXPECT_EQ(addUserToGroup2k(1, "Staff", 1), 0);
    // Without localising, the name is used as given.
    EXPECT_EQ(addUserToGroup2k(1, "Administrators", 0), 2220);
    EXPECT_EQ(addUserToGroup2k(1, "Guests", 0), 1);
}

} // namespace
} // namespace kvops::test

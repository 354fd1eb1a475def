// SetRegPermission: the access list read back from the key entry by entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "account_ops_fixture.h"
#include <filesystem>

#include <sddl.h>
#include <securitybaseapi.h>
#include <winbase.h>
#include <winreg.h>

namespace kvops::test {
namespace {

constexpr const char* kVersionKey = "Software\\Dalvorn\\Korvane\\5";
constexpr const char* kSubKey = "Software\\Dalvorn\\Korvane\\5\\Settings";

struct Entry {
    std::string sid;
    DWORD mask;
    BYTE type;
    BYTE flags;
};

struct KeyList {
    LONG err = -1;
    bool present = false;
    BYTE revision = 0;
    DWORD size = 0;
    std::vector<Entry> entries;
};

std::string SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return "(invalid)";
    std::string out;
    for (LPWSTR p = text; *p; ++p)
        out.push_back(static_cast<char>(*p));
    LocalFree(text);
    return out;
}

// The key's DACL as RegGetKeySecurity gives it.
KeyList ReadList(const char* path) {
    KeyList list;
    kvwin::RegKey key;
    list.err = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, READ_CONTROL, key.out());
    if (list.err != ERROR_SUCCESS)
        return list;
    DWORD size = 0;
    list.err = RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    if (list.err != ERROR_INSUFFICIENT_BUFFER)
        return list;
    std::vector<BYTE> descriptor(size);
    list.err = RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor.data(), &size);
    if (list.err != ERROR_SUCCESS)
        return list;
    BOOL present = FALSE, defaulted = TRUE;
    PACL acl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor.data(), &present, &acl, &defaulted)) {
        list.err = static_cast<LONG>(GetLastError());
        return list;
    }
    EXPECT_FALSE(defaulted);
    list.present = present && acl != nullptr;
    if (!list.present)
        return list;
    list.revision = acl->AclRevision;
    list.size = acl->AclSize;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* raw = nullptr;
        EXPECT_TRUE(GetAce(acl, i, &raw));
        auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
        list.entries.push_back(
            {SidText(&ace->SidStart), ace->Mask, ace->Header.AceType, ace->Header.AceFlags});
    }
    return list;
}

std::vector<Entry> Expected(DWORD administrators) {
    return {{"S-1-1-0", 0x20019, ACCESS_ALLOWED_ACE_TYPE, 0},
            {"S-1-5-32-546", 0x20019, ACCESS_ALLOWED_ACE_TYPE, 0},
            {"S-1-5-32-544", administrators, ACCESS_ALLOWED_ACE_TYPE, 0}};
}

void ExpectList(const KeyList& list, DWORD administrators) {
    ASSERT_EQ(list.err, ERROR_SUCCESS);
    ASSERT_TRUE(list.present);
    EXPECT_EQ(list.revision, ACL_REVISION);
    EXPECT_EQ(list.size, 12u + 16u + 16u + 32u); // the three SIDs and the headers
    std::vector<Entry> want = Expected(administrators);
    ASSERT_EQ(list.entries.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.entries[i].sid, want[i].sid);
        EXPECT_EQ(list.entries[i].mask, want[i].mask);
        EXPECT_EQ(list.entries[i].type, want[i].type);
        EXPECT_EQ(list.entries[i].flags, want[i].flags);
    }
}

class SetRegPermissionTest : public AccountOpsTest {
  protected:
    void SetUp() override {
        AccountOpsTest::SetUp();
        ASSERT_EQ(kvwin::test::SetMachineString(kVersionKey, "VersionString", "5.0.1"),
                  ERROR_SUCCESS);
        ASSERT_EQ(kvwin::test::SetMachineString(kSubKey, "CaseSensitive", "0"), ERROR_SUCCESS);
    }
};

TEST_F(SetRegPermissionTest, ModesGiveAdministratorsDeleteOnlyWithOne) {
    struct Case {
        int mode;
        DWORD administrators;
    };
    for (Case c : {Case{0, 0x2001F}, Case{1, 0x3001F}, Case{2, 0x2001F}, Case{-1, 0x2001F}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(setRegPermission(c.mode, 0, "5"), 0);
        ExpectList(ReadList(kVersionKey), c.administrators);
    }
}

TEST_F(SetRegPermissionTest, EachCallSetsTheKeyItNames) {
    ASSERT_EQ(setRegPermission(1, 0, "5"), 0);
    ASSERT_EQ(setRegPermission(0, 0, "5\\Settings"), 0);
    ExpectList(ReadList(kVersionKey), 0x3001F);
    ExpectList(ReadList(kSubKey), 0x2001F);
    ASSERT_EQ(setRegPermission(0, 0, "5"), 0);
    ExpectList(ReadList(kVersionKey), 0x2001F);
    ExpectList(ReadList(kSubKey), 0x2001F);
    // The values of the keys stay as they were.
    EXPECT_EQ(kvwin::test::ReadMachineValue(kSubKey, "CaseSensitive").data, std::string("0\0", 2));
}

TEST_F(SetRegPermissionTest, AMissingKeyGivesTwoAndChangesNothing) {
    EXPECT_EQ(setRegPermission(1, 0, "6"), 2);
    EXPECT_EQ(ReadList("Software\\Dalvorn\\Korvane\\6").err, ERROR_FILE_NOT_FOUND);
    KeyList untouched = ReadList(kVersionKey);
    ASSERT_EQ(untouched.err, ERROR_SUCCESS);
    EXPECT_FALSE(untouched.present);
}

TEST_F(SetRegPermissionTest, ASelectorOtherThanZeroIsRefused) {
    for (int selector : {1, 2, -1}) {
        SCOPED_TRACE(selector);
        EXPECT_EQ(setRegPermission(1, selector, "5"), 87);
        EXPECT_FALSE(ReadList(kVersionKey).present);
    }
}

TEST_F(SetRegPermissionTest, AStoreThatCannotBeWrittenIsAccessDenied) {
    std::filesystem::permissions(registryFile(), std::filesystem::perms::all,
                                 std::filesystem::perm_options::remove);
    std::filesystem::permissions(registryFile(), std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(setRegPermission(0, 0, "5"), 5);
}

} // namespace
} // namespace kvops::test

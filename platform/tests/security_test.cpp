// SIDs, access lists, key security, the local security policy's calls and
// the random source.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "machine_fixture.h"
#include <kvwin/machine_keys.h>
#include <lm.h>
#include <ntsecapi.h>
#include <sddl.h>
#include <unistd.h>
#include <winbase.h>
#include <winreg.h>

namespace {

using kvwin::test::MachineTest;

std::vector<BYTE> SidBytes(const char16_t* text) {
    PSID sid = nullptr;
    if (!ConvertStringSidToSidW(text, &sid))
        return {};
    auto* bytes = static_cast<BYTE*>(sid);
    std::vector<BYTE> out(bytes, bytes + GetLengthSid(sid));
    LocalFree(sid);
    return out;
}

TEST(SidTest, StringSidsParseAsWindowsWritesThem) {
    struct Case {
        const char16_t* text;
        std::vector<BYTE> bytes;
    };
    const std::vector<BYTE> admins = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0};
    for (const Case& c :
         {Case{u"S-1-5-32-544", admins}, Case{u"BA", admins}, Case{u"S-1-0x5-32-544", admins},
          Case{u"S-1-1-0", {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
          Case{u"WD", {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
          Case{u"S-1-5-21-4294967295", {1, 1, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0}},
          Case{u"S-1-5", {1, 0, 0, 0, 0, 0, 0, 5}}}) {
        std::vector<BYTE> got = SidBytes(c.text);
        if (std::u16string(c.text) == u"S-1-5-21-4294967295") {
            ASSERT_EQ(got.size(), 16u);
            EXPECT_EQ(got[12], 0xff);
            continue;
        }
        EXPECT_EQ(got, c.bytes);
    }
    for (const char16_t* bad :
         {u"", u"S-1", u"S-2-5-32", u"S-1-5-x", u"S-1-5-4294967296", u"S-1-5-", u"S--1-5", u"X-1-5",
          u"S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15-16", u"S-1-5 ", u"AB"}) {
        PSID sid = reinterpret_cast<PSID>(1);
        SetLastError(kvwin::test::kSentinel);
        EXPECT_FALSE(ConvertStringSidToSidW(bad, &sid));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_SID);
    }
}

TEST(SidTest, AllocatedSidsMatchTheirText) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_GUESTS, 99, 99, 99, 99, 99, 99, &sid));
    EXPECT_EQ(GetLengthSid(sid), 16u);
    std::vector<BYTE> text = SidBytes(u"S-1-5-32-546");
    EXPECT_EQ(std::memcmp(sid, text.data(), text.size()), 0);
    EXPECT_TRUE(EqualSid(sid, text.data()));
    LPWSTR back = nullptr;
    ASSERT_TRUE(ConvertSidToStringSidW(sid, &back));
    EXPECT_EQ(std::u16string(back), u"S-1-5-32-546");
    LocalFree(back);
    FreeSid(sid);
    EXPECT_FALSE(AllocateAndInitializeSid(&nt, 9, 0, 0, 0, 0, 0, 0, 0, 0, &sid));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(AclTest, EntriesGoInOrderUntilTheListIsFull) {
    std::vector<BYTE> everyone = SidBytes(u"S-1-1-0");
    std::vector<BYTE> admins = SidBytes(u"S-1-5-32-544");
    DWORD size = 8 + (8 + 12) + (8 + 16);
    std::vector<BYTE> buffer(size + 16, kvwin::test::kGuard);
    auto* acl = reinterpret_cast<PACL>(buffer.data());
    ASSERT_TRUE(InitializeAcl(acl, size, ACL_REVISION));
    EXPECT_EQ(acl->AclSize, size);
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, everyone.data()));
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, KEY_ALL_ACCESS, admins.data()));
    SetLastError(kvwin::test::kSentinel);
    EXPECT_FALSE(AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, everyone.data()));
    EXPECT_EQ(GetLastError(), ERROR_ALLOTTED_SPACE_EXCEEDED);
    EXPECT_EQ(acl->AceCount, 2);
    for (size_t i = size; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], kvwin::test::kGuard);
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(acl, 1, &ace));
    auto* second = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(second->Header.AceSize, 24);
    EXPECT_EQ(second->Mask, static_cast<DWORD>(KEY_ALL_ACCESS));
    EXPECT_EQ(std::memcmp(&second->SidStart, admins.data(), admins.size()), 0);
    EXPECT_FALSE(GetAce(acl, 2, &ace));
    EXPECT_TRUE(IsValidAcl(acl));
    acl->AceCount = 3; // a list that claims more than it holds
    EXPECT_FALSE(IsValidAcl(acl));

    BYTE small[4];
    EXPECT_FALSE(InitializeAcl(reinterpret_cast<PACL>(small), sizeof(small), ACL_REVISION));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_FALSE(InitializeAcl(acl, size, 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

class KeySecurityTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(kvwin::test::SetMachineString("SOFTWARE\\Test", "v", "x"), ERROR_SUCCESS);
        everyone_ = SidBytes(u"S-1-1-0");
        DWORD size = 8 + 8 + static_cast<DWORD>(everyone_.size());
        acl_.resize(size);
        ASSERT_TRUE(InitializeAcl(reinterpret_cast<PACL>(acl_.data()), size, ACL_REVISION));
        ASSERT_TRUE(AddAccessAllowedAce(reinterpret_cast<PACL>(acl_.data()), ACL_REVISION, KEY_READ,
                                        everyone_.data()));
        ASSERT_TRUE(InitializeSecurityDescriptor(&sd_, SECURITY_DESCRIPTOR_REVISION));
        ASSERT_TRUE(
            SetSecurityDescriptorDacl(&sd_, TRUE, reinterpret_cast<PACL>(acl_.data()), FALSE));
    }

    // The stored DACL's bytes, "absent" or "null".
    static std::string StoredDacl(const char* path) {
        kvwin::RegKey key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, READ_CONTROL, key.out()))
            return "cannot open";
        BYTE buffer[256];
        DWORD size = sizeof(buffer);
        if (RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, buffer, &size))
            return "cannot read";
        BOOL present, defaulted;
        PACL dacl;
        if (!GetSecurityDescriptorDacl(buffer, &present, &dacl, &defaulted))
            return "bad descriptor";
        if (!present)
            return "absent";
        if (dacl == nullptr)
            return "null";
        return std::string(reinterpret_cast<char*>(dacl), dacl->AclSize);
    }

    std::vector<BYTE> everyone_;
    std::vector<BYTE> acl_;
    SECURITY_DESCRIPTOR sd_;
};

TEST_F(KeySecurityTest, TheDaclIsStoredWithTheKey) {
    EXPECT_EQ(StoredDacl("SOFTWARE\\Test"), "absent");
    {
        kvwin::RegKey key;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, WRITE_DAC, key.out()),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &sd_), ERROR_SUCCESS);
    }
    EXPECT_EQ(StoredDacl("SOFTWARE\\Test"), std::string(acl_.begin(), acl_.end()));
    EXPECT_EQ(StoredDacl("SOFTWARE"), "absent");
    // A null DACL replaces it.
    ASSERT_TRUE(SetSecurityDescriptorDacl(&sd_, TRUE, nullptr, FALSE));
    kvwin::RegKey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, WRITE_DAC, key.out()),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &sd_), ERROR_SUCCESS);
    EXPECT_EQ(StoredDacl("SOFTWARE\\Test"), "null");
}

TEST_F(KeySecurityTest, RightsPartsAndListsAreChecked) {
    kvwin::RegKey reader;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, KEY_READ, reader.out()),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetKeySecurity(reader.get(), DACL_SECURITY_INFORMATION, &sd_),
              ERROR_ACCESS_DENIED);
    kvwin::RegKey writer;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, WRITE_DAC, writer.out()),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetKeySecurity(writer.get(), OWNER_SECURITY_INFORMATION, &sd_),
              ERROR_INVALID_PARAMETER);
    reinterpret_cast<PACL>(acl_.data())->AceCount = 2;
    EXPECT_EQ(RegSetKeySecurity(writer.get(), DACL_SECURITY_INFORMATION, &sd_), ERROR_INVALID_ACL);
    EXPECT_EQ(StoredDacl("SOFTWARE\\Test"), "absent");
    DWORD size = 4;
    BYTE tiny[4];
    EXPECT_EQ(RegGetKeySecurity(writer.get(), DACL_SECURITY_INFORMATION, tiny, &size),
              ERROR_ACCESS_DENIED); // no READ_CONTROL on that handle
    size = 4;
    EXPECT_EQ(RegGetKeySecurity(reader.get(), DACL_SECURITY_INFORMATION, tiny, &size),
              ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, sizeof(SECURITY_DESCRIPTOR_RELATIVE));
    ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test"), ERROR_SUCCESS);
    reinterpret_cast<PACL>(acl_.data())->AceCount = 1;
    EXPECT_EQ(RegSetKeySecurity(writer.get(), DACL_SECURITY_INFORMATION, &sd_), ERROR_KEY_DELETED);
}

TEST(LsaStatusTest, StatusesConvertToWindowsErrors) {
    struct Case {
        NTSTATUS status;
        ULONG error;
    };
    for (Case c : {Case{STATUS_SUCCESS, 0}, Case{STATUS_OBJECT_NAME_NOT_FOUND, 2},
                   Case{STATUS_ACCESS_DENIED, 5}, Case{STATUS_INVALID_HANDLE, 6},
                   Case{STATUS_NO_MEMORY, 8}, Case{STATUS_INVALID_PARAMETER, 87},
                   Case{STATUS_NO_SUCH_PRIVILEGE, 1313}, Case{STATUS_INVALID_SID, 1337},
                   Case{static_cast<NTSTATUS>(0xC0DEC0DE), ERROR_MR_MID_NOT_FOUND}})
        EXPECT_EQ(LsaNtStatusToWinError(c.status), c.error) << std::hex << c.status;
}

class PolicyTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(kvwin::test::SetMachineString(kvwin::kComputerNameKey, kvwin::kComputerNameValue,
                                                "HOST7"),
                  ERROR_SUCCESS);
        sid_ = SidBytes(u"S-1-5-32-545");
    }
    static LSA_UNICODE_STRING Text(std::u16string& s) {
        return {static_cast<USHORT>(s.size() * 2), static_cast<USHORT>(s.size() * 2), s.data()};
    }
    std::vector<BYTE> sid_;
};

TEST_F(PolicyTest, RightsAreGrantedListedAndTakenAway) {
    LSA_OBJECT_ATTRIBUTES attributes{};
    LSA_HANDLE policy = nullptr;
    std::u16string system = u"host7";
    LSA_UNICODE_STRING systemName = Text(system);
    ASSERT_EQ(LsaOpenPolicy(&systemName, &attributes, POLICY_ALL_ACCESS, &policy), STATUS_SUCCESS);
    PLSA_UNICODE_STRING rights = nullptr;
    ULONG count = 7;
    EXPECT_EQ(LsaEnumerateAccountRights(policy, sid_.data(), &rights, &count),
              STATUS_OBJECT_NAME_NOT_FOUND);
    EXPECT_EQ(count, 0u);
    std::u16string a = u"sebatchlogonright", b = u"SeServiceLogonRight", bad = u"SeFlyPrivilege";
    LSA_UNICODE_STRING grant[2] = {Text(a), Text(b)};
    ASSERT_EQ(LsaAddAccountRights(policy, sid_.data(), grant, 2), STATUS_SUCCESS);
    LSA_UNICODE_STRING unknown = Text(bad);
    EXPECT_EQ(LsaAddAccountRights(policy, sid_.data(), &unknown, 1), STATUS_NO_SUCH_PRIVILEGE);
    ASSERT_EQ(LsaEnumerateAccountRights(policy, sid_.data(), &rights, &count), STATUS_SUCCESS);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(std::u16string(rights[0].Buffer, rights[0].Length / 2), u"SeBatchLogonRight");
    EXPECT_EQ(std::u16string(rights[1].Buffer, rights[1].Length / 2), u"SeServiceLogonRight");
    EXPECT_EQ(LsaFreeMemory(rights), STATUS_SUCCESS);
    ASSERT_EQ(LsaRemoveAccountRights(policy, sid_.data(), FALSE, grant, 1), STATUS_SUCCESS);
    ASSERT_EQ(LsaEnumerateAccountRights(policy, sid_.data(), &rights, &count), STATUS_SUCCESS);
    EXPECT_EQ(count, 1u);
    LsaFreeMemory(rights);
    ASSERT_EQ(LsaRemoveAccountRights(policy, sid_.data(), TRUE, nullptr, 0), STATUS_SUCCESS);
    EXPECT_EQ(LsaEnumerateAccountRights(policy, sid_.data(), &rights, &count),
              STATUS_OBJECT_NAME_NOT_FOUND);
    EXPECT_EQ(LsaClose(policy), STATUS_SUCCESS);
    EXPECT_EQ(LsaClose(policy), STATUS_INVALID_HANDLE);
    EXPECT_EQ(LsaEnumerateAccountRights(policy, sid_.data(), &rights, &count),
              STATUS_INVALID_HANDLE);
}

TEST_F(PolicyTest, OpeningChecksTheSystemAndTheCaller) {
    LSA_OBJECT_ATTRIBUTES attributes{};
    LSA_HANDLE policy = nullptr;
    std::u16string other = u"OTHERPC";
    LSA_UNICODE_STRING otherName = Text(other);
    EXPECT_EQ(LsaOpenPolicy(&otherName, &attributes, POLICY_LOOKUP_NAMES, &policy),
              STATUS_INVALID_COMPUTER_NAME);
    // A handle for looking up only may not grant.
    ASSERT_EQ(LsaOpenPolicy(nullptr, &attributes, POLICY_LOOKUP_NAMES, &policy), STATUS_SUCCESS);
    std::u16string right = u"SeBackupPrivilege";
    LSA_UNICODE_STRING grant = Text(right);
    EXPECT_EQ(LsaAddAccountRights(policy, sid_.data(), &grant, 1), STATUS_ACCESS_DENIED);
    LsaClose(policy);

    // All access is for administrators; looking up is for everyone.
    std::filesystem::permissions(root(), std::filesystem::perms::all);
    std::filesystem::permissions(store(), std::filesystem::perms::all);
    std::filesystem::permissions(registryFile(), std::filesystem::perms::all);
    auto asNobody = [](ACCESS_MASK access) {
        pid_t pid = kvwin::test::StartChild([access] {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                return 200;
            LSA_OBJECT_ATTRIBUTES attrs{};
            LSA_HANDLE handle = nullptr;
            NTSTATUS status = LsaOpenPolicy(nullptr, &attrs, access, &handle);
            return static_cast<int>(LsaNtStatusToWinError(status));
        });
        return kvwin::test::WaitChild(pid);
    };
    EXPECT_EQ(asNobody(POLICY_ALL_ACCESS), 5);
    EXPECT_EQ(asNobody(POLICY_LOOKUP_NAMES), 0);
}

TEST(RandomTest, DrawsAreFilledAndDiffer) {
    BYTE first[32] = {}, second[32] = {};
    ASSERT_TRUE(RtlGenRandom(first, sizeof(first)));
    ASSERT_TRUE(RtlGenRandom(second, sizeof(second)));
    EXPECT_NE(std::memcmp(first, second, sizeof(first)), 0);
    EXPECT_TRUE(RtlGenRandom(nullptr, 0));
    EXPECT_FALSE(RtlGenRandom(nullptr, 4));
}

} // namespace

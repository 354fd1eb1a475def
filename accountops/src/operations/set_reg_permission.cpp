// SetRegPermission: replaces the access list of a key below the product's
// registry key with Everyone and Guests reading and Administrators reading
// and writing (with intMode 1 also deleting). The entries carry no
// inheritance flags, so subkeys keep their own lists.
#include <cstdlib>
#include <memory>
#include <string>

#include "operations/kv_operations.h"
#include <errhandlingapi.h>
#include <kvwin/reg_key.h>
#include <securitybaseapi.h>
#include <winreg.h>

namespace {

constexpr const char* kProductKeyPrefix = "Software\\Dalvorn\\Korvane\\";
// The result for memory that cannot be had (STATUS_NO_MEMORY).
constexpr INT kNoMemory = static_cast<INT>(0xC0000017u);
// The mode that also grants Administrators DELETE.
constexpr INT kModeWithDelete = 1;
constexpr DWORD kAdministratorsAccess = KEY_READ | KEY_WRITE;

// A SID from AllocateAndInitializeSid, freed with FreeSid.
class OwnedSid {
  public:
    OwnedSid() = default;
    ~OwnedSid() {
        if (sid_ != nullptr)
            FreeSid(sid_);
    }
    OwnedSid(const OwnedSid&) = delete;
    OwnedSid& operator=(const OwnedSid&) = delete;
    PSID* out() { return &sid_; }
    PSID get() const { return sid_; }

  private:
    PSID sid_ = nullptr;
};

DWORD BuildSids(OwnedSid* everyone, OwnedSid* guests, OwnedSid* administrators) {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                  everyone->out()) ||
        !AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_GUESTS, 0,
                                  0, 0, 0, 0, 0, guests->out()) ||
        !AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0,
                                  0, 0, 0, 0, 0, administrators->out()))
        return GetLastError();
    return ERROR_SUCCESS;
}

} // namespace

extern "C" INT SetRegPermission(INT intMode, INT intKeySelector, const char* strSubKey) {
    if (intKeySelector != 0)
        return static_cast<INT>(ERROR_INVALID_PARAMETER);
    std::string path = std::string(kProductKeyPrefix) + (strSubKey != nullptr ? strSubKey : "");

    kvwin::RegKey key;
    if (LONG err = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC, key.out()))
        return err;

    OwnedSid everyone, guests, administrators;
    if (DWORD err = BuildSids(&everyone, &guests, &administrators))
        return static_cast<INT>(err);

    DWORD aclSize = GetLengthSid(everyone.get()) + GetLengthSid(guests.get()) +
                    GetLengthSid(administrators.get()) + 32;
    struct FreeList {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<ACL, FreeList> acl(static_cast<PACL>(std::malloc(aclSize)));
    if (acl == nullptr)
        return kNoMemory;
    DWORD administratorsAccess = kAdministratorsAccess | (intMode == kModeWithDelete ? DELETE : 0);
    if (!InitializeAcl(acl.get(), aclSize, ACL_REVISION) ||
        !AddAccessAllowedAce(acl.get(), ACL_REVISION, KEY_READ, everyone.get()) ||
        !AddAccessAllowedAce(acl.get(), ACL_REVISION, KEY_READ, guests.get()) ||
        !AddAccessAllowedAce(acl.get(), ACL_REVISION, administratorsAccess, administrators.get()))
        return static_cast<INT>(GetLastError());

    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, acl.get(), FALSE))
        return static_cast<INT>(GetLastError());
    return RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &descriptor);
}

// GetUserRights: the rights of an account in the local security policy,
// joined with "," into the caller's buffer.
#include <cstdlib>
#include <memory>
#include <string>

#include "common/narrow_text.h"
#include "operations/kv_operations.h"
#include "operations/local_policy.h"
#include <errhandlingapi.h>
#include <ntsecapi.h>
#include <winbase.h>

namespace {

constexpr DWORD kSidBuffer = 260;
constexpr DWORD kDomainBuffer = 260;

struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};

} // namespace

extern "C" INT GetUserRights(const char* strAccountName, char* strRights) {
    if (strRights != nullptr)
        strRights[0] = '\0';
    std::unique_ptr<void, FreeBlock> sid(std::malloc(kSidBuffer));
    if (sid == nullptr)
        return 0;
    DWORD sidSize = kSidBuffer;
    char domain[kDomainBuffer] = {};
    DWORD domainSize = kDomainBuffer;
    SID_NAME_USE use = SidTypeUnknown;
    if (!LookupAccountNameA(nullptr, strAccountName, sid.get(), &sidSize, domain, &domainSize,
                            &use))
        return static_cast<INT>(GetLastError());

    LSA_HANDLE policy = kvops::OpenLocalPolicy();
    if (policy == nullptr)
        return 0;
    PLSA_UNICODE_STRING rights = nullptr;
    ULONG count = 0;
    NTSTATUS status = LsaEnumerateAccountRights(policy, sid.get(), &rights, &count);
    // ERROR_FILE_NOT_FOUND: no rights. Any failure leaves the text empty.
    if (LsaNtStatusToWinError(status) == ERROR_SUCCESS && strRights != nullptr) {
        std::u16string joined;
        for (ULONG i = 0; i < count; ++i) {
            if (i > 0)
                joined += u',';
            joined.append(rights[i].Buffer, rights[i].Length / sizeof(WCHAR));
        }
        kvops::NarrowInto(joined, strRights);
    }
    if (rights != nullptr)
        LsaFreeMemory(rights);
    LsaClose(policy);
    return 1;
}

// InitializeSecurityDescriptor and SetSecurityDescriptorDacl on the absolute
// descriptor that callers build on their stack.
#include <cstring>

#include <errhandlingapi.h>
#include <securitybaseapi.h>

namespace {

SECURITY_DESCRIPTOR* AsDescriptor(PSECURITY_DESCRIPTOR descriptor) {
    return static_cast<SECURITY_DESCRIPTOR*>(descriptor);
}

} // namespace

extern "C" BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                                    DWORD dwRevision) {
    if (pSecurityDescriptor == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dwRevision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_UNKNOWN_REVISION);
        return FALSE;
    }
    SECURITY_DESCRIPTOR* sd = AsDescriptor(pSecurityDescriptor);
    std::memset(sd, 0, sizeof(*sd));
    sd->Revision = SECURITY_DESCRIPTOR_REVISION;
    return TRUE;
}

extern "C" BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                                 BOOL bDaclPresent, PACL pDacl,
                                                 BOOL bDaclDefaulted) {
    if (pSecurityDescriptor == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SECURITY_DESCRIPTOR* sd = AsDescriptor(pSecurityDescriptor);
    if (sd->Revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_UNKNOWN_REVISION);
        return FALSE;
    }
    sd->Control &= static_cast<SECURITY_DESCRIPTOR_CONTROL>(~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
    sd->Dacl = nullptr;
    if (!bDaclPresent)
        return TRUE;
    sd->Control |= SE_DACL_PRESENT;
    if (bDaclDefaulted)
        sd->Control |= SE_DACL_DEFAULTED;
    sd->Dacl = pDacl;
    return TRUE;
}

extern "C" BOOL WINAPI GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                                 LPBOOL lpbDaclPresent, PACL* pDacl,
                                                 LPBOOL lpbDaclDefaulted) {
    if (pSecurityDescriptor == nullptr || lpbDaclPresent == nullptr || pDacl == nullptr ||
        lpbDaclDefaulted == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const SECURITY_DESCRIPTOR* sd = AsDescriptor(pSecurityDescriptor);
    if (sd->Revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_UNKNOWN_REVISION);
        return FALSE;
    }
    *lpbDaclPresent = (sd->Control & SE_DACL_PRESENT) != 0;
    *lpbDaclDefaulted = (sd->Control & SE_DACL_DEFAULTED) != 0;
    *pDacl = nullptr;
    if (!*lpbDaclPresent)
        return TRUE;
    if (sd->Control & SE_SELF_RELATIVE) {
        SECURITY_DESCRIPTOR_RELATIVE relative;
        std::memcpy(&relative, pSecurityDescriptor, sizeof(relative));
        if (relative.Dacl != 0)
            *pDacl =
                reinterpret_cast<PACL>(static_cast<BYTE*>(pSecurityDescriptor) + relative.Dacl);
    } else {
        *pDacl = sd->Dacl;
    }
    return TRUE;
}

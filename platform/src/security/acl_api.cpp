// Access lists in their Windows byte layout: InitializeAcl, AddAccessAllowedAce,
// GetAce and IsValidAcl. Entries are appended in call order; nothing is
// sorted, so a list reads back exactly as its caller built it.
#include <cstring>

#include "security/sid_bytes.h"
#include <errhandlingapi.h>
#include <securitybaseapi.h>

namespace {

constexpr DWORD kAceHeaderAndMask = sizeof(ACE_HEADER) + sizeof(DWORD);
constexpr DWORD kMaxAclSize = 0xFFFC; // AclSize is a WORD, kept DWORD-aligned

BYTE* AclBytes(PACL acl) {
    return reinterpret_cast<BYTE*>(acl);
}

// The offset just past the last entry, or 0 when an entry runs past the
// list's size.
DWORD UsedSize(const ACL* acl) {
    DWORD offset = sizeof(ACL);
    const auto* bytes = reinterpret_cast<const BYTE*>(acl);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        if (offset + sizeof(ACE_HEADER) > acl->AclSize)
            return 0;
        ACE_HEADER header;
        std::memcpy(&header, bytes + offset, sizeof(header));
        if (header.AceSize < sizeof(ACE_HEADER) || offset + header.AceSize > acl->AclSize)
            return 0;
        offset += header.AceSize;
    }
    return offset;
}

bool KnownRevision(DWORD revision) {
    return revision >= ACL_REVISION && revision <= ACL_REVISION_DS;
}

} // namespace

extern "C" BOOL WINAPI InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision) {
    if (pAcl == nullptr || !KnownRevision(dwAclRevision) || nAclLength > kMaxAclSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (nAclLength < sizeof(ACL)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    pAcl->AclRevision = static_cast<BYTE>(dwAclRevision);
    pAcl->Sbz1 = 0;
    pAcl->AclSize = static_cast<WORD>(nAclLength & ~3u);
    pAcl->AceCount = 0;
    pAcl->Sbz2 = 0;
    return TRUE;
}

extern "C" BOOL WINAPI AddAccessAllowedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask,
                                           PSID pSid) {
    if (pAcl == nullptr || !KnownRevision(dwAceRevision)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t sidLength = kvwin::security::SidLength(pSid);
    if (sidLength == 0) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    DWORD used = UsedSize(pAcl);
    if (used == 0 || !KnownRevision(pAcl->AclRevision)) {
        SetLastError(ERROR_INVALID_ACL);
        return FALSE;
    }
    auto aceSize = static_cast<DWORD>(kAceHeaderAndMask + sidLength);
    if (used + aceSize > pAcl->AclSize) {
        SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
        return FALSE;
    }
    ACE_HEADER header{ACCESS_ALLOWED_ACE_TYPE, 0, static_cast<WORD>(aceSize)};
    BYTE* ace = AclBytes(pAcl) + used;
    std::memcpy(ace, &header, sizeof(header));
    std::memcpy(ace + sizeof(header), &AccessMask, sizeof(AccessMask));
    std::memcpy(ace + kAceHeaderAndMask, pSid, sidLength);
    ++pAcl->AceCount;
    if (dwAceRevision > pAcl->AclRevision)
        pAcl->AclRevision = static_cast<BYTE>(dwAceRevision);
    return TRUE;
}

extern "C" BOOL WINAPI GetAce(PACL pAcl, DWORD dwAceIndex, LPVOID* pAce) {
    if (pAcl == nullptr || pAce == nullptr || dwAceIndex >= pAcl->AceCount || UsedSize(pAcl) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD offset = sizeof(ACL);
    for (DWORD i = 0; i < dwAceIndex; ++i) {
        ACE_HEADER header;
        std::memcpy(&header, AclBytes(pAcl) + offset, sizeof(header));
        offset += header.AceSize;
    }
    *pAce = AclBytes(pAcl) + offset;
    return TRUE;
}

extern "C" BOOL WINAPI IsValidAcl(PACL pAcl) {
    return pAcl != nullptr && KnownRevision(pAcl->AclRevision) && pAcl->AclSize >= sizeof(ACL) &&
           UsedSize(pAcl) != 0;
}

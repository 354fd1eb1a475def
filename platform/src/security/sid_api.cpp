// The SID calls: building, checking, comparing and copying SIDs, and their
// text form.
#include <cstdlib>
#include <cstring>
#include <string>

#include "security/sid_bytes.h"
#include <errhandlingapi.h>
#include <sddl.h>
#include <securitybaseapi.h>
#include <winbase.h>

using kvwin::security::SidLength;

namespace {

// The SID text behind the short aliases that SDDL uses.
const char* AliasSid(const std::string& text) {
    struct Alias {
        const char* alias;
        const char* sid;
    };
    static constexpr Alias kAliases[] = {{"WD", kvwin::security::kEveryoneSid},
                                         {"SY", kvwin::security::kLocalSystemSid},
                                         {"BA", kvwin::security::kAdministratorsSid},
                                         {"BU", kvwin::security::kUsersSid},
                                         {"BG", kvwin::security::kGuestsSid}};
    for (const Alias& a : kAliases) {
        if (text == a.alias)
            return a.sid;
    }
    return nullptr;
}

} // namespace

extern "C" BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority,
                                                BYTE nSubAuthorityCount, DWORD nSubAuthority0,
                                                DWORD nSubAuthority1, DWORD nSubAuthority2,
                                                DWORD nSubAuthority3, DWORD nSubAuthority4,
                                                DWORD nSubAuthority5, DWORD nSubAuthority6,
                                                DWORD nSubAuthority7, PSID* pSid) {
    if (pSid == nullptr || pIdentifierAuthority == nullptr || nSubAuthorityCount > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD subs[8] = {nSubAuthority0, nSubAuthority1, nSubAuthority2, nSubAuthority3,
                           nSubAuthority4, nSubAuthority5, nSubAuthority6, nSubAuthority7};
    size_t length = 8 + 4u * nSubAuthorityCount;
    auto* bytes = static_cast<BYTE*>(std::malloc(length));
    if (bytes == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    bytes[0] = SID_REVISION;
    bytes[1] = nSubAuthorityCount;
    std::memcpy(bytes + 2, pIdentifierAuthority->Value, 6);
    std::memcpy(bytes + 8, subs, 4u * nSubAuthorityCount);
    *pSid = bytes;
    return TRUE;
}

extern "C" PVOID WINAPI FreeSid(PSID pSid) {
    std::free(pSid);
    return nullptr;
}

extern "C" BOOL WINAPI IsValidSid(PSID pSid) {
    return SidLength(pSid) != 0;
}

extern "C" DWORD WINAPI GetLengthSid(PSID pSid) {
    return static_cast<DWORD>(SidLength(pSid));
}

extern "C" BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2) {
    size_t length = SidLength(pSid1);
    if (length == 0 || SidLength(pSid2) == 0) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return length == SidLength(pSid2) && std::memcmp(pSid1, pSid2, length) == 0;
}

extern "C" BOOL WINAPI CopySid(DWORD nDestinationSidLength, PSID pDestinationSid, PSID pSourceSid) {
    size_t length = SidLength(pSourceSid);
    if (length == 0) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    if (pDestinationSid == nullptr || nDestinationSidLength < length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memmove(pDestinationSid, pSourceSid, length);
    return TRUE;
}

extern "C" BOOL WINAPI ConvertStringSidToSidW(LPCWSTR StringSid, PSID* Sid) {
    if (StringSid == nullptr || Sid == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string text;
    for (const WCHAR* p = StringSid; *p != u'\0'; ++p) {
        if (*p > 0x7f) {
            SetLastError(ERROR_INVALID_SID);
            return FALSE;
        }
        text.push_back(static_cast<char>(*p));
    }
    if (const char* alias = AliasSid(text))
        text = alias;
    auto bytes = kvwin::security::SidFromText(text);
    if (!bytes) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    void* block = LocalAlloc(LMEM_FIXED, bytes->size());
    if (block == nullptr)
        return FALSE;
    std::memcpy(block, bytes->data(), bytes->size());
    *Sid = block;
    return TRUE;
}

extern "C" BOOL WINAPI ConvertSidToStringSidW(PSID Sid, LPWSTR* StringSid) {
    if (StringSid == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (SidLength(Sid) == 0) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    std::string text = kvwin::security::SidToText(Sid);
    auto* out = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, (text.size() + 1) * sizeof(WCHAR)));
    if (out == nullptr)
        return FALSE;
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
    out[text.size()] = u'\0';
    *StringSid = out;
    return TRUE;
}

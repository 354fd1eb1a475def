// Fuzz target of the security calls. The input read as 16-bit text is a SID
// string: one that converts must print back to a text that converts to the
// same bytes. The input read as bytes is an access list: one that
// IsValidAcl accepts must have every entry, as GetAce gives it, inside its
// size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sddl.h>
#include <securitybaseapi.h>
#include <winbase.h>

namespace {

void CheckSidText(const uint8_t* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i < size; ++i)
        text.push_back(static_cast<char16_t>(data[i]));
    PSID sid = nullptr;
    if (!ConvertStringSidToSidW(text.c_str(), &sid))
        return;
    DWORD length = GetLengthSid(sid);
    if (!IsValidSid(sid) || length < 8 || length > SECURITY_MAX_SID_SIZE)
        std::abort();
    LPWSTR printed = nullptr;
    if (!ConvertSidToStringSidW(sid, &printed))
        std::abort();
    PSID again = nullptr;
    if (!ConvertStringSidToSidW(printed, &again) || GetLengthSid(again) != length ||
        std::memcmp(sid, again, length) != 0)
        std::abort();
    LocalFree(again);
    LocalFree(printed);
    LocalFree(sid);
}

void CheckAcl(const uint8_t* data, size_t size) {
    if (size < sizeof(ACL) || size > 0xFFFF)
        return;
    // A copy whose size field cannot claim more than the input holds.
    std::vector<uint8_t> bytes(data, data + size);
    auto* acl = reinterpret_cast<PACL>(bytes.data());
    if (acl->AclSize > size)
        acl->AclSize = static_cast<WORD>(size);
    if (!IsValidAcl(acl))
        return;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(acl, i, &ace))
            std::abort();
        auto offset = static_cast<size_t>(static_cast<uint8_t*>(ace) - bytes.data());
        ACE_HEADER header;
        std::memcpy(&header, ace, sizeof(header));
        if (offset + header.AceSize > acl->AclSize)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckSidText(data, size);
    CheckAcl(data, size);
    return 0;
}

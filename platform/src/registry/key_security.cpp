// RegSetKeySecurity and RegGetKeySecurity: a key's access list, kept in the
// key's `security` column as the list's bytes (an empty value for a null
// DACL). The list is kept and given back exactly; access to the store is
// still decided by its Unix permissions.
#include <cstring>
#include <string>

#include "registry/key_call.h"
#include <securitybaseapi.h>
#include <winreg.h>

using kvwin::registry::KeyCall;
using kvwin::registry::KeyUse;

namespace {

// The DACL of the caller's descriptor as bytes; ERROR_SUCCESS or the error.
DWORD DaclBytes(PSECURITY_DESCRIPTOR descriptor, std::string* out) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
        return ERROR_INVALID_SECURITY_DESCR;
    out->clear();
    if (!present || dacl == nullptr)
        return ERROR_SUCCESS; // a null DACL: every account has every right
    if (!IsValidAcl(dacl))
        return ERROR_INVALID_ACL;
    out->assign(reinterpret_cast<const char*>(dacl), dacl->AclSize);
    return ERROR_SUCCESS;
}

} // namespace

extern "C" LSTATUS WINAPI RegSetKeySecurity(HKEY hKey, SECURITY_INFORMATION SecurityInformation,
                                            PSECURITY_DESCRIPTOR pSecurityDescriptor) {
    if (pSecurityDescriptor == nullptr || SecurityInformation != DACL_SECURITY_INFORMATION)
        return ERROR_INVALID_PARAMETER;
    std::string dacl;
    if (DWORD err = DaclBytes(pSecurityDescriptor, &dacl))
        return err;
    KeyCall call(hKey, WRITE_DAC, KeyUse::Write);
    if (call.status() != ERROR_SUCCESS)
        return call.status();
    if (DWORD err = call.db().SetKeySecurity(call.id(), dacl))
        return err;
    return call.Commit();
}

extern "C" LSTATUS WINAPI RegGetKeySecurity(HKEY hKey, SECURITY_INFORMATION SecurityInformation,
                                            PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                            LPDWORD lpcbSecurityDescriptor) {
    if (lpcbSecurityDescriptor == nullptr)
        return ERROR_INVALID_PARAMETER;
    bool present = false;
    std::string dacl;
    {
        KeyCall call(hKey, READ_CONTROL, KeyUse::Read);
        if (call.status() != ERROR_SUCCESS)
            return call.status();
        if (DWORD err = call.db().GetKeySecurity(call.id(), &present, &dacl))
            return err;
        if (DWORD err = call.Commit())
            return err;
    }
    if ((SecurityInformation & DACL_SECURITY_INFORMATION) == 0) {
        present = false;
        dacl.clear();
    }
    SECURITY_DESCRIPTOR_RELATIVE header{};
    header.Revision = SECURITY_DESCRIPTOR_REVISION;
    header.Control = SE_SELF_RELATIVE | (present ? SE_DACL_PRESENT : 0);
    header.Dacl = dacl.empty() ? 0 : static_cast<DWORD>(sizeof(header));
    auto needed = static_cast<DWORD>(sizeof(header) + dacl.size());
    if (pSecurityDescriptor == nullptr || *lpcbSecurityDescriptor < needed) {
        *lpcbSecurityDescriptor = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    auto* out = static_cast<BYTE*>(pSecurityDescriptor);
    std::memcpy(out, &header, sizeof(header));
    std::memcpy(out + sizeof(header), dacl.data(), dacl.size());
    *lpcbSecurityDescriptor = needed;
    return ERROR_SUCCESS;
}

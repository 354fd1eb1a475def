// LookupAccountSidW and LookupAccountNameA: names and SIDs of this
// computer's accounts, its groups and the well-known Everyone.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "accounts/account_rules.h"
#include "accounts/account_store.h"
#include "security/sid_bytes.h"
#include <errhandlingapi.h>
#include <kvwin/wide_text.h>
#include <stringapiset.h>
#include <winbase.h>

using kvwin::accounts::AccountTables;
using kvwin::accounts::Principal;
using kvwin::accounts::PrincipalKind;
using kvwin::accounts::WithAccounts;

namespace {

struct Account {
    std::string sid;
    std::u16string name;
    std::u16string domain;
    SID_NAME_USE use = SidTypeUnknown;
};

Account FromPrincipal(const Principal& p) {
    return {p.sid, p.name, kvwin::accounts::DomainOf(p),
            p.kind == PrincipalKind::User ? SidTypeUser : SidTypeAlias};
}

Account Everyone() {
    return {kvwin::security::kEveryoneSid, kvwin::accounts::kEveryoneName, u"",
            SidTypeWellKnownGroup};
}

// ERROR_SUCCESS with the account, ERROR_NONE_MAPPED, or a store error.
DWORD FindBySid(const std::string& sid, Account* out) {
    if (sid == kvwin::security::kEveryoneSid) {
        *out = Everyone();
        return ERROR_SUCCESS;
    }
    std::optional<Principal> found;
    if (DWORD err = WithAccounts(false, [&](AccountTables& t) { return t.FindBySid(sid, &found); }))
        return err;
    if (!found)
        return ERROR_NONE_MAPPED;
    *out = FromPrincipal(*found);
    return ERROR_SUCCESS;
}

DWORD FindByName(const std::u16string& qualified, Account* out) {
    std::u16string bare = qualified.substr(qualified.find(u'\\') + 1);
    if (kvwin::accounts::FoldedName(qualified) == kvwin::accounts::FoldedName(u"Everyone") ||
        kvwin::accounts::FoldedName(qualified) == kvwin::accounts::FoldedName(u"\\Everyone")) {
        *out = Everyone();
        return ERROR_SUCCESS;
    }
    std::optional<Principal> found;
    if (DWORD err = WithAccounts(false, [&](AccountTables& t) {
            return kvwin::accounts::FindAccount(t, qualified, &found);
        }))
        return err;
    if (!found || bare.empty())
        return ERROR_NONE_MAPPED;
    *out = FromPrincipal(*found);
    return ERROR_SUCCESS;
}

// Copies text with its terminator into a buffer of *size units; on a short
// buffer only reports the size needed.
bool FitsWide(const std::u16string& text, LPWSTR buffer, LPDWORD size) {
    auto needed = static_cast<DWORD>(text.size() + 1);
    bool fits = buffer != nullptr && *size >= needed;
    if (fits) {
        std::memcpy(buffer, text.c_str(), needed * sizeof(WCHAR));
        *size = needed - 1;
    } else {
        *size = needed;
    }
    return fits;
}

std::string Narrow(const std::u16string& text) {
    int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), bytes, nullptr, nullptr);
    out.resize(static_cast<size_t>(bytes - 1));
    return out;
}

bool Widen(LPCSTR text, std::u16string* out) {
    int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (units <= 0)
        return false;
    out->assign(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out->data(), units);
    out->resize(static_cast<size_t>(units - 1));
    return true;
}

bool IsThisSystem(LPCSTR name) {
    std::u16string wide;
    if (name == nullptr)
        return true;
    return Widen(name, &wide) && kvwin::accounts::IsThisComputer(wide.c_str());
}

} // namespace

extern "C" BOOL WINAPI LookupAccountSidW(LPCWSTR lpSystemName, PSID Sid, LPWSTR Name,
                                         LPDWORD cchName, LPWSTR ReferencedDomainName,
                                         LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse) {
    if (cchName == nullptr || cchReferencedDomainName == nullptr || peUse == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (kvwin::security::SidLength(Sid) == 0) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    if (!kvwin::accounts::IsThisComputer(lpSystemName)) {
        SetLastError(ERROR_NONE_MAPPED);
        return FALSE;
    }
    Account account;
    if (DWORD err = FindBySid(kvwin::security::SidToText(Sid), &account)) {
        SetLastError(err);
        return FALSE;
    }
    bool nameFits = FitsWide(account.name, Name, cchName);
    bool domainFits = FitsWide(account.domain, ReferencedDomainName, cchReferencedDomainName);
    if (!nameFits || !domainFits) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *peUse = account.use;
    return TRUE;
}

extern "C" BOOL WINAPI LookupAccountNameA(LPCSTR lpSystemName, LPCSTR lpAccountName, PSID Sid,
                                          LPDWORD cbSid, LPSTR ReferencedDomainName,
                                          LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse) {
    if (lpAccountName == nullptr || cbSid == nullptr || cchReferencedDomainName == nullptr ||
        peUse == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string name;
    if (!IsThisSystem(lpSystemName) || !Widen(lpAccountName, &name)) {
        SetLastError(ERROR_NONE_MAPPED);
        return FALSE;
    }
    Account account;
    if (DWORD err = FindByName(name, &account)) {
        SetLastError(err);
        return FALSE;
    }
    std::vector<uint8_t> sid = *kvwin::security::SidFromText(account.sid);
    std::string domain = Narrow(account.domain);
    auto sidNeeded = static_cast<DWORD>(sid.size());
    auto domainNeeded = static_cast<DWORD>(domain.size() + 1);
    if (Sid == nullptr || *cbSid < sidNeeded || ReferencedDomainName == nullptr ||
        *cchReferencedDomainName < domainNeeded) {
        *cbSid = sidNeeded;
        *cchReferencedDomainName = domainNeeded;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(Sid, sid.data(), sid.size());
    *cbSid = sidNeeded;
    std::memcpy(ReferencedDomainName, domain.c_str(), domainNeeded);
    *cchReferencedDomainName = domainNeeded - 1;
    *peUse = account.use;
    return TRUE;
}

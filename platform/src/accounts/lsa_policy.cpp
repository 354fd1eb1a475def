// The local security policy: LsaOpenPolicy and LsaClose, the account
// rights (LsaEnumerateAccountRights, LsaAddAccountRights,
// LsaRemoveAccountRights) kept in the account tables, LsaFreeMemory and
// the conversion of NTSTATUS codes to Windows errors.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "accounts/account_rules.h"
#include "accounts/account_store.h"
#include "accounts/net_buffer.h"
#include "handles/handle_table.h"
#include "security/sid_bytes.h"
#include <ntsecapi.h>
#include <winerror.h>

using kvwin::accounts::AccountTables;
using kvwin::accounts::WithAccounts;
using kvwin::handles::HandleKind;
using kvwin::handles::HandleTable;

namespace {

// The rights and privileges a policy may grant, by their Windows names.
constexpr const char16_t* kKnownRights[] = {u"SeAssignPrimaryTokenPrivilege",
                                            u"SeAuditPrivilege",
                                            u"SeBackupPrivilege",
                                            u"SeBatchLogonRight",
                                            u"SeChangeNotifyPrivilege",
                                            u"SeCreateGlobalPrivilege",
                                            u"SeCreatePagefilePrivilege",
                                            u"SeCreateTokenPrivilege",
                                            u"SeDebugPrivilege",
                                            u"SeDenyBatchLogonRight",
                                            u"SeDenyInteractiveLogonRight",
                                            u"SeDenyNetworkLogonRight",
                                            u"SeDenyServiceLogonRight",
                                            u"SeImpersonatePrivilege",
                                            u"SeIncreaseQuotaPrivilege",
                                            u"SeInteractiveLogonRight",
                                            u"SeLoadDriverPrivilege",
                                            u"SeLockMemoryPrivilege",
                                            u"SeNetworkLogonRight",
                                            u"SeRemoteInteractiveLogonRight",
                                            u"SeRestorePrivilege",
                                            u"SeSecurityPrivilege",
                                            u"SeServiceLogonRight",
                                            u"SeShutdownPrivilege",
                                            u"SeSystemtimePrivilege",
                                            u"SeTakeOwnershipPrivilege",
                                            u"SeTcbPrivilege"};

// What an open policy handle was granted.
struct PolicyRecord : kvwin::handles::HandleObject {
    ACCESS_MASK access = 0;
};

std::shared_ptr<PolicyRecord> FindPolicy(LSA_HANDLE handle) {
    return HandleTable::Get().Find<PolicyRecord>(handle, HandleKind::LsaPolicy);
}

NTSTATUS StoreStatus(DWORD err) {
    switch (err) {
    case ERROR_SUCCESS:
        return STATUS_SUCCESS;
    case ERROR_ACCESS_DENIED:
        return STATUS_ACCESS_DENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
        return STATUS_NO_MEMORY;
    case ERROR_NO_SUCH_PRIVILEGE:
        return STATUS_NO_SUCH_PRIVILEGE;
    default:
        return STATUS_INTERNAL_DB_ERROR;
    }
}

std::u16string FromLsaString(const LSA_UNICODE_STRING& s) {
    if (s.Buffer == nullptr)
        return std::u16string();
    return std::u16string(s.Buffer, s.Length / sizeof(WCHAR));
}

// The canonical name of a right (names compare ignoring case), or "".
std::u16string KnownRight(const std::u16string& name) {
    std::string folded = kvwin::accounts::FoldedName(name);
    for (const char16_t* right : kKnownRights) {
        if (kvwin::accounts::FoldedName(right) == folded)
            return right;
    }
    return std::u16string();
}

// The checks every rights call starts with: an open handle with the rights
// needed and a valid SID.
NTSTATUS CheckCall(LSA_HANDLE handle, ACCESS_MASK needed, PSID sid) {
    std::shared_ptr<PolicyRecord> policy = FindPolicy(handle);
    if (policy == nullptr)
        return STATUS_INVALID_HANDLE;
    if ((policy->access & needed) != needed)
        return STATUS_ACCESS_DENIED;
    if (kvwin::security::SidLength(sid) == 0)
        return STATUS_INVALID_SID;
    return STATUS_SUCCESS;
}

} // namespace

extern "C" NTSTATUS WINAPI LsaOpenPolicy(PLSA_UNICODE_STRING SystemName,
                                         PLSA_OBJECT_ATTRIBUTES ObjectAttributes,
                                         ACCESS_MASK DesiredAccess, PLSA_HANDLE PolicyHandle) {
    if (PolicyHandle == nullptr || ObjectAttributes == nullptr)
        return STATUS_INVALID_PARAMETER;
    *PolicyHandle = nullptr;
    if (SystemName != nullptr) {
        std::u16string system = FromLsaString(*SystemName);
        if (!kvwin::accounts::IsThisComputer(system.c_str()))
            return STATUS_INVALID_COMPUTER_NAME;
    }
    if ((DesiredAccess & ~static_cast<ACCESS_MASK>(POLICY_EXECUTE)) != 0) {
        bool admin = false;
        DWORD err = WithAccounts(false, [&](AccountTables& t) {
            return kvwin::accounts::CallerIsAdministrator(t, &admin);
        });
        if (err != ERROR_SUCCESS)
            return StoreStatus(err);
        if (!admin)
            return STATUS_ACCESS_DENIED;
    }
    auto policy = std::make_shared<PolicyRecord>();
    policy->access = DesiredAccess;
    *PolicyHandle = HandleTable::Get().Add(HandleKind::LsaPolicy, policy);
    return STATUS_SUCCESS;
}

extern "C" NTSTATUS WINAPI LsaClose(LSA_HANDLE ObjectHandle) {
    return HandleTable::Get().Remove(ObjectHandle, HandleKind::LsaPolicy) == nullptr
               ? STATUS_INVALID_HANDLE
               : STATUS_SUCCESS;
}

extern "C" NTSTATUS WINAPI LsaEnumerateAccountRights(LSA_HANDLE PolicyHandle, PSID AccountSid,
                                                     PLSA_UNICODE_STRING* UserRights,
                                                     PULONG CountOfRights) {
    if (UserRights == nullptr || CountOfRights == nullptr)
        return STATUS_INVALID_PARAMETER;
    *UserRights = nullptr;
    *CountOfRights = 0;
    if (NTSTATUS status = CheckCall(PolicyHandle, POLICY_LOOKUP_NAMES, AccountSid))
        return status;
    std::vector<std::u16string> rights;
    std::string sid = kvwin::security::SidToText(AccountSid);
    if (DWORD err = WithAccounts(false, [&](AccountTables& t) { return t.Rights(sid, &rights); }))
        return StoreStatus(err);
    if (rights.empty())
        return STATUS_OBJECT_NAME_NOT_FOUND;
    size_t units = 0;
    for (const std::u16string& right : rights)
        units += right.size() + 1;
    size_t fixed = rights.size() * sizeof(LSA_UNICODE_STRING);
    BYTE* block = kvwin::accounts::PackedBlock::Allocate(fixed, units);
    if (block == nullptr)
        return STATUS_NO_MEMORY;
    kvwin::accounts::PackedBlock strings(block, fixed);
    auto* list = reinterpret_cast<LSA_UNICODE_STRING*>(block);
    for (size_t i = 0; i < rights.size(); ++i) {
        list[i].Length = static_cast<USHORT>(rights[i].size() * sizeof(WCHAR));
        list[i].MaximumLength = static_cast<USHORT>(list[i].Length + sizeof(WCHAR));
        list[i].Buffer = strings.Add(rights[i]);
    }
    *UserRights = list;
    *CountOfRights = static_cast<ULONG>(rights.size());
    return STATUS_SUCCESS;
}

extern "C" NTSTATUS WINAPI LsaAddAccountRights(LSA_HANDLE PolicyHandle, PSID AccountSid,
                                               PLSA_UNICODE_STRING UserRights,
                                               ULONG CountOfRights) {
    if (UserRights == nullptr && CountOfRights != 0)
        return STATUS_INVALID_PARAMETER;
    if (NTSTATUS status =
            CheckCall(PolicyHandle, POLICY_CREATE_ACCOUNT | POLICY_LOOKUP_NAMES, AccountSid))
        return status;
    std::vector<std::u16string> names;
    for (ULONG i = 0; i < CountOfRights; ++i) {
        std::u16string known = KnownRight(FromLsaString(UserRights[i]));
        if (known.empty())
            return STATUS_NO_SUCH_PRIVILEGE;
        names.push_back(known);
    }
    std::string sid = kvwin::security::SidToText(AccountSid);
    return StoreStatus(WithAccounts(true, [&](AccountTables& t) -> DWORD {
        for (const std::u16string& name : names) {
            if (DWORD err = t.AddRight(sid, name))
                return err;
        }
        return ERROR_SUCCESS;
    }));
}

extern "C" NTSTATUS WINAPI LsaRemoveAccountRights(LSA_HANDLE PolicyHandle, PSID AccountSid,
                                                  BOOLEAN AllRights, PLSA_UNICODE_STRING UserRights,
                                                  ULONG CountOfRights) {
    if (!AllRights && UserRights == nullptr && CountOfRights != 0)
        return STATUS_INVALID_PARAMETER;
    if (NTSTATUS status = CheckCall(PolicyHandle, POLICY_LOOKUP_NAMES, AccountSid))
        return status;
    std::string sid = kvwin::security::SidToText(AccountSid);
    return StoreStatus(WithAccounts(true, [&](AccountTables& t) -> DWORD {
        std::vector<std::u16string> names;
        if (AllRights) {
            if (DWORD err = t.Rights(sid, &names))
                return err;
        } else {
            for (ULONG i = 0; i < CountOfRights; ++i)
                names.push_back(KnownRight(FromLsaString(UserRights[i])));
        }
        for (const std::u16string& name : names) {
            if (name.empty())
                return ERROR_NO_SUCH_PRIVILEGE;
            if (DWORD err = t.RemoveRight(sid, name))
                return err;
        }
        return ERROR_SUCCESS;
    }));
}

extern "C" NTSTATUS WINAPI LsaFreeMemory(PVOID Buffer) {
    std::free(Buffer);
    return STATUS_SUCCESS;
}

extern "C" ULONG WINAPI LsaNtStatusToWinError(NTSTATUS Status) {
    struct Mapping {
        NTSTATUS status;
        ULONG error;
    };
    static constexpr Mapping kMappings[] = {
        {STATUS_SUCCESS, ERROR_SUCCESS},
        {STATUS_NO_MORE_ENTRIES, ERROR_NO_MORE_ITEMS},
        {STATUS_INVALID_HANDLE, ERROR_INVALID_HANDLE},
        {STATUS_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
        {STATUS_NO_MEMORY, ERROR_NOT_ENOUGH_MEMORY},
        {STATUS_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        {STATUS_OBJECT_NAME_NOT_FOUND, ERROR_FILE_NOT_FOUND},
        {STATUS_NO_SUCH_PRIVILEGE, ERROR_NO_SUCH_PRIVILEGE},
        {STATUS_INVALID_SID, ERROR_INVALID_SID},
        {STATUS_INSUFFICIENT_RESOURCES, ERROR_NO_SYSTEM_RESOURCES},
        {STATUS_INVALID_COMPUTER_NAME, ERROR_INVALID_COMPUTERNAME},
        {STATUS_INTERNAL_DB_ERROR, ERROR_INTERNAL_DB_ERROR},
    };
    for (const Mapping& m : kMappings) {
        if (m.status == Status)
            return m.error;
    }
    return ERROR_MR_MID_NOT_FOUND; // what Windows gives for a status it cannot map
}

// The local security policy of this computer (account rights, kept in the
// machine store) and the system's cryptographic random source.
#pragma once

#include "securitybaseapi.h"
#include "windef.h"

typedef LONG NTSTATUS;
typedef UCHAR BOOLEAN;

#define STATUS_SUCCESS ((NTSTATUS)0x00000000L)
#define STATUS_NO_MORE_ENTRIES ((NTSTATUS)0x8000001AL)
#define STATUS_INVALID_HANDLE ((NTSTATUS)0xC0000008L)
#define STATUS_INVALID_PARAMETER ((NTSTATUS)0xC000000DL)
#define STATUS_NO_MEMORY ((NTSTATUS)0xC0000017L)
#define STATUS_ACCESS_DENIED ((NTSTATUS)0xC0000022L)
#define STATUS_OBJECT_NAME_NOT_FOUND ((NTSTATUS)0xC0000034L)
#define STATUS_NO_SUCH_PRIVILEGE ((NTSTATUS)0xC0000060L)
#define STATUS_INVALID_SID ((NTSTATUS)0xC0000078L)
#define STATUS_INSUFFICIENT_RESOURCES ((NTSTATUS)0xC000009AL)
#define STATUS_INVALID_COMPUTER_NAME ((NTSTATUS)0xC0000122L)
#define STATUS_INTERNAL_DB_ERROR ((NTSTATUS)0xC0000158L)

typedef PVOID LSA_HANDLE;
typedef LSA_HANDLE* PLSA_HANDLE;

// Lengths in bytes, without a terminator (the Buffer may have none).
struct LSA_UNICODE_STRING {
    USHORT Length;
    USHORT MaximumLength;
    PWSTR Buffer;
};
typedef LSA_UNICODE_STRING* PLSA_UNICODE_STRING;

struct LSA_OBJECT_ATTRIBUTES {
    ULONG Length;
    HANDLE RootDirectory;
    PLSA_UNICODE_STRING ObjectName;
    ULONG Attributes;
    PVOID SecurityDescriptor;
    PVOID SecurityQualityOfService;
};
typedef LSA_OBJECT_ATTRIBUTES* PLSA_OBJECT_ATTRIBUTES;

#define POLICY_VIEW_LOCAL_INFORMATION 0x00000001L
#define POLICY_VIEW_AUDIT_INFORMATION 0x00000002L
#define POLICY_GET_PRIVATE_INFORMATION 0x00000004L
#define POLICY_TRUST_ADMIN 0x00000008L
#define POLICY_CREATE_ACCOUNT 0x00000010L
#define POLICY_CREATE_SECRET 0x00000020L
#define POLICY_CREATE_PRIVILEGE 0x00000040L
#define POLICY_SET_DEFAULT_QUOTA_LIMITS 0x00000080L
#define POLICY_SET_AUDIT_REQUIREMENTS 0x00000100L
#define POLICY_AUDIT_LOG_ADMIN 0x00000200L
#define POLICY_SERVER_ADMIN 0x00000400L
#define POLICY_LOOKUP_NAMES 0x00000800L
#define POLICY_NOTIFICATION 0x00001000L
#define POLICY_ALL_ACCESS 0x000F0FFFL
#define POLICY_READ 0x00020006L
#define POLICY_EXECUTE 0x00020801L

extern "C" {
// SystemName null or this computer's name (STATUS_INVALID_COMPUTER_NAME
// otherwise). Any right beyond POLICY_EXECUTE (viewing and looking up)
// needs an administrator: root, or the caller's account in the built-in
// Administrators group; else STATUS_ACCESS_DENIED.
NTSTATUS WINAPI LsaOpenPolicy(PLSA_UNICODE_STRING SystemName,
                              PLSA_OBJECT_ATTRIBUTES ObjectAttributes, ACCESS_MASK DesiredAccess,
                              PLSA_HANDLE PolicyHandle);
NTSTATUS WINAPI LsaClose(LSA_HANDLE ObjectHandle);
// The account's rights in the order they were granted, as one block
// (freed with LsaFreeMemory); STATUS_OBJECT_NAME_NOT_FOUND when it has
// none. Needs POLICY_LOOKUP_NAMES.
NTSTATUS WINAPI LsaEnumerateAccountRights(LSA_HANDLE PolicyHandle, PSID AccountSid,
                                          PLSA_UNICODE_STRING* UserRights, PULONG CountOfRights);
// Grants rights by name (SeServiceLogonRight, SeBackupPrivilege, ...;
// STATUS_NO_SUCH_PRIVILEGE for a name the system does not know). Needs
// POLICY_CREATE_ACCOUNT and POLICY_LOOKUP_NAMES.
NTSTATUS WINAPI LsaAddAccountRights(LSA_HANDLE PolicyHandle, PSID AccountSid,
                                    PLSA_UNICODE_STRING UserRights, ULONG CountOfRights);
// Takes the named rights away, or all of them with AllRights.
NTSTATUS WINAPI LsaRemoveAccountRights(LSA_HANDLE PolicyHandle, PSID AccountSid, BOOLEAN AllRights,
                                       PLSA_UNICODE_STRING UserRights, ULONG CountOfRights);
NTSTATUS WINAPI LsaFreeMemory(PVOID Buffer);
ULONG WINAPI LsaNtStatusToWinError(NTSTATUS Status);

// Fills the buffer from the kernel's cryptographic random source
// (getrandom); FALSE only when that fails.
BOOLEAN WINAPI RtlGenRandom(PVOID RandomBuffer, ULONG RandomBufferLength);
}

// Security descriptors, as far as a caller builds one to hand to a create
// call: an absolute descriptor whose access list (DACL) is absent, null (every
// account has every right) or a given list.
//
// Objects of this layer keep no descriptor yet: named semaphores and key
// containers may be opened and used by every account, which is what a
// present but null DACL grants.
#pragma once

#include "windef.h"

#define SECURITY_DESCRIPTOR_REVISION 1
#define SECURITY_DESCRIPTOR_MIN_LENGTH sizeof(SECURITY_DESCRIPTOR)

#define SE_DACL_PRESENT 0x0004
#define SE_DACL_DEFAULTED 0x0008

struct ACL {
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize;
    WORD AceCount;
    WORD Sbz2;
};
typedef ACL* PACL;

typedef WORD SECURITY_DESCRIPTOR_CONTROL;

// The absolute form: owner, group and lists by pointer.
struct SECURITY_DESCRIPTOR {
    BYTE Revision;
    BYTE Sbz1;
    SECURITY_DESCRIPTOR_CONTROL Control;
    PVOID Owner;
    PVOID Group;
    PACL Sacl;
    PACL Dacl;
};
typedef PVOID PSECURITY_DESCRIPTOR;

extern "C" {
// An empty descriptor: no owner, group or lists. Revision must be
// SECURITY_DESCRIPTOR_REVISION (ERROR_UNKNOWN_REVISION otherwise).
BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                         DWORD dwRevision);
// Sets the DACL: with bDaclPresent and a null pDacl, a null DACL.
BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent,
                                      PACL pDacl, BOOL bDaclDefaulted);
}

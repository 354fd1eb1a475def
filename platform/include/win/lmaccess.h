// Local accounts and local groups of this computer, kept in the machine
// store (see platform/README.md, "Accounts"). A server name must be null,
// empty, or this computer's name (with or without a leading "\\");
// another is NERR_InvalidComputer. Buffers that a call gives are freed with
// NetApiBufferFree (<lmapibuf.h>).
#pragma once

#include "lmerr.h"
#include "windef.h"

#define UF_SCRIPT 0x0001
#define UF_ACCOUNTDISABLE 0x0002
#define UF_PASSWD_NOTREQD 0x0020
#define UF_PASSWD_CANT_CHANGE 0x0040
#define UF_NORMAL_ACCOUNT 0x0200
#define UF_DONT_EXPIRE_PASSWD 0x10000

#define USER_PRIV_GUEST 0
#define USER_PRIV_USER 1
#define USER_PRIV_ADMIN 2

// The longest account name and password the calls take.
#define UNLEN 256
#define LM20_UNLEN 20
#define PWLEN 256
#define GNLEN 256

struct USER_INFO_0 {
    LPWSTR usri0_name;
};
typedef USER_INFO_0* PUSER_INFO_0;

struct USER_INFO_1 {
    LPWSTR usri1_name;
    LPWSTR usri1_password;
    DWORD usri1_password_age;
    DWORD usri1_priv;
    LPWSTR usri1_home_dir;
    LPWSTR usri1_comment;
    DWORD usri1_flags;
    LPWSTR usri1_script_path;
};
typedef USER_INFO_1* PUSER_INFO_1;
typedef USER_INFO_1* LPUSER_INFO_1;

struct USER_INFO_10 {
    LPWSTR usri10_name;
    LPWSTR usri10_comment;
    LPWSTR usri10_usr_comment;
    LPWSTR usri10_full_name;
};
typedef USER_INFO_10* PUSER_INFO_10;
typedef USER_INFO_10* LPUSER_INFO_10;

struct LOCALGROUP_INFO_0 {
    LPWSTR lgrpi0_name;
};
typedef LOCALGROUP_INFO_0* PLOCALGROUP_INFO_0;

struct LOCALGROUP_MEMBERS_INFO_3 {
    LPWSTR lgrmi3_domainandname;
};
typedef LOCALGROUP_MEMBERS_INFO_3* PLOCALGROUP_MEMBERS_INFO_3;
typedef LOCALGROUP_MEMBERS_INFO_3* LPLOCALGROUP_MEMBERS_INFO_3;

extern "C" {
// Level 0 or 10 (ERROR_INVALID_LEVEL otherwise); NERR_UserNotFound for a
// name that is no account of this computer.
NET_API_STATUS WINAPI NetUserGetInfo(LPCWSTR servername, LPCWSTR username, DWORD level,
                                     LPBYTE* bufptr);
// Level 1. Administrators only (ERROR_ACCESS_DENIED). NERR_UserExists or
// NERR_GroupExists when the name is taken, NERR_BadUsername for an empty
// name, one of more than 20 characters or with a character an account name
// cannot hold, ERROR_INVALID_PARAMETER for a privilege other than
// USER_PRIV_USER or a password longer than PWLEN. The new account joins the
// built-in Users group, as on Windows.
NET_API_STATUS WINAPI NetUserAdd(LPCWSTR servername, DWORD level, LPBYTE buf, LPDWORD parm_err);
// Administrators only. Also drops the account's group memberships and
// rights.
NET_API_STATUS WINAPI NetUserDel(LPCWSTR servername, LPCWSTR username);
// ERROR_INVALID_PASSWORD when oldpassword is not the account's password,
// NERR_UserNotFound for a missing account, ERROR_ACCESS_DENIED when the
// account has UF_PASSWD_CANT_CHANGE and the caller is no administrator,
// NERR_PasswordTooShort for a new password longer than PWLEN.
NET_API_STATUS WINAPI NetUserChangePassword(LPCWSTR domainname, LPCWSTR username,
                                            LPCWSTR oldpassword, LPCWSTR newpassword);
// Level 3: "name" or "DOMAIN\name" per entry; all entries or none are
// added. Administrators only. NERR_GroupNotFound, ERROR_NO_SUCH_MEMBER,
// ERROR_MEMBER_IN_ALIAS, ERROR_INVALID_MEMBER (a group as member).
NET_API_STATUS WINAPI NetLocalGroupAddMembers(LPCWSTR servername, LPCWSTR groupname, DWORD level,
                                              LPBYTE buf, DWORD totalentries);
// Level 3, as above; ERROR_MEMBER_NOT_IN_ALIAS for one that is no member.
NET_API_STATUS WINAPI NetLocalGroupDelMembers(LPCWSTR servername, LPCWSTR groupname, DWORD level,
                                              LPBYTE buf, DWORD totalentries);
// Level 0 renames the group (its SID stays): how a machine in another
// language names its built-in groups. Administrators only.
NET_API_STATUS WINAPI NetLocalGroupSetInfo(LPCWSTR servername, LPCWSTR groupname, DWORD level,
                                           LPBYTE buf, LPDWORD parm_err);
}

// Status codes of the network management calls (NET_API_STATUS), beside the
// system error codes they also return.
#pragma once

#include "windef.h"

typedef DWORD NET_API_STATUS;

#define NERR_Success ((NET_API_STATUS)0)
#define NERR_BASE 2100
#define NERR_BadUsername ((NET_API_STATUS)2202)
#define NERR_GroupNotFound ((NET_API_STATUS)2220)
#define NERR_UserNotFound ((NET_API_STATUS)2221)
#define NERR_GroupExists ((NET_API_STATUS)2223)
#define NERR_UserExists ((NET_API_STATUS)2224)
#define NERR_PasswordTooShort ((NET_API_STATUS)2245)
#define NERR_InvalidComputer ((NET_API_STATUS)2351)

// The ODBC headers of the driver manager, included after our Windows types so
// that both agree on BOOL, DWORD and the other shared names.
#pragma once

#include <windef.h>

#include <sql.h>
#include <sqlext.h>

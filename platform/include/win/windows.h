// Everything of the platform's Windows-shaped headers at once.
#pragma once

#include "errhandlingapi.h"
#include "fileapi.h"
#include "guiddef.h"
#include "handleapi.h"
#include "minwinbase.h"
#include "stringapiset.h"
#include "synchapi.h"
#include "sysinfoapi.h"
#include "winbase.h"
#include "wincrypt.h"
#include "windef.h"
#include "winerror.h"
#include "winnls.h"
#include "winnt.h"
#include "winreg.h"
#include "winuser.h"

// Everything of the platform's Windows-shaped headers at once.
#pragma once

#include "errhandlingapi.h"
#include "fileapi.h"
#include "guiddef.h"
#include "libloaderapi.h"
#include "minwinbase.h"
#include "sysinfoapi.h"
#include "winbase.h"
#include "windef.h"
#include "winerror.h"
#include "winnls.h"
#include "winreg.h"
#include "wtypesbase.h"

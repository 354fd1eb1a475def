// Loading modules (shared libraries) and finding their exports. A module's
// handle is an entry of the process's handle table: loading a module that is
// loaded already gives its handle again and counts one more reference, and
// FreeLibrary unloads the module with its last reference. Paths are Windows
// paths; a name without a folder is searched for as the system loader does.
#pragma once

#include "windef.h"
#include "winerror.h"

extern "C" {
// NULL on failure: ERROR_MOD_NOT_FOUND (126) for a missing file or a module
// that needs one that cannot be loaded, ERROR_BAD_EXE_FORMAT (193) for a
// file that is no module.
HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
BOOL WINAPI FreeLibrary(HMODULE hLibModule);
// An export of the module itself (not of the modules it uses); NULL with
// ERROR_PROC_NOT_FOUND (127) when it has none of that name. Ordinals are not
// supported.
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
}

// In-process servers loaded by path: each module is loaded once per process
// and stays loaded until the process ends, so that no object or class
// factory ever outlives its code.
#pragma once

#include <string>

#include <guiddef.h>
#include <winerror.h>

namespace kvwin::com {

// The module's DllGetClassObject, or on failure nothing and the HRESULT:
// HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) when no file is at the path,
// HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT) when the file cannot be loaded,
// CO_E_ERRORINDLL when it lacks the export. Failed loads are not cached.
using GetClassObjectFunction = HRESULT (*)(const GUID&, const GUID&, void**);
HRESULT LoadServerModule(const std::string& hostPath, GetClassObjectFunction* entry);

} // namespace kvwin::com

// The error-info convention of the Helper object's methods: a failing method
// installs an error-info record for the calling thread and returns its
// HRESULT, which late-bound callers see as the error's number.
#pragma once

#include <string>

#include <winerror.h>

namespace kvhelper {

// Clears the thread's record, then installs one with `description`, source
// "KVHelper" and the IID of IHelper (no help file, context 0). When the
// record cannot be created, none is installed. The caller returns its own
// HRESULT.
void ReportError(const char* description);

// Installs, without clearing first, a record with `description`, the
// class's versioned programmatic identifier as source and GUID_NULL.
// Returns DISP_E_EXCEPTION, for the method to return.
HRESULT ReportClassError(const std::u16string& description);

} // namespace kvhelper

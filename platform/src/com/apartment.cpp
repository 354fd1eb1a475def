// CoInitialize, CoInitializeEx and CoUninitialize: each thread counts its
// initialisations and keeps the mode of the first one. There is no
// marshalling here, so the mode only decides which later calls agree.
#include <combaseapi.h>

#include "com/com_thread_state.h"

namespace {
constexpr DWORD kModeBits = COINIT_APARTMENTTHREADED;
}

STDAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
    if (pvReserved)
        return E_INVALIDARG;
    kvwin::com::ComThreadState& thread = kvwin::com::CurrentComThread();
    const DWORD mode = dwCoInit & kModeBits;
    if (thread.initCount > 0) {
        if (thread.apartmentMode != mode)
            return RPC_E_CHANGED_MODE;
        ++thread.initCount;
        return S_FALSE;
    }
    thread.apartmentMode = mode;
    thread.initCount = 1;
    return S_OK;
}

STDAPI CoInitialize(LPVOID pvReserved) {
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

STDAPI_(void) CoUninitialize(void) {
    kvwin::com::ComThreadState& thread = kvwin::com::CurrentComThread();
    if (thread.initCount == 0)
        return;
    if (--thread.initCount == 0)
        thread.ReleaseErrorInfo();
}

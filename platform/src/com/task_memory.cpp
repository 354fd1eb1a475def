// COM's task allocator: memory that one side allocates and the other frees
// (strings from StringFromCLSID, ProgIDFromCLSID). It is the C heap.
#include <combaseapi.h>

#include <cstdlib>

STDAPI_(LPVOID) CoTaskMemAlloc(SIZE_T cb) {
    // A zero-byte request still gives a distinct block, as on Windows.
    return std::malloc(cb == 0 ? 1 : cb);
}

STDAPI_(LPVOID) CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
    return std::realloc(pv, cb == 0 ? 1 : cb);
}

STDAPI_(void) CoTaskMemFree(LPVOID pv) {
    std::free(pv);
}

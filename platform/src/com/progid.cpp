// Programmatic identifiers: CLSIDFromProgID reads HKCR\ProgID\CLSID, and
// for a version-independent ProgID without a CLSID of its own follows CurVer
// to the current versioned ProgID; ProgIDFromCLSID reads HKCR\CLSID\{..}\ProgID.
#include <combaseapi.h>

#include "com/class_keys.h"
#include "com/guid_text.h"

namespace {

// CurVer may name a ProgID that has a CurVer of its own; a chain longer
// than this is taken for a loop.
constexpr int kMaxCurVerHops = 4;

} // namespace

STDAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (!lpszProgID || !lpclsid)
        return E_INVALIDARG;
    *lpclsid = GUID{};
    // A CLSID in its text form stands for itself.
    if (lpszProgID[0] == '{')
        return CLSIDFromString(lpszProgID, lpclsid);
    std::optional<std::string> progId = kvwin::com::NarrowAscii(lpszProgID);
    // A ProgID is ASCII and never holds a backslash (it is one key name).
    if (!progId || progId->empty() || progId->find('\\') != std::string::npos)
        return CO_E_CLASSSTRING;
    for (int hop = 0; hop <= kMaxCurVerHops; ++hop) {
        if (auto clsidText = kvwin::com::ReadClassesRootDefault(*progId + "\\CLSID")) {
            const auto clsid = kvwin::com::GuidFromText(std::string_view(*clsidText));
            if (!clsid)
                return CO_E_CLASSSTRING;
            *lpclsid = *clsid;
            return S_OK;
        }
        auto current = kvwin::com::ReadClassesRootDefault(*progId + "\\CurVer");
        if (!current || current->empty() || current->find('\\') != std::string::npos)
            break;
        progId = std::move(current);
    }
    return CO_E_CLASSSTRING;
}

STDAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
    if (!lplpszProgID)
        return E_INVALIDARG;
    *lplpszProgID = nullptr;
    const auto progId =
        kvwin::com::ReadClassesRootDefault("CLSID\\" + kvwin::com::GuidToText(clsid) + "\\ProgID");
    if (!progId || progId->empty())
        return REGDB_E_CLASSNOTREG;
    *lplpszProgID = kvwin::com::WidenToTaskMem(*progId);
    return *lplpszProgID ? S_OK : E_OUTOFMEMORY;
}

// CoGetClassObject and CoCreateInstance: the class's in-process server is
// the default value of HKCR\CLSID\{clsid}\InprocServer32, loaded through the
// module cache; its DllGetClassObject hands out the class factory.
#include <combaseapi.h>
#include <unknwn.h>

#include <kvwin/host_path.h>

#include "com/class_keys.h"
#include "com/com_thread_state.h"
#include "com/guid_text.h"
#include "com/module_cache.h"

STDAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid,
                        LPVOID* ppv) {
    if (!ppv)
        return E_INVALIDARG;
    *ppv = nullptr;
    if (kvwin::com::CurrentComThread().initCount == 0)
        return CO_E_NOTINITIALIZED;
    // Only in-process servers exist here; a class asked for in another
    // context is one that is not registered for it.
    if (!(dwClsContext & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    const auto modulePath = kvwin::com::ReadClassesRootDefault(
        "CLSID\\" + kvwin::com::GuidToText(rclsid) + "\\InprocServer32");
    if (!modulePath || modulePath->empty())
        return REGDB_E_CLASSNOTREG;
    kvwin::com::GetClassObjectFunction getClassObject = nullptr;
    const HRESULT loaded =
        kvwin::com::LoadServerModule(ToHostPath(modulePath->c_str()), &getClassObject);
    if (FAILED(loaded))
        return loaded;
    return getClassObject(rclsid, riid, ppv);
}

STDAPI CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                        LPVOID* ppv) {
    if (!ppv)
        return E_INVALIDARG;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    const HRESULT found = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory,
                                           reinterpret_cast<void**>(&factory));
    if (FAILED(found))
        return found;
    const HRESULT created = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    return created;
}

// The four entry points of KVEmailAdd.so, the only symbols it exports
// (KVEmailAdd.map): the class factory of KVClient, the unload test, and
// self-registration from the registry script and the type library.
#include <kvwin/class_factory.h>
#include <kvwin/registrar.h>

#include "kv_client_object.h"
#include "kvclient_description.h"
#include "registration_script.h"

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return kvwin::com::GetClassObject<kvemailadd::KVClientObject>(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow(void) {
    return kvwin::com::CanUnloadNow();
}

STDAPI DllRegisterServer(void) {
    return kvwin::com::RegisterServer({kvemailadd::kRegistrationScript},
                                      &kvemailadd::kKVEmailAddLibrary);
}

STDAPI DllUnregisterServer(void) {
    return kvwin::com::UnregisterServer({kvemailadd::kRegistrationScript},
                                        &kvemailadd::kKVEmailAddLibrary);
}

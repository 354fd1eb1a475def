// The four entry points of KVHelper.so, the only symbols it exports: the
// class factory of Helper, the unload answer from the module's lock count,
// and self-registration from the registry script and the type library.
#include <olectl.h>

#include <kvwin/class_factory.h>
#include <kvwin/com_module.h>
#include <kvwin/registrar.h>

#include "helper_object.h"
#include "registration_script.h"

namespace {

constexpr const kvwin::com::DispatchInterface* kLibraryInterfaces[] = {
    &kvhelper::kIHelperDescription};

const kvwin::com::TypeLibrary kHelperLibrary = {&kvhelper::LIBID_KVHELPERLib,
                                                kvhelper::kTypeLibMajorVersion,
                                                kvhelper::kTypeLibMinorVersion,
                                                kvhelper::kTypeLibHelpString,
                                                kLibraryInterfaces,
                                                kvhelper::kTypeLibLocale};

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return kvwin::com::GetClassObject<kvhelper::Helper>(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow(void) {
    return kvwin::com::CanUnloadNow();
}

STDAPI DllRegisterServer(void) {
    return kvwin::com::RegisterServer({kvhelper::kRegistrationScript}, &kHelperLibrary);
}

STDAPI DllUnregisterServer(void) {
    return kvwin::com::UnregisterServer({kvhelper::kRegistrationScript}, &kHelperLibrary);
}

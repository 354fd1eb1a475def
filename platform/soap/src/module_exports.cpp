// The four entry points of SoapToolkit.so, the only symbols it exports
// (SoapToolkit.map): the class factories of the five toolkit classes, the
// unload test, and self-registration.
#include <kvwin/class_factory.h>
#include <kvwin/registrar.h>

#include "dime_composer.h"
#include "file_attachment.h"
#include "http_connector.h"
#include "registration_script.h"
#include "soap_reader.h"
#include "soap_serializer.h"

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    using namespace kvwin::soap;
    return kvwin::com::GetClassObject<HttpConnector, SoapSerializer, DimeComposer, FileAttachment,
                                      SoapReader>(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow(void) {
    return kvwin::com::CanUnloadNow();
}

STDAPI DllRegisterServer(void) {
    return kvwin::com::RegisterServer({kvwin::soap::kRegistrationScript});
}

STDAPI DllUnregisterServer(void) {
    return kvwin::com::UnregisterServer({kvwin::soap::kRegistrationScript});
}

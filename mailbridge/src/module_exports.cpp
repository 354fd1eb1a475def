// The four entry points of KVEmailBridge.so, the only symbols it exports
// (KVEmailBridge.map): the class factories of KVSendMail and KVReadMail, the
// unload test, and self-registration from the two registry scripts and the
// type library.
#include <kvwin/class_factory.h>
#include <kvwin/registrar.h>

#include "bridge_description.h"
#include "kv_read_mail.h"
#include "kv_send_mail.h"
#include "registration_scripts.h"

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return kvwin::com::GetClassObject<kvmailbridge::KVSendMailObject,
                                      kvmailbridge::KVReadMailObject>(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow(void) {
    return kvwin::com::CanUnloadNow();
}

STDAPI DllRegisterServer(void) {
    return kvwin::com::RegisterServer(
        {kvmailbridge::kSendMailScript, kvmailbridge::kReadMailScript},
        &kvmailbridge::kBridgeLibrary);
}

STDAPI DllUnregisterServer(void) {
    return kvwin::com::UnregisterServer(
        {kvmailbridge::kSendMailScript, kvmailbridge::kReadMailScript},
        &kvmailbridge::kBridgeLibrary);
}

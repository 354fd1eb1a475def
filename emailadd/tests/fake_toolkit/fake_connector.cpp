// A stand-in for the SOAP toolkit's connector class in the tests: a COM
// server whose one class has the connector's identifiers and does nothing,
// so that a test can see what Execute does once the connector exists, and
// that it lets the object go again (DllCanUnloadNow).
#include <kvwin/class_factory.h>

#include "toolkit_identity.h"

namespace {

struct IFakeConnector : IUnknown {};

class FakeConnector : public IFakeConnector {
  public:
    static constexpr const CLSID& kClassId = kvemailadd::CLSID_HttpConnector30;
    static kvwin::com::InterfaceTable Interfaces() {
        static constexpr kvwin::com::InterfaceEntry kTable[] = {
            kvwin::com::Entry<FakeConnector, IFakeConnector>(kvemailadd::IID_ISoapConnector),
        };
        return kTable;
    }
};

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return kvwin::com::GetClassObject<FakeConnector>(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow(void) {
    return kvwin::com::CanUnloadNow();
}

// A stand-in for the SOAP toolkit's connector class in the tests: a COM
// server whose one class has the connector's identifiers. It appends every
// property the client sets ("Name=type:value" lines) to the file that the
// environment variable KVEMAILADD_FAKE_LOG names, refuses with E_FAIL the
// property that KVEMAILADD_FAKE_REFUSE names, and has no request stream
// (E_NOTIMPL), so that a test sees the client's calls up to there, and that
// the client lets the object go again (DllCanUnloadNow).
#include <kvwin/class_factory.h>
#include <kvwin/error_record.h>
#include <kvwin/soap_toolkit.h>
#include <oleauto.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace kvwin::soap;

std::string Narrow(BSTR text) {
    std::string out;
    for (UINT i = 0; i < SysStringLen(text); ++i)
        out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    return out;
}

class FakeConnector : public ISoapConnector {
  public:
    static constexpr const CLSID& kClassId = CLSID_HttpConnector30;
    static kvwin::com::InterfaceTable Interfaces() {
        static constexpr kvwin::com::InterfaceEntry kTable[] = {
            kvwin::com::Entry<FakeConnector, ISoapConnector>(IID_ISoapConnector),
        };
        return kTable;
    }

    STDMETHODIMP get_Property(BSTR, VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Property(BSTR name, VARIANT value) override {
        std::string line = Narrow(name) + "=";
        if (value.vt == VT_BSTR)
            line += "text:" + Narrow(value.bstrVal);
        else if (value.vt == VT_I4)
            line += "long:" + std::to_string(value.lVal);
        else if (value.vt == VT_I2)
            line += "short:" + std::to_string(value.iVal);
        else
            line += "other";
        if (const char* log = std::getenv("KVEMAILADD_FAKE_LOG")) {
            if (FILE* file = std::fopen(log, "a")) {
                std::fprintf(file, "%s\n", line.c_str());
                std::fclose(file);
            }
        }
        const char* refused = std::getenv("KVEMAILADD_FAKE_REFUSE");
        if (refused && Narrow(name) == refused) {
            kvwin::com::SetErrorRecord(IID_ISoapConnector, u"FakeConnector", u"Refused here.");
            return E_FAIL;
        }
        return S_OK;
    }
    STDMETHODIMP get_RequestStream(IStream** stream) override {
        *stream = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP get_AnswerStream(IStream** stream) override {
        *stream = nullptr;
        return E_NOTIMPL;
    }
};

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return kvwin::com::GetClassObject<FakeConnector>(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow(void) {
    return kvwin::com::CanUnloadNow();
}

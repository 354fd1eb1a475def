// HttpConnector30: the transport of one SOAP exchange. The caller sets its
// properties by name (connector_settings.h), writes the request into the
// request stream and asks for the answer stream: that sends the request
// (once) and hands out the whole answer.
#pragma once

#include "com_names.h"
#include <kvwin/com_ptr.h>
#include <kvwin/error_record.h>
#include <kvwin/soap_toolkit.h>

#include "connector_settings.h"
#include "memory_stream.h"

namespace kvwin::soap {

class HttpConnector : public ISoapConnector,
                      public kvwin::com::SupportsErrorInfo<IID_ISoapConnector> {
  public:
    static constexpr const CLSID& kClassId = CLSID_HttpConnector30;
    static InterfaceTable Interfaces();
    ~HttpConnector();

    STDMETHODIMP get_Property(BSTR name, VARIANT* value) override;
    STDMETHODIMP put_Property(BSTR name, VARIANT value) override;
    STDMETHODIMP get_RequestStream(IStream** stream) override;
    STDMETHODIMP get_AnswerStream(IStream** stream) override;

  private:
    ConnectorSettings settings_;
    ComObject<MemoryStream>* request_ = nullptr;
    ComObject<MemoryStream>* answer_ = nullptr;
};

} // namespace kvwin::soap

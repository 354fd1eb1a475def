// SoapSerializer30: writes a SOAP message into a stream. The envelope is
// built as the caller's steps come (envelope, body, elements, raw markup,
// attachments, the ends); Finished hands envelope and attachments to the
// composer, which writes the whole message into the destination, and tells
// the destination the message's content type when it wants to know.
#pragma once

#include "com_names.h"
#include <kvwin/com_ptr.h>
#include <kvwin/error_record.h>
#include <kvwin/soap_toolkit.h>

#include <vector>

#include "envelope_writer.h"

namespace kvwin::soap {

class SoapSerializer : public ISoapSerializer,
                       public kvwin::com::SupportsErrorInfo<IID_ISoapSerializer> {
  public:
    static constexpr const CLSID& kClassId = CLSID_SoapSerializer30;
    static InterfaceTable Interfaces();

    STDMETHODIMP Init(VARIANT destination, IMessageComposer* composer) override;
    STDMETHODIMP StartEnvelope(BSTR prefix, BSTR encodingStyle, BSTR characterEncoding) override;
    STDMETHODIMP StartBody(BSTR encodingStyle) override;
    STDMETHODIMP StartElement(BSTR name, BSTR namespaceUri, BSTR encodingStyle,
                              BSTR prefix) override;
    STDMETHODIMP WriteXml(BSTR xml) override;
    STDMETHODIMP AddAttachment(ISoapAttachment* attachment) override;
    STDMETHODIMP EndElement() override;
    STDMETHODIMP EndBody() override;
    STDMETHODIMP EndEnvelope() override;
    STDMETHODIMP Finished() override;

  private:
    HRESULT Step(HRESULT hr, const char* what);

    kvwin::com::ComPtr<ISequentialStream> destination_;
    kvwin::com::ComPtr<IMessageComposer> composer_;
    EnvelopeWriter envelope_;
    std::vector<kvwin::com::ComPtr<ISoapAttachment>> attachments_;
    bool finished_ = false;
};

} // namespace kvwin::soap

// SoapReader30 and the elements it hands out: Load reads the whole answer
// from a stream and parses it (answer_document.h); the getters give the
// fault, its faultcode and faultstring, and the body's first element, or a
// null element when the answer holds none.
#pragma once

#include "com_names.h"
#include <kvwin/error_record.h>
#include <kvwin/soap_toolkit.h>

#include "answer_document.h"

namespace kvwin::soap {

class SoapElement : public ISoapElement {
  public:
    explicit SoapElement(AnswerElement element) : element_(std::move(element)) {}
    static InterfaceTable Interfaces();
    static constexpr bool kRefusesAggregation = true;

    STDMETHODIMP get_Name(BSTR* name) override;
    STDMETHODIMP get_Text(BSTR* text) override;

  private:
    AnswerElement element_;
};

class SoapReader : public ISoapReader, public kvwin::com::SupportsErrorInfo<IID_ISoapReader> {
  public:
    static constexpr const CLSID& kClassId = CLSID_SoapReader30;
    static InterfaceTable Interfaces();

    // Answers longer than this are refused rather than read.
    static constexpr size_t kMaxAnswerBytes = 32u << 20;

    STDMETHODIMP Load(VARIANT source, ISoapParser* parser, BSTR baseUri,
                      VARIANT_BOOL* loaded) override;
    STDMETHODIMP get_Fault(ISoapElement** fault) override;
    STDMETHODIMP get_FaultCode(ISoapElement** faultCode) override;
    STDMETHODIMP get_FaultString(ISoapElement** faultString) override;
    STDMETHODIMP get_BodyFirstElement(ISoapElement** element) override;

  private:
    HRESULT Hand(const std::optional<AnswerElement>& element, ISoapElement** out);

    AnswerDocument document_;
};

} // namespace kvwin::soap
